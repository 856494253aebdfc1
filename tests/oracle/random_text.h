// Random texts over small alphabets, so that deletions and insertions join
// bytes into new occurrences often.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace orna::oracle {

// Spaces, sentence ends, the mark, capitals А И Б, CR, LF, lower-case letters,
// a hyphen and a digit.
inline constexpr std::string_view kAdversarial = " .?!_\xC0\xC8\xC1\r\n\xE0\xE1\xE8\xEF\xF0-1";
// Letters and spaces only, as a preprocessed text looks.
inline constexpr std::string_view kWords = "  \xE0\xE1\xE8\xEF\xF0\xC0\xCF";

// How many random cases a property runs: a small default that keeps the test
// run short, more with ORNA_PROPERTY_ITERATIONS.
inline int PropertyIterations(int fallback) {
  if (const char* v = std::getenv("ORNA_PROPERTY_ITERATIONS")) {
    const int n = std::atoi(v);
    if (n > 0) return n;
  }
  return fallback;
}

class RandomText {
 public:
  explicit RandomText(std::uint64_t seed) : rng_(seed) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(0, 99) < percent; }

  std::string Over(std::string_view alphabet, int length) {
    std::string s;
    for (int i = 0; i < length; ++i)
      s.push_back(alphabet[static_cast<size_t>(Int(0, static_cast<int>(alphabet.size()) - 1))]);
    return s;
  }
  std::string Text(int maxLength) { return Over(Chance(50) ? kAdversarial : kWords, Int(0, maxLength)); }

 private:
  std::mt19937_64 rng_;
};

}  // namespace orna::oracle
