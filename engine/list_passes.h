// Whole-list passes: the effect of calling one primitive once per entry of a
// word list, in list order, computed in one scan of the text where the list
// allows it. Each function leaves exactly the buffer and counters that the
// calls one after another leave.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_state.h"

namespace orna {

// Search(state, p) for every p in order.
void SearchEach(RunState& state, const std::vector<std::string>& patterns);

// SearchEach on a copy of text, which stays as it is, as ScanText does:
// HitCount adds every hit.
void CountEach(RunState& state, std::string_view text, const std::vector<std::string>& patterns);

// What SearchWord with CR LF, then LF, then one space, each call followed by
// taking 1 back from WordCount, adds to WordCount on a copy of text; the
// text and ScanText stay as they are.
std::int32_t CountWordStarts(std::string_view text);

// SearchLetter(state, p, counter) for every p in order. Returns the HitCount
// each call left; state.HitCount ends as the last call left it.
std::vector<std::int32_t> SearchLetterEach(RunState& state, const std::vector<std::string>& patterns,
                                           GroupCounter counter);

// The same counts and counters on a copy of text, which stays as it is: the
// counts of a group list in the preprocessed text without a ScanText to
// consume. Leaves ScanText alone.
std::vector<std::int32_t> CountGroupsIn(RunState& state, std::string_view text, const std::vector<std::string>& patterns,
                                        GroupCounter counter);

// RemovalS(state, " " + E, length of E, false) for every entry E in order:
// the service-word removal.
void RemoveEntries(RunState& state, const std::vector<std::string>& entries);

// RemovalS(state, b, 1, false) for every one-byte string b in order.
void RemoveBytes(RunState& state, const std::vector<std::string>& bytes);

// Step 1.1 on WorkText: RemovalS(state, m, 1, false) for every mark m in
// order, then RemovalS(state, "\n", 1, true) and RemovalS(state, "  ", 2, true).
void RemoveMarksAndLineBreaks(RunState& state, const std::vector<std::string>& marks);
// The same on a copy of source: WorkText := source, then the above, with no
// copy made first.
void RemoveMarksAndLineBreaks(RunState& state, std::string_view source, const std::vector<std::string>& marks);

}  // namespace orna
