// The desktop program's command line: orna [FILE], --help and --version.
// --help, --version and a slip are answered before the window opens (and
// without a display); a FILE is loaded into the main window once it shows,
// as the load command loads it, which is what "Открыть с помощью" in a file
// manager does.
#pragma once

#include <QString>
#include <optional>

namespace orna::ui {

// What the About box and --version say of the program's licence.
QString LicenceNotice();

class MainWindow;

struct CommandLine {
  std::optional<int> exit;  // set: print output / error and end with it
  QString output;           // for standard output
  QString error;            // for standard error
  QString file;             // the file to open, empty for none
};

CommandLine ReadCommandLine(int argc, char* argv[]);

// Loads file into the window once the event loop runs; the load command's
// messages report a file that cannot be read.
void OpenFileFromCommandLine(MainWindow& window, const QString& file);

}  // namespace orna::ui
