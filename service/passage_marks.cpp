#include "service/passage_marks.h"

#include <limits>

#include "engine/lists_folder.h"
#include "engine/normalisation.h"
#include "engine/preprocessing.h"
#include "engine/run_state.h"
#include "engine/run_trace.h"
#include "engine/word_list.h"

namespace orna::service {
namespace {

// What stands around the passage in a text: before it the end of a sentence
// and a line break, as the paragraph before it most often ends; after it a
// line break, which gives its last word the space a service word needs
// after it to be taken out.
constexpr std::string_view kSentenceEnd = ".\r\n";
constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

Explanation MarkPassage(std::string_view passage, const AnalysisOptions& options, const std::string& startDir) {
  std::string text(kSentenceEnd);
  text.append(passage);
  text.append(kLineBreak);

  // Stage 1 of a run, step by step as the run takes it, each step telling
  // the trace what it kept.
  RunState state;
  state.StartDir = startDir;
  state.SourceText = text;
  RunTrace trace;
  NormaliseText(state.SourceText, &trace.normalised);
  bool traced = RemovePunctuationAndLineBreaks(state, state.SourceText, &trace);
  traced = RemoveInitialsAndProperNames(state, &trace) && traced;
  const std::string folder = options.listsDir.empty() ? DefaultListsFolder(startDir) : options.listsDir;
  std::string error;
  bool serviceTraced = true;
  RemoveServiceWords(state, ResolvedAgainst(startDir, folder + "/" + lists::kServiceWords), error,
                     options.listBytes.get(), &trace, &serviceTraced);
  trace.preprocessed = traced && serviceTraced;
  // No group count ran: the explanation counts steps 3.1 and 3.2 in the
  // preprocessed text itself, with the same passes.
  trace.workText = std::move(state.WorkText);
  trace.hasWorkText = true;

  ExplainSettings settings;
  settings.minimumWords = std::numeric_limits<std::uint32_t>::max();  // a passage has no profile
  AnalysisOptions lists = options;
  lists.trace = nullptr;
  Explanation explanation = Explain(text, {}, lists, startDir, settings, &trace);
  // Back to offsets in the passage; what stands around it holds no word.
  const auto shift = static_cast<std::uint32_t>(kSentenceEnd.size());
  size_t kept = 0;
  for (ExplainMark mark : explanation.marks) {
    if (mark.start < shift || mark.start >= shift + passage.size()) continue;
    mark.start -= shift;
    explanation.marks[kept++] = mark;
  }
  explanation.marks.resize(kept);
  return explanation;
}

}  // namespace orna::service
