// The bytes of a text that are still there while deletions go on: a bit per
// byte, with two summary levels (a bit per 64 bits that are all gone) so that
// the next or previous byte left is found in a few steps however long the
// run of deleted bytes is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orna {

class LiveSet {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  explicit LiveSet(size_t n) : n_(n) {
    size_t size = n;
    do {
      const size_t words = (size + 63) / 64;
      std::vector<std::uint64_t> level(words == 0 ? 1 : words, 0);
      // Bits past the end count as gone, so a last partial word can be full.
      const size_t used = size % 64;
      if (words == 0)
        level[0] = ~std::uint64_t{0};
      else if (used != 0)
        level[words - 1] = ~std::uint64_t{0} << used;
      sizes_.push_back(size);
      levels_.push_back(std::move(level));
      size = words;
    } while (levels_.size() < 3);
    // A level's partial or padding words may already be full.
    for (size_t lv = 0; lv + 1 < levels_.size(); ++lv)
      for (size_t w = 0; w < levels_[lv].size(); ++w)
        if (levels_[lv][w] == ~std::uint64_t{0}) SetBit(lv + 1, w);
  }

  size_t size() const { return n_; }
  // The deleted bytes, a bit each (1 deleted), 64 to a word; bits past the end are set.
  const std::vector<std::uint64_t>& DeletedBits() const { return levels_[0]; }
  bool Live(size_t i) const { return i < n_ && !(levels_[0][i / 64] >> (i % 64) & 1); }

  // Deletes the bytes [from, to).
  void Kill(size_t from, size_t to) {
    for (size_t i = from; i < to;) {
      const size_t w = i / 64, bit = i % 64;
      const size_t count = to - i < 64 - bit ? to - i : 64 - bit;
      const std::uint64_t mask = (count == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << count) - 1)) << bit;
      std::uint64_t& word = levels_[0][w];
      const bool wasFull = word == ~std::uint64_t{0};
      word |= mask;
      if (!wasFull && word == ~std::uint64_t{0}) SetBit(1, w);
      i += count;
    }
  }

  // The first live byte at i or after, or size() when there is none. Most
  // calls find it in the word of i itself: that word is looked at here,
  // inline, and only past it do the summary levels come in.
  [[gnu::always_inline]] size_t Next(size_t i) const {
    if (i < n_) {
      const std::uint64_t free = ~levels_[0][i / 64] & (~std::uint64_t{0} << (i % 64));
      if (free != 0) {
        const size_t r = (i / 64) * 64 + static_cast<size_t>(__builtin_ctzll(free));
        return r < n_ ? r : n_;
      }
    }
    const size_t r = NextZero(0, i);
    return r < n_ ? r : n_;
  }
  // The last live byte at i or before, or kNone.
  [[gnu::always_inline]] size_t Prev(size_t i) const {
    if (i == kNone) return kNone;
    if (i >= n_) i = n_ == 0 ? kNone : n_ - 1;
    if (i == kNone) return kNone;
    const size_t bit = i % 64;
    const std::uint64_t keep = bit == 63 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (bit + 1)) - 1);
    const std::uint64_t free = ~levels_[0][i / 64] & keep;
    if (free != 0) return (i / 64) * 64 + 63 - static_cast<size_t>(__builtin_clzll(free));
    return PrevZero(0, i);
  }
  // The first deleted byte at i or after, or size().
  size_t NextDead(size_t i) const {
    while (i < n_) {
      const std::uint64_t word = levels_[0][i / 64] & (~std::uint64_t{0} << (i % 64));
      if (word != 0) {
        const size_t r = (i / 64) * 64 + static_cast<size_t>(__builtin_ctzll(word));
        return r < n_ ? r : n_;
      }
      i = (i / 64 + 1) * 64;
    }
    return n_;
  }

 private:
  void SetBit(size_t lv, size_t i) {
    if (lv >= levels_.size()) return;
    std::uint64_t& word = levels_[lv][i / 64];
    const bool wasFull = word == ~std::uint64_t{0};
    word |= std::uint64_t{1} << (i % 64);
    if (!wasFull && word == ~std::uint64_t{0}) SetBit(lv + 1, i / 64);
  }

  size_t NextZero(size_t lv, size_t pos) const {
    const std::vector<std::uint64_t>& bits = levels_[lv];
    const size_t limit = bits.size() * 64;
    while (pos < limit) {
      const size_t w = pos / 64;
      const std::uint64_t free = ~bits[w] & (~std::uint64_t{0} << (pos % 64));
      if (free != 0) return w * 64 + static_cast<size_t>(__builtin_ctzll(free));
      pos = lv + 1 < levels_.size() ? NextZero(lv + 1, w + 1) * 64 : (w + 1) * 64;
    }
    return limit;
  }

  size_t PrevZero(size_t lv, size_t pos) const {
    const std::vector<std::uint64_t>& bits = levels_[lv];
    for (;;) {
      const size_t w = pos / 64, bit = pos % 64;
      const std::uint64_t keep = bit == 63 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (bit + 1)) - 1);
      const std::uint64_t free = ~bits[w] & keep;
      if (free != 0) return w * 64 + 63 - static_cast<size_t>(__builtin_clzll(free));
      if (w == 0) return kNone;
      if (lv + 1 < levels_.size()) {
        const size_t pw = PrevZero(lv + 1, w - 1);
        if (pw == kNone) return kNone;
        pos = pw * 64 + 63;
      } else {
        pos = w * 64 - 1;
      }
    }
  }

  size_t n_;
  std::vector<size_t> sizes_;
  std::vector<std::vector<std::uint64_t>> levels_;
};

}  // namespace orna
