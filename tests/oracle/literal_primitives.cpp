/*
 * Edits and counts on cp1251 bytes, written as plain loops that find one match, change the buffer
 * and search again from its start, so a match formed by an edit is found too. Positions from Find
 * count from 1, and 0 means no match. Removals work on the run state's WorkText or KeywordText,
 * while the counting functions use up ScanText, so what one call leaves is what the next one
 * counts in.
 */
#include "tests/oracle/literal_primitives.h"

#include "platform/text_operations.h"
#include "platform/cp1251.h"

namespace orna::literal {

using textop::Copy;
using textop::Delete;
using textop::Find;
using textop::Insert;

void RemoveOccurrences(std::string& buffer, std::string_view pattern, std::int32_t count, bool replace) {
  for (;;) {
    const std::int64_t c = Find(pattern, buffer);
    Delete(buffer, c, count);
    if (replace) Insert(buffer, " ", c);
    if (c == 0) break;
  }
}

void RemovalS(RunState& state, std::string_view pattern, std::int32_t count, bool replace) {
  RemoveOccurrences(state.WorkText, pattern, count, replace);
}

void RemovalSKW(RunState& state, std::string_view pattern, std::int32_t count, bool replace) {
  RemoveOccurrences(state.KeywordText, pattern, count, replace);
}

void RemovalC(RunState& state, std::string_view pattern) {
  std::string& w = state.WorkText;
  for (;;) {
    const std::int64_t a = Find(pattern, w);
    if (a == 0) break;
    const char before = a > 1 ? w[static_cast<size_t>(a - 2)] : '\0';
    if (before == '.' || before == '?' || before == '!') {
      // Parts the space from the letter, so the pattern no longer matches here and the loop can
      // move on; the underscore stays for the caller to remove.
      Insert(w, "_", a + 1);
      continue;
    }
    const std::string window = Copy(w, a + 1, 256);
    const size_t space = window.find(' ');
    if (space != std::string::npos) {
      // Leaves the space after the word to open the next match: for pattern " Y" in "x Yz w", a is
      // 2 and space is 2, so three bytes go and "x w" is left.
      Delete(w, a, static_cast<std::int64_t>(space) + 1);
    } else {
      // No space in the window: the word is the last thing in the text or runs
      // on for 256 bytes. Take the hit's space and the whole window, so the
      // hit is gone and the loop moves on.
      Delete(w, a, static_cast<std::int64_t>(window.size()) + 1);
    }
  }
}

void Search(RunState& state, std::string_view pattern) {
  for (;;) {
    const std::int64_t p = Find(pattern, state.ScanText);
    if (p == 0) break;
    Delete(state.ScanText, p, static_cast<std::int64_t>(pattern.size()));
    ++state.HitCount;
  }
}

namespace {

bool StartsNoWord(unsigned char e) {
  return (e >= '0' && e <= '9') || e == 0x2D || e == 0x96 || e == 0x97 || e == 0xAD;
}

}  // namespace

void SearchWord(RunState& state, std::string_view separator) {
  std::string& s = state.ScanText;
  for (;;) {
    const std::int64_t p = Find(separator, s);
    // The byte after the match's first byte; with no match the first byte.
    const std::int64_t at = p >= 1 ? p + 1 : 1;
    // Past the end e is 0, which passes as a word start, so even an empty text adds one.
    const unsigned char e =
        at <= static_cast<std::int64_t>(s.size()) ? static_cast<unsigned char>(s[static_cast<size_t>(at - 1)]) : 0;
    const bool equalsSeparator = separator.size() == 1 && static_cast<unsigned char>(separator[0]) == e;
    if (!equalsSeparator && !StartsNoWord(e)) ++state.WordCount;
    Delete(s, p, static_cast<std::int64_t>(separator.size()));
    if (p == 0) break;
  }
}

void SearchLetter(RunState& state, std::string_view pattern, std::int32_t mode) {
  std::int32_t& group = mode == 1 ? state.LowGroupCount : mode == 2 ? state.HighGroupCount : state.ToolGroupCount;
  state.HitCount = 0;
  const std::string upper = cp1251::Upper(pattern);
  for (const std::string_view p : {pattern, std::string_view(upper)}) {
    for (;;) {
      const std::int64_t at = Find(p, state.ScanText);
      if (at == 0) break;
      // Two bytes go whatever the pattern's length, so the rest of a longer group stays in the
      // text for later searches.
      Delete(state.ScanText, at, 2);
      ++state.HitCount;
      ++group;
    }
  }
}

void CleanText(std::string& text) {
  for (const char* gone : {"\xAC", "\t"})
    for (std::int64_t p; (p = Find(gone, text)) != 0;) Delete(text, p, 1);
  // The hyphen, the CR and the byte after them, the LF of a CRLF break, go together, so the halves
  // of a split word join.
  for (std::int64_t p; (p = Find("-\r", text)) != 0;) Delete(text, p, 3);
}

void NormaliseText(std::string& text) {
  CleanText(text);
  for (const auto& [from, to] : {std::pair{"\xB8", "\xE5"}, std::pair{"\xA8", "\xC5"}, std::pair{"\x85", "."}}) {
    for (std::int64_t p; (p = Find(from, text)) != 0;) {
      Delete(text, p, 1);
      Insert(text, to, p);
    }
  }
}

}  // namespace orna::literal
