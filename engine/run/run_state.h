// The run state: one object shared by the analysis run and the search tool.
// Every text is a std::string of Windows-1251 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/run/fixed4.h"

namespace orna {

// The reliable group last read from its list, with its threshold in per cent.
struct LettersSure {
  std::string name;
  Fixed4 threshold = 0;
};

inline constexpr int kMaxSureGroups = 33;

// The counter that SearchLetter adds its hits to: ToolGroupCount for the
// search tool, LowGroupCount and HighGroupCount for the weakly and strongly
// polysemantic groups. The values are the mode numbers the algorithms are
// described with.
enum class GroupCounter : std::int32_t { Tool = 0, Low = 1, High = 2 };

struct RunState {
  // Text buffers.
  std::string SourceText;   // the normalised input text
  std::string WorkText;     // the preprocessed text, source of all group counts
  std::string ScanText;     // the consumable copy the counting primitives eat
  std::string KeywordText;  // the topic line being cleaned
  std::string ListLine;     // the entry last read from a word list
  std::string StartDir;     // the working directory at start-up (UTF-8 path)

  // Counters, reset at the start of every run.
  std::int32_t HitCount = 0;
  std::int32_t WordCount = 0;
  std::int32_t LowGroupCount = 0;
  std::int32_t HighGroupCount = 0;
  std::int32_t ToolGroupCount = 0;
  std::int32_t LowSum = 0, HighSum = 0;
  std::int32_t LowSumAdjusted = 0, HighSumAdjusted = 0;
  std::int32_t SureGroupTotal = 0;
  std::uint8_t SureGroupHits = 0;

  // Metrics: kept from run to run until a run overwrites them.
  Fixed4 AvgWordLength = 0;
  Fixed4 LowShare = 0, HighShare = 0, ShareDifference = 0, ShareRatio = 0;
  Fixed4 SureShare = 0;

  // Verdict bytes: 1 the free bookish styles, 0 the formal ones.
  std::uint8_t FirstVerdict = 0, SecondVerdict = 0, VerdictSum = 0;
  std::uint8_t DifferenceVote = 0, HighShareVote = 0, RatioVote = 0;

  // Flags, false at the start of every run.
  bool LowConflict = false, HighConflict = false;
  bool RefinementDone = false, ExtendedRefinementDone = false;

  LettersSure Sure;
  // Indexed 1..33; slot 0 is unused.
  std::array<std::string, kMaxSureGroups + 1> SureGroupNames;
  std::array<Fixed4, kMaxSureGroups + 1> SureGroupThresholds{};

  // The resets that begin every analysis run.
  void ResetForRun() {
    HitCount = WordCount = LowGroupCount = HighGroupCount = ToolGroupCount = 0;
    SureGroupTotal = LowSum = HighSum = LowSumAdjusted = HighSumAdjusted = 0;
    LowConflict = HighConflict = RefinementDone = ExtendedRefinementDone = false;
    SureGroupHits = 0;
  }

  // Gives back the memory of the text buffers, a few copies of the text, when
  // a host keeps the state between runs; every run and the search tool fill
  // them again before they read them.
  void ReleaseBuffers() {
    std::string().swap(SourceText);
    std::string().swap(WorkText);
    std::string().swap(ScanText);
  }

  // For a host that runs text after text: buffers a large text made are
  // given back, those of ordinary texts kept for the next run to reuse.
  void ReleaseBuffersAbove(std::size_t bytes) {
    if (SourceText.capacity() + WorkText.capacity() + ScanText.capacity() > bytes) ReleaseBuffers();
  }
};

}  // namespace orna
