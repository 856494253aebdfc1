// Whole-list passes: the effect of calling one primitive once per entry of a
// word list, in list order, computed in one scan of the text where the list
// allows it. Each function leaves exactly the buffer and counters that the
// calls one after another leave. Each pass has a file of its own:
// byte_passes.cpp, word_start_count.cpp, group_count.cpp and
// service_word_removal.cpp (the traced ones in traced_passes.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/passes/kept_bytes.h"
#include "engine/run/run_state.h"
#include "platform/large_buffer.h"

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

// Where the words of a text start, found at the first group list counted in
// it and kept for the others: each list would otherwise look for every space
// of the whole text again. The text must stay as it is, where it is, while
// the index is used.
class WordStartIndex {
 public:
  explicit WordStartIndex(std::string_view text);
  ~WordStartIndex();
  WordStartIndex(const WordStartIndex&) = delete;
  WordStartIndex& operator=(const WordStartIndex&) = delete;

  std::string_view Text() const { return text_; }
  // 0, the offset after each space and the size + 1; spaces gets their number.
  const std::uint32_t* RangeBegins(std::uint32_t& spaces) const;
  // Whether every range is shorter than 65 535 bytes (Ranges::ShortRanges),
  // found once for all the lists.
  bool ShortRanges() const;

 private:
  std::string_view text_;
  mutable std::uint32_t spaces_ = 0;
  mutable std::uint8_t shortRanges_ = 0;  // 0 not known yet, 1 short, 2 not
  mutable LargeArray<std::uint32_t> begins_;
};

// A word start that a SearchLetter call took: the offset in the text of the
// letter it deleted (the byte after the pattern's space) and the pattern's
// index in the list.
struct GroupHit {
  std::uint32_t at;
  std::uint32_t pattern;
};

// Where the hits of a group count lie; complete when every hit is there (a
// list counted call by call tells none: see LocateCountedGroups).
struct LocatedGroups {
  bool complete = false;
  std::vector<GroupHit> hits;  // pass by pass, not in text order
};

// The same counts and counters on a copy of text, which stays as it is: the
// counts of a group list in the preprocessed text without a ScanText to
// consume. Leaves ScanText alone. With an index of this very text, its word
// starts are taken from there. located, when given, learns where the hits lie.
std::vector<std::int32_t> CountGroupsIn(RunState& state, std::string_view text,
                                        const std::vector<std::string>& patterns, GroupCounter counter,
                                        const WordStartIndex* index = nullptr, LocatedGroups* located = nullptr);

// The counts CountGroupsIn gives, without a run state, and where each hit
// lies: hits gets one GroupHit per hit, pattern by pattern. For showing the
// words a list counted in the text they were counted in.
std::vector<std::int32_t> LocateGroupsIn(std::string_view text, const std::vector<std::string>& patterns,
                                         std::vector<GroupHit>& hits);

// LocateGroupsIn, for a list whose counts are known: true when it gives
// those counts (then hits are where they lie).
bool LocateCountedGroups(std::string_view text, const std::vector<std::string>& patterns,
                         const std::vector<std::int32_t>& counts, std::vector<GroupHit>& hits);

// A word the service-word removal took out: the bytes [space, end) of the
// text before the removal (the space in front of the word and the word), and
// the index of the entry that took it.
struct RemovedWord {
  std::uint32_t space, end;
  std::uint32_t entry;
};

// RemoveEntries on text, telling which words went, when every entry ends
// with a space (the whole-word removal, what a proper list holds); false,
// with text untouched, for a list that has other entries.
bool RemoveEntriesLocated(std::string& text, const std::vector<std::string>& entries,
                          std::vector<RemovedWord>& removed);

// RemovalS(state, " " + E, length of E, false) for every entry E in order:
// the service-word removal. removed, when given, learns which words went, as
// RemoveEntriesLocated tells them; true when it did (every entry removes
// whole words), false when the list was done otherwise and removed is empty.
bool RemoveEntries(RunState& state, const std::vector<std::string>& entries,
                   std::vector<RemovedWord>* removed = nullptr);

// RemoveEntries on text for any list, telling what it did: kept learns which
// bytes of text stayed, removed each hit that took more than its space. A
// list of whole-word entries is told word by word, as RemoveEntriesLocated
// tells it. A list with other entries is removed call by call, each hit told
// as the one RemovalS it is (an entry of two words is one hit), in list
// order; a hit may take bytes that earlier hits brought together: then
// space + 1 and end - 1 are the first byte it took after the space and the
// last, in text, and bytes between them may have gone before. False, with
// text as RemoveEntries leaves it and nothing told, when it cannot tell.
bool RemoveEntriesTold(std::string& text, const std::vector<std::string>& entries, std::vector<RemovedWord>& removed,
                       KeptBytes& kept);

// The service-word entries as the removal calls take them: " " + entry, with
// the entry's length as the count.
struct ServiceWordPatterns {
  explicit ServiceWordPatterns(const std::vector<std::string>& entries);
  std::vector<std::string> texts;
  std::vector<std::string_view> patterns;
  std::vector<std::uint32_t> counts;
};

// RemovalS(state, b, 1, false) for every one-byte string b in order.
void RemoveBytes(RunState& state, const std::vector<std::string>& bytes);

// Step 1.1 on WorkText: RemovalS(state, m, 1, false) for every mark m in
// order, then RemovalS(state, "\n", 1, true) and RemovalS(state, "  ", 2, true).
void RemoveMarksAndLineBreaks(RunState& state, const std::vector<std::string>& marks);
// The same on a copy of source: WorkText := source, then the above, with no
// copy made first. kept, when given, learns which bytes of source stayed (the
// result has the two leading spaces before them); false when it could not
// (marks of more than one byte, done call by call).
bool RemoveMarksAndLineBreaks(RunState& state, std::string_view source, const std::vector<std::string>& marks,
                              KeptBytes* kept = nullptr);

}  // namespace orna
