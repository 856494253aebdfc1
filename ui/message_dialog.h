// The message dialog, through which every warning, error, verdict and the
// About text reach the user.
#pragma once

#include <QString>
#include <string>

#include "widgets/ok_dialog.h"

class QLabel;
class QPushButton;

namespace orna::ui {

class MessageDialog final : public widgets::OkDialog {
 public:
  explicit MessageDialog(QWidget* parent);

  // Caption and text in Windows-1251; returns when the user has closed it.
  void ShowMessageDialog(const std::string& caption, const std::string& text);
  void ShowMessageDialog(const QString& caption, const QString& text);
  // The About text: as any message, but the dialog is made as tall as the
  // text needs for this showing, so that the program's name, version and
  // licence under the description are not cut off.
  void ShowAbout(const QString& text);

 private:
  QLabel* messageLabel_;
  QPushButton* okButton_;
};

}  // namespace orna::ui
