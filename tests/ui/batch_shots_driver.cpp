// Not a test: the picture of "Результаты пакетной обработки" for docs/ and
// the manual. It runs the folder batch over a folder as the folder window's
// OK does (the runs' dialogs answered at once) and, with a file name given,
// saves the screen once the results window is up (a real display and window
// manager draw the frames); without one it stays open for a look.
// Usage: orna_batch_shots_driver FOLDER [SCREEN_PNG]

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/clock.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"
#include "ui/batch_results_window.h"
#include "ui/folder_batch_dialog.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/windows.h"
#include "widgets/window_kit.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2 && argc != 3) return 2;
  QApplication::setFont(orna::widgets::WindowFont());
  orna::ui::InstallRussianQtTranslations(app);
  orna::widgets::SetModalHandler([](QDialog*) { return int(QDialog::Accepted); });
  orna::SystemClock clock;
  orna::Protocol protocol(clock, orna::RegionalSettings::FromEnvironment());
  orna::RunState state;
  const auto windows = orna::ui::CreateWindows(state, protocol);
  orna::ui::MainWindow& main = *windows->mainWindow;
  main.show();
  QTimer::singleShot(500, [&] {
    windows->folderBatchDialog->show();
    if (!windows->folderBatchDialog->OpenFolder(QFile::decodeName(argv[1]))) app.exit(1);
    windows->folderBatchDialog->runFolderBatch();
    if (argc == 3)
      QTimer::singleShot(2500, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(QFile::decodeName(argv[2]));
        app.quit();
      });
  });
  return app.exec();
}
