// Stage 1 of a run, also used by the search tool's group share: punctuation
// and line breaks out, then initials, proper names and abbreviations, then
// the service words, all on WorkText.
#pragma once

#include <string>
#include <string_view>

#include "engine/run_state.h"
#include "engine/word_list.h"

namespace orna {

// Deleted from the text and from the topic line, in this order.
inline constexpr const char* kPunctuationMarks[] = {
    ",", ":", "\"", ";", "(", ")", "[", "]", "-", "\xAB", "\xBB", "\x91", "\x92", "{", "}", "<", ">"};

void RemovePunctuationAndLineBreaks(RunState& state);
// The same on a copy of source made WorkText: WorkText := source, then the above.
void RemovePunctuationAndLineBreaks(RunState& state, std::string_view source);
void RemoveInitialsAndProperNames(RunState& state);

enum class ListUse { Done, Missing, Unreadable };

// Removes every entry of the service-word list at path; a missing list or one
// that cannot be read leaves WorkText as it is. error gets the reason.
ListUse RemoveServiceWords(RunState& state, const std::string& path, std::string& error,
                           const ListBytes* inMemory = nullptr);

}  // namespace orna
