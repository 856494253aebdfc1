// Which bytes of a text a deleting pass kept, a bit each: enough to tell,
// for bytes of the pass's result taken in text order, where each stood
// before the pass, without an offset table as large as the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orna {

namespace kept_bytes_detail {

// Bits set in a word, without the call a popcount becomes where the
// processor's own instruction may not be assumed.
inline size_t Count(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<size_t>((x * 0x0101010101010101ull) >> 56);
}

// The position of the k-th set bit of a word that has more than k: bytes
// skipped by their counts, then the bit found in its byte.
inline size_t Select(std::uint64_t x, size_t k) {
  size_t shift = 0;
  for (;; shift += 8) {
    const size_t inByte = Count((x >> shift) & 0xFF);
    if (k < inByte) break;
    k -= inByte;
  }
  std::uint64_t byte = (x >> shift) & 0xFF;
  for (; k > 0; --k) byte &= byte - 1;
  return shift + static_cast<size_t>(__builtin_ctzll(byte));
}

}  // namespace kept_bytes_detail

class KeptBytes {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // n bytes, every one kept.
  void Reset(size_t n) {
    n_ = n;
    dropped_ = 0;
    bits_.assign((n + 63) / 64, ~std::uint64_t{0});
    if (n % 64 != 0) bits_.back() = (std::uint64_t{1} << (n % 64)) - 1;
  }
  // From a set of gone bytes, a bit each (1 gone), of n bytes.
  void ResetFromGone(const std::vector<std::uint64_t>& gone, size_t n) {
    n_ = n;
    dropped_ = 0;
    bits_.resize((n + 63) / 64);
    for (size_t w = 0; w < bits_.size(); ++w) {
      std::uint64_t kept = ~gone[w];
      if (w + 1 == bits_.size() && n % 64 != 0) kept &= (std::uint64_t{1} << (n % 64)) - 1;
      bits_[w] = kept;
      dropped_ += 64 - kept_bytes_detail::Count(kept);
    }
    if (n % 64 != 0) dropped_ -= 64 - n % 64;
  }

  size_t size() const { return n_; }
  bool KeepsAll() const { return dropped_ == 0; }
  bool Kept(size_t i) const { return bits_[i / 64] >> (i % 64) & 1; }

  void Drop(size_t i) {
    std::uint64_t& word = bits_[i / 64];
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    dropped_ += (word & bit) != 0;
    word &= ~bit;
  }
  void DropRange(size_t from, size_t to) {
    for (size_t i = from; i < to && i % 64 != 0; ++i) Drop(i);
    for (size_t i = (from + 63) / 64 * 64; i < to; i += 64) {
      if (i + 64 <= to) {
        dropped_ += kept_bytes_detail::Count(bits_[i / 64]);
        bits_[i / 64] = 0;
      } else {
        for (size_t j = i; j < to; ++j) Drop(j);
      }
    }
  }

  // The last kept byte before i, or kNone.
  size_t LastKeptBefore(size_t i) const {
    while (i > 0) {
      --i;
      const std::uint64_t below = bits_[i / 64] & (~std::uint64_t{0} >> (63 - i % 64));
      if (below != 0) return i / 64 * 64 + 63 - static_cast<size_t>(__builtin_clzll(below));
      i = i / 64 * 64;
    }
    return kNone;
  }

  // Replaces each position of the result, given in ascending order (equal
  // ones allowed), by the position of its byte before the pass: the k-th
  // byte of the result is the k-th kept byte. A position past the kept bytes
  // becomes kNone.
  template <typename Position>
  void MapBack(Position* positions, size_t count) const {
    if (KeepsAll()) return;
    size_t word = 0, keptBefore = 0;  // kept bytes in the words before `word`
    for (size_t q = 0; q < count; ++q) {
      const size_t k = positions[q];
      std::uint64_t bits = 0;
      size_t inWord = 0;
      for (;; ++word) {
        if (word >= bits_.size()) {
          positions[q] = static_cast<Position>(kNone);
          break;
        }
        bits = bits_[word];
        inWord = kept_bytes_detail::Count(bits);
        if (k < keptBefore + inWord) break;
        keptBefore += inWord;
      }
      if (word >= bits_.size()) continue;
      positions[q] = static_cast<Position>(word * 64 + kept_bytes_detail::Select(bits, k - keptBefore));
    }
  }

 private:
  size_t n_ = 0;
  size_t dropped_ = 0;
  std::vector<std::uint64_t> bits_;
};

}  // namespace orna
