// The software extended format against the hardware one: on x86-64 long
// double is the x87 format, so every result must match it bit for bit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "engine/run/fixed4.h"
#include "platform/extended_float.h"

namespace orna {
namespace {

// Rebuilds significand times two to the exponent, with the sign kept apart. A 64-bit mantissa
// holds the whole significand, so the comparison in the round-trip test loses no bits.
long double ToLongDouble(Extended x) {
  const long double magnitude = std::ldexp(static_cast<long double>(x.significand), x.exponent);
  return x.negative ? -magnitude : magnitude;
}

class ExtendedFloat : public ::testing::Test {
 protected:
  // A skip raised in SetUp also keeps the test body from running, so each test of this fixture may
  // take long double for the x87 format.
  void SetUp() override {
    if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not the x87 format here";
  }
};

TEST_F(ExtendedFloat, DivisionAndProductsRoundAsTheHardwareDoes) {
  std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
      {1, 640},
      {1, 128},
      {3, 640},
      {1, 3},
      {2, 3},
      {0, 7},
      {-1, 640},
      {7, -3},
      {std::numeric_limits<std::int64_t>::max(), 3},
      {std::numeric_limits<std::int64_t>::min(), 7},
      {std::numeric_limits<std::int64_t>::max(), 1},
      {1, std::numeric_limits<std::int64_t>::max()},
  };
  // Every share of a small text (where a half is likeliest to be hit), and
  // counts and word totals of every size.
  for (std::int64_t b = 1; b <= 700; ++b)
    for (std::int64_t a = 0; a <= b; ++a) cases.emplace_back(a, b);
  // The fixed seed gives the same cases on each run, so a failing pair can be reproduced.
  std::mt19937_64 random(20241214);
  for (int i = 0; i < 200000; ++i) {
    // The width is drawn first, so small and large counts are equally likely. With 3 bits a is 0
    // to 7, and every fifth case is moved down by 4, to -4 to 3, to bring in negatives.
    const int bits = 1 + static_cast<int>(random() % 62);
    const auto a =
        static_cast<std::int64_t>(random() >> (64 - bits)) - (i % 5 == 0 ? std::int64_t{1} << (bits - 1) : 0);
    // The shift is 24 to 63, which leaves at most 40 bits; adding 1 keeps the divisor from being
    // zero.
    const auto b = static_cast<std::int64_t>(random() >> (64 - 1 - static_cast<int>(random() % 40))) + 1;
    cases.emplace_back(a, b);
  }
  for (const auto& [a, b] : cases) {
    ASSERT_EQ(Fixed4QuotientInSoftware(a, b), Fixed4Quotient(a, b)) << a << " / " << b;
    ASSERT_EQ(Fixed4ShareInSoftware(a, b), Fixed4Share(a, b)) << a << " / " << b;
  }
}

// Ties to even take 0.5 to 0 but 1.5 and 2.5 both to 2. The large values lie on and just past both
// ends of the 64-bit range, where the result must clamp.
TEST_F(ExtendedFloat, RoundingToAnIntegerTiesToEvenAndClamps) {
  for (const long double v :
       {0.5L, 1.5L, 2.5L, -0.5L, -2.5L, 0.49999999999999999995L, 7812.5L, -7812.5L, 9223372036854775807.0L,
        9223372036854775808.0L, -9223372036854775808.0L, -9223372036854775810.0L, 1e30L, -1e30L, 1e-30L, 3.0L})
    EXPECT_EQ(ExtendedToNearestInt64(ExtendedFromLongDouble(v)), Fixed4FromScaled(v)) << static_cast<double>(v);
}

// 1e-4000 is far below the smallest double, so a conversion that went through double would turn it
// into zero.
TEST_F(ExtendedFloat, ALongDoubleOfTheX87FormatComesThroughExactly) {
  for (const long double v : {1.0L / 3.0L, -2.0L / 7.0L, 0.24L, 1e-4000L, 6.0L, 12345.6789L})
    EXPECT_EQ(ToLongDouble(ExtendedFromLongDouble(v)), v);
}

TEST_F(ExtendedFloat, ThresholdsScaleAsTheListReaderScalesThem) {
  for (const char* text : {"0.24", "0.00005", "0.00015", "1e-4", "2.5", "123456789.123456789", "0.000049999999"}) {
    const long double parsed = std::strtold(text, nullptr);
    const Extended x = ExtendedMultiply(ExtendedFromLongDouble(parsed), ExtendedFromInt(10000));
    // Both sides round the product to 64 bits before rounding to an integer. That matters for
    // 0.00005 and 0.00015, whose products lie at or next to the halves 0.5 and 1.5.
    EXPECT_EQ(ExtendedToNearestInt64(x), Fixed4FromScaled(parsed * 10000.0L)) << text;
  }
}

}  // namespace
}  // namespace orna
