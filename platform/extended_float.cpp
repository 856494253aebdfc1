#include "platform/extended_float.h"

#include <cmath>
#include <limits>

namespace orna {
namespace {

using u128 = unsigned __int128;

int BitLength(u128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  const auto low = static_cast<std::uint64_t>(v);
  return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// v × 2^exponent, with sticky set when nonzero bits lie below v's last bit,
// rounded to a 64-bit significand, ties to even.
Extended Round(bool negative, u128 v, std::int32_t exponent, bool sticky) {
  Extended out;
  out.negative = negative;
  if (v == 0) return out;
  const int length = BitLength(v);
  if (length <= 64) {
    out.significand = static_cast<std::uint64_t>(v << (64 - length));
    out.exponent = exponent - (64 - length);
    return out;
  }
  const int shift = length - 64;
  u128 kept = v >> shift;
  const u128 rest = v & ((u128{1} << shift) - 1);
  const u128 half = u128{1} << (shift - 1);
  const bool up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
  std::int32_t e = exponent + shift;
  if (up && ++kept == (u128{1} << 64)) {
    kept >>= 1;
    ++e;
  }
  out.significand = static_cast<std::uint64_t>(kept);
  out.exponent = e;
  return out;
}

}  // namespace

Extended ExtendedFromInt(std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return Round(negative, magnitude, 0, false);
}

Extended ExtendedFromLongDouble(long double value) {
  if (value == 0) return {};
  const bool negative = std::signbit(value);
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
  // The first 64 bits as an integer and the bits below them as its fraction:
  // rounding that to an integer is rounding to the 64-bit significand.
  long double scaled = std::nearbyint(std::ldexp(fraction, 64));
  if (scaled >= 18446744073709551616.0L) {
    scaled = 9223372036854775808.0L;
    ++exponent;
  }
  Extended out;
  out.negative = negative;
  out.significand = static_cast<std::uint64_t>(scaled);
  out.exponent = exponent - 64;
  return out;
}

Extended ExtendedDivide(Extended a, Extended b) {
  if (a.significand == 0) return {};
  // Both significands have their top bit set, so the first quotient has 64
  // or 65 bits; two more from the remainder give the bit that decides the
  // rounding at least one place below the 64th, and what is left the sticky bit.
  const u128 numerator = u128{a.significand} << 64;
  u128 quotient = numerator / b.significand;
  u128 remainder = numerator % b.significand;
  remainder <<= 2;
  quotient = quotient << 2 | remainder / b.significand;
  remainder %= b.significand;
  return Round(a.negative != b.negative, quotient, a.exponent - b.exponent - 66, remainder != 0);
}

Extended ExtendedMultiply(Extended a, Extended b) {
  if (a.significand == 0 || b.significand == 0) return {};
  return Round(a.negative != b.negative, u128{a.significand} * b.significand, a.exponent + b.exponent, false);
}

std::int64_t ExtendedToNearestInt64(Extended value) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  if (value.significand == 0) return 0;
  // The significand's top bit is set: from exponent 0 up the value is 2^63 or more.
  if (value.exponent >= 0) return value.negative ? kMin : kMax;
  const int shift = -value.exponent;
  if (shift > 64) return 0;  // below a half
  const u128 m = value.significand;
  u128 whole = m >> shift;
  const u128 rest = m & ((u128{1} << shift) - 1);
  const u128 half = u128{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  if (value.negative) return whole >= (u128{1} << 63) ? kMin : -static_cast<std::int64_t>(whole);
  return whole >= static_cast<u128>(kMax) ? kMax : static_cast<std::int64_t>(whole);
}

}  // namespace orna
