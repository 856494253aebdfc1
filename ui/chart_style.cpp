/*
 * Turns verdicts into colours and sets up, scales and swaps charts. The zone colours are derived
 * from the verdict colours, so a change to one carries over to the other. A chart from
 * NewStyledChart has no owner until it is put into a view, for which ReplaceChart serves.
 */
#include "ui/chart_style.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLocale>
#include <QValueAxis>
#include <cmath>

#include "widgets/window_kit.h"

namespace orna::ui {

using namespace orna::widgets;

ChartColour ColourOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::Free:
      return ChartColour::Free;
    case Verdict::Formal:
      return ChartColour::Formal;
    case Verdict::Unclassified:
      return ChartColour::Unclassified;
    case Verdict::None:
      break;
  }
  return ChartColour::Stopped;
}

QColor VerdictColour(ChartColour colour) {
  switch (colour) {
    case ChartColour::Free:
      return QColor(0x2E, 0x9D, 0x5B);
    case ChartColour::Formal:
      return QColor(0x2F, 0x6D, 0xC0);
    case ChartColour::Unclassified:
      return QColor(0xE0, 0x8E, 0x1C);
    case ChartColour::Stopped:
      break;
  }
  return QColor(0x8A, 0x8A, 0x8A);
}

QColor ZoneColour(ChartColour colour) {
  QColor c = VerdictColour(colour);
  // The hue stays while saturation drops to a quarter, 180 to 45 for Free; the grey of Stopped has
  // no hue and stays grey.
  return QColor::fromHsv(c.hsvHue(), c.hsvSaturation() / 4, 245);
}

QChart* NewStyledChart(const RegionalSettings& settings) {
  auto* chart = new QChart;
  QFont title = BoldFont(13);
  chart->setTitleFont(title);
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->legend()->setFont(WindowFont());
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->setBackgroundRoundness(0);
  // Axis and bar labels follow the regional settings' decimal separator.
  chart->setLocalizeNumbers(true);
  QLocale locale = settings.decimalSeparator == "," ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  chart->setLocale(locale);
  return chart;
}

void NiceTicks(QValueAxis* axis) {
  axis->applyNiceNumbers();
  // Read after applyNiceNumbers, which may change range and tick count: 0 to 3 with 7 ticks gives
  // 0.5, hence "%.1f".
  const double step = (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
  const int decimals = step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
  axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

void ReplaceChart(QChartView* view, QChart* chart) {
  // setChart leaves the previous chart to the caller, so its pointer is taken first.
  QChart* old = view->chart();
  view->setChart(chart);
  delete old;
}

}  // namespace orna::ui
