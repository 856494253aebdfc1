// The two modal dialogs: the message dialog Form3, through which every
// warning, error, verdict and the About text reach the user, and the
// unclassified-result dialog Form5.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <string>

namespace orna::ui {

// A dialog with only an OK button: Enter presses it, Esc does nothing, and the
// close box closes the dialog just as OK does.
class OkDialog : public QDialog {
 public:
  explicit OkDialog(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  QPushButton* MakeOkButton(QRect place);
};

class TForm3 final : public OkDialog {
 public:
  explicit TForm3(QWidget* parent);

  // Caption and text in Windows-1251; returns when the user has closed it.
  void ShowMessageDialog(const std::string& caption, const std::string& text);
  void ShowMessageDialog(const QString& caption, const QString& text);

  QLabel* Label1;
  QPushButton* BitBtn1;
};

class TForm5 final : public OkDialog {
 public:
  explicit TForm5(QWidget* parent);
  void ShowModal();

  QLabel *Label1, *Label2, *Label3, *Label4;
  QPushButton* BitBtn1;

 private:
  void FitLabels();
};

}  // namespace orna::ui
