#include "service/passage_marks.h"

#include <limits>

#include "engine/lists/lists_folder.h"
#include "engine/run/run_trace.h"
#include "engine/lists/word_list.h"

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

  // The lists as a run with these options reads them; with no stage 1 in
  // the trace, the explanation does the run's own stage 1 over the text and
  // counts steps 3.1 and 3.2 in its result, with the same passes.
  const std::string folder = options.listsDir.empty() ? DefaultListsFolder(startDir) : options.listsDir;
  RunTrace trace;
  trace.lists =
      ReadRunLists([&](const char* name) { return ResolvedAgainst(startDir, folder + "/" + name); }, options.listBytes);

  ExplainSettings settings;
  settings.minimumWords = std::numeric_limits<std::uint32_t>::max();  // a passage has no profile
  Explanation explanation = Explain(text, trace, {}, settings);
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
