// The analysis run: input checks, the four stages and the end of the run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/run/decision_rules.h"
#include "engine/run/step_figures.h"
#include "engine/run/run_host.h"
#include "engine/run/run_metrics.h"
#include "engine/run/run_state.h"
#include "engine/lists/word_list.h"
#include "protocol/protocol.h"

namespace orna {

struct RunTrace;

struct AnalysisOptions {
  // The folder of the seven word lists; a relative path resolves against
  // StartDir (or the working directory when StartDir is empty), as if the
  // run had made StartDir current. Empty: the default lookup
  // (DefaultListsFolder) from StartDir, so that lists/ of the start folder
  // keeps coming first. The run itself never changes the working directory:
  // a host whose other parts read it (the main window) makes StartDir
  // current before the run.
  std::string listsDir;
  // When set, the lists' contents by file name, read instead of the files of
  // listsDir (which still names them in the messages): a host that carries
  // the lists to its runs needs no folder of them.
  std::shared_ptr<const ListBytes> listBytes;
  // When set, the run tells it what its preprocessing and its first group
  // counts did, for the explanation of the text (see RunTrace); the run
  // itself goes exactly as without it.
  RunTrace* trace = nullptr;
  // When set, the run hands SourceText to it once, as soon as the run itself
  // has no more use of it (step 1.1 has made WorkText of it, or the input
  // checks stopped the run), and then gives its memory back: after such a
  // run SourceText is empty. For a host that needs no more of the source
  // text than what it takes from it here (its letters, its length), so that
  // a long text is not held twice through the run.
  std::function<void(std::string_view sourceText)> takeSourceText;
};

enum class Verdict { None, Free, Formal, Unclassified };

// What a run came to, for hosts that report on runs (the command line, the
// batch run). The window itself learns it only from the protocol and dialogs.
struct RunOutcome {
  bool passedChecks = false;  // got past the input checks
  Verdict verdict = Verdict::None;
  RunStep decidedAt = RunStep::None;  // one of kDecidingSteps, or None
  std::string stoppedLine;            // the message of the failure that stopped the run
  bool listError = false;             // a list existed but could not be read, or a bad threshold
  std::int32_t serviceSymbols = 0;    // the count of step 2.2, 0 when not reached
  StepFigures steps;                  // what the run computed and judged, step by step
  MetricSet computedMetrics;          // the metrics this run wrote; the others are the run before it's
};

// Where the value of a metric after a run comes from: this run computed it,
// or it stopped before the metric's step and the value is carried over from
// the run before it on the same run state.
enum class MetricSource { Computed, CarriedOver };
MetricSource SourceOf(const RunOutcome& outcome, Metric metric);

RunOutcome Analysis(RunState& state, RunHost& host, Protocol& protocol, const AnalysisOptions& options, bool Quiet);

}  // namespace orna
