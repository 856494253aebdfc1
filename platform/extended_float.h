// The arithmetic of the x87 extended format, in software: a 64-bit
// significand, every operation rounded to nearest with ties to even. The
// metrics are computed in it (Fixed4), and on x86-64 long double is that
// format; where long double is something else (WebAssembly's is 128 bits
// wide), the same figures come from here, bit for bit, so that a share such
// as 1/640 × 100 × 10000 lands on the same side of a half as it does natively.
#pragma once

#include <cstdint>

namespace orna {

// (negative ? −1 : 1) × significand × 2^exponent; the significand is 0 or has
// its top bit set.
struct Extended {
  bool negative = false;
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
};

// Exact, as every 64-bit integer fits in the significand.
Extended ExtendedFromInt(std::int64_t value);
// A long double rounded to the 64-bit significand (exact where long double
// is the x87 format itself). Finite values only.
Extended ExtendedFromLongDouble(long double value);

Extended ExtendedDivide(Extended a, Extended b);  // b must not be 0
Extended ExtendedMultiply(Extended a, Extended b);

// Rounded to an integer with ties to even (nearbyintl in the default mode),
// then clamped to the range of int64: at or above 2^63 − 1 the largest,
// at or below −2^63 the smallest.
std::int64_t ExtendedToNearestInt64(Extended value);

}  // namespace orna
