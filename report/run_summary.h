// The summary of one run, «Сводка анализа», as words and figures: the
// verdict's line, the path through the steps, and four panels (the average
// word length, the group shares and their difference, the extended lists'
// three votes, the reliable groups), each with its heading, the note that
// puts its figures in words, what its chart draws (scales round a boundary,
// bars, their labels) and a table of the same figures. The desktop's summary
// window and the page both lay this out, so that they say the same things in
// the same words; neither makes a text of its own from the run's figures.
// The figures come from the run's RunOutcome::steps, the boundaries from the
// engine's decision rules; every text is UTF-8, figures written with the
// decimal separator of the regional settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/run/analysis.h"
#include "platform/regional_settings.h"

namespace orna::report {

// Which side of a boundary a stretch of a scale stands for.
enum class SummarySide { Free, Formal, Stopped };

struct SummaryZone {
  double from, to;  // ±1e9 for an open end
  SummarySide side;
  std::string name;
};

// A figure of the text on a scale; the last of a step's passes is the run's.
struct SummaryPoint {
  double value;
  std::string label;
  bool last;
};

// One criterion or vote on a scale of its own: the zones of each side, the
// boundary, the text's figures, and a range that holds every figure with room
// to spare (a host may round its ends outwards).
struct SummaryScale {
  std::string title;  // the axis's words, with the boundary
  double boundary = 0;
  double low = 0, high = 0;
  std::vector<SummaryZone> zones;
  std::vector<SummaryPoint> points;
};

// A table of a panel's figures: a caption, its header, rows of cells.
struct SummaryTable {
  std::string caption;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// The shares of one comparison as bars, weak first.
struct SummarySharePass {
  std::string name;  // "этап 3", or the refinement that recomputed them
  double lowShare, highShare;
  std::string lowText, highText;
};

// One reliable group as a bar and a threshold's mark.
struct SummarySureGroup {
  std::string label;  // its name, ✓ when reached, its share / threshold
  double share, threshold;
  bool reached;
};

struct SummaryPanel {
  std::string heading;
  // The figures in words; for a panel the run did not reach, why.
  std::string note;
  bool drawn = false;  // whether it has figures to draw
  std::vector<SummaryScale> scales;
  std::optional<SummaryTable> table;
};

struct WordLengthPanel : SummaryPanel {};

struct GroupSharesPanel : SummaryPanel {
  std::vector<SummarySharePass> passes;
  std::string barsTitle;              // the bars' axis
  std::vector<std::string> barNames;  // the weak, the strong
  std::optional<double> gate;         // drawn when the run stopped at it
  std::string gateName;
  // scales holds the difference's scale when the stage was complete.
};

struct VotesPanel : SummaryPanel {};  // scales: difference, strong share, ratio

struct SureGroupsPanel : SummaryPanel {
  std::vector<SummarySureGroup> groups;  // in the run's order
  std::string axisTitle, shareName, thresholdName;
};

struct RunSummary {
  bool ran = false;  // a run to show (one that passed the input checks)
  std::optional<Verdict> verdict;
  std::string verdictLine;  // «Вердикт: …, шаг 4.3» or «Анализ остановлен: …»
  std::string pathLine;     // the steps the run went through, and why it stopped
  WordLengthPanel wordLength;
  GroupSharesPanel groupShares;
  VotesPanel votes;
  SureGroupsPanel sureGroups;
};

// The summary of run; null: no run yet, which the summary says as well.
RunSummary MakeRunSummary(const RunOutcome* run, const RegionalSettings& settings);

// The words of a verdict in the summary's lines: «свободные стили»,
// «формальные стили» (a second verdict, 1 free).
std::string StylesWords(bool free);

}  // namespace orna::report
