// The desktop program's windows, as the installed orna creates them, driven
// without a user: the install check copies this probe beside the installed
// orna and starts it in a folder of its own choosing, as a user starts the
// program from a terminal or the menu.
//
//   orna_install_probe [--save]
//
// It prints the lists folder the program would use from here, computes a
// group share with the search tool, runs one analysis of a free-styled text
// and fails (exit 1, with what went wrong) when either reported a missing or
// unreadable word list or the run did not end. With --save it then saves the
// protocol through the protocol window's own save dialog, accepted as
// proposed, and prints the saved file's path; the saved bytes must be the
// protocol's.

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

#include "engine/lists/lists_folder.h"
#include "ui/help_window.h"
#include "test_support.h"

using namespace orna;
using namespace orna::test;

namespace {

int Fail(const QString& what, const Protocol& protocol) {
  std::fprintf(stderr, "orna_install_probe: %s\n", qPrintable(what));
  for (const Protocol::Line& line : protocol.Lines())
    std::fprintf(stderr, "  | %s\n", cp1251::ToUtf8(line.message).c_str());
  return 1;
}

bool MentionsAListProblem(const QString& text) {
  return text.contains(QStringLiteral("не найден")) || text.contains(QStringLiteral("не удалось прочитать"));
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const bool save = app.arguments().contains(QStringLiteral("--save"));
  std::printf("lists: %s\n", DefaultListsFolder().c_str());

  SystemClock clock;
  Protocol protocol(clock, RegionalSettings::FromEnvironment());
  RunState state;
  DialogRecorder dialogs;
  const auto windows = ui::CreateWindows(state, protocol);
  ui::MainWindow& mainWindow = *windows->mainWindow;
  mainWindow.show();
  // The manual the help command opens from here: the one installed beside
  // the program, wherever the prefix is.
  ui::HelpWindow* help = nullptr;
  if (ui::ShowHelp(help, &mainWindow) == ui::HelpShown::Window)
    std::printf("help: %s\n", qPrintable(help->Folder()));
  else
    std::printf("help: none\n");

  Child<QPlainTextEdit>(&mainWindow, "textEdit")->setPlainText(FreeText());
  Child<QLineEdit>(&mainWindow, "topicEdit")->setText(QStringLiteral(" "));

  // The search tool's group share reads the service-word list.
  ui::SearchWindow* search = windows->searchWindow;
  Child<QRadioButton>(search, "typedLetterRadio")->click();
  Child<QLineEdit>(search, "letterEdit")->setText(QStringLiteral("м"));
  Child<QPushButton>(search, "shareButton")->click();

  Child<QPushButton>(&mainWindow, "startButton")->click();

  for (const ShownDialog& shown : dialogs.dialogs)
    if (shown.caption == QStringLiteral("Ошибка") || MentionsAListProblem(shown.text))
      return Fail(QStringLiteral("dialog [%1] %2").arg(shown.caption, shown.text), protocol);
  bool ended = false;
  for (const Protocol::Line& line : protocol.Lines()) {
    const QString message = QString::fromStdString(cp1251::ToUtf8(line.message));
    if (MentionsAListProblem(message)) return Fail(QStringLiteral("protocol line: ") + message, protocol);
    ended = ended || message == QStringLiteral("  Исследование завершено");
  }
  if (!ended) return Fail(QStringLiteral("the run did not end"), protocol);
  std::printf("run: ended\n");
  if (!save) return 0;

  // The real save dialog, accepted as it opens: the folder and name it proposes.
  QString savedTo;
  QTimer accept;
  QObject::connect(&accept, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      accept.stop();
      static_cast<QDialog*>(dialog)->accept();  // as the dialog's own Save button does
      if (!dialog->selectedFiles().isEmpty()) savedTo = dialog->selectedFiles().first();
    }
  });
  accept.start(50);
  const size_t shownBefore = dialogs.dialogs.size();
  Child<QPushButton>(windows->protocolWindow, "saveButton")->click();
  accept.stop();
  if (dialogs.dialogs.size() > shownBefore) {
    const ShownDialog& shown = dialogs.dialogs.back();
    return Fail(QStringLiteral("save: [%1] %2").arg(shown.caption, shown.text), protocol);
  }
  if (savedTo.isEmpty()) return Fail(QStringLiteral("the save dialog chose no file"), protocol);
  QFile file(savedTo);
  if (!file.open(QIODevice::ReadOnly) || file.readAll() != QByteArray::fromStdString(protocol.FileBytes()))
    return Fail(QStringLiteral("the saved file %1 does not hold the protocol").arg(savedTo), protocol);
  std::printf("saved: %s\n", qPrintable(savedTo));
  return 0;
}
