// The base of the program's dialogs that only inform: one OK button, no
// answer to choose.
#pragma once

#include <QDialog>
#include <QRect>

class QKeyEvent;
class QPushButton;

namespace orna::widgets {

// Enter presses OK, Esc does nothing, and the close box closes the dialog
// just as OK does.
class OkDialog : public QDialog {
 public:
  explicit OkDialog(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The OK button at its place, named "okButton".
  QPushButton* MakeOkButton(QRect place);
};

}  // namespace orna::widgets
