// The desktop analyser: starts the application, creates its six windows and
// runs until the main window closes. It finds its word lists in ./lists of
// the folder it starts in, else those installed with it.

#include <QApplication>
#include <QDir>

#include "platform/clock.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/windows.h"
#include "widgets/window_kit.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orna"));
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
