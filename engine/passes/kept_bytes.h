// Which bytes of a text a deleting pass kept, a bit each: enough to tell,
// for bytes of the pass's result taken in text order, where each stood
// before the pass, without an offset table as large as the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orna {

// Bits set in a word, without the call a popcount becomes where the
// processor's own instruction may not be assumed.
inline size_t BitCount(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<size_t>((x * 0x0101010101010101ull) >> 56);
}

namespace kept_bytes_detail {

// The position of the k-th set bit (from 0) of each byte value, 8 for none.
struct SelectInByte {
  std::uint8_t at[256][8];
  constexpr SelectInByte() : at{} {
    for (int v = 0; v < 256; ++v) {
      int k = 0;
      for (int b = 0; b < 8; ++b) at[v][b] = 8;
      for (int b = 0; b < 8; ++b)
        if (v >> b & 1) at[v][k++] = static_cast<std::uint8_t>(b);
    }
  }
};
inline constexpr SelectInByte kSelectInByte{};

// The position of the k-th set bit (from 0) of a word that has more than k,
// without a loop over its bits: the running counts of its bytes, side by
// side in one word, tell which byte holds it.
inline size_t Select(std::uint64_t x, size_t k) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::uint64_t c = x - ((x >> 1) & 0x5555555555555555ull);
  c = (c & 0x3333333333333333ull) + ((c >> 2) & 0x3333333333333333ull);
  c = (c + (c >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  const std::uint64_t running = c * kOnes;  // byte i: the set bits of bytes 0..i
  // The bytes whose running count is k or less come first; they are skipped.
  const std::uint64_t notPast = ((k * kOnes) | kHigh) - running;
  const size_t skipped = static_cast<size_t>((((notPast & kHigh) >> 7) * kOnes) >> 56);
  const size_t before = skipped == 0 ? 0 : static_cast<size_t>((running >> (8 * (skipped - 1))) & 0xFF);
  return 8 * skipped + kSelectInByte.at[(x >> (8 * skipped)) & 0xFF][k - before];
}

}  // namespace kept_bytes_detail

class KeptBytes {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // n bytes, every one kept.
  void Reset(size_t n) {
    dropped_ = 0;
    bits_.assign((n + 63) / 64, ~std::uint64_t{0});
    if (n % 64 != 0) bits_.back() = (std::uint64_t{1} << (n % 64)) - 1;
  }
  // From a set of gone bytes, a bit each (1 gone), of n bytes.
  void ResetFromGone(const std::vector<std::uint64_t>& gone, size_t n) {
    dropped_ = 0;
    bits_.resize((n + 63) / 64);
    for (size_t w = 0; w < bits_.size(); ++w) {
      std::uint64_t kept = ~gone[w];
      if (w + 1 == bits_.size() && n % 64 != 0) kept &= (std::uint64_t{1} << (n % 64)) - 1;
      bits_[w] = kept;
      dropped_ += 64 - BitCount(kept);
    }
    if (n % 64 != 0) dropped_ -= 64 - n % 64;
  }

  bool KeepsAll() const { return dropped_ == 0; }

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
        dropped_ += BitCount(bits_[i / 64]);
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
    const size_t words = bits_.size();
    size_t word = 0, keptBefore = 0;  // kept bytes in the words before `word`
    size_t inWord = words > 0 ? BitCount(bits_[0]) : 0;
    for (size_t q = 0; q < count; ++q) {
      const size_t k = positions[q];
      while (word < words && k >= keptBefore + inWord) {
        keptBefore += inWord;
        if (++word < words) inWord = BitCount(bits_[word]);
      }
      positions[q] = word >= words
                         ? static_cast<Position>(kNone)
                         : static_cast<Position>(word * 64 + kept_bytes_detail::Select(bits_[word], k - keptBefore));
    }
  }

 private:
  size_t dropped_ = 0;
  std::vector<std::uint64_t> bits_;
};

}  // namespace orna
