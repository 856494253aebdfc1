// The engine's primitives and whole-list passes, done call by call with the
// literal primitives. Built together with the rest of the engine under
// another namespace name (see CMakeLists.txt), it gives a whole analysis run
// that works exactly as described, to compare whole runs with.

#include "engine/passes/capitals_pass.h"
#include "engine/passes/list_passes.h"
#include "engine/passes/primitives.h"
#include "platform/text_operations.h"
#include "tests/oracle/literal_primitives.h"

namespace orna {

// The literal:: prefix keeps this wrapper and those below from calling themselves, since they bear
// the same names.
void RemovalS(RunState& state, std::string_view pattern, std::int32_t count, bool replace) {
  literal::RemovalS(state, pattern, count, replace);
}
void RemovalSKW(RunState& state, std::string_view pattern, std::int32_t count, bool replace) {
  literal::RemovalSKW(state, pattern, count, replace);
}
void RemovalC(RunState& state, std::string_view pattern) { literal::RemovalC(state, pattern); }
void Search(RunState& state, std::string_view pattern) { literal::Search(state, pattern); }
void SearchWord(RunState& state, std::string_view separator) { literal::SearchWord(state, separator); }
// The literal primitive keeps the described mode numbers.
static std::int32_t Mode(GroupCounter counter) { return static_cast<std::int32_t>(counter); }

void SearchLetter(RunState& state, std::string_view pattern, GroupCounter counter) {
  literal::SearchLetter(state, pattern, Mode(counter));
}
void RemoveOccurrences(std::string& buffer, std::string_view pattern, std::int32_t count, bool replace) {
  literal::RemoveOccurrences(buffer, pattern, count, replace);
}
std::int64_t RemoveAll(std::string& buffer, std::string_view pattern, std::int64_t count, bool replace) {
  std::int64_t hits = 0;
  for (;;) {
    const std::int64_t c = textop::Find(pattern, buffer);
    textop::Delete(buffer, c, count);
    if (replace) textop::Insert(buffer, " ", c);
    // Tested only after both edits, so the pass that finds nothing still calls Delete, and Insert
    // under replace, with position 0; it is not counted as a hit.
    if (c == 0) break;
    ++hits;
  }
  return hits;
}
// Digits, the hyphen and, in cp1251, the two dashes and the soft hyphen.
bool StartsNoWord(unsigned char e) {
  return (e >= '0' && e <= '9') || e == 0x2D || e == 0x96 || e == 0x97 || e == 0xAD;
}
std::int32_t& CounterOf(RunState& state, GroupCounter counter) {
  return counter == GroupCounter::Low    ? state.LowGroupCount
         : counter == GroupCounter::High ? state.HighGroupCount
                                         : state.ToolGroupCount;
}

void SearchEach(RunState& state, const std::vector<std::string>& patterns) {
  for (const std::string& p : patterns) literal::Search(state, p);
}
// Each pattern is counted in what the ones before it left of ScanText, so the order of the
// patterns matters. SearchLetter sets HitCount to 0 on entry, so each element returned is one
// pattern's own count.
std::vector<std::int32_t> SearchLetterEach(RunState& state, const std::vector<std::string>& patterns,
                                           GroupCounter counter) {
  std::vector<std::int32_t> hits;
  for (const std::string& p : patterns) {
    literal::SearchLetter(state, p, Mode(counter));
    hits.push_back(state.HitCount);
  }
  return hits;
}
void CountEach(RunState& state, std::string_view text, const std::vector<std::string>& patterns) {
  RunState scratch;
  scratch.ScanText = text;
  for (const std::string& p : patterns) literal::Search(scratch, p);
  state.HitCount += scratch.HitCount;
}
std::int32_t CountWordStarts(std::string_view text) {
  RunState scratch;
  scratch.ScanText = text;
  // CRLF comes before LF, which would otherwise take its second byte. Each SearchWord call ends on
  // a pass with no match that judges the text's first byte, hence the minus one after each
  // separator. For " a b" the two line-break separators come to 0 and the space to 3 - 1 = 2.
  for (const char* separator : {"\r\n", "\n", " "}) {
    literal::SearchWord(scratch, separator);
    --scratch.WordCount;
  }
  return scratch.WordCount;
}
// The literal counts look at the text afresh for every pattern: an index of
// its word starts is never built here.
WordStartIndex::WordStartIndex(std::string_view text) : text_(text) {}
WordStartIndex::~WordStartIndex() = default;
// The literal passes tell nothing of where they hit or what they kept: a
// traced run on them leaves its trace incomplete.
std::vector<std::int32_t> CountGroupsIn(RunState& state, std::string_view text,
                                        const std::vector<std::string>& patterns, GroupCounter counter,
                                        const WordStartIndex*, LocatedGroups* located) {
  if (located) *located = LocatedGroups{};
  RunState scratch;
  scratch.ScanText = text;
  std::vector<std::int32_t> hits;
  for (const std::string& p : patterns) {
    literal::SearchLetter(scratch, p, Mode(counter));
    hits.push_back(scratch.HitCount);
    // Adds to the caller's running total, while HitCount below ends as the last pattern's count
    // alone. With no patterns both stay as they were.
    CounterOf(state, counter) += scratch.HitCount;
    state.HitCount = scratch.HitCount;
  }
  return hits;
}
bool LocateCountedGroups(std::string_view, const std::vector<std::string>&, const std::vector<std::int32_t>&,
                         std::vector<GroupHit>&) {
  return false;
}
bool RemoveEntries(RunState& state, const std::vector<std::string>& entries, std::vector<RemovedWord>* removed) {
  if (removed) removed->clear();
  // The pattern is one byte longer than what is deleted: for the entry "ab " four bytes are
  // matched and three go. The closing space stays to open the next match, so " ab ab y" ends as "
  // y".
  for (const std::string& e : entries) literal::RemovalS(state, " " + e, static_cast<std::int32_t>(e.size()), false);
  return false;
}
bool RemoveEntriesTold(std::string& text, const std::vector<std::string>& entries, std::vector<RemovedWord>& removed,
                       KeptBytes&) {
  removed.clear();
  RunState state;
  state.WorkText = std::move(text);
  RemoveEntries(state, entries, nullptr);
  text = std::move(state.WorkText);
  return false;
}
void RemoveBytes(RunState& state, const std::vector<std::string>& bytes) {
  for (const std::string& b : bytes) literal::RemovalS(state, b, 1, false);
}
// Double spaces come last because the steps before can make new runs: with a space on each side of
// an LF, the LF becomes a third space and the run then shrinks to one. A CR goes only if marks
// lists it.
void RemoveMarksAndLineBreaks(RunState& state, const std::vector<std::string>& marks) {
  for (const std::string& m : marks) literal::RemovalS(state, m, 1, false);
  literal::RemovalS(state, "\n", 1, true);
  literal::RemovalS(state, "  ", 2, true);
}
bool RemoveMarksAndLineBreaks(RunState& state, std::string_view source, const std::vector<std::string>& marks,
                              KeptBytes* kept) {
  state.WorkText = source;
  RemoveMarksAndLineBreaks(state, marks);
  // True only when the caller asks for no record of the kept bytes, as none is made here and kept
  // is left as it was.
  return kept == nullptr;
}
bool RemoveCapitalisedWords(std::string& text, KeptBytes&) {
  RemoveCapitalisedWords(text);
  return false;
}
void RemoveCapitalisedWords(std::string& text) {
  RunState state;
  state.WorkText = std::move(text);
  for (int code = 0xC0; code <= 0xDF; ++code) {
    const char letter = static_cast<char>(code);
    // The three-byte form goes first, or the two-byte one would take the letter and dot and leave
    // the space behind.
    literal::RemovalS(state, std::string{letter, '.', ' '}, 3, false);
    literal::RemovalS(state, std::string{letter, '.'}, 2, false);
    literal::RemovalC(state, std::string{' ', letter});
    // Takes out the underscores RemovalC put before capitals that follow a full stop, question
    // mark or exclamation mark, and with them any the text already had.
    literal::RemovalS(state, "_", 1, false);
  }
  text = std::move(state.WorkText);
}

}  // namespace orna
