// Fixed4: every metric of the analyser (average word length, shares in per
// cent, their difference and ratio, thresholds) is a signed 64-bit count of
// ten-thousandths: 3.0 is held as 30000, 0.24 as 2400.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orna {

using Fixed4 = std::int64_t;

// Rounds value × 10000 to the nearest integer, ties to even; values outside
// the range of Fixed4 are clamped to its ends.
Fixed4 Fixed4FromScaled(long double scaled);

// a / b × 10000, in extended precision, one operation at a time. b must not be 0.
Fixed4 Fixed4Quotient(std::int64_t a, std::int64_t b);

// a / b × 100 × 10000: a share in per cent. b must not be 0.
Fixed4 Fixed4Share(std::int64_t a, std::int64_t b);

// The two above computed in software (platform/extended_float.h), bit for bit
// as the x87 format computes them: what a target whose long double is
// another format runs, and what the tests hold against the hardware.
Fixed4 Fixed4QuotientInSoftware(std::int64_t a, std::int64_t b);
Fixed4 Fixed4ShareInSoftware(std::int64_t a, std::int64_t b);

// A threshold's number (digits with an optional point and fraction and an
// optional exponent, the sign given apart) × 10000, as Fixed4FromScaled
// rounds it; beyond the extended range a huge value clamps and a tiny one is
// 0. Returns false for text that is not such a number.
bool Fixed4FromDecimal(std::string_view text, bool negative, bool positiveExponent, Fixed4& value);

// The ratio of two group counts, high / low. A zero divisor is taken as 1:
// no weak group at all beside some strong ones is as "free" as a ratio gets,
// and the figure shown stays the plain count instead of an undefined value.
Fixed4 Fixed4Ratio(std::int64_t high, std::int64_t low);

// General decimal form with at most 15 significant digits: no exponent, no
// trailing zeros, no separator for a whole value, a leading minus sign.
std::string Fixed4ToText(Fixed4 value, std::string_view decimalSeparator);

}  // namespace orna
