// The six text primitives. Each is a loop that searches its buffer from the
// start again after every change, so an occurrence formed by a deletion or an
// insertion joining bytes is handled like any other. They report nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run/run_state.h"

namespace orna {

// On WorkText: every occurrence of pattern loses count bytes from its first
// byte on; with replace one space takes their place. The last, empty-handed
// iteration still inserts one space at the very start when replace is set.
void RemovalS(RunState& state, std::string_view pattern, std::int32_t count, bool replace);

// RemovalS on KeywordText.
void RemovalSKW(RunState& state, std::string_view pattern, std::int32_t count, bool replace);

// On WorkText, pattern one space + capital: removes capitalised words that do
// not follow '.', '?' or '!' and marks with "_" those that do.
void RemovalC(RunState& state, std::string_view pattern);

// On ScanText: counts into HitCount and deletes every occurrence.
void Search(RunState& state, std::string_view pattern);

// On ScanText: counts word starts into WordCount (see the rule in the source).
void SearchWord(RunState& state, std::string_view separator);

// On ScanText: HitCount := 0, then counts and deletes (2 bytes each) every
// occurrence of pattern and then of its upper-case form, adding them to the
// group counter too.
void SearchLetter(RunState& state, std::string_view pattern, GroupCounter counter);

// The same loops on an explicit buffer, for callers and tests that hold one.
void RemoveOccurrences(std::string& buffer, std::string_view pattern, std::int32_t count, bool replace);

// The RemovalS loop on buffer; returns how many occurrences it handled.
std::int64_t RemoveAll(std::string& buffer, std::string_view pattern, std::int64_t count, bool replace);

// The bytes after which a separator does not start a word: digits, the
// hyphen-minus, the en and em dashes and the soft hyphen.
bool StartsNoWord(unsigned char e);

// The run state's field a group counter names.
std::int32_t& CounterOf(RunState& state, GroupCounter counter);

// How far RemovalC looks for the end of a capitalised word.
inline constexpr size_t kRemovalCWindow = 256;

}  // namespace orna
