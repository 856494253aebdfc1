#include "ui/explained_run.h"

#include <QSettings>
#include <new>

#include "ui/threaded_run.h"
#include "widgets/cp1251_text.h"

namespace orna::ui {

namespace {
const QString kWindowWordsKey = QStringLiteral("styleProfile/windowWords");
}

ExplainedRun::ExplainedRun() {
  // A stored size below the minimum is ignored, and the default in settings_ stays.
  const uint words = QSettings().value(kWindowWordsKey, settings_.windowWords).toUInt();
  if (words >= kMinimumWindowWords) settings_.windowWords = words;
}

void ExplainedRun::SetRun(const QString& documentText, const RunOutcome& outcome, std::shared_ptr<const RunTrace> trace,
                          const QString& textName) {
  hasRun_ = true;
  ++runs_;
  text_ = widgets::DocumentTextToCp1251(documentText);
  outcome_ = outcome;
  trace_ = trace ? std::move(trace) : std::make_shared<const RunTrace>();
  textName_ = textName;
  explanation_.reset();
  outOfMemory_ = false;
  Changed();
}

const Explanation& ExplainedRun::Get() {
  // Memory that runs out, on the worker (which hands the throw back here) or
  // on this thread, leaves an empty explanation for this run: the windows
  // are asked from event handlers, where a throw would end the program.
  try {
    Make();
  } catch (const std::bad_alloc&) {
    making_ = false;
    explanation_.emplace();
    outOfMemory_ = true;
  }
  return *explanation_;
}

void ExplainedRun::Make() {
  if (!explanation_ && maker_ && !making_) {
    // The worker gets its own copies: the window goes on serving events
    // while it works, and its settings may change meanwhile.
    making_ = true;
    const std::string text = text_;
    const std::shared_ptr<const RunTrace> trace = trace_;
    const std::vector<std::string> reliable = ReliableGroupsOf(outcome_.steps);
    const ExplainSettings settings = settings_;
    const std::uint64_t run = runs_;
    std::optional<Explanation> made;
    const bool done = maker_([&] {
      WorkerStepBegins(kExplanationStep);
      made = Explain(text, *trace, reliable, settings);
    });
    making_ = false;
    if (done && made && !explanation_ && run == runs_) {
      explanation_ = std::move(made);
      if (settings_.windowWords != settings.windowWords)
        explanation_->profile = ProfileOf(text_, explanation_->marks, PunctuationEntries(trace_->lists), settings_);
    }
  }
  if (!explanation_) explanation_ = Explain(text_, *trace_, ReliableGroupsOf(outcome_.steps), settings_);
}

void ExplainedRun::SetWindowWords(std::uint32_t words) {
  if (words < kMinimumWindowWords || words == settings_.windowWords) return;
  settings_.windowWords = words;
  QSettings().setValue(kWindowWordsKey, words);
  // Only the profile depends on it; the marks stay.
  if (explanation_ && !outOfMemory_) try {
      explanation_->profile = ProfileOf(text_, explanation_->marks, PunctuationEntries(trace_->lists), settings_);
    } catch (const std::bad_alloc&) {
      explanation_.emplace();
      outOfMemory_ = true;
    }
}

void ExplainedRun::ShowPassage(std::uint32_t start, std::uint32_t end) {
  for (const auto& listener : passageListeners_) listener(start, end);
}

void ExplainedRun::Changed() {
  for (const auto& listener : listeners_) listener();
}

}  // namespace orna::ui
