/*
 * Computes numbers with four decimals, held as integers of value × 10000, and prints them. The
 * quotient functions divide in long double and end in Fixed4FromScaled, which alone rounds and
 * saturates.
 */
#include "engine/fixed4.h"

#include <cmath>
#include <limits>

namespace orna {

Fixed4 Fixed4FromScaled(long double scaled) {
  // 0 / 0 arrives as NaN and becomes 0; other divisions by zero are infinite and saturate below.
  if (std::isnan(scaled)) return 0;
  constexpr long double kMax = 9223372036854775807.0L;
  const long double rounded = std::nearbyintl(scaled);  // default mode: ties to even
  if (rounded >= kMax) return std::numeric_limits<Fixed4>::max();
  if (rounded <= -kMax - 1.0L) return std::numeric_limits<Fixed4>::min();
  return static_cast<Fixed4>(rounded);
}

Fixed4 Fixed4Quotient(std::int64_t a, std::int64_t b) {
  long double q = static_cast<long double>(a) / static_cast<long double>(b);
  q = q * 10000.0L;
  return Fixed4FromScaled(q);
}

// A percentage: 1 of 3 gives 333333, that is 33.3333.
Fixed4 Fixed4Share(std::int64_t a, std::int64_t b) {
  long double q = static_cast<long double>(a) / static_cast<long double>(b);
  q = q * 100.0L;
  q = q * 10000.0L;
  return Fixed4FromScaled(q);
}

Fixed4 Fixed4Ratio(std::int64_t high, std::int64_t low) { return Fixed4Quotient(high, low == 0 ? 1 : low); }

std::string Fixed4ToText(Fixed4 value, std::string_view decimalSeparator) {
  const bool negative = value < 0;
  // Negating as unsigned stays defined even for the smallest Fixed4.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);  // the value × 10000
  // Five digits leave one before the point: 50 becomes 00050, printed as 0.005.
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  size_t intLen = digits.size() - 4;

  // At most 15 significant digits: round the rest away, half up.
  const size_t firstSignificant = digits.find_first_not_of('0');
  // 1234567890123456 has 16 digits, so its final 6 rounds up, giving 123456789012.346.
  if (firstSignificant != std::string::npos && digits.size() - firstSignificant > 15) {
    const size_t keep = firstSignificant + 15;
    const bool up = digits[keep] >= '5';
    for (size_t i = keep; i < digits.size(); ++i) digits[i] = '0';
    for (size_t i = keep; up && i-- > 0;) {
      if (digits[i] == '9') {
        digits[i] = '0';
        // A carry out of the front adds a whole digit, so the point shifts too.
        if (i == 0) { digits.insert(0, 1, '1'); ++intLen; }
      } else {
        ++digits[i];
        break;
      }
    }
  }

  std::string whole = digits.substr(0, intLen);
  // If all are zeros, npos loses to size() - 1 and one zero stays.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  std::string fraction = digits.substr(intLen);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

  std::string out;
  if (negative) out += '-';
  out += whole;
  if (!fraction.empty()) {
    out += decimalSeparator;
    out += fraction;
  }
  return out;
}

}  // namespace orna
