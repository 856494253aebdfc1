/*
 * Pins down the arithmetic and the text form of Fixed4, an integer that counts ten-thousandths, so
 * that 30312 stands for 3.0312. The expected values are exact integers, so a change in rounding,
 * clamping or the digit limit shows up at once.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/run/fixed4.h"

namespace orna {
namespace {

TEST(Fixed4, ComputedFromCountsWithTiesToEven) {
  EXPECT_EQ(Fixed4Quotient(485, 160), 30312);  // 30312.5
  EXPECT_EQ(Fixed4Share(1, 128), 7812);        // 7812.5
  EXPECT_EQ(Fixed4Share(3, 128), 23438);       // 23437.5
  EXPECT_EQ(Fixed4Quotient(2, 3), 6667);
  EXPECT_EQ(Fixed4Quotient(-2, 3), -6667);
  // A share is a percentage: 50 of 1000 is 5 %, held as 50000.
  EXPECT_EQ(Fixed4Share(50, 1000), 50000);
}

TEST(Fixed4, RatioWithAZeroDivisorIsTheCountItself) {
  EXPECT_EQ(Fixed4Ratio(12, 0), 120000);
  EXPECT_EQ(Fixed4Ratio(0, 0), 0);
  EXPECT_EQ(Fixed4Ratio(3, 4), 7500);
}

TEST(Fixed4, ScaledValuesAreClampedToTheRange) {
  EXPECT_EQ(Fixed4FromScaled(1e30L), std::numeric_limits<Fixed4>::max());
  EXPECT_EQ(Fixed4FromScaled(-1e30L), std::numeric_limits<Fixed4>::min());
  // The argument already counts ten-thousandths; the ties 0.5 and -2.5 go to the even 0 and -2.
  EXPECT_EQ(Fixed4FromScaled(0.5L), 0);
  EXPECT_EQ(Fixed4FromScaled(1.5L), 2);
  EXPECT_EQ(Fixed4FromScaled(-2.5L), -2);
}

TEST(Fixed4, Display) {
  struct Case {
    Fixed4 value;
    const char* want;
  } cases[] = {
      {2400, "0,24"},
      {30000, "3"},
      {30312, "3,0312"},
      {7812, "0,7812"},
      {0, "0"},
      {-17680, "-1,768"},
      {-5, "-0,0005"},
      {10, "0,001"},
      {123456789, "12345,6789"},
      // at most 15 significant digits
      {std::numeric_limits<Fixed4>::max(), "922337203685478"},
      {123456789012345678, "12345678901234,6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fixed4ToText(c.value, ","), c.want) << c.value;
  EXPECT_EQ(Fixed4ToText(-15000, "."), "-1.5");
}

}  // namespace
}  // namespace orna
