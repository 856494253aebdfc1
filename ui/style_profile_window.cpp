/*
 * Draws two curves over a long text, the average word length on the left scale and the difference
 * of two group shares on the right, and ties each point to its passage. Refresh takes the profile
 * from the shared ExplainedRun, copies it into windows_ and builds a new chart from it, or hides
 * the chart and says why there is none. ProfileChartView turns mouse positions into x values,
 * WindowAt turns x into an index of windows_, and HoverWindow and ClickWindow act on that index. A
 * change of the window size goes to the run first and then through Refresh, so the curves and
 * windows_ stay in step.
 */
#include "ui/style_profile_window.h"

#include <QChart>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPen>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/chart_style.h"
#include "ui/explained_run.h"
#include "widgets/keyboard.h"
#include "widgets/window_kit.h"

namespace orna::ui {

using namespace orna::widgets;

namespace {

// The pair of the text's marks (Okabe and Ito's blue and orange), one colour
// per criterion, each boundary dashed in its criterion's colour.
const QColor kWordLengthColour(0x00, 0x72, 0xB2);
const QColor kDifferenceColour(0xE6, 0x9F, 0x00);

// The dashed rule, the left axis range and the placing of the right zero all follow this value,
// but the legend and the note spell out 6,0 in their texts and have to be changed with it.
constexpr double kFormalWordLength = 6.0;

// Two points make the horizontal line. The series has no owner until the caller adds it to a
// chart.
QLineSeries* Rule(double fromX, double toX, double y, const QColor& colour, const QString& name) {
  auto* rule = new QLineSeries;
  rule->append(fromX, y);
  rule->append(toX, y);
  QPen pen(colour);
  pen.setStyle(Qt::DashLine);
  pen.setWidthF(1.5);
  rule->setPen(pen);
  rule->setName(name);
  return rule;
}

constexpr int kIntervals = 6;  // of the right scale

// A round step, at least v: 1, 2, 2.5 or 5 times a power of ten.
double RoundStepOver(double v) {
  // The clamp keeps log10 away from zero and negative values. For v = 37.4 the power is 10; 10, 20
  // and 25 are too small, so the answer is 50.
  const double power = std::pow(10.0, std::floor(std::log10(std::max(v, 1e-9))));
  for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * power >= v - 1e-12) return m * power;
  // The loop's factor 10 already covers an ordinary v, so this only backs it up against rounding
  // in log10.
  return 10 * power;
}

// How many of the right scale's intervals lie below its zero, and its step:
// the zero a sixth of the plot or more from formalAt (the boundary's height
// on the left scale, 0 to 1), both sides reaching far, the step the least.
std::pair<int, double> ZeroPlacement(double formalAt, double far) {
  // A step of 0 means that nothing has been accepted yet. The excluded band is just under two
  // sixths wide and can take at most two of the five positions, so a step is always found. For
  // formalAt 0.5 and far 11, one interval below needs a step of 20, two need 10, three is too
  // close to the boundary, four ties with two and five needs 20: the result is {2, 10}, a scale
  // from -20 to 40.
  std::pair<int, double> best{kIntervals / 2, 0};
  for (int below = 1; below < kIntervals; ++below) {
    // The small tolerance lets a distance of exactly one sixth pass despite rounding.
    if (std::abs(static_cast<double>(below) / kIntervals - formalAt) < 1.0 / kIntervals - 1e-9) continue;
    // The side with fewer intervals decides, since it too must reach far.
    const double step = RoundStepOver(far / std::min(below, kIntervals - below));
    const bool nearerMiddle = std::abs(below - kIntervals / 2) < std::abs(best.first - kIntervals / 2);
    if (best.second == 0 || step < best.second || (step == best.second && nearerMiddle)) best = {below, step};
  }
  return best;
}

}  // namespace

// Moves arrive without a pressed button because the constructor turns mouse tracking on. The base
// class goes first to keep its own handling.
void ProfileChartView::mouseMoveEvent(QMouseEvent* event) {
  QChartView::mouseMoveEvent(event);
  if (!onHover || chart() == nullptr || chart()->series().isEmpty()) return;
  const QPointF scene = mapToScene(event->position().toPoint());
  const QPointF inChart = chart()->mapFromScene(scene);
  if (!chart()->plotArea().contains(inChart)) return;
  // The position goes from view to scene to chart to axis values. The first series is enough for
  // the last step, since all series share one x axis and only x is used.
  onHover(chart()->mapToValue(inChart, chart()->series().first()).x(), event->globalPosition().toPoint());
}

// Takes the same path as a move, but for the left button only; a press on the axes, the legend or
// an empty chart does nothing.
void ProfileChartView::mousePressEvent(QMouseEvent* event) {
  QChartView::mousePressEvent(event);
  if (!onClick || event->button() != Qt::LeftButton || chart() == nullptr || chart()->series().isEmpty()) return;
  const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
  if (chart()->plotArea().contains(inChart)) onClick(chart()->mapToValue(inChart, chart()->series().first()).x());
}

void ProfileChartView::leaveEvent(QEvent* event) {
  QChartView::leaveEvent(event);
  // The tooltip belongs to a point under the mouse and would otherwise linger after the mouse has
  // left.
  QToolTip::hideText();
}

// run is kept by reference and must outlive the window, while settings is copied. Qt::Window makes
// this a window of its own that is still deleted with its parent.
StyleProfileWindow::StyleProfileWindow(ExplainedRun& run, const RegionalSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), run_(run), settings_(settings) {
  setObjectName(QStringLiteral("styleProfileWindow"));
  widgets::CloseOnEscape(this);
  setWindowTitle(QStringLiteral("Профиль стиля"));
  setFont(WindowFont());

  textLabel_ = new QLabel(this);
  textLabel_->setObjectName(QStringLiteral("textLabel"));
  textLabel_->setWordWrap(true);
  textLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  noteLabel_ = new QLabel(this);
  noteLabel_->setObjectName(QStringLiteral("noteLabel"));
  noteLabel_->setWordWrap(true);
  auto* windowLabel = new QLabel(QStringLiteral("&Окно, слов:"), this);
  windowWordsBox_ = new QSpinBox(this);
  windowWordsBox_->setObjectName(QStringLiteral("windowWordsBox"));
  windowWordsBox_->setRange(static_cast<int>(kMinimumWindowWords), 1000000);
  windowWordsBox_->setSingleStep(100);
  // The value is set before valueChanged is connected; the other way round, Refresh would run
  // while the chart view and the point label do not exist yet.
  windowWordsBox_->setValue(static_cast<int>(run_.WindowWords()));
  // A new size counts once it is entered or stepped, not at every digit typed.
  windowWordsBox_->setKeyboardTracking(false);
  windowLabel->setBuddy(windowWordsBox_);
  connect(windowWordsBox_, &QSpinBox::valueChanged, this, [this](int words) {
    // Refresh reads the profile from run_, so the new size has to reach run_ first.
    run_.SetWindowWords(static_cast<std::uint32_t>(words));
    Refresh();
  });
  auto* windowHint = new QLabel(QStringLiteral("окно сдвигается на половину своей длины"), this);

  chartView_ = new ProfileChartView(this);
  chartView_->setObjectName(QStringLiteral("profileChart"));
  chartView_->setRenderHint(QPainter::Antialiasing);
  chartView_->setMinimumSize(640, 360);
  chartView_->onHover = [this](double x, QPoint global) {
    const int i = WindowAt(x);
    // HoverWindow writes the label whose text the tooltip then shows, so it has to come first.
    HoverWindow(i);
    if (i >= 0) QToolTip::showText(global, pointLabel_->text(), chartView_);
  };
  chartView_->onClick = [this](double x) { ClickWindow(WindowAt(x)); };
  pointLabel_ = new QLabel(this);
  pointLabel_->setObjectName(QStringLiteral("pointLabel"));
  pointLabel_->setWordWrap(true);
  pointLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* controls = new QHBoxLayout;
  controls->addWidget(windowLabel);
  controls->addWidget(windowWordsBox_);
  controls->addWidget(windowHint);
  controls->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(textLabel_);
  layout->addLayout(controls);
  layout->addWidget(noteLabel_);
  layout->addWidget(chartView_, 1);
  layout->addWidget(pointLabel_);
  // Without a chart (a short text) the lines keep to the top.
  layout->addStretch(0);
  resize(900, 600);
  // Comes last because Refresh writes to every label and to the chart view.
  Refresh();
}

QString StyleProfileWindow::Show(Fixed4 value) const {
  return QString::fromStdString(Fixed4ToText(value, settings_.decimalSeparator));
}

// Starts from an empty state and then leaves early for each case without a curve: no run, not
// enough memory, too short a text. Each of these hides the chart and explains itself in a label.
void StyleProfileWindow::Refresh() {
  pointLabel_->clear();
  // Series belong to the chart they were added to, so these pointers are dropped before that chart
  // is replaced.
  wordLengthSeries_ = differenceSeries_ = nullptr;
  windows_.clear();
  // An empty chart stands in until there is a profile; the view's mouse handlers ignore a chart
  // without series.
  ReplaceChart(chartView_, NewStyledChart(settings_));
  if (!run_.HasRun()) {
    textLabel_->setText(QStringLiteral("Анализ ещё не запускался: профиль появится после первого анализа."));
    noteLabel_->clear();
    chartView_->hide();
    return;
  }
  const Explanation& e = run_.Get();
  if (run_.OutOfMemory()) {
    textLabel_->setText(QStringLiteral("Текст: %1 — профиль не построен: недостаточно памяти. Результат анализа "
                                       "это не затронуло.")
                            .arg(run_.TextName()));
    noteLabel_->clear();
    chartView_->hide();
    return;
  }
  // The run's own count (step 2.3, as the protocol and the summary give
  // it); the profile's windows count words their own way, and say so where
  // the two differ.
  const std::optional<std::int32_t> runWords = run_.Outcome().steps.wordCount;
  const auto words = [](long long n) { return widgets::CountOf(n, "слово", "слова", "слов"); };
  // Without a word count from the run, the profile's own count is shown, and step 2.3 is not named
  // as its source.
  QString counted = runWords ? words(*runWords) + QStringLiteral(" (шаг 2.3)") : words(e.words);
  if (runWords && static_cast<std::uint32_t>(*runWords) != e.words)
    counted += QStringLiteral(
                   "; окна профиля отсчитаны по %1: профиль считает словом каждую группу знаков с буквой "
                   "или цифрой между пробелами и переводами строк, а шаг 2.3 — промежутки между ними")
                   .arg(words(e.words));
  textLabel_->setText(QStringLiteral("Текст: %1 — %2").arg(run_.TextName(), counted));
  // A copy, so that the indices used by hovering and clicking refer to what is drawn.
  windows_ = e.profile;
  if (windows_.empty()) {
    noteLabel_->setText(QStringLiteral("Профиль строится для текста длиннее 3000 слов, а в этом тексте %1: окно "
                                       "охватило бы бóльшую его часть. Для короткого текста смотрите «Сводку анализа».")
                            .arg(words(e.words)));
    chartView_->hide();
    return;
  }
  noteLabel_->setText(QStringLiteral(
      "Синяя линия — средняя длина слова в каждом окне (левая шкала); синий пунктир — граница 6,0, выше которой "
      "первый критерий говорит о формальных стилях. Оранжевая линия — разность долей слов шага 3.1 и шага 3.2 в "
      "окне, в процентах (правая шкала); оранжевый пунктир — 0. Наведите мышь, чтобы увидеть цифры окна; щелчок "
      "открывает его отрывок в «Разборе текста»."));
  // Undoes the hide() of an earlier Refresh that had nothing to draw.
  chartView_->show();

  QChart* chart = NewStyledChart(settings_);
  wordLengthSeries_ = new QLineSeries;
  wordLengthSeries_->setObjectName(QStringLiteral("wordLengthSeries"));
  wordLengthSeries_->setName(QStringLiteral("Средняя длина слова"));
  differenceSeries_ = new QLineSeries;
  differenceSeries_->setObjectName(QStringLiteral("differenceSeries"));
  differenceSeries_->setName(QStringLiteral("Разность долей шагов 3.1 и 3.2, %"));
  // Starting both limits at 6.0 keeps the boundary on the left scale even if every window lies to
  // one side of it. Starting at 1 gives the right scale a height even when all differences are 0.
  double lowLength = kFormalWordLength, highLength = kFormalWordLength, farDifference = 1;
  for (const ProfileWindow& w : windows_) {
    // Fixed4 values count ten-thousandths: 62500 is 6.25.
    const double length = static_cast<double>(w.avgWordLength) / 10000.0;
    const double difference = static_cast<double>(w.shareDifference) / 10000.0;
    wordLengthSeries_->append(MiddleOf(w), length);
    differenceSeries_->append(MiddleOf(w), difference);
    lowLength = std::min(lowLength, length);
    highLength = std::max(highLength, length);
    farDifference = std::max(farDifference, std::abs(difference));
  }
  for (auto [series, colour] :
       {std::pair{wordLengthSeries_, kWordLengthColour}, {differenceSeries_, kDifferenceColour}}) {
    QPen pen(colour);
    pen.setWidthF(2.2);
    series->setPen(pen);
    // Points help read a few windows; along a very long text they only crowd.
    series->setPointsVisible(windows_.size() <= 200);
  }
  const double firstX = MiddleOf(windows_.front()), lastX = MiddleOf(windows_.back());
  QLineSeries* formalRule =
      Rule(firstX, lastX, kFormalWordLength, kWordLengthColour, QStringLiteral("Граница 6,0: выше — формальные стили"));
  QLineSeries* zeroRule = Rule(firstX, lastX, 0, kDifferenceColour, QStringLiteral("Нулевая разность"));
  for (QLineSeries* s : {wordLengthSeries_, formalRule, differenceSeries_, zeroRule}) chart->addSeries(s);

  auto* x = new QValueAxis;
  x->setTitleText(QStringLiteral("слово текста (середина окна)"));
  // From the text's first word to its last, and no further.
  const double lastWord = std::max(static_cast<double>(windows_.back().firstWord + windows_.back().words), 1.0);
  // A last window with firstWord 4500 and 1000 words ends the axis at 5500.
  x->setRange(0, lastWord);
  // Round ticks from 0, the axis ending where the text does between them.
  x->setTickType(QValueAxis::TicksDynamic);
  x->setTickAnchor(0);
  // For 5500 words an eighth is 687.5, which rounds up to a tick every 1000 words. The lower limit
  // of 1 keeps a tiny text from getting ticks between words.
  x->setTickInterval(std::max(1.0, RoundStepOver(lastWord / 8)));
  x->setLabelFormat(QStringLiteral("%.0f"));
  auto* length = new QValueAxis;
  length->setTitleText(QStringLiteral("средняя длина слова"));
  // At least half a unit is left on each side: lengths from 5.2 to 6.4 give a scale from 4 to 7.
  // The range is never empty, so the division for formalAt has a divisor above zero.
  length->setRange(std::floor(lowLength - 0.5), std::ceil(highLength + 0.5));
  length->setLinePenColor(kWordLengthColour);
  length->setLabelsColor(kWordLengthColour.darker(130));
  NiceTicks(length);
  auto* difference = new QValueAxis;
  difference->setTitleText(QStringLiteral("разность долей, %"));
  // The zero of the right scale at a height of its own, at least a sixth of
  // the plot from the boundary 6,0 of the left one, so that the two dashed
  // lines never fall on each other.
  const double formalAt = (kFormalWordLength - length->min()) / (length->max() - length->min());
  // The extra tenth keeps the curve off the edge. On a left scale from 4 to 7 the boundary stands
  // at 0.667; with a largest difference of 9, far is 9.9 and the result is three intervals below
  // with a step of 5, a scale from -15 to 15.
  const auto [below, step] = ZeroPlacement(formalAt, farDifference * 1.1);
  difference->setRange(-below * step, (kIntervals - below) * step);
  // One tick more than there are intervals puts each tick on a multiple of the step, and so one of
  // them on zero.
  difference->setTickCount(kIntervals + 1);
  difference->setLabelFormat(step >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
  // Only the left scale draws horizontal grid lines; a second set at other heights would confuse
  // the reading.
  difference->setGridLineVisible(false);
  difference->setLinePenColor(kDifferenceColour);
  difference->setLabelsColor(kDifferenceColour.darker(160));
  // attachAxis works only for a series and an axis that are already in the same chart, so
  // addSeries and addAxis have to come before it.
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(length, Qt::AlignLeft);
  chart->addAxis(difference, Qt::AlignRight);
  for (QLineSeries* s : {wordLengthSeries_, formalRule}) {
    s->attachAxis(x);
    s->attachAxis(length);
  }
  for (QLineSeries* s : {differenceSeries_, zeroRule}) {
    s->attachAxis(x);
    s->attachAxis(difference);
  }
  // The legend names the two lines; the dashed boundaries are the note's.
  for (QLineSeries* rule : {formalRule, zeroRule})
    for (QLegendMarker* marker : chart->legend()->markers(rule)) marker->setVisible(false);
  ReplaceChart(chartView_, chart);
}

// Looks through all windows. The strict comparison leaves a tie with the earlier one: for middles
// 500 and 1000, x = 750 gives the first window.
int StyleProfileWindow::WindowAt(double x) const {
  if (windows_.empty()) return -1;
  int best = 0;
  for (int i = 1; i < static_cast<int>(windows_.size()); ++i)
    if (std::abs(MiddleOf(windows_[static_cast<size_t>(i)]) - x) <
        std::abs(MiddleOf(windows_[static_cast<size_t>(best)]) - x))
      best = i;
  return best;
}

void StyleProfileWindow::HoverWindow(int i) {
  // Also takes the -1 that WindowAt returns when there are no windows.
  if (i < 0 || static_cast<size_t>(i) >= windows_.size()) return;
  const ProfileWindow& w = windows_[static_cast<size_t>(i)];
  // Words and characters are counted from 0 inside and from 1 on screen: firstWord 500 with 1000
  // words reads 501–1500. w.end is exclusive, so it already equals the number of the last
  // character.
  pointLabel_->setText(QStringLiteral("Окно %1 из %2: слова %3–%4, символы %5–%6. Средняя длина слова %7; доли "
                                      "слов шага 3.1 — %8 %, шага 3.2 — %9 %, разность %10. Щелчок откроет отрывок.")
                           .arg(i + 1)
                           .arg(windows_.size())
                           .arg(w.firstWord + 1)
                           .arg(w.firstWord + w.words)
                           .arg(w.start + 1)
                           .arg(w.end)
                           .arg(Show(w.avgWordLength), Show(w.lowShare), Show(w.highShare), Show(w.shareDifference)));
}

void StyleProfileWindow::ClickWindow(int i) {
  if (i < 0 || static_cast<size_t>(i) >= windows_.size()) return;
  // Called directly as well, so that the label fits the passage even when a click comes without a
  // hover before it.
  HoverWindow(i);
  const ProfileWindow& w = windows_[static_cast<size_t>(i)];
  run_.ShowPassage(w.start, w.end);
}

}  // namespace orna::ui
