// Hostile input for the windows: files the main window cannot load, a
// protocol that cannot be saved, files that vanish or carry strange names in
// a batch run, and the help command. Every dialog is answered by a recorder,
// so no test waits in a modal loop.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "protocol/protocol.h"
#include "test_support.h"
#include "ui/batch_results_window.h"
#include "ui/explain_windows.h"
#include "ui/style_profile_window.h"
#include "ui/text_explanation_window.h"
#include "ui/threaded_run.h"

using namespace orna;

namespace {

// The protocol's count of runs started.
int Runs(const test::Session& s) {
  int n = 0;
  for (const auto& l : s.protocol.Lines()) n += l.message == cp1251::W("  Исследование запущено");
  return n;
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QByteArray FreeText() { return QStringLiteral("мирок жизнь ходит ладно ").repeated(250).toUtf8(); }

const QString kTitle = QStringLiteral("ОРНА-анализатор");

}  // namespace

class HostileWindows : public QObject {
  Q_OBJECT

 private slots:
  // --- The load command ---------------------------------------------------
  void loadRefusesWhatIsNoTextAndKeepsTheText_data();
  void loadRefusesWhatIsNoTextAndKeepsTheText();
  void loadTakesOddTexts();

  // --- Saving the protocol ----------------------------------------------
  void saveOntoAFullDiskKeepsTheEarlierFileAndTheProtocol();
  void saveWhereNoFileCanBeMadeReportsAndKeepsTheProtocol();

  // --- The batch run ----------------------------------------------------
  void batchEndsAtAFileRemovedAfterListing();
  void batchTakesStrangeNamesAndStaysInItsFolder();
  void memoryThatRunsOutEndsThatFileAlone();

  // --- Help -------------------------------------------------------------
  void helpIsOpenedAsAFileUrl();

 public slots:
  void openUrl(const QUrl& url) { opened << url; }

 private:
  QList<QUrl> opened;
};

void HostileWindows::loadRefusesWhatIsNoTextAndKeepsTheText_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");
  QTest::newRow("NUL bytes") << "zeros.txt"
                             << "Файл %1 не является текстовым: в нём есть двоичные данные.";
  QTest::newRow("a folder named x.txt") << "x.txt"
                                        << "Не удалось прочитать файл %1: это папка.";
  QTest::newRow("a dangling link") << "dangling.txt"
                                   << "Не удалось прочитать файл %1: файл не найден.";
  QTest::newRow("a file whose reads fail") << "/proc/self/mem"
                                           << "Не удалось прочитать файл %1: ошибка чтения.";
  QTest::newRow("500 MB") << "huge.txt"
                          << "Файл %1 слишком велик: анализатор загружает тексты не больше 128 МБ.";
}

void HostileWindows::loadRefusesWhatIsNoTextAndKeepsTheText() {
  QFETCH(QString, name);
  QFETCH(QString, message);
  test::StartFolder start;
  Write(start.File("zeros.txt"), QByteArray(64, '\0'));
  QDir(start.Path()).mkdir("x.txt");
  QFile::link(start.File("nowhere.txt"), start.File("dangling.txt"));
  std::filesystem::resize_file((Write(start.File("huge.txt"), {}), start.File("huge.txt").toStdString()), 500ull << 20);

  test::Session s;
  test::DialogRecorder rec;
  test::Child<QPlainTextEdit>(&s.mainWindow(), "textEdit")->setPlainText(QStringLiteral("прежний текст"));
  const QString path = name.startsWith('/') ? name : start.File(name);
  widgets::SetNextFileName(path);
  s.mainWindow().loadTextFromFile();
  QCOMPARE(rec.dialogs.size(), size_t(1));
  QCOMPARE(rec.dialogs[0].caption, kTitle);
  QVERIFY2(rec.dialogs[0].text.contains(message.arg(path)), qPrintable(rec.dialogs[0].text));
  QVERIFY2(rec.dialogs[0].text.contains(QFileInfo(path).fileName()), qPrintable(rec.dialogs[0].text));
  QCOMPARE(test::Child<QPlainTextEdit>(&s.mainWindow(), "textEdit")->toPlainText(), QStringLiteral("прежний текст"));
}

void HostileWindows::loadTakesOddTexts() {
  test::StartFolder start;
  Write(start.File("empty.txt"), {});
  Write(start.File("odd.txt"), QByteArray("a\x1A"
                                          "b\rc\nd",
                                          7));
  test::Session s;
  test::DialogRecorder rec;
  test::Child<QPlainTextEdit>(&s.mainWindow(), "textEdit")->setPlainText(QStringLiteral("прежний текст"));
  widgets::SetNextFileName(start.File("odd.txt"));
  s.mainWindow().loadTextFromFile();
  QCOMPARE(s.mainWindow().Text(), std::string("a\x1A"
                                              "b\r\nc\r\nd"));
  widgets::SetNextFileName(start.File("empty.txt"));
  s.mainWindow().loadTextFromFile();
  QCOMPARE(s.mainWindow().Text(), std::string());
  QCOMPARE(rec.dialogs.size(), size_t(0));
}

void HostileWindows::saveOntoAFullDiskKeepsTheEarlierFileAndTheProtocol() {
  test::StartFolder start;
  test::Session s;
  test::DialogRecorder rec;
  for (int i = 0; i < 50; ++i) s.protocol.AddProtocolLine(cp1251::W("  строка протокола"));
  const auto lines = s.protocol.Lines().size();
  const QString target = start.File("log.txt");
  Write(target, "earlier protocol\r\n");

  // A file-size limit makes every write past 64 bytes fail as on a full
  // disk, for root as well.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 64;
  QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
  widgets::SetNextFileName(target);
  s.windows->protocolWindow->saveProtocol();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previousHandler);

  // Qt 6.4's QSaveFile commits a file whose buffered write failed part of
  // the way (a short write, then EFBIG or ENOSPC) without an error, so the
  // earlier file is replaced by a truncated protocol. Opening it Unbuffered,
  // which makes write() itself return the short count, avoids that.
  QCOMPARE(Read(target), QByteArray("earlier protocol\r\n"));
  QCOMPARE(rec.dialogs.size(), size_t(1));
  QCOMPARE(rec.dialogs[0].caption, kTitle);
  QVERIFY2(rec.dialogs[0].text.contains(target), qPrintable(rec.dialogs[0].text));
  // The system's reason, in Russian (Qt's own said "Unknown error").
  QVERIFY2(rec.dialogs[0].text.endsWith(QStringLiteral(": файл превысил допустимый размер")),
           qPrintable(rec.dialogs[0].text));
  QCOMPARE(s.protocol.Lines().size(), lines);
  // The window shows them all when it opens (a hidden window holds none).
  s.windows->protocolWindow->show();
  QCOMPARE(test::Child<QPlainTextEdit>(s.windows->protocolWindow, "protocolView")
               ->toPlainText()
               .count(QStringLiteral("строка протокола")),
           50);
  // No half-written file is left beside it.
  QCOMPARE(QDir(start.Path()).entryList(QDir::Files), QStringList{"log.txt"});
}

void HostileWindows::saveWhereNoFileCanBeMadeReportsAndKeepsTheProtocol() {
  test::StartFolder start;
  Write(start.File("plain.txt"), "x");
  test::Session s;
  s.protocol.AddProtocolLine(cp1251::W("  строка"));
  // A folder path through a plain file, and a folder no one may create files in.
  for (const QString& target : {start.File("plain.txt/log.txt"), QStringLiteral("/proc/log.txt")}) {
    test::DialogRecorder rec;
    widgets::SetNextFileName(target);
    s.windows->protocolWindow->saveProtocol();
    QCOMPARE(rec.dialogs.size(), size_t(1));
    QCOMPARE(rec.dialogs[0].caption, kTitle);
    QVERIFY2(rec.dialogs[0].text.contains(target), qPrintable(rec.dialogs[0].text));
    QCOMPARE(s.protocol.Lines().size(), size_t(1));
  }
  QCOMPARE(Read(start.File("plain.txt")), QByteArray("x"));
}

void HostileWindows::batchEndsAtAFileRemovedAfterListing() {
  test::StartFolder start;
  QDir(start.Path()).mkdir("batch");
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) Write(start.File("batch/") + n, FreeText());
  test::Session s;
  test::DialogRecorder rec;
  ui::FolderBatchDialog& dialog = *s.windows->folderBatchDialog;
  QVERIFY(dialog.OpenFolder(start.File("batch")));
  QCOMPARE(test::Child<QListWidget>(&dialog, "fileList")->count(), 3);
  QFile::remove(start.File("batch/b.txt"));
  dialog.runFolderBatch();
  QCOMPARE(Runs(s), 1);  // a.txt only
  QCOMPARE(rec.dialogs.size(), size_t(1));
  QCOMPARE(rec.dialogs[0].caption, kTitle);
  QVERIFY2(rec.dialogs[0].text.contains("b.txt"), qPrintable(rec.dialogs[0].text));
  // The run of a.txt stands whole in the protocol.
  QCOMPARE(s.protocol.Lines().back().message, std::string("  "));
}

namespace {
// A batch host that records what the batch asks of the main window.
class RecordingBatchHost : public ui::BatchHost {
 public:
  std::vector<std::string> topics;
  QStringList paths;
  void runBatch(const QString&, std::vector<ui::BatchEntry> entries) override {
    for (const ui::BatchEntry& entry : entries) {
      paths << entry.path;
      topics.push_back(entry.topic);
    }
  }
  void showMessageDialog(const std::string&, const std::string&) override {}
};
}  // namespace

void HostileWindows::batchTakesStrangeNamesAndStaysInItsFolder() {
  test::StartFolder start;
  QDir(start.Path()).mkdir("batch");
  const QString folder = start.File("batch");
  const QStringList names = {
      QStringLiteral("line\nbreak.txt"),
      QStringLiteral("quote \" ' .txt"),
      QStringLiteral("$(touch pwned); `touch pwned2`.txt"),
      QStringLiteral("日本語 ёлка.txt"),
      QStringLiteral("..txt"),
      QStringLiteral("\\..\\up.txt"),
  };
  for (const QString& n : names) Write(folder + "/" + n, FreeText());
  QDir(folder).mkdir("sub.txt");                               // a folder: not listed
  QFile::link(folder + "/nowhere", folder + "/dangling.txt");  // a dangling link
  Write(start.File("outside.txt"), FreeText());
  QFile::link(start.File("outside.txt"), folder + "/link.txt");  // a link out of the folder

  RunState state;
  RecordingBatchHost host;
  ui::FolderBatchDialog dialog(state, host, nullptr);
  QVERIFY(dialog.OpenFolder(folder));
  dialog.runFolderBatch();
  // Every path is the folder, one "/" and a listed name: never outside it.
  for (const QString& p : host.paths) {
    QVERIFY2(p.startsWith(folder + "/"), qPrintable(p));
    QVERIFY2(!p.mid(folder.size() + 1).contains('/'), qPrintable(p));
    QCOMPARE(QFileInfo(p).absolutePath(), folder);
  }
  QVERIFY(!host.paths.contains(folder + "/sub.txt"));
  // A dangling link is not listed, nor is "..txt", a hidden (dot) file.
  QVERIFY(!host.paths.contains(folder + "/dangling.txt"));
  QVERIFY(!host.paths.contains(folder + "/..txt"));
  QCOMPARE(host.paths.size(), names.size());  // five names and link.txt
  QVERIFY(!QFile::exists(folder + "/pwned") && !QFile::exists(folder + "/pwned2") &&
          !QFile::exists(start.File("pwned")));
  // Topic lines: two leading spaces, '?' for what the code page lacks, the
  // line break kept as it is.
  for (const std::string& t : host.topics) QVERIFY(t.rfind("  ", 0) == 0);
  QVERIFY(std::find(host.topics.begin(), host.topics.end(), cp1251::W("  ??? ёлка")) != host.topics.end());
  QVERIFY(std::find(host.topics.begin(), host.topics.end(), std::string("  line\nbreak")) != host.topics.end());

  // The real main window runs them all and gets through every one.
  fs::SetCurrentDirectory(start.Path().toStdString());  // OpenFolder made the folder current
  test::Session s;
  test::DialogRecorder rec;
  QVERIFY(s.windows->folderBatchDialog->OpenFolder(folder));
  s.windows->folderBatchDialog->runFolderBatch();
  QCOMPARE(Runs(s), test::Child<QListWidget>(s.windows->folderBatchDialog, "fileList")->count());
  QCOMPARE(rec.dialogs.size(), size_t(0));
}

// std::bad_alloc on the worker, in a load, a run and a batch's file, stands
// for memory that runs out there: the window says so, keeps its text and
// takes the next load, run or file.
void HostileWindows::memoryThatRunsOutEndsThatFileAlone() {
  test::StartFolder start;
  QDir(start.Path()).mkdir("batch");
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) Write(start.File("batch/") + n, FreeText());
  Write(start.File("other.txt"), test::Cp1251(QStringLiteral("другой текст")));
  std::string failing;  // the path whose step throws; empty: a run of the text box
  bool armed = true;
  ui::SetWorkerStepHookForTests([&](const std::string& path) {
    if (armed && path == failing) throw std::bad_alloc();
  });
  const std::shared_ptr<void> unhook(nullptr, [](void*) { ui::SetWorkerStepHookForTests(nullptr); });
  test::Session s;
  test::DialogRecorder rec;
  auto* textEdit = test::Child<QPlainTextEdit>(&s.mainWindow(), "textEdit");
  const QString kept = QString::fromUtf8(FreeText());
  textEdit->setPlainText(kept);

  // A load: the box names the file, the text box keeps its text.
  failing = start.File("other.txt").toStdString();
  QVERIFY(!s.mainWindow().loadTextFile(start.File("other.txt")));
  QCOMPARE(rec.dialogs.size(), size_t(1));
  QCOMPARE(rec.dialogs[0].caption, kTitle);
  QCOMPARE(rec.dialogs[0].text,
           QStringLiteral("Не удалось прочитать файл %1: недостаточно памяти.").arg(start.File("other.txt")));
  QCOMPARE(textEdit->toPlainText(), kept);

  // A run: ended with a line that says why, the text stays, the next run works.
  failing.clear();
  s.mainWindow().startAnalysis();
  QCOMPARE(rec.dialogs.size(), size_t(2));
  QVERIFY2(rec.dialogs[1].text.contains(QStringLiteral("недостаточно памяти")), qPrintable(rec.dialogs[1].text));
  QCOMPARE(textEdit->toPlainText(), kept);
  QVERIFY(s.Messages().contains(QStringLiteral("  Анализ прерван: недостаточно памяти")));
  QCOMPARE(s.mainWindow().phase(), ui::MainWindow::Phase::Idle);
  armed = false;
  const size_t before = s.protocol.LineCount();
  s.mainWindow().startAnalysis();
  QCOMPARE(Runs(s), 1);
  QVERIFY(s.protocol.LineCount() > before);
  QVERIFY(s.mainWindow().loadTextFile(start.File("other.txt")));

  // A batch: the file is skipped with a line and a row, the others are run.
  armed = true;
  failing = start.File("batch/b.txt").toStdString();
  rec.dialogs.clear();
  QVERIFY(s.windows->folderBatchDialog->OpenFolder(start.File("batch")));
  s.windows->folderBatchDialog->runFolderBatch();
  QCOMPARE(Runs(s), 3);  // the run above, a.txt and c.txt
  QVERIFY(s.Messages().contains(QStringLiteral("  Файл b.txt не прочитан: недостаточно памяти. Файл пропущен")));
  QCOMPARE(rec.dialogs.size(), size_t(0));
  ui::BatchResultsWindow* results = s.mainWindow().batchResultsWindow();
  QVERIFY(results);
  QCOMPARE(results->RowCount(), 3);
  QCOMPARE(s.mainWindow().phase(), ui::MainWindow::Phase::Idle);

  // The explanation of the last run: both windows say why they are empty,
  // the program goes on, and the next run is explained again.
  failing = ui::kExplanationStep;
  auto* topicEdit = test::Child<QLineEdit>(&s.mainWindow(), "topicEdit");
  textEdit->setPlainText(kept);
  topicEdit->setText(QStringLiteral("прогулка"));
  s.mainWindow().startAnalysis();
  ui::ExplainWindows& explain = s.mainWindow().explainWindows();
  explain.ShowTextExplanation();
  const auto label = [](QWidget* window) { return test::Child<QLabel>(window, "textLabel")->text(); };
  QVERIFY2(label(explain.textWindow()).contains(QStringLiteral("разбор не построен: недостаточно памяти")),
           qPrintable(label(explain.textWindow())));
  explain.ShowStyleProfile();
  QVERIFY2(label(explain.profileWindow()).contains(QStringLiteral("профиль не построен: недостаточно памяти")),
           qPrintable(label(explain.profileWindow())));
  QCOMPARE(s.mainWindow().phase(), ui::MainWindow::Phase::Idle);
  armed = false;
  textEdit->setPlainText(kept);
  topicEdit->setText(QStringLiteral("прогулка"));
  s.mainWindow().startAnalysis();
  QVERIFY(!explain.run().OutOfMemory());
  QVERIFY(!explain.run().Get().marks.empty());
  QVERIFY(!label(explain.textWindow()).contains(QStringLiteral("недостаточно памяти")));
}

void HostileWindows::helpIsOpenedAsAFileUrl() {
  test::StartFolder start;
  // A start folder whose name a shell would take apart.
  const QString odd = start.File("a b; $(touch pwned) 'q'");
  QDir().mkpath(odd + "/help");
  Write(odd + "/help/QLV.chm", "chm");
  QDesktopServices::setUrlHandler("file", this, "openUrl");
  test::Session s;
  fs::SetCurrentDirectory(odd.toStdString());
  s.mainWindow().showHelp();
  QCOMPARE(opened.size(), 1);
  QVERIFY(opened[0].isLocalFile());
  QCOMPARE(opened[0].toLocalFile(), odd + "/help/QLV.chm");
  // No help file: nothing is opened and nothing reported.
  QFile::remove(odd + "/help/QLV.chm");
  test::DialogRecorder rec;
  s.mainWindow().showHelp();
  QCOMPARE(opened.size(), 1);
  QCOMPARE(rec.dialogs.size(), size_t(0));
  QDesktopServices::unsetUrlHandler("file");
  QVERIFY(!QFile::exists(start.File("pwned")) && !QFile::exists(odd + "/pwned"));
}

QTEST_MAIN(HostileWindows)
#include "tst_hostile_windows.moc"
