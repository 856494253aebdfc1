#include "ui/analysis_summary_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QAreaSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "report/batch_table.h"
#include "ui/chart_style.h"
#include "widgets/window_kit.h"

namespace orna::ui {

using namespace orna::widgets;

namespace {

double Real(Fixed4 value) { return static_cast<double>(value) / 10000.0; }

QChartView* NewChartView(const char* name, QWidget* parent) {
  auto* view = new QChartView(parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(420, 250);
  return view;
}

QLabel* NewNote(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// One panel of the grid: a heading, the note, the chart.
QVBoxLayout* Panel(const QString& heading, QLabel* note, QChartView* chart, QWidget* parent) {
  auto* title = new QLabel(heading, parent);
  title->setFont(BoldFont(13));
  auto* panel = new QVBoxLayout;
  panel->setSpacing(2);
  panel->addWidget(title);
  panel->addWidget(note);
  panel->addWidget(chart, 1);
  panel->addStretch(0);
  return panel;
}

// Bars labelled with their values, written as the axes write theirs.
void LabelBars(QBarSeries* series) {
  series->setLabelsVisible(true);
  series->setLabelsFormat(QStringLiteral("@value"));
  series->setLabelsPrecision(3);
  series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  for (QBarSet* set : series->barSets()) {
    set->setLabelColor(QColor(0x30, 0x30, 0x30));
    set->setLabelFont(WindowFont());
  }
}

// An axis whose range takes in low, high and 0, with round ticks.
QValueAxis* NiceAxis(double low, double high) {
  auto* axis = new QValueAxis;
  const double span = std::max(0.1, high - std::min(0.0, low));
  axis->setRange(std::min(0.0, low - (low < 0 ? span * 0.15 : 0)), high + span * 0.15);
  NiceTicks(axis);
  return axis;
}

// A horizontal or vertical rule drawn as a two-point line, left out of the legend.
QLineSeries* Rule(QChart* chart, QPointF from, QPointF to, const QPen& pen, const QString& name) {
  auto* line = new QLineSeries;
  line->setName(name);
  line->append(from);
  line->append(to);
  line->setPen(pen);
  chart->addSeries(line);
  return line;
}

void HideFromLegend(QChart* chart, QAbstractSeries* series) {
  for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
}

QString Spelled(RunStep step) { return QString::fromLatin1(StepSpelling(step)); }

QString VerdictWords(std::uint8_t verdict) {
  return verdict ? QStringLiteral("свободные стили") : QStringLiteral("формальные стили");
}

}  // namespace

AnalysisSummaryWindow::AnalysisSummaryWindow(const RegionalSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings) {
  setObjectName(QStringLiteral("analysisSummaryWindow"));
  setWindowTitle(QStringLiteral("Сводка анализа"));
  setFont(WindowFont());
  resize(1100, 760);

  verdictLabel_ = new QLabel(this);
  verdictLabel_->setObjectName(QStringLiteral("verdictLabel"));
  verdictLabel_->setFont(BoldFont(15));
  verdictLabel_->setWordWrap(true);
  stopLabel_ = new QLabel(this);
  stopLabel_->setObjectName(QStringLiteral("stopLabel"));
  stopLabel_->setWordWrap(true);
  stopLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  wordLengthChart_ = NewChartView("wordLengthChart", this);
  wordLengthNote_ = NewNote("wordLengthNote", this);
  groupSharesChart_ = NewChartView("groupSharesChart", this);
  groupSharesNote_ = NewNote("groupSharesNote", this);
  votesChart_ = NewChartView("votesChart", this);
  votesNote_ = NewNote("votesNote", this);
  sureGroupsChart_ = NewChartView("sureGroupsChart", this);
  sureGroupsNote_ = NewNote("sureGroupsNote", this);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(12);
  grid->addLayout(Panel(QStringLiteral("Первый критерий: средняя длина слова"), wordLengthNote_, wordLengthChart_, this),
                  0, 0);
  grid->addLayout(Panel(QStringLiteral("Второй критерий: доли словарных групп"), groupSharesNote_, groupSharesChart_,
                        this),
                  0, 1);
  grid->addLayout(Panel(QStringLiteral("Расширенные списки: три голоса (шаг 4.10)"), votesNote_, votesChart_, this), 1,
                  0);
  grid->addLayout(Panel(QStringLiteral("Надежные словарные группы (шаг 4.13)"), sureGroupsNote_, sureGroupsChart_,
                        this),
                  1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(verdictLabel_);
  layout->addWidget(stopLabel_);
  layout->addLayout(grid, 1);

  Redraw();
}

QString AnalysisSummaryWindow::Show(Fixed4 value) const {
  return FromCp1251(Fixed4ToText(value, settings_.decimalSeparator));
}

void AnalysisSummaryWindow::ShowRun(const RunOutcome& outcome) {
  if (!outcome.passedChecks) return;
  run_ = outcome;
  Redraw();
}

void AnalysisSummaryWindow::Redraw() {
  const StepFigures empty;
  const StepFigures& f = run_ ? run_->steps : empty;
  if (!run_) {
    verdictLabel_->setText(QStringLiteral("Анализ еще не запускался"));
    stopLabel_->setText(QStringLiteral("Сводка покажет последний текст, прошедший проверку входных данных."));
  } else {
    const RunOutcome& r = *run_;
    const QString step = Spelled(r.decidedAt);
    switch (r.verdict) {
      case Verdict::Free:
        verdictLabel_->setText(QStringLiteral("Вердикт: художественный либо публицистический стиль "
                                              "(свободные книжные стили), шаг ") + step);
        break;
      case Verdict::Formal:
        verdictLabel_->setText(QStringLiteral("Вердикт: научный либо официально-деловой стиль "
                                              "(формальные книжные стили), шаг ") + step);
        break;
      case Verdict::Unclassified:
        verdictLabel_->setText(QStringLiteral("Вердикт: текст не удалось однозначно классифицировать, шаг ") + step);
        break;
      case Verdict::None:
        verdictLabel_->setText(QStringLiteral("Анализ остановлен: ") +
                               QString::fromStdString(report::StepText(r, settings_)));
        break;
    }
    QString path;
    if (!f.comparisons.empty()) {
      path = QStringLiteral("Путь: сопоставление критериев (шаги 4.1–%1)").arg(Spelled(RunStep::Comparison));
      if (f.comparisons.size() > 1)
        path += QStringLiteral(" → уточнение по теме (%1) и повторное сопоставление").arg(Spelled(RunStep::TopicRefinement));
      if (!f.votes.empty())
        path += QStringLiteral(" → расширенные списки (%1–%2)")
                    .arg(Spelled(RunStep::ExtendedWeakGroups), Spelled(RunStep::ExtendedComparison));
      if (f.votes.size() > 1)
        path += QStringLiteral(" → уточнение по теме (%1) и повторное голосование")
                    .arg(Spelled(RunStep::ExtendedTopicRefinement));
      if (f.reachedSureGroups)
        path += QStringLiteral(" → надежные группы (%1–%2)")
                    .arg(Spelled(RunStep::ReliableGroups), Spelled(RunStep::FinalComparison));
      path += QStringLiteral(".");
    }
    if (r.verdict == Verdict::None && !r.stoppedLine.empty()) {
      if (!path.isEmpty()) path += QLatin1Char(' ');
      path += QStringLiteral("Причина: ") + FromCp1251(r.stoppedLine).trimmed();
    }
    stopLabel_->setText(path);
  }
  stopLabel_->setVisible(!stopLabel_->text().isEmpty());
  DrawWordLength(f);
  DrawGroupShares(f);
  DrawVotes(f);
  DrawSureGroups(f);
}

void AnalysisSummaryWindow::DrawWordLength(const StepFigures& f) {
  auto* chart = NewStyledChart(settings_);
  const std::optional<Fixed4> avg = f.avgWordLength;
  if (!avg)
    wordLengthNote_->setText(QStringLiteral("Не рассчитана: анализ остановлен раньше."));
  else if (*avg < kMinAvgWordLength)
    wordLengthNote_->setText(
        Show(*avg) + QStringLiteral(" — меньше %1: в тексте слишком мало полезного текста, анализ прерван.")
                         .arg(Show(kMinAvgWordLength)));
  else if (*avg > kFormalAvgWordLength)
    wordLengthNote_->setText(Show(*avg) + QStringLiteral(" — больше %1: характерна для формальных стилей.")
                                              .arg(Show(kFormalAvgWordLength)));
  else
    wordLengthNote_->setText(Show(*avg) + QStringLiteral(" — не больше %1: характерна для свободных стилей.")
                                              .arg(Show(kFormalAvgWordLength)));

  const double value = avg ? Real(*avg) : 0.0;
  const double gate = Real(kMinAvgWordLength), boundary = Real(kFormalAvgWordLength);
  // A letter below the gate and three above the boundary at least, and room
  // for the text's own point.
  const double minX = std::min(std::floor(gate) - 1, std::floor(value));
  const double maxX = std::max(std::ceil(boundary) + 3, std::ceil(value + 0.5));
  auto zone = [&](double from, double to, ChartColour colour, const QString& name) {
    // An area series does not own its boundary lines: parent them to it so
    // they go with the chart.
    auto* area = new QAreaSeries;
    auto* upper = new QLineSeries(area);
    upper->append(from, 1);
    upper->append(to, 1);
    auto* lower = new QLineSeries(area);
    lower->append(from, 0);
    lower->append(to, 0);
    area->setUpperSeries(upper);
    area->setLowerSeries(lower);
    area->setName(name);
    area->setColor(ZoneColour(colour));
    area->setBorderColor(ZoneColour(colour));
    chart->addSeries(area);
  };
  zone(minX, gate, ChartColour::Stopped, QStringLiteral("меньше %1").arg(Show(kMinAvgWordLength)));
  zone(gate, boundary, ChartColour::Free, QStringLiteral("свободные стили"));
  zone(boundary, maxX, ChartColour::Formal, QStringLiteral("формальные стили"));
  HideFromLegend(chart, Rule(chart, {boundary, 0}, {boundary, 1}, QPen(QColor(0xB0, 0x30, 0x30), 2, Qt::DashLine),
                             QString()));
  if (avg) {
    auto* text = new QScatterSeries;
    text->setObjectName(QStringLiteral("textPoint"));
    text->setName(QStringLiteral("текст: ") + Show(*avg));
    text->setMarkerSize(18);
    text->setColor(QColor(0x20, 0x20, 0x20));
    text->setBorderColor(Qt::white);
    text->append(value, 0.5);
    chart->addSeries(text);
  }
  auto* x = new QValueAxis;
  x->setRange(minX, maxX);
  x->setTickCount(static_cast<int>(maxX - minX) + 1);
  x->setLabelFormat(QStringLiteral("%.0f"));
  x->setTitleText(QStringLiteral("букв на слово; граница — %1").arg(Show(kFormalAvgWordLength)));
  auto* y = new QValueAxis;
  y->setRange(0, 1);
  y->setVisible(false);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* s : chart->series()) {
    s->attachAxis(x);
    s->attachAxis(y);
  }
  ReplaceChart(wordLengthChart_, chart);
}

void AnalysisSummaryWindow::DrawGroupShares(const StepFigures& f) {
  auto* chart = NewStyledChart(settings_);
  if (!f.stage3) {
    groupSharesNote_->setText(QStringLiteral("Не рассчитаны: анализ остановлен раньше."));
    groupSharesChart_->setVisible(false);
    ReplaceChart(groupSharesChart_, chart);
    return;
  }
  groupSharesChart_->setVisible(true);
  // The figures of each comparison: stage 3's, then those after the topic
  // refinement when it recomputed them. A run stopped at the stage-3 gate
  // has the two shares only.
  std::vector<std::pair<QString, GroupFigures>> passes;
  if (f.comparisons.empty()) passes.push_back({QStringLiteral("этап 3"), *f.stage3});
  for (size_t i = 0; i < f.comparisons.size(); ++i)
    passes.push_back({i == 0 ? QStringLiteral("этап 3")
                             : QStringLiteral("после уточнения по теме (шаг %1)").arg(Spelled(RunStep::TopicRefinement)),
                      f.comparisons[i].groups});
  const bool withDifference = f.stage3Complete;
  QStringList categories{QStringLiteral("слабые"), QStringLiteral("сильные")};
  if (withDifference) categories << QStringLiteral("разность");

  auto* series = new QBarSeries;
  series->setObjectName(QStringLiteral("groupShares"));
  const double gate = Real(kMinGroupShare);
  double low = 0, high = withDifference ? 0 : gate;
  for (size_t i = 0; i < passes.size(); ++i) {
    const GroupFigures& g = passes[i].second;
    auto* set = new QBarSet(passes[i].first);
    *set << Real(g.lowShare) << Real(g.highShare);
    if (withDifference) *set << Real(g.shareDifference);
    set->setColor(i == 0 ? QColor(0x5B, 0x84, 0xB1) : QColor(0xE0, 0x8E, 0x3C));
    for (int k = 0; k < set->count(); ++k) {
      low = std::min(low, set->at(k));
      high = std::max(high, set->at(k));
    }
    series->append(set);
  }
  chart->addSeries(series);

  const GroupFigures& last = passes.back().second;
  QString note = QStringLiteral("Слабые группы %1 %, сильные %2 %")
                     .arg(Show(last.lowShare), Show(last.highShare));
  if (!withDifference)
    note += QStringLiteral(": обе доли меньше %1 % — похоже на текст не на русском языке, анализ прерван.")
                .arg(Show(kMinGroupShare));
  else if (last.shareDifference > kNeutralShareDifference)
    note += QStringLiteral(", разность %1 больше %2 — формальные стили.")
                .arg(Show(last.shareDifference), Show(kNeutralShareDifference));
  else if (last.shareDifference < kNeutralShareDifference)
    note += QStringLiteral(", разность %1 меньше %2 — свободные стили.")
                .arg(Show(last.shareDifference), Show(kNeutralShareDifference));
  else
    note += QStringLiteral(", разность равна %1 — вывода нет.").arg(Show(kNeutralShareDifference));
  if (passes.size() > 1)
    note += QStringLiteral(" Тема сняла конфликтующие группы, доли пересчитаны (шаг %1).")
                .arg(Spelled(RunStep::TopicRefinement));
  groupSharesNote_->setText(note);

  auto* x = new QBarCategoryAxis;
  x->append(categories);
  QValueAxis* y = NiceAxis(low, high);
  y->setTitleText(QStringLiteral("доля, %"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  LabelBars(series);
  const double right = static_cast<double>(categories.size()) - 0.5;
  QLineSeries* zero = Rule(chart, {-0.5, 0}, {right, 0}, QPen(QColor(0x30, 0x30, 0x30), 1.5), QString());
  zero->attachAxis(x);
  zero->attachAxis(y);
  HideFromLegend(chart, zero);
  if (!withDifference) {
    QLineSeries* gateLine = Rule(chart, {-0.5, gate}, {right, gate}, QPen(QColor(0xB0, 0x30, 0x30), 2, Qt::DashLine),
                                 QStringLiteral("порог ") + Show(kMinGroupShare) + QStringLiteral(" %"));
    gateLine->attachAxis(x);
    gateLine->attachAxis(y);
  }
  ReplaceChart(groupSharesChart_, chart);
}

void AnalysisSummaryWindow::DrawVotes(const StepFigures& f) {
  const bool drawn = !f.votes.empty();
  votesChart_->setVisible(drawn);
  if (!drawn) {
    votesNote_->setText(run_ && run_->verdict != Verdict::None
                            ? QStringLiteral("Не понадобились: вердикт вынесен на шаге %1.")
                                  .arg(Spelled(run_->decidedAt))
                            : QStringLiteral("Анализ до них не дошел."));
    ReplaceChart(votesChart_, NewStyledChart(settings_));
    return;
  }
  auto* chart = NewStyledChart(settings_);
  const VoteFigures& last = f.votes.back();
  const int free = last.differenceVote + last.highShareVote + last.ratioVote;
  auto vote = [](std::uint8_t v) { return v ? QStringLiteral("за свободные") : QStringLiteral("за формальные"); };
  const GroupFigures& g = last.groups;
  QString note = QStringLiteral("Разность %1 %2 %3 — %4; сильные группы %5 % %6 %7 % — %8; отношение %9 ")
                     .arg(Show(g.shareDifference), last.differenceVote ? QStringLiteral("≤") : QStringLiteral(">"),
                          Show(kFormalShareDifference), vote(last.differenceVote), Show(g.highShare),
                          last.highShareVote ? QStringLiteral("≥") : QStringLiteral("<"), Show(kFreeHighShare),
                          vote(last.highShareVote), Show(g.shareRatio));
  note += QStringLiteral("%1 %2 — %3. Голосов за свободные стили: %4 из %5 — %6.")
              .arg(last.ratioVote ? QStringLiteral("≥") : QStringLiteral("<"), Show(kFreeShareRatio),
                   vote(last.ratioVote))
              .arg(free)
              .arg(kVoteCount)
              .arg(VerdictWords(last.secondVerdict));
  if (f.votes.size() > 1)
    note += QStringLiteral(" Тема сняла конфликтующие группы, голосование повторено (шаг %1).")
                .arg(Spelled(RunStep::ExtendedTopicRefinement));
  votesNote_->setText(note);

  auto* series = new QBarSeries;
  series->setObjectName(QStringLiteral("votes"));
  double low = 0, high = Real(kFreeHighShare);
  for (size_t i = 0; i < f.votes.size(); ++i) {
    const GroupFigures& pass = f.votes[i].groups;
    auto* set = new QBarSet(i == 0 ? QStringLiteral("текст")
                                   : QStringLiteral("после уточнения (шаг %1)").arg(Spelled(RunStep::ExtendedTopicRefinement)));
    *set << Real(pass.shareDifference) << Real(pass.highShare) << Real(pass.shareRatio);
    set->setColor(i == 0 ? QColor(0x5B, 0x84, 0xB1) : QColor(0xE0, 0x8E, 0x3C));
    for (int k = 0; k < set->count(); ++k) {
      low = std::min(low, set->at(k));
      high = std::max(high, set->at(k));
    }
    series->append(set);
  }
  auto* constants = new QBarSet(QStringLiteral("граница"));
  constants->setObjectName(QStringLiteral("voteConstants"));
  *constants << Real(kFormalShareDifference) << Real(kFreeHighShare) << Real(kFreeShareRatio);
  constants->setColor(QColor(0xB8, 0xB8, 0xB8));
  series->append(constants);
  chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append({QStringLiteral("разность"), QStringLiteral("сильные, %"), QStringLiteral("отношение")});
  QValueAxis* y = NiceAxis(low, high);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  LabelBars(series);
  QLineSeries* zero = Rule(chart, {-0.5, 0}, {2.5, 0}, QPen(QColor(0x30, 0x30, 0x30), 1.5), QString());
  zero->attachAxis(x);
  zero->attachAxis(y);
  HideFromLegend(chart, zero);
  ReplaceChart(votesChart_, chart);
}

void AnalysisSummaryWindow::DrawSureGroups(const StepFigures& f) {
  const bool drawn = f.reachedSureGroups && !f.sureGroups.empty();
  sureGroupsChart_->setVisible(drawn);
  if (!drawn) {
    if (f.reachedSureGroups)
      sureGroupsNote_->setText(QStringLiteral("Ни одна группа не взята (все совпали с темой, или список пуст) — "
                                              "формальные стили."));
    else if (run_ && run_->verdict != Verdict::None)
      sureGroupsNote_->setText(QStringLiteral("Не понадобились: вердикт вынесен на шаге %1.")
                                   .arg(Spelled(run_->decidedAt)));
    else
      sureGroupsNote_->setText(QStringLiteral("Анализ до них не дошел."));
    ReplaceChart(sureGroupsChart_, NewStyledChart(settings_));
    return;
  }
  auto* chart = NewStyledChart(settings_);
  const int total = static_cast<int>(f.sureGroups.size());
  sureGroupsNote_->setText(QStringLiteral("Порог достигнут у %1 из %2 групп (нужно больше половины) — %3.")
                               .arg(f.sureGroupHits)
                               .arg(total)
                               .arg(VerdictWords(ReliableGroupsSayFree(f.sureGroupHits, total) ? 1 : 0)));
  QStringList categories;
  auto* shares = new QBarSet(QStringLiteral("доля, %"));
  auto* thresholds = new QBarSet(QStringLiteral("порог, %"));
  double high = 0;
  for (const SureGroupFigure& g : f.sureGroups) {
    categories << FromCp1251(g.name) + (g.reached ? QStringLiteral(" ✓") : QString());
    *shares << Real(g.share);
    *thresholds << Real(g.threshold);
    high = std::max({high, Real(g.share), Real(g.threshold)});
  }
  shares->setColor(QColor(0x5B, 0x84, 0xB1));
  thresholds->setColor(QColor(0xB8, 0xB8, 0xB8));
  auto* series = new QBarSeries;
  series->setObjectName(QStringLiteral("sureGroups"));
  series->append(shares);
  series->append(thresholds);
  chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(categories);
  QValueAxis* y = NiceAxis(0, high);
  y->setTitleText(QStringLiteral("%"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  LabelBars(series);
  series->setLabelsVisible(total <= 8);
  ReplaceChart(sureGroupsChart_, chart);
}

}  // namespace orna::ui
