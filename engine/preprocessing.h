// Stage 1 of a run, also used by the search tool's group share: punctuation
// and line breaks out, then initials, proper names and abbreviations, then
// the service words, all on WorkText.
#pragma once

#include <string>
#include <string_view>

#include "engine/run_state.h"
#include "engine/run_trace.h"
#include "engine/word_list.h"

namespace orna {

// Deleted from the text and from the topic line, in this order.
inline constexpr const char* kPunctuationMarks[] = {
    ",", ":", "\"", ";", "(", ")", "[", "]", "-", "\xAB", "\xBB", "\x91", "\x92", "{", "}", "<", ">"};

// With a trace, each step also tells it what it kept (see RunTrace) and
// returns whether it could; without one they return true.
void RemovePunctuationAndLineBreaks(RunState& state);
// The same on a copy of source made WorkText: WorkText := source, then the above.
bool RemovePunctuationAndLineBreaks(RunState& state, std::string_view source, RunTrace* trace = nullptr);
bool RemoveInitialsAndProperNames(RunState& state, RunTrace* trace = nullptr);

enum class ListUse { Done, Missing, Unreadable };

// Removes every entry of the service-word list at path; a missing list or one
// that cannot be read leaves WorkText as it is. error gets the reason. A
// trace learns the list and the words taken; traced tells whether it could.
ListUse RemoveServiceWords(RunState& state, const std::string& path, std::string& error,
                           const ListBytes* inMemory = nullptr, RunTrace* trace = nullptr, bool* traced = nullptr);

}  // namespace orna
