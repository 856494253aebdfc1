/*
 * Turns argv into a decision: end with a code and a text, open a file, or just start.
 * ReadCommandLine first drops the words meant for Qt, then parses the rest and fills a CommandLine
 * without printing or exiting itself, so the caller has to act on the result. When exit is unset,
 * the file name goes on to OpenFileFromCommandLine, which puts the load off until the event loop
 * runs.
 */
#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>

#include "platform/version.h"
#include "ui/main_window.h"

namespace orna::ui {
namespace {

constexpr const char* kUsage =
    "Запуск: orna [ФАЙЛ]\n"
    "        orna --help | --version\n"
    "\n"
    "Открывает окно ОРНА-анализатора. ФАЙЛ, если он задан, загружается в поле\n"
    "текста, как командой «Загрузить текст...»: простой текст в любой\n"
    "кириллической кодировке или документ (.docx, .doc, .odt, .rtf, .pdf, .djvu,\n"
    ".fb2, .epub, .html).\n"
    "\n"
    "Параметры:\n"
    "  -h, --help     показать этот текст и завершиться.\n"
    "  -v, --version  показать версию программы и завершиться.\n"
    "\n"
    "Кроме них программа понимает параметры Qt (например, -platform, -style).\n"
    "Без окна тот же анализ делает orna-cli. Полное руководство: man orna.\n";

// Qt's own options (-platform, -style, -display …) are the toolkit's to take
// (QApplication reads them from argv); they are left out before our parser
// reads the rest, so that it does not call them unknown.
QStringList WithoutToolkitOptions(int argc, char* argv[]) {
  // Each of these takes the next word as its value, so both are dropped: "orna -style fusion
  // a.txt" leaves "orna a.txt".
  static const QStringList withValue = {QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
                                        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
                                        QStringLiteral("-qmljsdebugger"),   QStringLiteral("-style"),
                                        QStringLiteral("-stylesheet"),      QStringLiteral("-display"),
                                        QStringLiteral("-geometry"),        QStringLiteral("-title"),
                                        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle"),
                                        QStringLiteral("-qwindowicon"),     QStringLiteral("-name"),
                                        QStringLiteral("-session"),         QStringLiteral("-screen")};
  static const QStringList alone = {QStringLiteral("-reverse"), QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                    QStringLiteral("-sync"), QStringLiteral("-widgetcount")};
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    const QString word = QString::fromLocal8Bit(argv[i]);
    // From "--" on everything is copied unfiltered, the "--" included, so that the parser too
    // takes a later "-style" as a file name.
    if (i > 0 && word == QStringLiteral("--")) {
      for (; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
      break;
    }
    // Two dashes count as one here, so "--platform" matches the "-platform" of the lists. The word
    // itself is kept as typed if it is not dropped.
    QString bare = word.startsWith(QStringLiteral("--")) ? word.mid(1) : word;
    if (i > 0 && withValue.contains(bare)) {
      // Skips the value; when the option is the last word, this merely ends the loop.
      ++i;
      continue;
    }
    if (i > 0 && (alone.contains(bare) || bare.startsWith(QStringLiteral("-style=")) ||
                  bare.startsWith(QStringLiteral("-stylesheet="))))
      continue;
    arguments << word;
  }
  return arguments;
}

}  // namespace

QString LicenceNotice() {
  return QStringLiteral(
      "ОРНА-анализатор — свободная программа: распространяется по лицензии GNU GPL версии 3 или "
      "новее, без каких-либо гарантий.");
}

CommandLine ReadCommandLine(int argc, char* argv[]) {
  const QStringList arguments = WithoutToolkitOptions(argc, argv);
  QCommandLineParser parser;
  // Makes "-help" mean "--help" instead of the letters h, e, l and p in a row.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(QStringLiteral("file"), QString());
  CommandLine line;
  // Qt's own parser messages are English; ours name the slip in Russian.
  if (!parser.parse(arguments)) {
    // An unknown option is tested before anything else, so it gives exit code 2 even beside
    // --help. Names come without dashes: "x" is shown as "-x", "foo" as "--foo".
    const QStringList unknown = parser.unknownOptionNames();
    const QString what = unknown.isEmpty()
                             ? QStringLiteral("неверная командная строка")
                             : QStringLiteral("неизвестный параметр -%1%2")
                                   .arg(unknown.front().size() > 1 ? QStringLiteral("-") : QString(), unknown.front());
    line.exit = 2;
    // Both values go into one arg call, so a "%2" typed by the user inside what is not taken for a
    // place marker.
    line.error = QStringLiteral("orna: %1\n%2").arg(what, QString::fromUtf8(kUsage));
    return line;
  }
  // Help comes before version, and both before the count of files: "orna -h a b" prints the usage
  // and ends with 0.
  if (parser.isSet(help)) {
    line.exit = 0;
    line.output = QString::fromUtf8(kUsage);
  } else if (parser.isSet(version)) {
    line.exit = 0;
    line.output = QStringLiteral("orna %1\n%2\n").arg(QString::fromLatin1(kVersion), LicenceNotice());
  } else if (parser.positionalArguments().size() > 1) {
    line.exit = 2;
    line.error = QStringLiteral("orna: можно открыть только один ФАЙЛ\n%1").arg(QString::fromUtf8(kUsage));
  } else if (!parser.positionalArguments().isEmpty()) {
    line.file = parser.positionalArguments().front();
  }
  return line;
}

void OpenFileFromCommandLine(MainWindow& window, const QString& file) {
  if (file.isEmpty()) return;
  // Made absolute now, because the load runs later and a relative name would then depend on the
  // working directory of that moment.
  const QString path = QFileInfo(file).absoluteFilePath();
  // With the window as context the call is dropped if the window is destroyed first, so the
  // captured reference is not used after it. The path is captured by value because it must outlive
  // this function.
  QTimer::singleShot(0, &window, [&window, path] { window.loadTextFile(path); });
}

}  // namespace orna::ui
