// What the two charting windows share: one look for every chart, the colours
// of the verdicts, and the swap of a chart view's chart.
#pragma once

#include <QColor>

#include "engine/run/analysis.h"
#include "platform/regional_settings.h"

class QChart;
class QChartView;
class QValueAxis;

namespace orna::ui {

enum class ChartColour { Free, Formal, Unclassified, Stopped };

ChartColour ColourOf(Verdict verdict);
QColor VerdictColour(ChartColour colour);
// The same colour, light, for the background zones of a scale.
QColor ZoneColour(ChartColour colour);

// A chart with the window font, a legend at the bottom and numbers written
// with the decimal separator of the regional settings.
QChart* NewStyledChart(const RegionalSettings& settings);

// Round ticks over the axis's range, labelled with as many decimals as
// their spacing needs.
void NiceTicks(QValueAxis* axis);

// Puts chart into view; the view owns it from then on and the old one goes.
void ReplaceChart(QChartView* view, QChart* chart);

}  // namespace orna::ui
