// The words of a text as the whole-list passes see them: its spaces cut it
// into ranges, and a deletion that takes a space joins two of them. Shared by
// the passes over word starts (the group counts, the service-word removal).
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "engine/passes/list_passes.h"
#include "engine/passes/live_set.h"
#include "platform/large_buffer.h"

namespace orna {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The first byte of each range of text (below): 0, the byte after each space,
// and n + 1 after the last; last gets the number of spaces.
LargeArray<std::uint32_t> FindRangeBegins(std::string_view text, std::uint32_t& last);

// The spaces of a text cut it into ranges: range 0 before the first space,
// range i (1..N) from the byte after the i-th space up to the next space. A
// range other than 0 with its space still there is a word start. A deletion
// that takes a range's space joins the range to the alive one before it; the
// alive ranges are those left in a LiveSet over the ranges (a bit each, so a
// long text needs little memory for them), range 0 always among them.
struct Ranges {
  explicit Ranges(std::string_view text) : n(static_cast<std::uint32_t>(text.size())), live(0) {
    own = FindRangeBegins(text, last);
    begin = own.get();
    live = LiveSet(last + 1);
  }
  // The ranges of the text the index was made for, its begins shared.
  explicit Ranges(const WordStartIndex& index)
      : n(static_cast<std::uint32_t>(index.Text().size())),
        begin(index.RangeBegins(last)),
        live(last + 1),
        index(&index) {}

  std::uint32_t End(std::uint32_t i) const { return begin[i + 1] - 1; }
  std::uint32_t Length(std::uint32_t i) const { return End(i) - begin[i]; }
  bool Alive(std::uint32_t i) const { return live.Live(i); }
  // The alive range before i (i > 0), and the one after i or last + 1.
  [[gnu::always_inline]] std::uint32_t Prev(std::uint32_t i) const {
    return static_cast<std::uint32_t>(live.Prev(i - 1));
  }
  [[gnu::always_inline]] std::uint32_t Next(std::uint32_t i) const {
    return static_cast<std::uint32_t>(live.Next(i + 1));
  }

  // Takes the alive ranges from..to (consecutive among the alive ones) out.
  void Unlink(std::uint32_t from, std::uint32_t to) { live.Kill(from, to + 1); }

  // The text written over itself (it never grows). A range whose space is
  // gone joins the one before it, less the skip[i] bytes gone from its front;
  // with wholeWords it goes together with its space. What stays between two
  // gaps is moved in one piece.
  void Write(std::string& text, const std::uint32_t* skip, bool wholeWords = false) const;
  void Write(std::string& text, const std::uint16_t* skip, bool wholeWords = false) const;

  // Whether every range is shorter than 65 535 bytes, so that a count of the
  // bytes gone from a range's front (never more than its length) fits 16 bits.
  bool ShortRanges() const;

  std::uint32_t n;
  std::uint32_t last = 0;                // N, the number of spaces
  LargeArray<std::uint32_t> own;         // begin, unless an index lends it
  const std::uint32_t* begin = nullptr;  // first byte of each range; begin[N + 1] = n + 1
  LiveSet live;
  const WordStartIndex* index = nullptr;  // the index the begins are lent by
};

// Whether each of the ranges (begin as Ranges has it) is shorter than
// 65 535 bytes, at once where the whole text of n bytes is.
bool AllRangesShort(const std::uint32_t* begin, std::uint32_t last, std::uint32_t n);

}  // namespace orna
