// The summary window after whole runs over small made-up texts and word
// lists: what it draws must be what the run state holds once the run is over.

#include <QAction>
#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QtTest>
#include <cmath>

#include "test_support.h"
#include "tests/support/recording_host.h"
#include "ui/analysis_summary_window.h"
#include "ui/protocol_window.h"

using namespace orna;
using namespace orna::testing;

namespace {

using Lines = std::vector<std::string>;

Fixed4 Held(qreal value) { return static_cast<Fixed4>(std::llround(value * 10000)); }

// 1000 five-letter words: the weak group инф twice as frequent as the strong мир.
std::string MixedText() { return WordsText({{"инфор", 100}, {"мирок", 50}, {"ладно", 850}}); }

QAbstractBarSeries* Bars(QChartView* view) {
  for (QAbstractSeries* s : view->chart()->series())
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(s)) return bars;
  return nullptr;
}

// The values of the set drawn for the last pass of a comparison.
std::vector<Fixed4> LastPass(QChartView* view) {
  QAbstractBarSeries* bars = Bars(view);
  if (!bars) return {};
  QBarSet* last = bars->barSets().back();
  std::vector<Fixed4> values;
  for (int i = 0; i < last->count(); ++i) values.push_back(Held(last->at(i)));
  return values;
}

// The text's figure on a scale (the last pass's), and where the boundary is.
std::optional<Fixed4> TextPoint(QChartView* view) {
  for (QAbstractSeries* s : view->chart()->series())
    if (s->objectName() == QLatin1String("textPoint")) return Held(static_cast<QScatterSeries*>(s)->at(0).x());
  return std::nullopt;
}

std::optional<Fixed4> Boundary(QChartView* view) {
  for (QAbstractSeries* s : view->chart()->series())
    if (s->objectName() == QLatin1String("boundary")) return Held(static_cast<QLineSeries*>(s)->at(0).x());
  return std::nullopt;
}

}  // namespace

class AnalysisSummaryTest : public QObject {
  Q_OBJECT

 private slots:
  void figuresAreTheRunStatesAfterWholeRuns_data() {
    QTest::addColumn<QString>("decidedAt");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QStringList>("highAdd");
    QTest::addColumn<QStringList>("sure");
    QTest::addColumn<int>("comparisons");
    // Agreement at once: 4.3 on stage 3's figures.
    QTest::newRow("4.3") << "4.3"
                         << " " << QStringList{"мир"} << QStringList{} << 1;
    // The topic takes the weak group out, the second comparison agrees.
    QTest::newRow("4.3 after the topic refinement")
        << "4.3"
        << "«информация» о тексте" << QStringList{"мир"} << QStringList{} << 2;
    // The extended strong list finds лад too: three votes for the free styles.
    QTest::newRow("4.11") << "4.11"
                          << " " << QStringList{"мир", "лад"} << QStringList{} << 1;
    // Nothing agrees until the reliable groups: two of three reach their thresholds.
    QTest::newRow("4.14") << "4.14"
                          << " " << QStringList{"мир"} << QStringList{"лад", "50", "мир", "1", "инф", "20"} << 1;
  }

  void figuresAreTheRunStatesAfterWholeRuns() {
    QFETCH(QString, decidedAt);
    QFETCH(QString, topic);
    QFETCH(QStringList, highAdd);
    QFETCH(QStringList, sure);
    QFETCH(int, comparisons);
    auto lines = [](const QStringList& l) {
      Lines out;
      for (const QString& s : l) out.push_back(s.toStdString());
      return out;
    };
    RunFixture fx;
    WriteLists(fx, {"инф"}, {"мир"}, {"инф"}, lines(highAdd), lines(sure));
    const std::string text = decidedAt == "4.3" && comparisons == 1
                                 ? WordsText({{"мирок", 100}, {"инфор", 50}, {"ладно", 850}})
                                 : MixedText();
    const RunOutcome out = fx.Run(text, topic.toStdString(), true);
    QCOMPARE(QString::fromLatin1(StepSpelling(out.decidedAt)), decidedAt);
    const RunState& s = fx.state;

    ui::AnalysisSummaryWindow window(RegionalSettings::Russian(), nullptr);
    window.ShowRun(out);
    window.show();
    QVERIFY(window.verdictLabel_->text().endsWith(QStringLiteral("шаг ") + decidedAt));

    QCOMPARE(TextPoint(window.wordLengthChart_), std::optional<Fixed4>(s.AvgWordLength));

    // The basic lists' shares: the state's own when the run ended in the
    // first comparison loop; a run that went on has overwritten them.
    const std::vector<Fixed4> shares = LastPass(window.groupSharesChart_);
    QCOMPARE(Bars(window.groupSharesChart_)->barSets().size(), comparisons);
    // The difference on a scale of its own, round its boundary.
    const std::optional<Fixed4> difference = TextPoint(window.groupDifferenceChart_);
    QVERIFY(difference.has_value());
    QCOMPARE(Boundary(window.groupDifferenceChart_), std::optional<Fixed4>(kNeutralShareDifference));
    if (decidedAt == "4.3") {
      QCOMPARE(shares, (std::vector<Fixed4>{s.LowShare, s.HighShare}));
      QCOMPARE(*difference, s.ShareDifference);
    }
    QCOMPARE(*difference, shares[0] - shares[1]);

    const bool voted = decidedAt != "4.3";
    QCOMPARE(window.votesChart_->isVisibleTo(&window), voted);
    if (voted) {
      // Each vote on its own scale with its own boundary.
      QCOMPARE(window.voteCharts_.size(), size_t(3));
      QCOMPARE((std::vector<std::optional<Fixed4>>{TextPoint(window.voteCharts_[0]), TextPoint(window.voteCharts_[1]),
                                                   TextPoint(window.voteCharts_[2])}),
               (std::vector<std::optional<Fixed4>>{s.ShareDifference, s.HighShare, s.ShareRatio}));
      QCOMPARE((std::vector<std::optional<Fixed4>>{Boundary(window.voteCharts_[0]), Boundary(window.voteCharts_[1]),
                                                   Boundary(window.voteCharts_[2])}),
               (std::vector<std::optional<Fixed4>>{kFormalShareDifference, kFreeHighShare, kFreeShareRatio}));
      const VoteFigures& votes = out.steps.votes.back();
      QCOMPARE((std::array{votes.differenceVote, votes.highShareVote, votes.ratioVote}),
               (std::array{s.DifferenceVote, s.HighShareVote, s.RatioVote}));
      const QString title = window.votesNote_->text();
      QVERIFY2(title.contains(QStringLiteral("%1 из 3").arg(s.DifferenceVote + s.HighShareVote + s.RatioVote)),
               qPrintable(title));
    }

    const bool sureDrawn = decidedAt == "4.14";
    QCOMPARE(window.sureGroupsChart_->isVisibleTo(&window), sureDrawn);
    if (sureDrawn) {
      // One row a group, the first on top: the rows run bottom-up.
      QAbstractBarSeries* bars = Bars(window.sureGroupsChart_);
      QCOMPARE(bars->barSets().size(), 1);
      QBarSet* groupShares = bars->barSets()[0];
      QScatterSeries* thresholds = nullptr;
      for (QAbstractSeries* series : window.sureGroupsChart_->chart()->series())
        if (series->objectName() == QLatin1String("thresholds")) thresholds = static_cast<QScatterSeries*>(series);
      QVERIFY(thresholds);
      const int total = s.SureGroupTotal;
      QCOMPARE(thresholds->count(), total);
      QStringList rows =
          static_cast<QBarCategoryAxis*>(window.sureGroupsChart_->chart()->axes(Qt::Vertical).first())->categories();
      for (int k = 1; k <= total; ++k) {
        const int row = total - k;
        QCOMPARE(Held(thresholds->at(row).x()), s.SureGroupThresholds[static_cast<size_t>(k)]);
        QCOMPARE(thresholds->at(row).y(), qreal(row));
        QCOMPARE(QString::fromStdString(out.steps.sureGroups[static_cast<size_t>(k - 1)].name),
                 QString::fromStdString(s.SureGroupNames[static_cast<size_t>(k)]));
        // The whole name, with a mark when its threshold was reached.
        QVERIFY(rows[row].startsWith(QString::fromStdString(cp1251::ToUtf8(s.SureGroupNames[static_cast<size_t>(k)]))));
      }
      // The state keeps the share of the last group only.
      QCOMPARE(Held(groupShares->at(0)), s.SureShare);
      QVERIFY(window.sureGroupsNote_->text().contains(
          QStringLiteral("%1 из %2").arg(s.SureGroupHits).arg(s.SureGroupTotal)));
    }
  }

  void aRunStoppedAtAGateShowsTheGateAndWhy_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("low");
    QTest::addColumn<QString>("gate");
    QTest::addColumn<bool>("hasAverage");
    QTest::addColumn<bool>("hasShares");
    QTest::newRow("too few words") << QString(5000, QChar(0x0430)) << QStringList{"инф"} << "шаг 2.3: слишком мало слов"
                                   << false << false;
    QTest::newRow("short words") << QString::fromStdString(WordsText({{"да", 2000}})) << QStringList{"инф"}
                                 << "шаг 2.4: средняя длина слова меньше 3" << true << false;
    QTest::newRow("negligible shares") << QString::fromStdString(MixedText()) << QStringList{"щщщ"}
                                       << "этап 3: доли групп меньше 0,24 %" << true << true;
  }

  void aRunStoppedAtAGateShowsTheGateAndWhy() {
    QFETCH(QString, text);
    QFETCH(QStringList, low);
    QFETCH(QString, gate);
    QFETCH(bool, hasAverage);
    QFETCH(bool, hasShares);
    RunFixture fx;
    WriteLists(fx, {low[0].toStdString()}, {"ъъъ"}, {"инф"}, {"мир"}, {});
    ui::AnalysisSummaryWindow window(RegionalSettings::Russian(), nullptr);
    // A finished run first: the gate's run must replace everything it drew.
    window.ShowRun(fx.Run(MixedText(), " ", true));
    const RunOutcome out = fx.Run(text.toStdString(), "тема", true);
    window.ShowRun(out);
    window.show();

    QCOMPARE(window.verdictLabel_->text(), QStringLiteral("Анализ остановлен: ") + gate);
    QVERIFY(window.stopLabel_->text().contains(QString::fromStdString(cp1251::ToUtf8(out.stoppedLine)).trimmed()));
    QCOMPARE(TextPoint(window.wordLengthChart_).has_value(), hasAverage);
    if (hasAverage) QCOMPARE(*TextPoint(window.wordLengthChart_), fx.state.AvgWordLength);
    QCOMPARE(Bars(window.groupSharesChart_) != nullptr, hasShares);
    if (hasShares)
      QCOMPARE(LastPass(window.groupSharesChart_), (std::vector<Fixed4>{fx.state.LowShare, fx.state.HighShare}));
    // Charts the run did not reach are left out, their notes name the gate.
    QCOMPARE(window.wordLengthChart_->isVisibleTo(&window), hasAverage);
    QCOMPARE(window.groupSharesChart_->isVisibleTo(&window), hasShares);
    QVERIFY(!window.groupDifferenceChart_->isVisibleTo(&window));
    const QString why = QString::fromStdString(cp1251::ToUtf8(out.stoppedLine)).trimmed();
    QVERIFY2(window.votesNote_->text().contains(why), qPrintable(window.votesNote_->text()));
    if (!hasAverage) QVERIFY2(window.wordLengthNote_->text().contains(why), qPrintable(window.wordLengthNote_->text()));
    QVERIFY(!window.votesChart_->isVisibleTo(&window));
    QVERIFY(!window.sureGroupsChart_->isVisibleTo(&window));

    // A run refused at the input checks computed nothing and replaces nothing.
    window.ShowRun(fx.Run("", "тема", true));
    QCOMPARE(window.verdictLabel_->text(), QStringLiteral("Анализ остановлен: ") + gate);
  }

  // Every boundary a note names or a chart draws is the engine's own: a
  // threshold changed there changes the summary with it. The outcomes are
  // made by hand just beside each boundary.
  void thresholdLinesAreTheEnginesValues() {
    const auto shown = [](Fixed4 value) { return QString::fromStdString(cp1251::ToUtf8(Fixed4ToText(value, ","))); };
    ui::AnalysisSummaryWindow window(RegionalSettings::Russian(), nullptr);
    auto noteAfter = [&](StepFigures steps) {
      RunOutcome run;
      run.passedChecks = true;
      run.steps = std::move(steps);
      window.ShowRun(run);
    };

    const struct {
      Fixed4 avg;
      QString says;
    } lengths[] = {
        {kMinAvgWordLength - 1, QStringLiteral(" — меньше %1: ").arg(shown(kMinAvgWordLength))},
        {kFormalAvgWordLength, QStringLiteral(" — не больше %1: ").arg(shown(kFormalAvgWordLength))},
        {kFormalAvgWordLength + 1, QStringLiteral(" — больше %1: ").arg(shown(kFormalAvgWordLength))},
    };
    for (const auto& c : lengths) {
      StepFigures steps;
      steps.avgWordLength = c.avg;
      noteAfter(steps);
      QVERIFY2(window.wordLengthNote_->text().contains(c.says), qPrintable(window.wordLengthNote_->text()));
      const QString axis = window.wordLengthChart_->chart()->axes(Qt::Horizontal).first()->titleText();
      QVERIFY2(axis.endsWith(QStringLiteral("граница — ") + shown(kFormalAvgWordLength)), qPrintable(axis));
    }
    // A text just past the boundary is seen on its side: the scale closes in
    // on the boundary, and the point says its value and side.
    {
      StepFigures steps;
      steps.avgWordLength = kFormalAvgWordLength + 441;
      noteAfter(steps);
      auto* x = static_cast<QValueAxis*>(window.wordLengthChart_->chart()->axes(Qt::Horizontal).first());
      QVERIFY2(0.0441 / (x->max() - x->min()) >= 0.03,
               qPrintable(QStringLiteral("%1..%2").arg(x->min()).arg(x->max())));
      for (QAbstractSeries* series : window.wordLengthChart_->chart()->series())
        if (series->objectName() == QLatin1String("textPoint"))
          QCOMPARE(static_cast<QScatterSeries*>(series)->pointLabelsFormat(),
                   shown(kFormalAvgWordLength + 441) + QStringLiteral(" → формальные"));
    }

    // Stopped at the gate of stage 3: the note and the dashed line.
    StepFigures gate;
    gate.avgWordLength = kFormalAvgWordLength;
    gate.stage3 = GroupFigures{kMinGroupShare - 1, kMinGroupShare - 2, 0, 0};
    gate.stop = RunStop::SmallShares;
    noteAfter(gate);
    QVERIFY2(
        window.groupSharesNote_->text().contains(QStringLiteral("обе доли меньше %1 %").arg(shown(kMinGroupShare))),
        qPrintable(window.groupSharesNote_->text()));
    bool drawn = false;
    for (QAbstractSeries* series : window.groupSharesChart_->chart()->series())
      if (series->name() == QStringLiteral("порог %1 %").arg(shown(kMinGroupShare))) {
        QCOMPARE(Held(static_cast<QLineSeries*>(series)->at(0).x()), kMinGroupShare);
        drawn = true;
      }
    QVERIFY(drawn);

    // The three votes, each on the formal side of its boundary.
    StepFigures voted = gate;
    voted.stage3 = GroupFigures{5000, 4000, 1000, 8000};
    voted.stage3Complete = true;
    voted.stop = RunStop::None;
    voted.comparisons.push_back({*voted.stage3, 0, 1});
    voted.votes.push_back(
        {GroupFigures{1, kFreeHighShare - 1, kFormalShareDifference + 1, kFreeShareRatio - 1}, 0, 0, 0, 0});
    noteAfter(voted);
    const QString votes = window.votesNote_->text();
    for (const QString& part :
         {QStringLiteral("> %1 —").arg(shown(kFormalShareDifference)),
          QStringLiteral("< %1 % —").arg(shown(kFreeHighShare)), QStringLiteral("< %1 —").arg(shown(kFreeShareRatio)),
          QStringLiteral("0 из %1").arg(kVoteCount)})
      QVERIFY2(votes.contains(part), qPrintable(votes + " / " + part));

    // The reliable groups: exactly half reached is not more than half.
    StepFigures sure = voted;
    sure.reachedSureGroups = true;
    sure.sureGroups = {{"a", 100, 1, 100, true}, {"b", 100, 0, 0, false}};
    sure.sureGroupHits = 1;
    noteAfter(sure);
    QVERIFY(!ReliableGroupsSayFree(1, 2));
    QVERIFY2(window.sureGroupsNote_->text().endsWith(QStringLiteral("формальные стили.")),
             qPrintable(window.sureGroupsNote_->text()));
  }

  // The program's own window, after a run started from the main window,
  // opened from the menu "Дополнительно" and from the protocol window.
  void theProgramShowsItsLastRun() {
    test::StartFolder folder;
    test::Session s;
    test::DialogRecorder dialogs;
    ui::MainWindow& main = s.mainWindow();
    main.show();
    main.findChild<QLineEdit*>("topicEdit")->setText(QStringLiteral("прогулка"));
    main.findChild<QPlainTextEdit*>("textEdit")->setPlainText(test::FreeText());
    main.findChild<QPushButton*>("startButton")->click();

    auto* window = main.findChild<ui::AnalysisSummaryWindow*>("analysisSummaryWindow");
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    main.findChild<QAction*>("analysisSummaryAction")->trigger();
    QVERIFY(window->isVisible());
    QVERIFY(window->verdictLabel_->text().startsWith(QStringLiteral("Вердикт: художественный")));
    QCOMPARE(TextPoint(window->wordLengthChart_), std::optional<Fixed4>(s.state.AvgWordLength));
    QCOMPARE(LastPass(window->groupSharesChart_), (std::vector<Fixed4>{s.state.LowShare, s.state.HighShare}));
    QCOMPARE(TextPoint(window->groupDifferenceChart_), std::optional<Fixed4>(s.state.ShareDifference));
    // It names the text it describes; one typed into the box is said to be.
    QCOMPARE(window->textLabel_->text(), QStringLiteral("Текст: введённый или вставленный в поле"));
    // It opens centred over the main window.
    QVERIFY((window->frameGeometry().center() - main.frameGeometry().center()).manhattanLength() < 40);

    window->hide();
    s.windows->protocolWindow->findChild<QPushButton*>("analysisSummaryButton")->click();
    QVERIFY(window->isVisible());
  }
};

QTEST_MAIN(AnalysisSummaryTest)
#include "tst_analysis_summary.moc"
