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

#include "report/run_summary.h"
#include "ui/chart_style.h"
#include "widgets/keyboard.h"
#include "widgets/window_kit.h"

namespace orna::ui {

using namespace orna::widgets;

namespace {

QChartView* NewChartView(const char* name, QWidget* parent) {
  auto* view = new QChartView(parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setRenderHint(QPainter::Antialiasing);
  // A default only; most callers in the constructor set a smaller minimum afterwards.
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
  // The layout starts without a parent and belongs to nobody until the caller adds it to the grid.
  auto* panel = new QVBoxLayout;
  panel->setSpacing(2);
  panel->addWidget(title);
  panel->addWidget(note);
  panel->addWidget(chart);
  // The stretch lands at index 3, after title, note and chart. The constructor relies on that
  // index when it inserts a second chart into the shares panel.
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
  // The floor of 0.1 keeps the axis from collapsing to a single point when the figures are all
  // zero.
  const double span = std::max(0.1, high - std::min(0.0, low));
  // The upper end gets 15 % of the span as room for labels; the lower end gets it only when low is
  // negative. For low -2 and high 8 the span is 10 and the range -3.5 to 9.5, before NiceTicks
  // adjusts it.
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
  // The chart takes ownership here, but the line has no axes yet: the caller must attach it to
  // both, or it will not follow their scale.
  chart->addSeries(line);
  return line;
}

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

ChartColour SideColour(report::SummarySide side) {
  switch (side) {
    case report::SummarySide::Free:
      return ChartColour::Free;
    case report::SummarySide::Formal:
      return ChartColour::Formal;
    case report::SummarySide::Stopped:
      break;
  }
  return ChartColour::Stopped;
}

// One criterion or vote on a scale of its own: the zones of each side, the
// boundary as a line, the text's figures as labelled points.
QChart* ScaleChart(const RegionalSettings& settings, const report::SummaryScale& scale) {
  QChart* chart = NewStyledChart(settings);
  chart->legend()->setVisible(false);
  // Round ticks widen the range a little; the zones fill the widened one.
  auto* x = new QValueAxis;
  x->setRange(scale.low, scale.high);
  x->setTickCount(5);
  NiceTicks(x);
  x->setTitleText(Text(scale.title));
  const double low = x->min(), high = x->max();
  for (const report::SummaryZone& zone : scale.zones) {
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
    area->setName(Text(zone.name));
    area->setColor(ZoneColour(SideColour(zone.side)));
    area->setBorderColor(ZoneColour(SideColour(zone.side)));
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
    name->setPointLabelsFormat(Text(zone.name));
    name->setPointLabelsVisible(true);
    name->setPointLabelsColor(VerdictColour(SideColour(zone.side)).darker(150));
    name->setPointLabelsClipping(false);
    chart->addSeries(name);
  }
  auto* rule = new QLineSeries;
  rule->setObjectName(QStringLiteral("boundary"));
  rule->append(scale.boundary, 0);
  rule->append(scale.boundary, 1);
  rule->setPen(QPen(QColor(0xB0, 0x30, 0x30), 2, Qt::DashLine));
  chart->addSeries(rule);
  const std::vector<report::SummaryPoint>& points = scale.points;
  for (size_t i = 0; i < points.size(); ++i) {
    const report::SummaryPoint& p = points[i];
    auto* point = new QScatterSeries;
    point->setObjectName(p.last ? QStringLiteral("textPoint") : QStringLiteral("passPoint"));
    point->setName(Text(p.label));
    point->setMarkerSize(p.last ? 16 : 12);
    point->setColor(p.last ? QColor(0x20, 0x20, 0x20) : QColor(0x90, 0x90, 0x90));
    point->setBorderColor(Qt::white);
    point->append(p.value, points.size() > 1 ? 0.25 + 0.3 * static_cast<double>(i) : 0.4);
    point->setPointLabelsFormat(Text(p.label));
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

void AnalysisSummaryWindow::ShowRun(const RunOutcome& outcome, const QString& textName) {
  // A run that failed the input checks changes nothing: the window keeps the earlier run together
  // with that run's text name.
  if (!outcome.passedChecks) return;
  run_ = outcome;
  textName_ = textName;
  Redraw();
}

void AnalysisSummaryWindow::Redraw() {
  const report::RunSummary s = report::MakeRunSummary(run_ ? &*run_ : nullptr, settings_);
  textLabel_->setText(run_ && !textName_.isEmpty() ? QStringLiteral("Текст: ") + textName_ : QString());
  textLabel_->setVisible(!textLabel_->text().isEmpty());
  verdictLabel_->setText(Text(s.verdictLine));
  stopLabel_->setText(Text(s.pathLine));
  stopLabel_->setVisible(!stopLabel_->text().isEmpty());
  DrawWordLength(s.wordLength);
  DrawGroupShares(s.groupShares);
  DrawVotes(s.votes);
  DrawSureGroups(s.sureGroups);
}

void AnalysisSummaryWindow::DrawWordLength(const report::WordLengthPanel& p) {
  wordLengthChart_->setVisible(p.drawn);
  wordLengthNote_->setText(Text(p.note));
  ReplaceChart(wordLengthChart_, p.drawn ? ScaleChart(settings_, p.scales.front()) : NewStyledChart(settings_));
}

void AnalysisSummaryWindow::DrawGroupShares(const report::GroupSharesPanel& p) {
  auto* chart = NewStyledChart(settings_);
  groupSharesNote_->setText(Text(p.note));
  groupSharesChart_->setVisible(p.drawn);
  const bool withDifference = p.drawn && !p.scales.empty();
  groupDifferenceChart_->setVisible(withDifference);
  ReplaceChart(groupDifferenceChart_,
               withDifference ? ScaleChart(settings_, p.scales.front()) : NewStyledChart(settings_));
  if (!p.drawn) {
    ReplaceChart(groupSharesChart_, chart);
    return;
  }
  // Horizontal bars, the strong groups on top: each value at the end of its
  // bar, clear of the others.
  auto* series = new QHorizontalBarSeries;
  series->setObjectName(QStringLiteral("groupShares"));
  double high = p.gate.value_or(0);
  for (size_t i = 0; i < p.passes.size(); ++i) {
    const report::SummarySharePass& pass = p.passes[i];
    auto* set = new QBarSet(Text(pass.name));
    *set << pass.lowShare << pass.highShare;
    set->setColor(i == 0 ? QColor(0x00, 0x72, 0xB2) : QColor(0xE6, 0x9F, 0x00));
    for (int k = 0; k < set->count(); ++k) high = std::max(high, set->at(k));
    series->append(set);
  }
  chart->addSeries(series);
  chart->legend()->setVisible(p.passes.size() > 1);

  auto* y = new QBarCategoryAxis;
  for (const std::string& name : p.barNames) y->append(Text(name));
  QValueAxis* x = NiceAxis(0, high * 1.1);
  x->setTitleText(Text(p.barsTitle));
  chart->addAxis(y, Qt::AlignLeft);
  chart->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  series->attachAxis(y);
  LabelBars(series);
  if (p.gate) {
    QLineSeries* gateLine =
        Rule(chart, {*p.gate, -0.5}, {*p.gate, 1.5}, QPen(QColor(0xB0, 0x30, 0x30), 2, Qt::DashLine), Text(p.gateName));
    gateLine->setObjectName(QStringLiteral("gateLine"));
    gateLine->attachAxis(x);
    gateLine->attachAxis(y);
  }
  ReplaceChart(groupSharesChart_, chart);
}

void AnalysisSummaryWindow::DrawVotes(const report::VotesPanel& p) {
  votesChart_->setVisible(p.drawn);
  votesNote_->setText(Text(p.note));
  // The three votes of the extended lists, each on a scale of its own.
  for (size_t k = 0; k < voteCharts_.size(); ++k)
    ReplaceChart(voteCharts_[k],
                 p.drawn && k < p.scales.size() ? ScaleChart(settings_, p.scales[k]) : NewStyledChart(settings_));
}

void AnalysisSummaryWindow::DrawSureGroups(const report::SureGroupsPanel& p) {
  sureGroupsChart_->setVisible(p.drawn);
  sureGroupsNote_->setText(Text(p.note));
  if (!p.drawn) {
    ReplaceChart(sureGroupsChart_, NewStyledChart(settings_));
    return;
  }
  auto* chart = NewStyledChart(settings_);
  const int total = static_cast<int>(p.groups.size());
  // One row a group, its whole name and figures on the left, the first group
  // on top; the share as a bar, the threshold as a mark across it.
  QStringList categories;
  auto* shares = new QBarSet(Text(p.shareName));
  auto* thresholds = new QScatterSeries;
  thresholds->setObjectName(QStringLiteral("thresholds"));
  thresholds->setName(Text(p.thresholdName));
  thresholds->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  thresholds->setMarkerSize(9);
  thresholds->setColor(QColor(0xD5, 0x5E, 0x00));
  thresholds->setBorderColor(QColor(0x60, 0x20, 0x00));
  double high = 0;
  for (int i = total - 1; i >= 0; --i) {
    const report::SummarySureGroup& g = p.groups[static_cast<size_t>(i)];
    categories << Text(g.label);
    *shares << g.share;
    thresholds->append(g.threshold, static_cast<double>(categories.size() - 1));
    high = std::max({high, g.share, g.threshold});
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
  x->setTitleText(Text(p.axisTitle));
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
