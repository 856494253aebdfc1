#include "engine/passes/ordered_removal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>

#include "engine/passes/primitives.h"
#include "platform/large_buffer.h"

// Why one pass gives what the calls one by one give. A call deletes the
// leftmost occurrence of its pattern again and again until there is none. The
// bytes left are always the text's own bytes in their order, and an
// occurrence in the text left is either one that was there before the last
// deletion or one that reaches over a place the deletion brought together
// (its junction), and so begins before that place. So each call takes, in
// text order, the places where its pattern begins, and after each deletion
// looks only at the places just before its junction: one of those that now
// begins an occurrence is the leftmost one and is taken first. Every place
// knows the first pattern from the current call on that begins there (the
// trie walk from it) and how many bytes that walk read (its reach): a
// deletion beyond its reach cannot change what begins there.

namespace orna {

namespace {

constexpr std::uint32_t kNoPattern = std::numeric_limits<std::uint32_t>::max();

// A trie of the patterns, its edges in one open hash table (a list at the
// size cap has hundreds of thousands of nodes over any bytes, too many for a
// table of children per node), the root's children in a table of their own.
class PatternTrie {
 public:
  explicit PatternTrie(const std::vector<std::string_view>& patterns) {
    size_t bytes = 0;
    for (const std::string_view p : patterns) bytes += p.size();
    while (slots_ < 2 * (bytes + 1)) slots_ *= 2;
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(slots_));
    keys_.assign(slots_, kEmpty);
    child_.assign(slots_, 0);
    leaf_.push_back(1);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ends;  // node, pattern
    for (std::uint32_t k = 0; k < patterns.size(); ++k) {
      if (patterns[k].empty()) continue;
      std::uint32_t node = 0;
      for (const char c : patterns[k]) node = ChildOrNew(node, static_cast<unsigned char>(c));
      ends.emplace_back(node, k);
    }
    std::stable_sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    endsAt_.assign(leaf_.size() + 1, 0);
    for (const auto& e : ends) ++endsAt_[e.first + 1];
    for (size_t i = 1; i < endsAt_.size(); ++i) endsAt_[i] += endsAt_[i - 1];
    for (const auto& e : ends) ends_.push_back(e.second);  // each node's patterns ascending
  }

  bool Starts(unsigned char c) const { return root_[c] != 0; }
  // The node after one more byte; 0 when no pattern goes on.
  std::uint32_t Step(std::uint32_t node, unsigned char c) const {
    if (node == 0) return root_[c];
    for (size_t at = Slot(Key(node, c));; at = (at + 1) & (slots_ - 1)) {
      if (keys_[at] == Key(node, c)) return child_[at];
      if (keys_[at] == kEmpty) return 0;
    }
  }
  bool Leaf(std::uint32_t node) const { return leaf_[node] != 0; }
  // The first pattern from `from` on that ends at node, or kNoPattern.
  std::uint32_t FirstPattern(std::uint32_t node, std::uint32_t from) const {
    const auto b = ends_.begin() + endsAt_[node], e = ends_.begin() + endsAt_[node + 1];
    const auto it = std::lower_bound(b, e, from);
    return it == e ? kNoPattern : *it;
  }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static std::uint64_t Key(std::uint32_t node, unsigned char c) { return std::uint64_t{node} << 8 | c; }
  size_t Slot(std::uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  std::uint32_t ChildOrNew(std::uint32_t node, unsigned char c) {
    if (node == 0 && root_[c] != 0) return root_[c];
    size_t at = Slot(Key(node, c));
    if (node != 0)
      for (;; at = (at + 1) & (slots_ - 1)) {
        if (keys_[at] == Key(node, c)) return child_[at];
        if (keys_[at] == kEmpty) break;
      }
    const auto fresh = static_cast<std::uint32_t>(leaf_.size());
    leaf_.push_back(1);
    leaf_[node] = 0;
    if (node == 0) {
      root_[c] = fresh;
    } else {
      keys_[at] = Key(node, c);
      child_[at] = fresh;
    }
    return fresh;
  }

  std::array<std::uint32_t, 256> root_{};
  size_t slots_ = 64;
  unsigned shift_ = 58;
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> child_;
  std::vector<std::uint8_t> leaf_;  // no pattern goes on past the node
  std::vector<std::uint32_t> endsAt_, ends_;
};

// The places of a text where some pattern may begin (its first byte begins
// one), numbered in text order, so that what is kept for each takes memory
// by the places and not by the bytes of the text.
class Places {
 public:
  Places(std::string_view text, const PatternTrie& trie) : bits_((text.size() + 63) / 64 + 1, 0) {
    before_.assign(bits_.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i)
      if (trie.Starts(static_cast<unsigned char>(text[i]))) bits_[i / 64] |= std::uint64_t{1} << (i % 64);
    for (size_t w = 0; w < bits_.size(); ++w)
      before_[w + 1] = before_[w] + static_cast<std::uint32_t>(__builtin_popcountll(bits_[w]));
  }
  std::uint32_t Count() const { return before_.back(); }
  // f(offset, index) for every place, in text order.
  template <class F>
  void ForEach(F f) const {
    for (size_t w = 0; w + 1 < bits_.size(); ++w) {
      std::uint32_t index = before_[w];
      for (std::uint64_t word = bits_[w]; word != 0; word &= word - 1)
        f(w * 64 + static_cast<size_t>(__builtin_ctzll(word)), index++);
    }
  }
  bool Is(size_t i) const { return bits_[i / 64] >> (i % 64) & 1; }
  std::uint32_t Index(size_t i) const {
    const std::uint64_t below = bits_[i / 64] & ((std::uint64_t{1} << (i % 64)) - 1);
    return before_[i / 64] + static_cast<std::uint32_t>(__builtin_popcountll(below));
  }

 private:
  std::vector<std::uint64_t> bits_;
  std::vector<std::uint32_t> before_;
};

}  // namespace

bool OrderedRemoval::Fits(size_t textSize, const std::vector<std::string_view>& patterns,
                          const std::vector<std::uint32_t>& counts) {
  if (textSize >= std::numeric_limits<std::uint32_t>::max() / 2 || patterns.size() != counts.size() ||
      patterns.size() >= kNoPattern)
    return false;
  for (size_t k = 0; k < patterns.size(); ++k)
    if (!patterns[k].empty() && (counts[k] < 1 || counts[k] > patterns[k].size())) return false;
  return true;
}

OrderedRemoval::OrderedRemoval(std::string_view text, const std::vector<std::string_view>& patterns,
                               const std::vector<std::uint32_t>& counts, std::vector<OrderedHit>* told)
    : hits_(patterns.size(), 0), live_(text.size()) {
  const size_t n = text.size();
  const char* const b = text.data();
  const auto passes = static_cast<std::uint32_t>(patterns.size());
  const PatternTrie trie(patterns);
  const Places places(text, trie);
  // What each place keeps, in two bytes: the block of patterns that holds the
  // first pattern from the current one on that begins there (kNoBlock when
  // none) in the upper 11 bits, the bytes its walk read in the lower 5. The
  // pattern itself is walked again when its block's turn comes. A reach of
  // kFar or more is kept as kFar: such a place is looked at again after any
  // deletion as far away as the farthest reach.
  constexpr std::uint32_t kFar = 31, kNoBlock = 2047;
  const std::uint32_t blockSize = std::max<std::uint32_t>(1, (passes + kNoBlock - 1) / kNoBlock);
  const auto blockOf = [&](std::uint32_t pattern) { return pattern == kNoPattern ? kNoBlock : pattern / blockSize; };
  const LargeArray<std::uint16_t> state = NewLargeArray<std::uint16_t>(places.Count() + 1);
  std::uint32_t farthest = 0;  // the longest reach so far
  // How many places have their first pattern in each block (dead places
  // included), so that a range of blocks is chosen to fit the budget.
  std::vector<std::uint32_t> pending(kNoBlock + 1, 0);

  // The first pattern from `from` on that begins at the live byte at, and the
  // bytes the walk read to tell (the end of the text counts as one).
  const auto walk = [&](size_t at, std::uint32_t from, std::uint32_t& read) {
    std::uint32_t best = kNoPattern, node = 0;
    read = 0;
    for (size_t i = at;;) {
      ++read;
      if (i >= n) break;
      node = trie.Step(node, static_cast<unsigned char>(b[i]));
      if (node == 0) break;
      best = std::min(best, trie.FirstPattern(node, from));
      if (trie.Leaf(node)) break;
      i = live_.Next(i + 1);
    }
    return best;
  };
  // Walks the place at again, from pattern `from` on; its first pattern.
  const auto rewalk = [&](size_t at, std::uint32_t place, std::uint32_t from) {
    std::uint32_t read;
    const std::uint32_t first = walk(at, from, read);
    --pending[state[place] >> 5];
    ++pending[blockOf(first)];
    state[place] = static_cast<std::uint16_t>(blockOf(first) << 5 | std::min(read, kFar));
    farthest = std::max(farthest, read);
    return first;
  };
  // Whether pattern t begins at the live byte at.
  const auto begins = [&](size_t at, std::uint32_t t) {
    const std::string_view p = patterns[t];
    if (p.empty()) return false;
    for (size_t k = 0, i = at;; i = live_.Next(i + 1)) {
      if (i >= n || b[i] != p[k]) return false;
      if (++k == p.size()) return true;
    }
  };
  places.ForEach([&](size_t at, std::uint32_t place) {
    state[place] = static_cast<std::uint16_t>(kNoBlock << 5);
    ++pending[kNoBlock];
    rewalk(at, place, 0);
  });

  // The patterns are taken in ranges of whole blocks, each range's places
  // gathered when the range begins by two scans of the state (one counts the
  // places of each pattern, one lays them out), the places of a block walked
  // again each time to tell its pattern: the offsets of a few patterns at a
  // time cost a fraction of the 4 bytes a place that a list of the offsets of
  // every pattern would take. A place whose first pattern moves within the
  // current range while it runs is added to that pattern's list; one that
  // moves past it is found by a later scan.
  const size_t budget = std::max<size_t>(places.Count() / 8, 16);
  std::vector<std::uint32_t> gathered, starts, extra;
  std::vector<std::vector<std::uint32_t>> moved;
  std::vector<std::uint32_t> near;
  const std::uint32_t blocks = blockOf(passes - 1) + 1;
  for (std::uint32_t lowBlock = 0; lowBlock < blocks;) {
    std::uint32_t highBlock = lowBlock;
    size_t total = 0;
    do total += pending[highBlock++];
    while (highBlock < blocks && total + pending[highBlock] <= budget);
    const std::uint32_t low = lowBlock * blockSize, high = std::min(passes, highBlock * blockSize);
    // f(offset, first pattern) for the live places of the range.
    const auto eachPlace = [&](auto f) {
      places.ForEach([&](size_t at, std::uint32_t place) {
        const std::uint32_t block = state[place] >> 5;
        if (block < lowBlock || block >= highBlock || !live_.Live(at)) return;
        std::uint32_t read;
        const std::uint32_t first = blockSize == 1 ? block : walk(at, low, read);
        if (first < high) f(static_cast<std::uint32_t>(at), first);
      });
    };
    starts.assign(high - low + 1, 0);
    if (total != 0) eachPlace([&](std::uint32_t, std::uint32_t first) { ++starts[first - low + 1]; });
    for (size_t t = 1; t < starts.size(); ++t) starts[t] += starts[t - 1];
    gathered.assign(starts.back(), 0);
    if (total != 0) {
      std::vector<std::uint32_t> filled(starts.begin(), starts.end() - 1);
      eachPlace([&](std::uint32_t at, std::uint32_t first) { gathered[filled[first - low]++] = at; });
    }
    moved.assign(high - low, {});

    for (std::uint32_t t = low; t < high; ++t) {
      const std::uint32_t* const bucket = gathered.data() + starts[t - low];
      const size_t bucketSize = starts[t - low + 1] - starts[t - low];
      extra.swap(moved[t - low]);
      std::sort(extra.begin(), extra.end());
      // The occurrences that deletions of this call formed, leftmost first;
      // they all lie before the lists' next place.
      std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> formed;
      const std::uint32_t count = counts[t];
      for (size_t k = 0, j = 0;;) {
        std::uint32_t at;
        if (!formed.empty()) {
          at = formed.top();
          formed.pop();
        } else if (k < bucketSize && (j == extra.size() || bucket[k] <= extra[j])) {
          at = bucket[k++];
        } else if (j < extra.size()) {
          at = extra[j++];
        } else {
          break;
        }
        // A place listed more than once, or whose first pattern moved since.
        if (!live_.Live(at) || !begins(at, t)) continue;
        // The deletion: count live bytes from at.
        size_t last = at, second = at;
        for (std::uint32_t c = 1; c < count; ++c) {
          last = live_.Next(last + 1);
          if (c == 1) second = last;
        }
        live_.Kill(at, last + 1);
        ++hits_[t];
        if (told)
          told->push_back({t, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(second),
                           static_cast<std::uint32_t>(last)});
        // The places before the junction whose walk read as far as it.
        near.clear();
        size_t z = at;
        for (std::uint32_t d = 1; d <= farthest && z > 0; ++d) {
          z = live_.Prev(z - 1);
          if (z == LiveSet::kNone) break;
          if (!places.Is(z)) continue;
          const std::uint32_t r = state[places.Index(z)] & kFar;
          if (d < r || r == kFar) near.push_back(static_cast<std::uint32_t>(z));
        }
        for (const std::uint32_t p : near) {
          const std::uint32_t first = rewalk(p, places.Index(p), t);
          if (first == t)
            formed.push(p);
          else if (first < high)
            moved[first - low].push_back(p);
        }
      }
      std::vector<std::uint32_t>().swap(extra);
    }
    lowBlock = highBlock;
  }
}

void OrderedRemoval::Write(std::string& out) const {
  const size_t n = live_.size();
  char* const o = out.data();
  size_t w = 0;
  for (size_t i = live_.Next(0); i < n;) {
    const size_t end = live_.NextDead(i);
    if (w != i) std::memmove(o + w, o + i, end - i);
    w += end - i;
    i = live_.Next(end);
  }
  out.resize(w);
}

std::vector<std::int64_t> RemoveEachInOrder(std::string& text, const std::vector<std::string_view>& patterns,
                                            const std::vector<std::uint32_t>& counts) {
  if (!OrderedRemoval::Fits(text.size(), patterns, counts)) {
    std::vector<std::int64_t> hits;
    for (size_t k = 0; k < patterns.size(); ++k)
      hits.push_back(RemoveAll(text, patterns[k], static_cast<std::int64_t>(counts[k]), false));
    return hits;
  }
  const OrderedRemoval removal(text, patterns, counts);
  removal.Write(text);
  return removal.Hits();
}

}  // namespace orna
