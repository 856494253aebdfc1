// The removal calls of a whole list, one after another, in one pass over the
// text: RemoveAll(text, patterns[k], counts[k], false) for every k in order,
// for lists of any size and shape. The calls one by one read the whole text
// once per pattern, which a list of thousands of patterns makes minutes; here
// the text is walked once through a trie of all the patterns, and each hit
// costs only the bytes it deletes and a look at the few places before it
// that the deletion brought together.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/passes/live_set.h"

namespace orna {

// One hit of the removal: pattern k deleted the bytes of the text before the
// whole removal from first to last (both kept offsets of that text); second
// is the offset of the second byte it took (first when it took one).
struct OrderedHit {
  std::uint32_t pattern;
  std::uint32_t first, second, last;
};

class OrderedRemoval {
 public:
  // Whether a list fits: every count at least 1 and at most its pattern's
  // length (what every caller passes), and a text whose offsets fit in 32 bits.
  static bool Fits(size_t textSize, const std::vector<std::string_view>& patterns,
                   const std::vector<std::uint32_t>& counts);

  // The calls on text, which keeps its place until Write; hits[k] gets the
  // hits of pattern k. An empty pattern is never found. told, when given,
  // learns every hit in the order the calls make them.
  OrderedRemoval(std::string_view text, const std::vector<std::string_view>& patterns,
                 const std::vector<std::uint32_t>& counts, std::vector<OrderedHit>* told = nullptr);

  const std::vector<std::int64_t>& Hits() const { return hits_; }
  // Which bytes of text are left, a bit each (1 gone).
  const LiveSet& Left() const { return live_; }
  // The bytes left, written over out (text itself or a copy of it).
  void Write(std::string& out) const;

 private:
  std::vector<std::int64_t> hits_;
  LiveSet live_;
};

// RemoveAll(text, p, count, false) for every pattern and count in order, on
// text in place; the hits of each. Falls back to the calls one by one where
// the list does not fit (see OrderedRemoval::Fits).
std::vector<std::int64_t> RemoveEachInOrder(std::string& text, const std::vector<std::string_view>& patterns,
                                            const std::vector<std::uint32_t>& counts);

}  // namespace orna
