#include "engine/run/fixed4.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/extended_float.h"

// The metrics are defined by the x87 extended format. Where long double is
// that format (x86-64) it computes them; elsewhere (WebAssembly) the same
// operations run on platform/extended_float.h.
#if LDBL_MANT_DIG == 64
#define ORNA_LONG_DOUBLE_IS_X87_EXTENDED 1
#else
#define ORNA_LONG_DOUBLE_IS_X87_EXTENDED 0
#endif

namespace orna {

Fixed4 Fixed4QuotientInSoftware(std::int64_t a, std::int64_t b) {
  const Extended q = ExtendedDivide(ExtendedFromInt(a), ExtendedFromInt(b));
  return ExtendedToNearestInt64(ExtendedMultiply(q, ExtendedFromInt(10000)));
}

Fixed4 Fixed4ShareInSoftware(std::int64_t a, std::int64_t b) {
  Extended q = ExtendedDivide(ExtendedFromInt(a), ExtendedFromInt(b));
  q = ExtendedMultiply(q, ExtendedFromInt(100));
  return ExtendedToNearestInt64(ExtendedMultiply(q, ExtendedFromInt(10000)));
}

#if ORNA_LONG_DOUBLE_IS_X87_EXTENDED

Fixed4 Fixed4FromScaled(long double scaled) {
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

Fixed4 Fixed4Share(std::int64_t a, std::int64_t b) {
  long double q = static_cast<long double>(a) / static_cast<long double>(b);
  q = q * 100.0L;
  q = q * 10000.0L;
  return Fixed4FromScaled(q);
}

bool Fixed4FromDecimal(std::string_view text, bool negative, bool positiveExponent, Fixed4& value) {
  long double parsed = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec == std::errc::result_out_of_range) {
    // Beyond long double: huge values clamp, tiny ones are 0.
    parsed = positiveExponent ? HUGE_VALL : 0.0L;
  } else if (ec != std::errc() || ptr != text.data() + text.size()) {
    return false;
  }
  if (negative) parsed = -parsed;
  value = Fixed4FromScaled(parsed * 10000.0L);
  return true;
}

#else

Fixed4 Fixed4FromScaled(long double scaled) {
  if (std::isnan(scaled)) return 0;
  if (std::isinf(scaled)) return scaled > 0 ? std::numeric_limits<Fixed4>::max() : std::numeric_limits<Fixed4>::min();
  // The callers' products (a double × 10000) are exact in a wider long
  // double, so one rounding to the 64-bit significand is the x87 product.
  return ExtendedToNearestInt64(ExtendedFromLongDouble(scaled));
}

Fixed4 Fixed4Quotient(std::int64_t a, std::int64_t b) { return Fixed4QuotientInSoftware(a, b); }

Fixed4 Fixed4Share(std::int64_t a, std::int64_t b) { return Fixed4ShareInSoftware(a, b); }

bool Fixed4FromDecimal(std::string_view text, bool negative, bool positiveExponent, Fixed4& value) {
  // The C library reads the number into the wider long double, correctly
  // rounded; rounding that to 64 bits differs from reading it to 64 bits
  // directly only for a number within 2^-113 of a halfway point.
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const long double parsed = std::strtold(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size()) return false;
  if (errno == ERANGE || std::isinf(parsed)) {
    // Beyond the extended range: huge values clamp, tiny ones are 0.
    value = !positiveExponent ? 0 : negative ? std::numeric_limits<Fixed4>::min() : std::numeric_limits<Fixed4>::max();
    return true;
  }
  Extended x = ExtendedFromLongDouble(parsed);
  x.negative = negative;
  value = ExtendedToNearestInt64(ExtendedMultiply(x, ExtendedFromInt(10000)));
  return true;
}

#endif

Fixed4 Fixed4Ratio(std::int64_t high, std::int64_t low) { return Fixed4Quotient(high, low == 0 ? 1 : low); }

std::string Fixed4ToText(Fixed4 value, std::string_view decimalSeparator) {
  const bool negative = value < 0;
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);  // the value × 10000
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  size_t intLen = digits.size() - 4;

  // At most 15 significant digits: round the rest away, half up.
  const size_t firstSignificant = digits.find_first_not_of('0');
  if (firstSignificant != std::string::npos && digits.size() - firstSignificant > 15) {
    const size_t keep = firstSignificant + 15;
    const bool up = digits[keep] >= '5';
    for (size_t i = keep; i < digits.size(); ++i) digits[i] = '0';
    for (size_t i = keep; up && i-- > 0;) {
      if (digits[i] == '9') {
        digits[i] = '0';
        if (i == 0) {
          digits.insert(0, 1, '1');
          ++intLen;
        }
      } else {
        ++digits[i];
        break;
      }
    }
  }

  std::string whole = digits.substr(0, intLen);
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
