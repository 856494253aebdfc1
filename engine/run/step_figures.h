// The figures a run computed and the judgements it drew from them, kept for
// the reports that look back on a run (the summary window, the batch results,
// orna-cli --csv). The run state holds only the latest value of each metric:
// the shares of stage 3 are overwritten by the refinements and the extended
// lists, and a reliable group's share lives only until the next group's is
// computed, so the run copies each figure here at the moment it judges it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/run/decision_rules.h"
#include "engine/run/fixed4.h"

namespace orna {

// The second criterion as one comparison saw it: the shares of the weak and
// the strong groups (recomputed when a refinement took groups out), their
// difference and ratio.
struct GroupFigures {
  Fixed4 lowShare = 0, highShare = 0, shareDifference = 0, shareRatio = 0;
};

// One pass of steps 4.1 to 4.3: the first verdict, and the second verdict the
// difference gave, or none when the difference was exactly 0.
struct ComparisonFigures {
  GroupFigures groups;
  std::uint8_t firstVerdict = 0;
  std::optional<std::uint8_t> secondVerdict;
};

// One pass of steps 4.10 and 4.11 with the extended lists: the three votes.
struct VoteFigures {
  GroupFigures groups;
  std::uint8_t differenceVote = 0, highShareVote = 0, ratioVote = 0;
  std::uint8_t secondVerdict = 0;
};

// One reliable group of step 4.13 with its share and threshold, in per cent.
struct SureGroupFigure {
  std::string name;  // Windows-1251
  Fixed4 threshold = 0;
  std::int32_t hits = 0;
  Fixed4 share = 0;
  bool reached = false;
};

// Where a run stopped short of a verdict.
enum class RunStop {
  None,            // the run reached a verdict, or has not run
  InputChecks,     // no text, a text under 5000 bytes, or no topic line
  MissingList,     // a word list was not found
  UnreadableList,  // a word list exists but could not be read, or a bad threshold
  TooFewWords,     // the gate of step 2.3
  ShortWords,      // the gate of step 2.4
  SmallShares,     // the gate of stage 3: both shares below 0.24 %
};

struct StepFigures {
  // Steps 2.3 and 2.4; absent when the run did not get that far.
  std::optional<std::int32_t> wordCount;
  std::optional<Fixed4> avgWordLength;
  // Steps 3.1 and 3.2 (both sums and shares; the difference and ratio once
  // steps 3.3 and 3.4 have run, so only when the stage-3 gate was passed).
  std::optional<GroupFigures> stage3;
  bool stage3Complete = false;
  // The sums steps 3.1 and 3.2 wrote to the protocol; absent when not reached.
  std::optional<std::int32_t> weakSum, strongSum;

  std::vector<ComparisonFigures> comparisons;  // the passes of steps 4.1–4.3
  std::vector<VoteFigures> votes;              // the passes of steps 4.10–4.11
  bool reachedSureGroups = false;              // step 4.13 counted its groups
  std::vector<SureGroupFigure> sureGroups;
  int sureGroupHits = 0;

  RunStop stop = RunStop::None;
  RunStep stoppedAt = RunStep::None;  // the step that stopped it; None when no step did
};

}  // namespace orna
