// The figures a run is judged against and the steps that end it, for the run
// itself and for every report that explains a run: the summary window, the
// batch results, the CSV, the Python module. A threshold changed here changes
// every chart and note that shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/run/fixed4.h"

namespace orna {

// The input checks.
inline constexpr std::size_t kMinTextBytes = 5000;

// Step 2.3: fewer word starts than this stop the run.
inline constexpr std::int32_t kMinWords = 100;
// Step 2.4: below it the text holds too little to analyse (3.0).
inline constexpr Fixed4 kMinAvgWordLength = 30000;
// Step 4.1: above it the first criterion says formal (6.0).
inline constexpr Fixed4 kFormalAvgWordLength = 60000;
// Stage 3: one of the two group shares must reach it, in per cent (0.24).
inline constexpr Fixed4 kMinGroupShare = 2400;
// Step 4.2: a positive difference of the shares says formal, a negative one
// free; exactly this value says nothing.
inline constexpr Fixed4 kNeutralShareDifference = 0;

// Step 4.10, the three votes of the extended lists.
inline constexpr Fixed4 kFormalShareDifference = 30000;  // a larger difference votes formal (3.0)
inline constexpr Fixed4 kFreeHighShare = 67500;          // a strong-group share from here votes free (6.75 %)
inline constexpr Fixed4 kFreeShareRatio = 7500;          // a ratio from here votes free (0.75)
inline constexpr int kVoteCount = 3;
inline constexpr int kFreeVotesNeeded = 2;  // two of the three make the text free

// Step 4.13: more than half of the reliable groups at their thresholds make
// the text free.
constexpr bool ReliableGroupsSayFree(std::int64_t groupsReached, std::int64_t groupsTaken) {
  return 2 * groupsReached > groupsTaken;
}

// The steps that decide a run or stop it, and the step of a failure. Their
// spellings are the protocol's.
enum class RunStep {
  None,
  ServiceWords,             // 1.3
  ServiceSymbols,           // 2.2
  WordCount,                // 2.3
  AvgWordLength,            // 2.4
  WeakGroups,               // 3.1
  StrongGroups,             // 3.2
  GroupSharesGate,          // "3": the gate of stage 3
  Comparison,               // 4.3
  TopicRefinement,          // 4.4
  ExtendedWeakGroups,       // 4.5
  ExtendedStrongGroups,     // 4.6
  ExtendedComparison,       // 4.11
  ExtendedTopicRefinement,  // 4.12
  ReliableGroups,           // 4.13
  FinalComparison,          // 4.14
};

// "1.3", "2.2", … "3" for the gate of stage 3, "4.14"; empty for None.
constexpr std::string_view StepSpelling(RunStep step) {
  switch (step) {
    case RunStep::None:
      return "";
    case RunStep::ServiceWords:
      return "1.3";
    case RunStep::ServiceSymbols:
      return "2.2";
    case RunStep::WordCount:
      return "2.3";
    case RunStep::AvgWordLength:
      return "2.4";
    case RunStep::WeakGroups:
      return "3.1";
    case RunStep::StrongGroups:
      return "3.2";
    case RunStep::GroupSharesGate:
      return "3";
    case RunStep::Comparison:
      return "4.3";
    case RunStep::TopicRefinement:
      return "4.4";
    case RunStep::ExtendedWeakGroups:
      return "4.5";
    case RunStep::ExtendedStrongGroups:
      return "4.6";
    case RunStep::ExtendedComparison:
      return "4.11";
    case RunStep::ExtendedTopicRefinement:
      return "4.12";
    case RunStep::ReliableGroups:
      return "4.13";
    case RunStep::FinalComparison:
      return "4.14";
  }
  return "";
}

// The three steps that give a verdict, in the order a run reaches them.
inline constexpr RunStep kDecidingSteps[] = {RunStep::Comparison, RunStep::ExtendedComparison,
                                             RunStep::FinalComparison};

}  // namespace orna
