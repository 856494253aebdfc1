#include "ui/analysis_summary_window.h"

#include <QBarCategoryAxis>
#include <QAbstractBarSeries>
#include <QBarSeries>
#include <QHorizontalBarSeries>
#include <QScrollArea>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineSeries>
#include <QAreaSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "report/batch_table.h"
#include "ui/chart_style.h"
#include "widgets/keyboard.h"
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
  panel->addWidget(chart);
  panel->addStretch(1);
  return panel;
}

// Horizontal bars labelled with their values at their ends, where no label
// meets another.
void LabelBars(QAbstractBarSeries* series) {
  series->setLabelsVisible(true);
  series->setLabelsFormat(QStringLiteral("@value"));
  // Significant digits: enough for every figure's four decimals, as the
  // protocol writes it (2,7561 rather than 2,756).
  series->setLabelsPrecision(12);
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

QString Spelled(RunStep step) { return QString::fromLatin1(StepSpelling(step)); }

// A stretch of a scale that stands for one side of a boundary.
struct Zone {
  double from, to;
  ChartColour colour;
  QString name;
};

// A figure of the text on a scale; the last pass of a step is the run's.
struct ScalePoint {
  double value;
  QString label;
  bool last;
};

// A range round a boundary that holds every figure with room to spare, so
// that a figure just beside the boundary is still seen on its side of it.
std::pair<double, double> RangeAround(double boundary, const std::vector<double>& values, double minHalf,
                                      bool nonNegative) {
  double half = minHalf;
  for (double v : values) half = std::max(half, std::abs(v - boundary) * 1.35);
  double low = boundary - half, high = boundary + half;
  if (nonNegative && low < 0) {
    high -= low;
    low = 0;
  }
  return {low, high};
}

// One criterion or vote on a scale of its own: the zones of each side, the
// boundary as a line, the text's figures as labelled points.
QChart* ScaleChart(const RegionalSettings& settings, std::pair<double, double> range, const std::vector<Zone>& zones,
                   double boundary, const QString& axisTitle, const std::vector<ScalePoint>& points) {
  QChart* chart = NewStyledChart(settings);
  chart->legend()->setVisible(false);
  // Round ticks widen the range a little; the zones fill the widened one.
  auto* x = new QValueAxis;
  x->setRange(range.first, range.second);
  x->setTickCount(5);
  NiceTicks(x);
  x->setTitleText(axisTitle);
  const double low = x->min(), high = x->max();
  for (const Zone& zone : zones) {
    const double from = std::max(low, zone.from), to = std::min(high, zone.to);
    if (from >= to) continue;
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
    area->setName(zone.name);
    area->setColor(ZoneColour(zone.colour));
    area->setBorderColor(ZoneColour(zone.colour));
    chart->addSeries(area);
    // The side's name, in its own zone.
    auto* name = new QScatterSeries;
    name->setObjectName(QStringLiteral("zoneName"));
    // In the middle of its zone, but never so near the chart's edge that
    // the name is cut off there: a narrow zone at an edge lends the name
    // room from its neighbour.
    const double span = high - low;
    name->append(std::clamp((from + to) / 2, low + span * 0.17, high - span * 0.17), 0.85);
    name->setMarkerSize(0.1);
    name->setColor(Qt::transparent);
    name->setBorderColor(Qt::transparent);
    name->setPointLabelsFormat(zone.name);
    name->setPointLabelsVisible(true);
    name->setPointLabelsColor(VerdictColour(zone.colour).darker(150));
    name->setPointLabelsClipping(false);
    chart->addSeries(name);
  }
  auto* rule = new QLineSeries;
  rule->setObjectName(QStringLiteral("boundary"));
  rule->append(boundary, 0);
  rule->append(boundary, 1);
  rule->setPen(QPen(QColor(0xB0, 0x30, 0x30), 2, Qt::DashLine));
  chart->addSeries(rule);
  for (size_t i = 0; i < points.size(); ++i) {
    const ScalePoint& p = points[i];
    auto* point = new QScatterSeries;
    point->setObjectName(p.last ? QStringLiteral("textPoint") : QStringLiteral("passPoint"));
    point->setName(p.label);
    point->setMarkerSize(p.last ? 16 : 12);
    point->setColor(p.last ? QColor(0x20, 0x20, 0x20) : QColor(0x90, 0x90, 0x90));
    point->setBorderColor(Qt::white);
    point->append(p.value, points.size() > 1 ? 0.25 + 0.3 * static_cast<double>(i) : 0.4);
    point->setPointLabelsFormat(p.label);
    point->setPointLabelsVisible(true);
    point->setPointLabelsClipping(false);
    point->setPointLabelsFont(WindowFont());
    chart->addSeries(point);
  }
  auto* y = new QValueAxis;
  y->setRange(0, 1);
  y->setVisible(false);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* s : chart->series()) {
    s->attachAxis(x);
    s->attachAxis(y);
  }
  return chart;
}

QString VerdictWords(std::uint8_t verdict) {
  return verdict ? QStringLiteral("свободные стили") : QStringLiteral("формальные стили");
}

}  // namespace

AnalysisSummaryWindow::AnalysisSummaryWindow(const RegionalSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings) {
  setObjectName(QStringLiteral("analysisSummaryWindow"));
  widgets::CloseOnEscape(this);
  setWindowTitle(QStringLiteral("Сводка анализа"));
  setFont(WindowFont());

  auto* content = new QWidget;
  verdictLabel_ = new QLabel(content);
  verdictLabel_->setObjectName(QStringLiteral("verdictLabel"));
  verdictLabel_->setFont(BoldFont(15));
  verdictLabel_->setWordWrap(true);
  textLabel_ = new QLabel(content);
  textLabel_->setObjectName(QStringLiteral("textLabel"));
  textLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  stopLabel_ = new QLabel(content);
  stopLabel_->setObjectName(QStringLiteral("stopLabel"));
  stopLabel_->setWordWrap(true);
  stopLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  wordLengthChart_ = NewChartView("wordLengthChart", content);
  wordLengthChart_->setMinimumSize(380, 160);
  wordLengthChart_->setMaximumHeight(230);
  wordLengthNote_ = NewNote("wordLengthNote", content);
  groupSharesChart_ = NewChartView("groupSharesChart", content);
  groupSharesChart_->setMinimumSize(380, 170);
  groupDifferenceChart_ = NewChartView("groupDifferenceChart", content);
  groupDifferenceChart_->setMinimumSize(380, 160);
  groupDifferenceChart_->setMaximumHeight(200);
  groupSharesNote_ = NewNote("groupSharesNote", content);
  // The three votes of the extended lists, each on a scale of its own: a
  // difference, a percentage and a ratio do not share an axis.
  votesChart_ = new QWidget(content);
  votesChart_->setObjectName(QStringLiteral("votesChart"));
  auto* votes = new QVBoxLayout(votesChart_);
  votes->setContentsMargins(0, 0, 0, 0);
  votes->setSpacing(0);
  for (const char* name : {"voteDifferenceChart", "voteHighShareChart", "voteRatioChart"}) {
    QChartView* view = NewChartView(name, votesChart_);
    view->setMinimumSize(380, 160);
    voteCharts_.push_back(view);
    votes->addWidget(view);
  }
  votesNote_ = NewNote("votesNote", content);
  sureGroupsChart_ = NewChartView("sureGroupsChart", content);
  sureGroupsNote_ = NewNote("sureGroupsNote", content);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(12);
  auto* shares =
      Panel(QStringLiteral("Второй критерий: доли словарных групп"), groupSharesNote_, groupSharesChart_, content);
  shares->insertWidget(3, groupDifferenceChart_);
  grid->addLayout(
      Panel(QStringLiteral("Первый критерий: средняя длина слова"), wordLengthNote_, wordLengthChart_, content), 0, 0,
      Qt::AlignTop);
  grid->addLayout(shares, 0, 1, Qt::AlignTop);
  auto* votesPanel = new QVBoxLayout;
  {
    auto* title = new QLabel(QStringLiteral("Расширенные списки: три голоса (шаг 4.10)"), content);
    title->setFont(BoldFont(13));
    votesPanel->setSpacing(2);
    votesPanel->addWidget(title);
    votesPanel->addWidget(votesNote_);
    votesPanel->addWidget(votesChart_);
    votesPanel->addStretch(1);
  }
  grid->addLayout(votesPanel, 1, 0, Qt::AlignTop);
  grid->addLayout(
      Panel(QStringLiteral("Надёжные словарные группы (шаг 4.13)"), sureGroupsNote_, sureGroupsChart_, content), 1, 1,
      Qt::AlignTop);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  // Panels keep their height; what is left over goes below them.
  grid->setRowStretch(2, 1);
  // Which words made the figures, and the style along the text: windows of
  // their own, opened from here.
  textExplanationButton_ = new QPushButton(QStringLiteral("Разбор текста…"), content);
  textExplanationButton_->setObjectName(QStringLiteral("textExplanationButton"));
  styleProfileButton_ = new QPushButton(QStringLiteral("Профиль стиля…"), content);
  styleProfileButton_->setObjectName(QStringLiteral("styleProfileButton"));
  connect(textExplanationButton_, &QPushButton::clicked, this, [this] {
    if (showTextExplanation_) showTextExplanation_();
  });
  connect(styleProfileButton_, &QPushButton::clicked, this, [this] {
    if (showStyleProfile_) showStyleProfile_();
  });
  auto* explainButtons = new QHBoxLayout;
  explainButtons->addWidget(textExplanationButton_);
  explainButtons->addWidget(styleProfileButton_);
  explainButtons->addStretch(1);

  auto* layout = new QVBoxLayout(content);
  layout->addWidget(verdictLabel_);
  layout->addWidget(textLabel_);
  layout->addLayout(explainButtons);
  layout->addWidget(stopLabel_);
  layout->addLayout(grid, 1);

  // On a small screen the window fits it and its panels scroll.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("summaryScroll"));
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  resize(FittedSize(QSize(1100, 820), this));

  Redraw();
}

QString AnalysisSummaryWindow::Show(Fixed4 value) const {
  return FromCp1251(Fixed4ToText(value, settings_.decimalSeparator));
}

void AnalysisSummaryWindow::ShowRun(const RunOutcome& outcome, const QString& textName) {
  if (!outcome.passedChecks) return;
  run_ = outcome;
  textName_ = textName;
  Redraw();
}

void AnalysisSummaryWindow::Redraw() {
  const StepFigures empty;
  const StepFigures& f = run_ ? run_->steps : empty;
  textLabel_->setText(run_ && !textName_.isEmpty() ? QStringLiteral("Текст: ") + textName_ : QString());
  textLabel_->setVisible(!textLabel_->text().isEmpty());
  if (!run_) {
    verdictLabel_->setText(QStringLiteral("Анализ ещё не запускался"));
    stopLabel_->setText(QStringLiteral("Сводка покажет последний текст, прошедший проверку входных данных."));
  } else {
    const RunOutcome& r = *run_;
    const QString step = Spelled(r.decidedAt);
    switch (r.verdict) {
      case Verdict::Free:
        verdictLabel_->setText(QStringLiteral("Вердикт: художественный либо публицистический стиль "
                                              "(свободные книжные стили), шаг ") +
                               step);
        break;
      case Verdict::Formal:
        verdictLabel_->setText(QStringLiteral("Вердикт: научный либо официально-деловой стиль "
                                              "(формальные книжные стили), шаг ") +
                               step);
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
        path += QStringLiteral(" → уточнение по теме (%1) и повторное сопоставление")
                    .arg(Spelled(RunStep::TopicRefinement));
      if (!f.votes.empty())
        path += QStringLiteral(" → расширенные списки (%1–%2)")
                    .arg(Spelled(RunStep::ExtendedWeakGroups), Spelled(RunStep::ExtendedComparison));
      if (f.votes.size() > 1)
        path += QStringLiteral(" → уточнение по теме (%1) и повторное голосование")
                    .arg(Spelled(RunStep::ExtendedTopicRefinement));
      if (f.reachedSureGroups)
        path += QStringLiteral(" → надёжные группы (%1–%2)")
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

// Why a chart the run did not reach is left out: the gate that stopped the
// run, in the run's own words, or that the verdict came earlier (unneeded:
// the words that say so before the step, as the panel's heading agrees).
QString AnalysisSummaryWindow::NotReached(const QString& what, const QString& unneeded) const {
  if (!run_) return what + QStringLiteral(": анализ ещё не запускался.");
  if (run_->verdict != Verdict::None)
    return what + QStringLiteral(": ") + unneeded +
           QStringLiteral("вердикт вынесен на шаге %1.").arg(Spelled(run_->decidedAt));
  if (!run_->stoppedLine.empty())
    return what + QStringLiteral(": анализ остановлен раньше — ") + FromCp1251(run_->stoppedLine).trimmed();
  return what + QStringLiteral(": анализ до них не дошёл.");
}

void AnalysisSummaryWindow::DrawWordLength(const StepFigures& f) {
  const std::optional<Fixed4> avg = f.avgWordLength;
  wordLengthChart_->setVisible(avg.has_value());
  if (!avg) {
    wordLengthNote_->setText(NotReached(QStringLiteral("Не рассчитана"), QStringLiteral("не понадобилась, ")));
    ReplaceChart(wordLengthChart_, NewStyledChart(settings_));
    return;
  }
  QString side;
  if (*avg < kMinAvgWordLength) {
    wordLengthNote_->setText(Show(*avg) +
                             QStringLiteral(" — меньше %1: в тексте слишком мало полезного текста, анализ прерван.")
                                 .arg(Show(kMinAvgWordLength)));
    side = QStringLiteral("меньше %1").arg(Show(kMinAvgWordLength));
  } else if (*avg > kFormalAvgWordLength) {
    wordLengthNote_->setText(
        Show(*avg) + QStringLiteral(" — больше %1: характерна для формальных стилей.").arg(Show(kFormalAvgWordLength)));
    side = QStringLiteral("формальные");
  } else {
    wordLengthNote_->setText(
        Show(*avg) +
        QStringLiteral(" — не больше %1: характерна для свободных стилей.").arg(Show(kFormalAvgWordLength)));
    side = QStringLiteral("свободные");
  }
  const double value = Real(*avg);
  const double gate = Real(kMinAvgWordLength), boundary = Real(kFormalAvgWordLength);
  auto range = RangeAround(boundary, {value}, 0.5, true);
  // The gate's zone is drawn when the text is near it or below it.
  if (value < gate + 0.5) range.first = std::min(range.first, std::floor(value) - 0.5);
  const std::vector<Zone> zones{
      {-1e9, gate, ChartColour::Stopped, QStringLiteral("меньше %1").arg(Show(kMinAvgWordLength))},
      {gate, boundary, ChartColour::Free, QStringLiteral("свободные стили")},
      {boundary, 1e9, ChartColour::Formal, QStringLiteral("формальные стили")}};
  ReplaceChart(wordLengthChart_,
               ScaleChart(settings_, range, zones, boundary,
                          QStringLiteral("букв на слово; граница — %1").arg(Show(kFormalAvgWordLength)),
                          {{value, Show(*avg) + QStringLiteral(" → ") + side, true}}));
}

void AnalysisSummaryWindow::DrawGroupShares(const StepFigures& f) {
  auto* chart = NewStyledChart(settings_);
  if (!f.stage3) {
    groupSharesNote_->setText(NotReached(QStringLiteral("Не рассчитаны"), QStringLiteral("не понадобились, ")));
    groupSharesChart_->setVisible(false);
    groupDifferenceChart_->setVisible(false);
    ReplaceChart(groupSharesChart_, chart);
    ReplaceChart(groupDifferenceChart_, NewStyledChart(settings_));
    return;
  }
  groupSharesChart_->setVisible(true);
  // The figures of each comparison: stage 3's, then those after the topic
  // refinement when it recomputed them. A run stopped at the stage-3 gate
  // has the two shares only.
  std::vector<std::pair<QString, GroupFigures>> passes;
  if (f.comparisons.empty()) passes.push_back({QStringLiteral("этап 3"), *f.stage3});
  for (size_t i = 0; i < f.comparisons.size(); ++i)
    passes.push_back({i == 0
                          ? QStringLiteral("этап 3")
                          : QStringLiteral("после уточнения по теме (шаг %1)").arg(Spelled(RunStep::TopicRefinement)),
                      f.comparisons[i].groups});
  const bool withDifference = f.stage3Complete;

  // Horizontal bars, the strong groups on top: each value at the end of its
  // bar, clear of the others.
  auto* series = new QHorizontalBarSeries;
  series->setObjectName(QStringLiteral("groupShares"));
  const double gate = Real(kMinGroupShare);
  double high = withDifference ? 0 : gate;
  for (size_t i = 0; i < passes.size(); ++i) {
    const GroupFigures& g = passes[i].second;
    auto* set = new QBarSet(passes[i].first);
    *set << Real(g.lowShare) << Real(g.highShare);
    set->setColor(i == 0 ? QColor(0x00, 0x72, 0xB2) : QColor(0xE6, 0x9F, 0x00));
    for (int k = 0; k < set->count(); ++k) high = std::max(high, set->at(k));
    series->append(set);
  }
  chart->addSeries(series);
  chart->legend()->setVisible(passes.size() > 1);

  const GroupFigures& last = passes.back().second;
  QString note = QStringLiteral("Слабые группы %1 %, сильные %2 %").arg(Show(last.lowShare), Show(last.highShare));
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

  auto* y = new QBarCategoryAxis;
  y->append({QStringLiteral("слабые"), QStringLiteral("сильные")});
  QValueAxis* x = NiceAxis(0, high * 1.1);
  x->setTitleText(QStringLiteral("доля слов, %"));
  chart->addAxis(y, Qt::AlignLeft);
  chart->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  series->attachAxis(y);
  LabelBars(series);
  if (!withDifference) {
    QLineSeries* gateLine = Rule(chart, {gate, -0.5}, {gate, 1.5}, QPen(QColor(0xB0, 0x30, 0x30), 2, Qt::DashLine),
                                 QStringLiteral("порог ") + Show(kMinGroupShare) + QStringLiteral(" %"));
    gateLine->setObjectName(QStringLiteral("gateLine"));
    gateLine->attachAxis(x);
    gateLine->attachAxis(y);
  }
  ReplaceChart(groupSharesChart_, chart);

  // The difference, on its own scale round its boundary.
  groupDifferenceChart_->setVisible(withDifference);
  if (!withDifference) {
    ReplaceChart(groupDifferenceChart_, NewStyledChart(settings_));
    return;
  }
  std::vector<ScalePoint> points;
  std::vector<double> values;
  for (size_t i = 0; i < passes.size(); ++i) {
    const Fixed4 d = passes[i].second.shareDifference;
    values.push_back(Real(d));
    points.push_back({Real(d), Show(d), i + 1 == passes.size()});
  }
  const double boundary = Real(kNeutralShareDifference);
  ReplaceChart(
      groupDifferenceChart_,
      ScaleChart(
          settings_, RangeAround(boundary, values, 1.0, false),
          {{-1e9, boundary, ChartColour::Free, QStringLiteral("свободные")},
           {boundary, 1e9, ChartColour::Formal, QStringLiteral("формальные")}},
          boundary,
          QStringLiteral("разность долей слабых и сильных групп; граница — %1").arg(Show(kNeutralShareDifference)),
          points));
}

void AnalysisSummaryWindow::DrawVotes(const StepFigures& f) {
  const bool drawn = !f.votes.empty();
  votesChart_->setVisible(drawn);
  if (!drawn) {
    votesNote_->setText(NotReached(QStringLiteral("Не понадобились"), QString()));
    for (QChartView* view : voteCharts_) ReplaceChart(view, NewStyledChart(settings_));
    return;
  }
  const VoteFigures& last = f.votes.back();
  const int free = last.differenceVote + last.highShareVote + last.ratioVote;
  auto vote = [](std::uint8_t v) { return v ? QStringLiteral("за свободные") : QStringLiteral("за формальные"); };
  const GroupFigures& g = last.groups;
  QString note = QStringLiteral("Разность %1 %2 %3 — %4; сильные группы %5 % %6 %7 % — %8; отношение %9 ")
                     .arg(Show(g.shareDifference), last.differenceVote ? QStringLiteral("≤") : QStringLiteral(">"),
                          Show(kFormalShareDifference), vote(last.differenceVote), Show(g.highShare),
                          last.highShareVote ? QStringLiteral("≥") : QStringLiteral("<"), Show(kFreeHighShare),
                          vote(last.highShareVote), Show(g.shareRatio));
  note +=
      QStringLiteral("%1 %2 — %3. Голосов за свободные стили: %4 из %5 — %6.")
          .arg(last.ratioVote ? QStringLiteral("≥") : QStringLiteral("<"), Show(kFreeShareRatio), vote(last.ratioVote))
          .arg(free)
          .arg(kVoteCount)
          .arg(VerdictWords(last.secondVerdict));
  if (f.votes.size() > 1)
    note += QStringLiteral(" Тема сняла конфликтующие группы, голосование повторено (шаг %1).")
                .arg(Spelled(RunStep::ExtendedTopicRefinement));
  votesNote_->setText(note);

  // Each vote with the passes' figures and its own boundary; the side that
  // votes free is where the engine's rule puts it.
  struct Vote {
    Fixed4 GroupFigures::*figure;
    Fixed4 boundary;
    bool freeBelow;  // free at or below the boundary, else at or above it
    QString title;
    bool nonNegative;
  };
  const Vote votes[] = {
      {&GroupFigures::shareDifference, kFormalShareDifference, true,
       QStringLiteral("разность долей; граница — %1").arg(Show(kFormalShareDifference)), false},
      {&GroupFigures::highShare, kFreeHighShare, false,
       QStringLiteral("доля сильных групп, %; граница — %1 %").arg(Show(kFreeHighShare)), true},
      {&GroupFigures::shareRatio, kFreeShareRatio, false,
       QStringLiteral("отношение долей; граница — %1").arg(Show(kFreeShareRatio)), true},
  };
  for (size_t k = 0; k < voteCharts_.size(); ++k) {
    const Vote& v = votes[k];
    std::vector<ScalePoint> points;
    std::vector<double> values;
    for (size_t i = 0; i < f.votes.size(); ++i) {
      const Fixed4 figure = f.votes[i].groups.*v.figure;
      values.push_back(Real(figure));
      points.push_back({Real(figure), Show(figure), i + 1 == f.votes.size()});
    }
    const double b = Real(v.boundary);
    const Zone freeZone{v.freeBelow ? -1e9 : b, v.freeBelow ? b : 1e9, ChartColour::Free,
                        QStringLiteral("за свободные")};
    const Zone formalZone{v.freeBelow ? b : -1e9, v.freeBelow ? 1e9 : b, ChartColour::Formal,
                          QStringLiteral("за формальные")};
    ReplaceChart(voteCharts_[k], ScaleChart(settings_, RangeAround(b, values, std::max(0.5, b * 0.5), v.nonNegative),
                                            {freeZone, formalZone}, b, v.title, points));
  }
}

void AnalysisSummaryWindow::DrawSureGroups(const StepFigures& f) {
  const bool drawn = f.reachedSureGroups && !f.sureGroups.empty();
  sureGroupsChart_->setVisible(drawn);
  if (!drawn) {
    if (f.reachedSureGroups)
      sureGroupsNote_->setText(
          QStringLiteral("Ни одна группа не взята (все совпали с темой, или список пуст) — "
                         "формальные стили."));
    else
      sureGroupsNote_->setText(NotReached(QStringLiteral("Не понадобились"), QString()));
    ReplaceChart(sureGroupsChart_, NewStyledChart(settings_));
    return;
  }
  auto* chart = NewStyledChart(settings_);
  const int total = static_cast<int>(f.sureGroups.size());
  sureGroupsNote_->setText(QStringLiteral("Порог достигнут у %1 из %2 групп (нужно больше половины) — %3.")
                               .arg(f.sureGroupHits)
                               .arg(total)
                               .arg(VerdictWords(ReliableGroupsSayFree(f.sureGroupHits, total) ? 1 : 0)));
  // One row a group, its whole name and figures on the left, the first group
  // on top; the share as a bar, the threshold as a mark across it.
  QStringList categories;
  auto* shares = new QBarSet(QStringLiteral("доля, %"));
  auto* thresholds = new QScatterSeries;
  thresholds->setObjectName(QStringLiteral("thresholds"));
  thresholds->setName(QStringLiteral("порог, %"));
  thresholds->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  thresholds->setMarkerSize(9);
  thresholds->setColor(QColor(0xD5, 0x5E, 0x00));
  thresholds->setBorderColor(QColor(0x60, 0x20, 0x00));
  double high = 0;
  for (int i = total - 1; i >= 0; --i) {
    const SureGroupFigure& g = f.sureGroups[static_cast<size_t>(i)];
    // The figures stand in the row's name: a label at the bar's end would
    // lie under the threshold's mark whenever the two are close.
    categories << FromCp1251(g.name) + (g.reached ? QStringLiteral(" ✓") : QString()) + QStringLiteral("  ") +
                      Show(g.share) + QStringLiteral(" / ") + Show(g.threshold);
    *shares << Real(g.share);
    thresholds->append(Real(g.threshold), static_cast<double>(categories.size() - 1));
    high = std::max({high, Real(g.share), Real(g.threshold)});
  }
  shares->setColor(QColor(0x00, 0x72, 0xB2));
  auto* series = new QHorizontalBarSeries;
  series->setObjectName(QStringLiteral("sureGroups"));
  series->append(shares);
  series->setBarWidth(0.6);
  chart->addSeries(series);
  chart->addSeries(thresholds);
  auto* y = new QBarCategoryAxis;
  y->append(categories);
  QValueAxis* x = NiceAxis(0, high * 1.15);
  x->setTitleText(QStringLiteral("доля слов, %; у группы: доля / порог"));
  chart->addAxis(y, Qt::AlignLeft);
  chart->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  series->attachAxis(y);
  thresholds->attachAxis(x);
  thresholds->attachAxis(y);
  // Every row as tall as a line of text at least; the panel scrolls.
  sureGroupsChart_->setMinimumHeight(std::max(220, 24 * total + 110));
  ReplaceChart(sureGroupsChart_, chart);
}

}  // namespace orna::ui
