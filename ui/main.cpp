// The desktop analyser: starts the application, creates its six windows and
// runs until the main window closes. It finds its word lists in ./lists of
// the folder it starts in, else those installed with it.

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/regional_settings.h"
#include "platform/version.h"
#include "protocol/protocol.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/windows.h"
#include "widgets/window_kit.h"

int main(int argc, char* argv[]) {
  // Answered before the toolkit starts, so that it needs no display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("orna %s\n", orna::kVersion);
      return 0;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orna"));
  QApplication::setApplicationVersion(QString::fromLatin1(orna::kVersion));
  QApplication::setFont(orna::widgets::WindowFont());
  // The toolkit's own dialogs (file dialogs, error boxes) speak Russian like
  // the rest of the program, whatever the user's locale.
  orna::ui::InstallRussianQtTranslations(app);
  // The manual's place at start-up; the help command looks for the manual
  // anew each time (help/ of the working folder, else the installed one).
  app.setProperty("helpFile", QDir::current().absoluteFilePath(QStringLiteral("help/index.html")));

  orna::SystemClock clock;
  orna::Protocol protocol(clock, orna::RegionalSettings::FromEnvironment());
  orna::RunState state;
  const auto windows = orna::ui::CreateWindows(state, protocol);
  windows->mainWindow->show();
  return app.exec();
}
