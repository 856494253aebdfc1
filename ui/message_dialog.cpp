/*
 * Shows a modal message in a fixed-size window holding one wrapped label and an OK button. Both
 * text forms end in the QString overload of ShowMessageDialog, which blocks until the dialog
 * closes. ShowAbout enlarges the same widgets around that call.
 */
#include "ui/message_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "widgets/window_kit.h"

namespace orna::ui {

MessageDialog::MessageDialog(QWidget* parent) : OkDialog(parent) {
  setObjectName(QStringLiteral("messageDialog"));
  setFixedSize(341, 143);
  messageLabel_ = new QLabel(this);
  messageLabel_->setObjectName(QStringLiteral("messageLabel"));
  messageLabel_->setGeometry(8, 8, 325, 95);
  messageLabel_->setAlignment(Qt::AlignCenter);
  messageLabel_->setWordWrap(true);
  messageLabel_->setTextFormat(Qt::PlainText);
  okButton_ = MakeOkButton(QRect(117, 109, 105, 25));
}

void MessageDialog::ShowMessageDialog(const std::string& caption, const std::string& text) {
  ShowMessageDialog(widgets::FromCp1251(caption), widgets::FromCp1251(text));
}

void MessageDialog::ShowAbout(const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Measured with the label's own width, wrapping and line ends; a different value here would give
  // a height that does not fit.
  const int needed = messageLabel_->fontMetrics()
                         .boundingRect(QRect(0, 0, 325, 10000), Qt::AlignCenter | Qt::TextWordWrap, shown)
                         .height();
  // Eight pixels are spare: a needed height of 120 gives extra 33, so a dialog 176 high, while 87
  // or less gives 0.
  const int extra = std::max(0, needed + 8 - 95);
  setFixedSize(341, 143 + extra);
  messageLabel_->setGeometry(8, 8, 325, 95 + extra);
  okButton_->move(117, 109 + extra);
  ShowMessageDialog(QStringLiteral("О программе"), text);
  // Reached only after the dialog has closed; without this reset the next ordinary message would
  // keep the About size.
  setFixedSize(341, 143);
  messageLabel_->setGeometry(8, 8, 325, 95);
  okButton_->move(117, 109);
}

void MessageDialog::ShowMessageDialog(const QString& caption, const QString& text) {
  setWindowTitle(caption);
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  messageLabel_->setText(shown);
  okButton_->setFocus();
  widgets::ExecModal(this);
}

}  // namespace orna::ui
