// "Разбор текста" and "Профиль стиля" after runs: the marks and counts the
// text window shows are the run's, the profile's points are the windows of
// the text.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextLayout>
#include <QLegendMarker>
#include <QValueAxis>
#include <QChart>
#include <QtTest>
#include <thread>

#include "test_support.h"
#include "tests/support/recording_host.h"
#include "ui/analysis_summary_window.h"
#include "ui/explain_windows.h"
#include "ui/style_profile_window.h"
#include "ui/text_explanation_window.h"

using namespace orna;
using namespace orna::testing;

namespace {

// The sum a step wrote to the protocol.
int ProtocolSum(const QStringList& messages, const QString& step) {
  const QRegularExpression line(
      QStringLiteral("^  Шаг %1 - выполнен. Сумма - (\\d+)\\.").arg(QRegularExpression::escape(step)));
  for (const QString& m : messages) {
    const auto match = line.match(m);
    if (match.hasMatch()) return match.captured(1).toInt();
  }
  return -1;
}

// The background the view gives the character at position p of its document.
// A run of the fixture that keeps its trace, as the window's runs do.
RunOutcome RunTraced(RunFixture& fx, const std::string& text, std::shared_ptr<const RunTrace>& kept) {
  auto trace = std::make_shared<RunTrace>();
  fx.options.trace = trace.get();
  const RunOutcome out = fx.Run(text, " ", true);
  fx.options.trace = nullptr;
  kept = std::move(trace);
  return out;
}

QColor BackgroundAt(QPlainTextEdit* view, int p) {
  const QTextBlock block = view->document()->findBlock(p);
  const int column = p - block.position();
  for (const QTextLayout::FormatRange& r : block.layout()->formats())
    if (column >= r.start && column < r.start + r.length && r.format.hasProperty(QTextFormat::BackgroundBrush))
      return r.format.background().color();
  return QColor();
}

QColor ForegroundAt(QPlainTextEdit* view, int p) {
  const QTextBlock block = view->document()->findBlock(p);
  const int column = p - block.position();
  for (const QTextLayout::FormatRange& r : block.layout()->formats())
    if (column >= r.start && column < r.start + r.length && r.format.hasProperty(QTextFormat::ForegroundBrush))
      return r.format.foreground().color();
  return QColor();
}

}  // namespace

class ExplainWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  // The window size the profile keeps goes to the toolkit's test settings.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // A run in the main window: its text box is emptied, and "Разбор текста"
  // still shows the text with the run's words marked and the run's sums.
  void textWindowShowsTheRunsMarksAndSums() {
    test::StartFolder folder;
    test::Session session;
    test::DialogRecorder dialogs;
    ui::MainWindow& w = session.mainWindow();
    // Line breaks and punctuation in front of the counted words: the marks
    // stand where the reader sees the words, not where the run's buffer had them.
    const QString text = QStringLiteral("Он ответил: «информация»,\nи мы видели мир.\n") + test::FreeText();
    w.findChild<QPlainTextEdit*>("textEdit")->setPlainText(text);
    w.findChild<QLineEdit*>("topicEdit")->setText(QStringLiteral(" "));
    w.startAnalysis();
    QVERIFY(w.findChild<QPlainTextEdit*>("textEdit")->toPlainText().isEmpty());

    // Made on the worker, as the run was; the window is idle again after it.
    w.explainWindows().ShowTextExplanation();
    QCOMPARE(w.phase(), ui::MainWindow::Phase::Idle);
    ui::TextExplanationWindow* window = w.explainWindows().textWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->textView_->toPlainText(), text);
    const Explanation& e = w.explainWindows().run().Get();
    const int weak = ProtocolSum(session.Messages(), "3.1"), strong = ProtocolSum(session.Messages(), "3.2");
    QVERIFY(weak > 0 && strong > 0);
    QCOMPARE(e.weak, weak);
    QCOMPARE(e.strong, strong);
    const QString legend = window->legendLabel_->text();
    QVERIFY2(legend.contains(QStringLiteral("(шаг 3.1): <b>%1</b>").arg(weak)), qPrintable(legend));
    QVERIFY2(legend.contains(QStringLiteral("(шаг 3.2): <b>%1</b>").arg(strong)), qPrintable(legend));
    QCOMPARE(window->agreementLabel_->text(),
             QStringLiteral("Числа отметок равны суммам шагов 3.1 и 3.2 в протоколе."));
    QVERIFY(!window->reliableList_->isVisibleTo(window));

    // The keys go from marked word to marked word: the first is «информация»
    // (a weak group of the fixture lists), inside the quotes of line 1.
    window->textView_->moveCursor(QTextCursor::Start);
    QVERIFY(window->GoToMark(true));
    QCOMPARE(window->textView_->textCursor().selectedText(), QStringLiteral("информация"));
    QCOMPARE(window->textView_->textCursor().selectionStart(), text.indexOf(QStringLiteral("информация")));
    QCOMPARE(BackgroundAt(window->textView_, text.indexOf(QStringLiteral("информация"))),
             ui::MarkColours::WeakBackground());
    QVERIFY(window->positionLabel_->text().contains(QStringLiteral("«инф» — слабо полисемантизованная группа")));
    QVERIFY(window->GoToMark(true));
    QCOMPARE(window->textView_->textCursor().selectedText(), QStringLiteral("видели"));
    const int seen = window->textView_->textCursor().selectionStart();
    QCOMPARE(BackgroundAt(window->textView_, seen), ui::MarkColours::StrongBackground());
    QVERIFY(window->GoToMark(false));
    QCOMPARE(window->textView_->textCursor().selectedText(), QStringLiteral("информация"));
    // The service word и, which stage 1 took out, is grey.
    const int and_ = text.indexOf(QStringLiteral("\nи ")) + 1;
    QCOMPARE(ForegroundAt(window->textView_, and_), ui::MarkColours::Service());
    // Every weak and strong mark of the text, one by one.
    window->textView_->moveCursor(QTextCursor::Start);
    int stops = 0;
    while (window->GoToMark(true)) ++stops;
    int both = 0;
    for (size_t i = 0; i + 1 < e.marks.size(); ++i)
      both += e.marks[i].start == e.marks[i + 1].start && e.marks[i].kind == MarkKind::Weak &&
              e.marks[i + 1].kind == MarkKind::Strong;
    QCOMPARE(stops, weak + strong - both);

    window->searchEdit_->setText(QStringLiteral("ЖИЗНИ"));
    QVERIFY(window->FindNext());
    QCOMPARE(window->textView_->textCursor().selectedText(), QStringLiteral("жизни"));
    window->searchEdit_->setText(QStringLiteral("нетакогослова"));
    QVERIFY(!window->FindNext());

    // The summary's button opens the same window.
    window->close();
    session.windows->mainWindow->showAnalysisSummary();
    auto* summary = session.mainWindow().findChild<ui::AnalysisSummaryWindow*>();
    QVERIFY(summary != nullptr);
    test::Child<QPushButton>(summary, "textExplanationButton")->click();
    QVERIFY(window->isVisible());
  }

  // The explanation made where the window's maker puts it (another thread)
  // is the one made here; a maker that cannot, or a window that asks while
  // it waits, gets it made here; a window size changed meanwhile is kept.
  void explanationMadeByTheMakerIsTheSame() {
    RunFixture fx;
    WriteLists(fx);
    std::string words;
    for (int i = 0; i < 2000; ++i) words += "инфор мирок ";
    std::shared_ptr<const RunTrace> trace;
    const RunOutcome out = RunTraced(fx, words, trace);
    QVERIFY(out.passedChecks);
    ui::ExplainedRun plain;
    plain.SetWindowWords(1000);
    plain.SetRun(QString::fromStdString(words), out, trace, QStringLiteral("слова"));
    const Explanation& want = plain.Get();

    ui::ExplainedRun run;
    run.SetWindowWords(1000);
    run.SetRun(QString::fromStdString(words), out, trace, QStringLiteral("слова"));
    bool onOtherThread = false;
    run.SetMaker([&](const std::function<void()>& make) {
      std::thread worker([&] {
        make();
        onOtherThread = true;
      });
      worker.join();
      run.SetWindowWords(2000);  // as the profile's box may do meanwhile
      return true;
    });
    const Explanation& made = run.Get();
    QVERIFY(onOtherThread);
    QCOMPARE(made.marks.size(), want.marks.size());
    QCOMPARE(made.weak, want.weak);
    QCOMPARE(made.strong, want.strong);
    QCOMPARE(made.profile.size(), size_t{3});  // windows of 2000 words in 4000 words, by 1000

    ui::ExplainedRun refused;
    refused.SetRun(QString::fromStdString(words), out, trace, QStringLiteral("слова"));
    refused.SetMaker([&](const std::function<void()>&) {
      refused.Get();  // a window asking while the maker waits
      return false;
    });
    QCOMPARE(refused.Get().marks.size(), want.marks.size());
  }

  // A run that reached the reliable groups: the list holds them with the
  // run's figures, and choosing one marks its words.
  void reliableGroupsAreListedAndChosenOneMarked() {
    RunFixture fx;
    WriteLists(fx, {"инф"}, {"мир"}, {"инф"}, {"мир"}, {"лад", "50", "мир", "1", "инф", "20"});
    const std::string text = WordsText({{"инфор", 100}, {"мирок", 50}, {"ладно", 850}});
    std::shared_ptr<const RunTrace> trace;
    const RunOutcome out = RunTraced(fx, text, trace);
    QVERIFY(out.steps.reachedSureGroups);
    ui::ExplainedRun run;
    run.SetRun(QString::fromStdString(text), out, trace, QStringLiteral("слова"));
    ui::TextExplanationWindow window(run, RegionalSettings::Russian(), nullptr);
    QCOMPARE(window.reliableList_->count(), 3);
    QVERIFY(window.reliableList_->item(0)->text().startsWith(
        QStringLiteral("«лад»: 850 слов, доля 85 %, порог 50 % — достигнут")));
    window.reliableList_->setCurrentRow(1);
    QCOMPARE(window.ChosenReliableGroup(), static_cast<int>(run.Get().groups.size()) - 2);
    QCOMPARE(window.goToKind_->currentIndex(), 4);
    QCOMPARE(window.textView_->textCursor().selectedText(), QStringLiteral("мирок"));
    const int at = window.textView_->textCursor().selectionStart();
    QCOMPARE(BackgroundAt(window.textView_, at), ui::MarkColours::ReliableBackground());
    int marked = 1;
    while (window.GoToMark(true)) ++marked;
    QCOMPARE(marked, 50);
  }

  // The profile of a text of 4000 words: 2000 of a weak group, then 2000 of a
  // strong one. Windows of 1000 words moved by 500 give seven points a line.
  void profilePointsOfAFixtureText() {
    RunFixture fx;
    WriteLists(fx);
    std::string words;
    for (int i = 0; i < 2000; ++i) words += "инфор ";
    for (int i = 0; i < 2000; ++i) words += "мирок ";
    std::shared_ptr<const RunTrace> trace;
    const RunOutcome out = RunTraced(fx, words, trace);
    QVERIFY(out.passedChecks);
    ui::ExplainedRun run;
    run.SetWindowWords(1000);
    run.SetRun(QString::fromStdString(words), out, trace, QStringLiteral("слова"));
    ui::StyleProfileWindow window(run, RegionalSettings::Russian(), nullptr);
    QVERIFY(window.wordLengthSeries_ != nullptr);
    QCOMPARE(window.wordLengthSeries_->count(), 7);
    // The run's count first, as the protocol gives it; the profile's own,
    // where it differs, with the reason.
    QVERIFY(out.steps.wordCount.has_value());
    const QString label = window.textLabel_->text();
    QVERIFY2(label.startsWith(QStringLiteral("Текст: слова — %1 (шаг 2.3)")
                                  .arg(widgets::CountOf(*out.steps.wordCount, "слово", "слова", "слов"))),
             qPrintable(label));
    QCOMPARE(label.contains(QStringLiteral("окна профиля отсчитаны по 4000 слов")), *out.steps.wordCount != 4000);
    const std::vector<double> differences = {100, 100, 100, 0, -100, -100, -100};
    for (int i = 0; i < 7; ++i) {
      QCOMPARE(window.wordLengthSeries_->at(i), QPointF(500.0 * i + 500, 5.0));
      QCOMPARE(window.differenceSeries_->at(i), QPointF(500.0 * i + 500, differences[static_cast<size_t>(i)]));
    }
    // The boundaries 6.0 and 0 as lines of their own.
    QStringList rules;
    for (QAbstractSeries* s : window.chartView_->chart()->series())
      if (auto* line = qobject_cast<QLineSeries*>(s); line && line->objectName().isEmpty())
        rules << QString::number(line->at(0).y());
    QCOMPARE(rules, (QStringList{"6", "0"}));
    // Apart on the screen, whatever the two scales; out of the legend; the
    // words axis ends with the text.
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QChart* chart = window.chartView_->chart();
    QList<QLineSeries*> ruleSeries;
    for (QAbstractSeries* s : chart->series())
      if (auto* line = qobject_cast<QLineSeries*>(s); line && line->objectName().isEmpty()) ruleSeries << line;
    const double formalY = chart->mapToPosition(ruleSeries[0]->at(0), ruleSeries[0]).y();
    const double zeroY = chart->mapToPosition(ruleSeries[1]->at(0), ruleSeries[1]).y();
    QVERIFY2(std::abs(formalY - zeroY) >= chart->plotArea().height() / 7,
             qPrintable(QStringLiteral("%1 and %2").arg(formalY).arg(zeroY)));
    for (QLineSeries* rule : ruleSeries)
      for (QLegendMarker* marker : chart->legend()->markers(rule)) QVERIFY(!marker->isVisible());
    auto* wordsAxis = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).first());
    QCOMPARE(wordsAxis->max(), 4000.0);

    // Hovering names the window's figures; a click asks for its passage.
    QCOMPARE(window.WindowAt(2100), 3);
    window.HoverWindow(3);
    QCOMPARE(window.pointLabel_->text(),
             QStringLiteral("Окно 4 из 7: слова 1501–2500, символы 9001–14999. Средняя длина слова 5; доли слов шага "
                            "3.1 — 50 %, шага 3.2 — 50 %, разность 0. Щелчок откроет отрывок."));
    std::pair<std::uint32_t, std::uint32_t> passage{0, 0};
    run.OnShowPassage([&](std::uint32_t s, std::uint32_t e) { passage = {s, e}; });
    window.ClickWindow(6);
    QCOMPARE(passage, (std::pair<std::uint32_t, std::uint32_t>{18000, 23999}));

    // A wider window: three points.
    window.windowWordsBox_->setValue(2000);
    QCOMPARE(window.wordLengthSeries_->count(), 3);
    QCOMPARE(run.WindowWords(), 2000u);
    run.SetWindowWords(1000);

    // A short text has no profile, and says why.
    const RunOutcome shortRun = RunTraced(fx, WordsText({{"инфор", 500}, {"мирок", 500}}), trace);
    run.SetRun(QString::fromStdString(WordsText({{"инфор", 500}, {"мирок", 500}})), shortRun, trace,
               QStringLiteral("короткий"));
    window.Refresh();
    QVERIFY(window.Windows().empty());
    QVERIFY(!window.chartView_->isVisibleTo(&window));
    QVERIFY(window.noteLabel_->text().contains(QStringLiteral("в этом тексте 1000 слов:")));
  }
};

QTEST_MAIN(ExplainWindowsTest)
#include "tst_explain_windows.moc"
