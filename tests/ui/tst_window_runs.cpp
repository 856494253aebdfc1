// Runs through the main window, which does the work on a worker thread: the
// same protocol lines and dialogs in the same order as the engine gives a
// host of its own, an event loop that keeps serving the windows meanwhile,
// and closing the window in the middle of a run or a batch.

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <stdexcept>
#include <utility>

#include "ui/folder_batch_dialog.h"
#include "engine/run/analysis.h"
#include "test_support.h"
#include "../support/recording_host.h"

using namespace orna;
using namespace orna::test;

namespace {

// The protocol's messages and the dialogs of a run through the window, in
// the order they came, as the recording host writes them.
struct WindowEvents {
  std::vector<std::string> events;
  DialogRecorder dialogs;
  explicit WindowEvents(Session& s) {
    s.protocol.OnAppend([this](const Protocol::Line& line) {
      events.push_back(cp1251::ToUtf8(line.stamp.empty() ? "|" + line.message : line.message));
    });
    dialogs.onShow = [this](QDialog* dialog) {
      if (dialog->objectName() == QStringLiteral("unclassifiedResultDialog"))
        events.push_back("[unclassified result]");
      else
        events.push_back("[" + dialog->windowTitle().toStdString() + "] " + dialogs.dialogs.back().text.toStdString());
    };
  }
};

// The engine's events without the host's indicator calls; line breaks in a
// dialog's text as the dialog shows them.
std::vector<std::string> LinesAndDialogs(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  for (std::string e : events) {
    if (e.rfind("  ", 0) != 0 && e.rfind("|", 0) != 0 && e.rfind("[", 0) != 0) continue;
    std::erase(e, '\r');
    out.push_back(e);
  }
  return out;
}

// The main window shown with a text long enough for the run to take a while,
// and a topic line of one space.
ui::MainWindow& ShownWithALongText(Session& s) {
  auto& f = s.mainWindow();
  f.show();
  f.findChild<QPlainTextEdit*>("textEdit")->setPlainText(FreeText().repeated(40));
  f.findChild<QLineEdit*>("topicEdit")->setText(QStringLiteral(" "));
  return f;
}

int Count(const QStringList& lines, const char* message) { return int(lines.count(QString::fromUtf8(message))); }

}  // namespace

class WindowRunsTest : public QObject {
  Q_OBJECT

 private slots:
  void aRunThroughTheWindowMatchesTheEngine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("missingList");
    QTest::addColumn<bool>("reliableGroupsUndecided");
    QTest::newRow("free text") << FreeText() << QStringLiteral("прогулка по городу") << QString() << false;
    QTest::newRow("topic that refines") << FreeText() << QStringLiteral("мир дом жизнь") << QString() << false;
    QTest::newRow("too short") << QStringLiteral("Короткий текст.") << QStringLiteral(" ") << QString() << false;
    QTest::newRow("no topic") << FreeText() << QString() << QString() << false;
    QTest::newRow("lines and no-break spaces") << FreeText().replace(QStringLiteral(". "), QStringLiteral(".\n\u00a0"))
                                               << QStringLiteral(" ") << QString() << false;
    QTest::newRow("a list missing") << FreeText() << QStringLiteral(" ") << QStringLiteral("letterslow.qlv") << false;
    QTest::newRow("no service words") << FreeText() << QStringLiteral(" ") << QStringLiteral("srv.qlv") << false;
    // Mixed through the extended lists, then half of the reliable groups
    // reached: the unclassified result comes between steps 4.14's lines.
    QTest::newRow("unclassified") << QString::fromStdString(
                                         testing::WordsText({{"инфор", 100}, {"мирок", 50}, {"ладно", 850}}))
                                  << QStringLiteral(" ") << QString() << true;
  }

  void aRunThroughTheWindowMatchesTheEngine() {
    QFETCH(QString, text);
    QFETCH(QString, topic);
    QFETCH(QString, missingList);
    QFETCH(bool, reliableGroupsUndecided);
    StartFolder folder;
    if (!missingList.isEmpty()) QVERIFY(QFile::remove(folder.File("lists/" + missingList)));

    testing::RunFixture engine;
    if (reliableGroupsUndecided) {
      testing::WriteLists(engine, {"инф"}, {"мир"}, {"инф"}, {"мир"},
                          {"лад", "85", "мир", "5.01", "инф", "10", "ооо", "0.01"});
      std::filesystem::copy(engine.ListsDir(), folder.File("lists").toStdString(),
                            std::filesystem::copy_options::overwrite_existing);
    }
    engine.options.listsDir = folder.File("lists").toStdString();
    engine.host.text = widgets::ToCp1251(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    engine.host.topic = widgets::ToCp1251(topic);
    Analysis(engine.state, engine.host, engine.GetProtocol(), engine.options, false);

    Session s;
    WindowEvents window(s);
    auto& f = s.mainWindow();
    f.show();
    f.findChild<QPlainTextEdit*>("textEdit")->setPlainText(text);
    f.findChild<QLineEdit*>("topicEdit")->setText(topic);
    QTest::mouseClick(f.findChild<QPushButton*>("startButton"), Qt::LeftButton);
    QVERIFY(!f.runInProgress());

    QCOMPARE(window.events, LinesAndDialogs(engine.host.events));
    if (reliableGroupsUndecided)
      QCOMPARE(std::count(window.events.begin(), window.events.end(), "[unclassified result]"), 1);
    QCOMPARE(f.findChild<QPushButton*>("startButton")->isEnabled(), engine.host.startEnabled);
    QCOMPARE(f.findChild<QPushButton*>("protocolButton")->isEnabled(), engine.host.protocolEnabled);
    QCOMPARE(f.findChild<QProgressBar*>("progressBar")->value(), engine.host.progress);
  }

  // A timer fires and the window takes events while the run works, which a
  // run on the GUI thread never allowed; the run ends as it always did.
  void theEventLoopRunsDuringARun() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto& f = ShownWithALongText(s);
    int ticksDuringTheRun = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ticksDuringTheRun += f.runInProgress() ? 1 : 0; });
    timer.start(0);
    f.startAnalysis();
    timer.stop();
    QVERIFY(ticksDuringTheRun > 0);
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(s.Messages().last(), QStringLiteral("  "));
    QCOMPARE(f.findChild<QLabel*>("statusLabel")->text(), QStringLiteral("анализ завершен"));
    QCOMPARE(f.findChild<QProgressBar*>("progressBar")->value(), 101);
  }

  // What would start a second run, or change what the run reads, is closed
  // while a run works, and open again after it.
  void nothingReentersARun() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto& f = s.mainWindow();
    f.show();
    f.findChild<QPlainTextEdit*>("textEdit")->setPlainText(FreeText());
    f.findChild<QLineEdit*>("topicEdit")->setText(QStringLiteral(" "));
    const QStringList closed{"loadTextAction", "pasteTextAction", "folderBatchAction", "searchToolAction",
                             "aboutAction"};
    bool checked = false;
    dialogs.onShow = [&](QDialog*) {
      for (const QString& name : closed) QVERIFY2(!f.findChild<QAction*>(name)->isEnabled(), qPrintable(name));
      QVERIFY(f.findChild<QPlainTextEdit*>("textEdit")->isReadOnly());
      QVERIFY(f.findChild<QLineEdit*>("topicEdit")->isReadOnly());
      QVERIFY(!s.windows->folderBatchDialog->isEnabled());
      f.startAnalysis();  // ignored: a run is under way
      f.findChild<QAction*>("startAnalysisAction")->trigger();
      checked = true;
    };
    f.startAnalysis();
    QVERIFY(checked);
    QCOMPARE(Count(s.Messages(), "  Исследование запущено"), 1);
    for (const QString& name : closed) QVERIFY2(f.findChild<QAction*>(name)->isEnabled(), qPrintable(name));
    QVERIFY(!f.findChild<QPlainTextEdit*>("textEdit")->isReadOnly());
    QVERIFY(!f.findChild<QLineEdit*>("topicEdit")->isReadOnly());
    QVERIFY(s.windows->folderBatchDialog->isEnabled());
  }

  // A job that throws (here a dialog of the run, after the run disabled its
  // buttons) must not leave the window locked: neither a run of its own nor
  // one of a batch.
  void aRunThatThrowsLeavesTheWindowUsable() {
    StartFolder folder;
    QVERIFY(QFile::remove(folder.File("lists/punct.qlv")));  // step 2.2 shows its error dialog
    QDir().mkpath(folder.File("texts"));
    WriteBytes(folder.File("texts/a.txt"), Cp1251(FreeText()));
    Session s;
    DialogRecorder dialogs;
    auto& f = s.mainWindow();
    f.show();
    auto* startButton = f.findChild<QPushButton*>("startButton");
    auto* protocolButton = f.findChild<QPushButton*>("protocolButton");
    const std::vector<std::pair<const char*, std::function<void()>>> starts = {
        {"run", [&] { f.startAnalysis(); }},
        {"batch",
         [&] {
           QVERIFY(s.windows->folderBatchDialog->OpenFolder(folder.File("texts")));
           s.windows->folderBatchDialog->runFolderBatch();
         }},
    };
    for (const auto& [how, start] : starts) {
      f.findChild<QPlainTextEdit*>("textEdit")->setPlainText(FreeText());
      f.findChild<QLineEdit*>("topicEdit")->setText(QStringLiteral(" "));
      bool lockedDuringTheRun = false;
      dialogs.onShow = [&](QDialog*) {
        lockedDuringTheRun = !startButton->isEnabled() && !protocolButton->isEnabled() &&
                             !f.findChild<QAction*>("loadTextAction")->isEnabled();
        throw std::runtime_error("dialog failed");
      };
      bool thrown = false;
      try {
        start();
      } catch (const std::runtime_error&) {
        thrown = true;
      }
      QVERIFY2(thrown, how);
      QVERIFY2(lockedDuringTheRun, how);
      QVERIFY(!f.runInProgress());
      QCOMPARE(f.phase(), ui::MainWindow::Phase::Idle);
      for (const char* name :
           {"loadTextAction", "pasteTextAction", "folderBatchAction", "searchToolAction", "aboutAction"})
        QVERIFY2(f.findChild<QAction*>(name)->isEnabled(), name);
      QVERIFY(startButton->isEnabled());
      QVERIFY(protocolButton->isEnabled());
      QVERIFY(!f.findChild<QPlainTextEdit*>("textEdit")->isReadOnly());
      QVERIFY(!f.findChild<QLineEdit*>("topicEdit")->isReadOnly());
      QVERIFY(s.windows->folderBatchDialog->isEnabled());
    }
  }

  // Closed while the run waits on its verdict dialog: the run stops there,
  // and nothing more of it reaches the protocol or the window.
  void closingDuringADialogOfTheRun() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto& f = s.mainWindow();
    f.show();
    f.findChild<QPlainTextEdit*>("textEdit")->setPlainText(FreeText());
    f.findChild<QLineEdit*>("topicEdit")->setText(QStringLiteral(" "));
    dialogs.onShow = [&](QDialog*) { QVERIFY(f.close()); };
    f.startAnalysis();
    QVERIFY(!f.runInProgress());
    QVERIFY(!f.isVisible());
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    const qsizetype lines = s.protocol.Lines().size();
    QCoreApplication::processEvents();
    QCOMPARE(qsizetype(s.protocol.Lines().size()), lines);
    QCOMPARE(Count(s.Messages(), "  Исследование завершено"), 0);
    QCOMPARE(f.findChild<QPlainTextEdit*>("textEdit")->toPlainText(), FreeText());  // the end of the run never came
  }

  // Closed while the worker computes: the run ends at its next step.
  void closingWhileTheRunWorks() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    auto& f = ShownWithALongText(s);
    bool closedDuringTheRun = false;
    QTimer::singleShot(0, &f, [&] {
      closedDuringTheRun = f.runInProgress();
      f.close();
    });
    f.startAnalysis();
    QVERIFY(closedDuringTheRun);
    QVERIFY(!f.runInProgress());
    QVERIFY(dialogs.dialogs.empty());
    QCOMPARE(Count(s.Messages(), "  Исследование завершено"), 0);
  }

  // Closed during a folder batch run, the window asks first: "Продолжить
  // обработку" keeps the batch going, "Закрыть" ends it, and the files after
  // the one that ran are not analysed.
  void closingDuringABatchRunAsksFirst() {
    for (const bool close : {false, true}) {
      StartFolder folder;
      QDir().mkpath(folder.File("texts"));
      WriteBytes(folder.File("texts/a.txt"), Cp1251(QStringLiteral("Короткий текст.")));
      WriteBytes(folder.File("texts/b.txt"), Cp1251(FreeText()));
      WriteBytes(folder.File("texts/c.txt"), Cp1251(FreeText()));
      Session s;
      DialogRecorder dialogs;
      s.mainWindow().show();
      bool asked = false;
      dialogs.onShow = [&](QDialog* dialog) {
        if (dialog->objectName() == QStringLiteral("questionBox")) {
          asked = true;
          Child<QPushButton>(dialog, close ? "yesButton" : "noButton")->click();
          return;
        }
        if (dialogs.dialogs.size() == 1) s.mainWindow().close();
      };
      auto* batchDialog = s.windows->folderBatchDialog;
      QVERIFY(batchDialog->OpenFolder(folder.File("texts")));
      batchDialog->runFolderBatch();
      QVERIFY(asked);
      QVERIFY(dialogs.dialogs[1].text.contains(QStringLiteral("Идёт пакетная обработка")));
      QCOMPARE(Count(s.Messages(), "  Исследование запущено"), close ? 1 : 3);
      QCOMPARE(s.mainWindow().isVisible(), !close);
      QCOMPARE(s.mainWindow().batchResultsWindow() != nullptr, !close);
      QVERIFY(!s.mainWindow().runInProgress());
    }
  }
};

QTEST_MAIN(WindowRunsTest)
#include "tst_window_runs.moc"
