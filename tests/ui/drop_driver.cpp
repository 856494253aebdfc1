// The desktop program as it starts, with one file dropped onto its text box
// a second after the window shows, as a file manager would drop it: for
// pictures of a drop under a virtual display, where no file manager runs.
// Usage: orna_drop_driver FILE

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>

#include "platform/clock.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/windows.h"
#include "widgets/window_kit.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) return 2;
  QApplication::setFont(orna::widgets::WindowFont());
  orna::ui::InstallRussianQtTranslations(app);
  orna::SystemClock clock;
  orna::Protocol protocol(clock, orna::RegionalSettings::FromEnvironment());
  orna::RunState state;
  const auto windows = orna::ui::CreateWindows(state, protocol);
  windows->mainWindow->show();
  const QString file = QFile::decodeName(argv[1]);
  QTimer::singleShot(1000, [&] {
    QWidget* target = windows->mainWindow->findChild<QPlainTextEdit*>(QStringLiteral("textEdit"))->viewport();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted()) QCoreApplication::sendEvent(target, &drop);
  });
  return app.exec();
}
