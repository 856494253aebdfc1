// Compiled twice: into the test program as RunFast over the engine, and into
// the literal engine (namespace renamed) as RunLiteral.

#include "tests/oracle/whole_run.h"

#include "engine/run/analysis.h"
#include "engine/run/run_host.h"
#include "engine/run/run_state.h"
#include "platform/clock.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"

#ifndef ORNA_WHOLE_RUN_FUNCTION
// The build of the literal engine has to define this name beforehand, or RunFast would be defined
// twice and RunLiteral not at all.
#define ORNA_WHOLE_RUN_FUNCTION RunFast
#endif

namespace {

using namespace orna;

// The host records everything a run does to its window.
class RecordingHost final : public RunHost {
 public:
  // The vector belongs to the caller and has to outlive the host. The protocol lines go into the
  // same one, which keeps window changes and lines in their true order.
  RecordingHost(std::vector<std::string>& events) : events_(events) {}
  // Called before each run, since a run may have emptied both fields through ClearText and
  // ClearTopicLine.
  void Load(const orna_oracle::RunInput& in) {
    text_ = in.text;
    topic_ = in.topic;
  }
  std::string Text() override { return text_; }
  std::string TopicLine() override { return topic_; }
  void StepProgress() override { events_.push_back("progress step"); }
  void SetProgressToMaximum() override { events_.push_back("progress max"); }
  void SetStatus(const std::string& status) override { events_.push_back("status " + status); }
  void SetButtonEnabled(Button button, bool enabled) override {
    events_.push_back("button " + std::to_string(static_cast<int>(button)) + (enabled ? " on" : " off"));
  }
  // The text really is emptied as well as recorded, so a later Text() in the same run reads what a
  // window would then hold.
  void ClearText() override {
    text_.clear();
    events_.push_back("clear text");
  }
  void ClearTopicLine() override {
    topic_.clear();
    events_.push_back("clear topic");
  }
  // Dialogs return at once, so a run that is not quiet needs nobody to close them.
  void ShowMessageDialog(const std::string& caption, const std::string& text) override {
    events_.push_back("dialog [" + caption + "] " + text);
  }
  void ShowUnclassifiedDialog() override { events_.push_back("unclassified dialog"); }

 private:
  std::vector<std::string>& events_;
  std::string text_, topic_;
};

// Writes the state as one string of name=value pairs, to be compared as a single event. A member
// added to RunState is compared only once it has a line here.
std::string Dump(const RunState& s) {
  std::string d = "state";
  const auto add = [&](const char* name, const auto& value) {
    d += std::string(" ") + name + "=";
    // Chosen at compile time, because std::to_string does not take a string. The brackets make an
    // empty text or a space at its end visible.
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
      d += "[" + value + "]";
    else
      d += std::to_string(value);
  };
  add("SourceText", s.SourceText);
  add("WorkText", s.WorkText);
  add("ScanText", s.ScanText);
  add("KeywordText", s.KeywordText);
  add("ListLine", s.ListLine);
  add("HitCount", s.HitCount);
  add("WordCount", s.WordCount);
  add("LowGroupCount", s.LowGroupCount);
  add("HighGroupCount", s.HighGroupCount);
  add("ToolGroupCount", s.ToolGroupCount);
  add("LowSum", s.LowSum);
  add("HighSum", s.HighSum);
  add("LowSumAdjusted", s.LowSumAdjusted);
  add("HighSumAdjusted", s.HighSumAdjusted);
  add("SureGroupTotal", s.SureGroupTotal);
  add("SureGroupHits", static_cast<int>(s.SureGroupHits));
  add("AvgWordLength", static_cast<long long>(s.AvgWordLength));
  add("LowShare", static_cast<long long>(s.LowShare));
  add("HighShare", static_cast<long long>(s.HighShare));
  add("ShareDifference", static_cast<long long>(s.ShareDifference));
  add("ShareRatio", static_cast<long long>(s.ShareRatio));
  add("SureShare", static_cast<long long>(s.SureShare));
  add("FirstVerdict", static_cast<int>(s.FirstVerdict));
  add("SecondVerdict", static_cast<int>(s.SecondVerdict));
  add("VerdictSum", static_cast<int>(s.VerdictSum));
  // Packed as decimal digits: a difference vote of 1, a high-share vote of 0 and a ratio vote of 1
  // give 101. The digits stay apart only while each vote is between 0 and 9.
  add("Votes", s.DifferenceVote * 100 + s.HighShareVote * 10 + s.RatioVote);
  add("Flags", s.LowConflict * 1000 + s.HighConflict * 100 + s.RefinementDone * 10 + s.ExtendedRefinementDone);
  add("SureName", s.Sure.name);
  add("SureThreshold", static_cast<long long>(s.Sure.threshold));
  // The groups are numbered from 1, and slot 0 is left out of the dump.
  for (int k = 1; k <= kMaxSureGroups; ++k) {
    add("SureGroupName", s.SureGroupNames[static_cast<size_t>(k)]);
    add("SureGroupThreshold", static_cast<long long>(s.SureGroupThresholds[static_cast<size_t>(k)]));
  }
  return d;
}

}  // namespace

namespace orna_oracle {

// State, protocol and host are made once for the whole series, so a later run starts from what the
// earlier one left, and a member that is not reset shows up as a difference.
RunRecord ORNA_WHOLE_RUN_FUNCTION(const std::vector<RunInput>& runs) {
  RunRecord record;
  // Protocol lines carry a time stamp; with a running clock the two engines' records would differ
  // by the time alone.
  FixedClock clock(LocalDateTime{2024, 12, 14, 9, 5, 7, 0});
  Protocol protocol(clock, RegionalSettings::Russian());
  // Registered before the first run so that no line is missed; it writes into record, which has to
  // stay alive as long as the protocol appends.
  protocol.OnAppend([&](const Protocol::Line& line) { record.events.push_back("line " + line.Text()); });
  RunState state;
  RecordingHost host(record.events);
  for (const RunInput& in : runs) {
    host.Load(in);
    AnalysisOptions options;
    options.listsDir = in.listsDir;
    const RunOutcome outcome = Analysis(state, host, protocol, options, in.quiet);
    // Each run closes with its outcome and then the state, after all its lines and window events.
    // The records are compared by position, so this order is part of the result.
    record.events.push_back("outcome " + std::to_string(static_cast<int>(outcome.verdict)) + " " +
                            std::string(StepSpelling(outcome.decidedAt)) + " " + outcome.stoppedLine + " " +
                            std::to_string(outcome.serviceSymbols));
    record.events.push_back(Dump(state));
  }
  return record;
}

}  // namespace orna_oracle
