// The desktop analyser: starts the application, creates its six windows and
// runs until the main window closes. It finds its word lists in ./lists.

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/clock.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"
#include "ui/main_window.h"
#include "ui/windows.h"
#include "widgets/window_kit.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orna"));
  QApplication::setFont(orna::widgets::WindowFont());
  // The toolkit's own dialogs (file dialogs, error boxes) speak the user's
  // language when Qt's translations are installed.
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTranslator);
  // The help file's place; the help command itself opens help/QLV.chm of the
  // working directory.
  app.setProperty("helpFile", QDir::current().absoluteFilePath(QStringLiteral("help/QLV.chm")));

  orna::SystemClock clock;
  orna::Protocol protocol(clock, orna::RegionalSettings::FromEnvironment());
  orna::RunState state;
  const auto windows = orna::ui::CreateWindows(state, protocol);
  windows->mainWindow->show();
  return app.exec();
}
