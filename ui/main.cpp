// The desktop analyser: starts the application, creates its six windows and
// runs until the main window closes; a file named on the command line opens
// in it. It finds its word lists in ./lists of
// the folder it starts in, else those installed with it.

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/regional_settings.h"
#include "platform/version.h"
#include "protocol/protocol.h"
#include "ui/command_line.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/windows.h"
#include "widgets/window_kit.h"

int main(int argc, char* argv[]) {
  const orna::ui::CommandLine commandLine = orna::ui::ReadCommandLine(argc, argv);
  if (commandLine.exit) {
    std::fputs(commandLine.output.toUtf8().constData(), stdout);
    std::fputs(commandLine.error.toUtf8().constData(), stderr);
    return *commandLine.exit;
  }
  QApplication app(argc, argv);
  // The user's settings (the folders the file dialogs were last left in)
  // go to ~/.config/orna/orna.conf.
  QApplication::setOrganizationName(QStringLiteral("orna"));
  QApplication::setApplicationName(QStringLiteral("orna"));
  QApplication::setApplicationVersion(QString::fromLatin1(orna::kVersion));
  QApplication::setFont(orna::widgets::WindowFont());
  // The toolkit's own dialogs (file dialogs, error boxes) speak Russian like
  // the rest of the program, whatever the user's locale.
  orna::ui::InstallRussianQtTranslations(app);
  orna::ui::InstallOwnRussianWords(app);
  // The manual's place at start-up; the help command looks for the manual
  // anew each time (help/ of the working folder, else the installed one).
  app.setProperty("helpFile", QDir::current().absoluteFilePath(QStringLiteral("help/index.html")));

  orna::SystemClock clock;
  orna::Protocol protocol(clock, orna::RegionalSettings::FromEnvironment());
  orna::RunState state;
  const auto windows = orna::ui::CreateWindows(state, protocol);
  windows->mainWindow->show();
  // A file named on the command line ("Открыть с помощью" in a file manager).
  orna::ui::OpenFileFromCommandLine(*windows->mainWindow, commandLine.file);
  return app.exec();
}
