// Stage 1 of a run, also used by the search tool's group share: punctuation
// and line breaks out, then initials, proper names and abbreviations, then
// the service words, all on WorkText.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/run/run_state.h"
#include "engine/run/run_trace.h"
#include "engine/lists/word_list.h"

namespace orna {

// Deleted from the text and from the topic line, in this order.
inline constexpr const char* kPunctuationMarks[] = {",",    ":",    "\"",   ";",    "(", ")", "[", "]", "-",
                                                    "\xAB", "\xBB", "\x91", "\x92", "{", "}", "<", ">"};

// With a trace, each step also tells it what it kept (see RunTrace) and
// returns whether it could; without one they return true.
void RemovePunctuationAndLineBreaks(RunState& state);
// The same on a copy of source made WorkText: WorkText := source, then the above.
bool RemovePunctuationAndLineBreaks(RunState& state, std::string_view source, RunTrace* trace = nullptr);
bool RemoveInitialsAndProperNames(RunState& state, RunTrace* trace = nullptr);

enum class ListUse { Done, Missing, Unreadable };

// Opens the service-word list for step 1.3 (as OpenWordList does).
using ListOpener = std::function<ListOpening(ListFile& list, std::string& error)>;

// The steps of stage 1, for a caller that tells them as they go.
enum class Stage1Step { Punctuation, Capitals, ServiceWords };

struct Stage1Result {
  ListUse serviceWords = ListUse::Done;  // how step 1.3 went; WorkText stays as step 1.2 left it unless Done
  std::string error;                     // why the list could not be read
};

// Stage 1, the one way both a run and the search tool's group share do it:
// WorkText := source (the normalised text) without punctuation and line
// breaks (step 1.1), then without initials, proper names and abbreviations
// (step 1.2), then without the service words of the list that
// openServiceWords opens (step 1.3). step, when given, is told as each step
// begins and as steps 1.1 and 1.2 end, so that a run writes its lines in
// their places. A trace learns what every pass kept and took (see RunTrace)
// and whether they all could tell it (preprocessed).
Stage1Result Stage1(RunState& state, std::string_view source, const ListOpener& openServiceWords,
                    RunTrace* trace = nullptr, const std::function<void(Stage1Step, bool done)>& step = {});

}  // namespace orna
