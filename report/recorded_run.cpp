#include "report/recorded_run.h"

#include <utility>
#include <vector>

#include "engine/run/dialog_texts.h"
#include "engine/run/run_host.h"
#include "platform/cp1251.h"
#include "report/prose_check.h"

namespace orna::report {
namespace {

// The window's part in a run without a window: the text box and the topic
// line hold the request, the indicators show nothing, the dialogs are
// recorded and return at once.
class RecordingHost final : public RunHost {
 public:
  RecordingHost(std::string text, std::string topic, std::vector<DialogRecord>& dialogs, const DialogListener& onDialog,
                std::function<void(int)> onProgress)
      : text_(std::move(text)),
        topic_(std::move(topic)),
        dialogs_(dialogs),
        onDialog_(onDialog),
        onProgress_(std::move(onProgress)) {}

  // A run reads the text once, at its start, and clears it at its end; the
  // run's own copy is all that is needed, so the text is handed over rather
  // than copied (a text of many megabytes would otherwise be held twice).
  std::string Text() override { return std::move(text_); }
  std::string TopicLine() override { return topic_; }
  void StepProgress() override { Progress(progress_ + 25); }
  void SetProgressToMaximum() override { Progress(101); }
  void SetStatus(const std::string&) override {}
  void SetButtonEnabled(Button, bool) override {}
  void ClearText() override { text_.clear(); }
  void ClearTopicLine() override { topic_.clear(); }
  void ShowMessageDialog(const std::string& caption, const std::string& text) override { Record({caption, text}); }
  void ShowUnclassifiedDialog() override {
    Record({cp1251::W(texts::kCaptionResult), cp1251::W(texts::kUnclassifiedFirstLabel)});
  }

 private:
  void Record(DialogRecord dialog) {
    dialogs_.push_back(std::move(dialog));
    if (onDialog_) onDialog_(dialogs_.back());
  }

  void Progress(int position) {
    progress_ = position;
    if (onProgress_) onProgress_(position);
  }

  std::string text_, topic_;
  std::vector<DialogRecord>& dialogs_;
  const DialogListener& onDialog_;
  std::function<void(int)> onProgress_;
  int progress_ = 0;
};

// Keeps a protocol listener for as long as the run lasts.
class ScopedListener {
 public:
  ScopedListener(Protocol& protocol, Protocol::AppendListener listener)
      : protocol_(protocol), id_(protocol.OnAppend(std::move(listener))) {}
  ~ScopedListener() { protocol_.RemoveListener(id_); }
  ScopedListener(const ScopedListener&) = delete;
  ScopedListener& operator=(const ScopedListener&) = delete;

 private:
  Protocol& protocol_;
  int id_;
};

}  // namespace

RunFigures FiguresOf(const RunState& state, const RunOutcome& outcome) {
  RunFigures f;
  f.symbols = state.SourceText.size();
  f.serviceSymbols = outcome.serviceSymbols;
  f.words = state.WordCount;
  f.avgWordLength = state.AvgWordLength;
  f.lowShare = state.LowShare;
  f.highShare = state.HighShare;
  f.shareDifference = state.ShareDifference;
  f.shareRatio = state.ShareRatio;
  return f;
}

Fixed4& MetricIn(RunFigures& figures, Metric metric) {
  switch (metric) {
    case Metric::AvgWordLength:
      return figures.avgWordLength;
    case Metric::LowShare:
      return figures.lowShare;
    case Metric::HighShare:
      return figures.highShare;
    case Metric::ShareDifference:
      return figures.shareDifference;
    case Metric::ShareRatio:
      break;
  }
  return figures.shareRatio;
}

const char* MetricKey(Metric metric) {
  switch (metric) {
    case Metric::AvgWordLength:
      return "avg_word_length";
    case Metric::LowShare:
      return "low_share";
    case Metric::HighShare:
      return "high_share";
    case Metric::ShareDifference:
      return "share_difference";
    case Metric::ShareRatio:
      break;
  }
  return "share_ratio";
}

void CarryOverInSequence(RunRecord& record, RunFigures& lastComputed) {
  for (const Metric metric : kRunMetrics) {
    Fixed4& figure = MetricIn(record.figures, metric);
    Fixed4& last = MetricIn(lastComputed, metric);
    if (SourceOf(record.outcome, metric) == MetricSource::Computed)
      last = figure;
    else
      figure = last;
  }
}

RunRecord RecordRun(RunState& state, Protocol& protocol, const AnalysisOptions& options, RunRequest request,
                    const DialogListener& onDialog) {
  RunRecord record;
  record.file = std::move(request.file);
  record.topic = request.topic;
  RecordingHost host(std::move(request.text), std::move(request.topic), record.dialogs, onDialog,
                     std::move(request.onProgress));
  // The record needs of the text the run read, normalised, only its length
  // and its letters: they are taken as the run lets SourceText go, so that
  // the run does not hold the text twice.
  std::uint64_t symbols = 0;
  LetterCounts letters;
  AnalysisOptions recorded = options;
  recorded.takeSourceText = [&symbols, &letters](std::string_view source) {
    symbols = source.size();
    letters = CountLetters(source);
  };
  {
    ScopedListener lines(protocol, [&record](const Protocol::Line& line) { record.protocol.push_back(line.message); });
    record.outcome = Analysis(state, host, protocol, recorded, request.quiet);
  }
  record.figures = FiguresOf(state, record.outcome);
  record.figures.symbols = symbols;
  record.warnings = ProseWarnings(letters, record.outcome, request.forcedEncoding);
  return record;
}

}  // namespace orna::report
