// The desktop session without a window: a run handed over to a screen that
// only records what it is given. The lines and dialogs come in the engine's
// order, the dialog with every line before it in the protocol and the
// buttons as the run left them; the indicators come in a few blocks, not a
// call per line; the end of the run empties the text and the topic line.

#include <QCoreApplication>
#include <QStandardPaths>
#include <QtTest>
#include <string>
#include <vector>

#include "engine/run/analysis.h"
#include "ui/desktop_session.h"
#include "test_support.h"
#include "../support/recording_host.h"

using namespace orna;
using namespace orna::test;

namespace {

// Records what the session hands it, in order; the protocol's lines go to
// the same list as they are appended.
class RecordingScreen final : public ui::DesktopScreen {
 public:
  RecordingScreen(ui::DesktopSession& session, QString text, std::string topic)
      : session_(session), text_(std::move(text)), topic_(std::move(topic)) {
    session.GetProtocol().OnAppend([this](const Protocol::Line& line) {
      events.push_back(cp1251::ToUtf8(line.stamp.empty() ? "|" + line.message : line.message));
    });
  }

  QString documentText() const override { return text_; }
  std::string topicLine() const override { return topic_; }
  std::string statusText() const override { return status; }
  int progressValue() const override { return progress; }
  void sessionStateChanged() override {}
  void showRun(const ui::RunView& view) override {
    ++views;
    progress = view.progress;
    status = view.status;
    if (view.textCleared) text_.clear();
    if (view.topicCleared) topic_.clear();
  }
  void showBatchFile(const ui::RunView&) override {}
  void showBatchEnd(const ui::RunView&) override {}
  void showBatchResults(const QString&, std::vector<report::BatchRow>, int) override {}
  void showMessageDialog(const std::string& caption, const std::string& text) override {
    std::string shown = cp1251::ToUtf8(text);
    std::erase(shown, '\r');
    events.push_back("[" + cp1251::ToUtf8(caption) + "] " + shown);
    buttonsAtDialogs.push_back({session_.StartButtonWanted(), session_.ProtocolButtonWanted()});
  }
  void showUnclassifiedDialog() override { events.push_back("[unclassified result]"); }
  void showErrorBox(const QString& text) override { events.push_back("error box " + text.toStdString()); }
  void showWarningBox(const QString& text) override { events.push_back("warning box " + text.toStdString()); }

  bool Emptied() const { return text_.isEmpty() && topic_.empty(); }

  std::vector<std::string> events;
  std::vector<std::pair<bool, bool>> buttonsAtDialogs;
  std::string status = cp1251::W("готов");
  int progress = 0;
  int views = 0;

 private:
  ui::DesktopSession& session_;
  QString text_;
  std::string topic_;
};

// The engine's lines and dialogs, without its indicator calls.
std::vector<std::string> LinesAndDialogs(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  for (std::string e : events) {
    if (e.rfind("  ", 0) != 0 && e.rfind("|", 0) != 0 && e.rfind("[", 0) != 0) continue;
    std::erase(e, '\r');
    out.push_back(e);
  }
  return out;
}

}  // namespace

class DesktopSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void aRunReachesTheScreenInBlocksInTheEnginesOrder() {
    StartFolder folder;
    const std::string topic = cp1251::W("прогулка по городу");

    testing::RunFixture engine;
    engine.options.listsDir = folder.File("lists").toStdString();
    engine.host.text = widgets::ToCp1251(FreeText());
    engine.host.topic = topic;
    Analysis(engine.state, engine.host, engine.GetProtocol(), engine.options, false);
    const std::vector<std::string> expected = LinesAndDialogs(engine.host.events);

    FixedClock clock{LocalDateTime{2024, 12, 14, 9, 5, 7, 0}};
    Protocol protocol{clock, RegionalSettings::Russian()};
    RunState state;
    ui::DesktopSession session(state, protocol);
    RecordingScreen screen(session, FreeText(), topic);
    session.SetScreen(screen);
    session.RememberStartDirectory();
    const RunOutcome outcome = session.Analyse(false, QStringLiteral("текст"));

    QVERIFY(outcome.passedChecks);
    QCOMPARE(screen.events, expected);
    // The verdict dialog: shown while the run held both buttons off.
    QCOMPARE(screen.buttonsAtDialogs.size(), size_t(1));
    QCOMPARE(screen.buttonsAtDialogs[0], std::make_pair(false, false));
    // A few blocks for some thirty lines: at the first stage, at the dialog
    // and at the end, whatever else the timer let through.
    QVERIFY2(screen.views > 0 && size_t(screen.views) * 3 < expected.size(), qPrintable(QString::number(screen.views)));
    // The end of the run as the engine's host saw it.
    QCOMPARE(screen.progress, 101);
    QCOMPARE(cp1251::ToUtf8(screen.status), std::string("анализ завершен"));
    QVERIFY(screen.Emptied());
    QVERIFY(session.StartButtonWanted() && session.ProtocolButtonWanted());
    QCOMPARE(session.CurrentPhase(), ui::DesktopSession::Phase::Idle);
    // The explained run is the text the run read.
    QVERIFY(session.Explained().HasRun());
    QCOMPARE(session.Explained().Text(), widgets::DocumentTextToCp1251(FreeText()));
  }

  // A run that stops at its input checks leaves the screen's text, topic
  // line and indicators alone and explains nothing.
  void aRunStoppedAtItsChecksTouchesNothing() {
    StartFolder folder;
    FixedClock clock{LocalDateTime{2024, 12, 14, 9, 5, 7, 0}};
    Protocol protocol{clock, RegionalSettings::Russian()};
    RunState state;
    ui::DesktopSession session(state, protocol);
    RecordingScreen screen(session, QStringLiteral("Короткий текст."), " ");
    session.SetScreen(screen);
    session.RememberStartDirectory();
    const RunOutcome outcome = session.Analyse(false, QStringLiteral("текст"));
    QVERIFY(!outcome.passedChecks);
    QCOMPARE(screen.events.size(), size_t(3));  // the start, the warning, the check's line
    QCOMPARE(screen.events[1].rfind("[Предупреждение]", 0), size_t(0));
    QVERIFY(!screen.Emptied());
    QCOMPARE(cp1251::ToUtf8(screen.status), std::string("готов"));
    QCOMPARE(screen.progress, 0);
    QVERIFY(!session.Explained().HasRun());
  }
};

QTEST_GUILESS_MAIN(DesktopSessionTest)
#include "tst_desktop_session.moc"
