// What every analysis run must leave behind, whatever its text and lists.
#pragma once

#include "engine/run/analysis.h"
#include "fuzz_support.h"
#include "platform/cp1251.h"

namespace orna::fuzz {

inline void CheckRunEnded(const RunOutcome& outcome, const FuzzHost& host, const Protocol& protocol, size_t linesBefore,
                          const RunState& state) {
  const auto& lines = protocol.Lines();
  ORNA_FUZZ_CHECK(lines.size() > linesBefore);  // at least "  Исследование запущено"
  ORNA_FUZZ_CHECK(state.SureGroupTotal >= 0 && state.SureGroupTotal <= kMaxSureGroups);
  ORNA_FUZZ_CHECK(state.SureGroupHits <= state.SureGroupTotal);
  ORNA_FUZZ_CHECK(state.VerdictSum <= 2);
  ORNA_FUZZ_CHECK(host.steps >= 0 && host.steps <= 4);
  for (size_t i = linesBefore; i < lines.size(); ++i) {
    ORNA_FUZZ_CHECK(lines[i].message.rfind("  ", 0) == 0);
  }
  if (!outcome.passedChecks) {
    // A failed input check leaves the window as it was.
    ORNA_FUZZ_CHECK(outcome.verdict == Verdict::None);
    ORNA_FUZZ_CHECK(host.steps == 0 && !host.full && !host.textCleared && !host.topicCleared);
    ORNA_FUZZ_CHECK(host.startEnabled && host.protocolEnabled);
    return;
  }
  // The end of the run, exactly once, whatever stopped it.
  ORNA_FUZZ_CHECK(host.full && host.textCleared && host.topicCleared);
  ORNA_FUZZ_CHECK(host.startEnabled && host.protocolEnabled);
  ORNA_FUZZ_CHECK(host.status == cp1251::W("анализ завершен"));
  ORNA_FUZZ_CHECK(lines.back().stamp.empty() && lines.back().message == "  ");
  ORNA_FUZZ_CHECK(lines.size() >= 2 && lines[lines.size() - 2].message == cp1251::W("  Исследование завершено"));
  size_t closing = 0;
  for (size_t i = linesBefore; i < lines.size(); ++i) closing += lines[i].stamp.empty();
  ORNA_FUZZ_CHECK(closing == 1);
  ORNA_FUZZ_CHECK(host.steps >= 1);  // stage 1 always runs
  if (outcome.verdict != Verdict::None) ORNA_FUZZ_CHECK(outcome.stoppedLine.empty() && !outcome.listError);
  if (outcome.listError) ORNA_FUZZ_CHECK(outcome.verdict == Verdict::None && !outcome.stoppedLine.empty());
  if (outcome.verdict == Verdict::Unclassified) ORNA_FUZZ_CHECK(host.unclassified <= 1);
}

}  // namespace orna::fuzz
