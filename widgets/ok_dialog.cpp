/*
 * A dialog base with a title and close button that swallows a plain Esc; derived dialogs call
 * MakeOkButton themselves, since the constructor adds no button.
 */
#include "widgets/ok_dialog.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

#include "widgets/window_kit.h"

namespace orna::widgets {

OkDialog::OkDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(WindowFont());
}

void OkDialog::keyPressEvent(QKeyEvent* event) {
  // No cancel button: Esc is not an answer.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Passed on, Esc would make QDialog reject; accepted, it also does not travel on to a parent
    // widget.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

QPushButton* OkDialog::MakeOkButton(QRect place) {
  auto* button = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  button->setObjectName(QStringLiteral("okButton"));
  button->setGeometry(place);
  // The default button is the one Enter presses.
  button->setDefault(true);
  button->setAutoDefault(true);
  connect(button, &QPushButton::clicked, this, &QDialog::accept);
  return button;
}

}  // namespace orna::widgets
