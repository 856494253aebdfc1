// The group counts (SearchLetterEach, CountGroupsIn) against the literal
// SearchLetter called once per pattern.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/passes/list_passes.h"
#include "engine/passes/word_ranges.h"
#include "tests/oracle/literal_primitives.h"
#include "tests/oracle/random_text.h"
#include "tests/oracle/show_case.h"

namespace orna {
namespace {

using oracle::RandomText;
using oracle::Show;
using oracle::ShowList;

// Lower-case letters with a few capitals and spaces: words that share
// prefixes with the groups, double spaces now and then.
constexpr std::string_view kLetters = "\xE0\xE1\xE8\xEF\xF0\xE0\xE1\xE8\xEF\xF0\xC0\xCF";

std::vector<std::string> RandomGroups(RandomText& rnd, int maxCount, int maxLength) {
  std::vector<std::string> groups;
  const int count = rnd.Int(1, maxCount);
  for (int i = 0; i < count; ++i)
    groups.push_back(rnd.Over(rnd.Chance(90) ? "\xE0\xE1\xE8\xEF\xF0" : "\xE0\xC0 ", rnd.Int(1, maxLength)));
  return groups;
}

TEST(GroupCount, SearchLetterEachMatchesCallByCall) {
  RandomText rnd(11);
  const int n = oracle::PropertyIterations(3000);
  for (int i = 0; i < n; ++i) {
    std::string text =
        rnd.Over(rnd.Chance(70) ? std::string(kLetters) + "    " : std::string(oracle::kAdversarial), rnd.Int(0, 60));
    if (rnd.Chance(50)) text = "  " + text;
    std::vector<std::string> patterns;
    for (const std::string& g : RandomGroups(rnd, 6, 3)) patterns.push_back((rnd.Chance(97) ? " " : "") + g);
    const int mode = rnd.Int(0, 2);
    const auto counter = static_cast<GroupCounter>(mode);

    RunState fast, lit;
    fast.ScanText = lit.ScanText = text;
    fast.HitCount = lit.HitCount = 7;
    fast.LowGroupCount = lit.LowGroupCount = 5;
    const std::vector<std::int32_t> each = SearchLetterEach(fast, patterns, counter);
    std::vector<std::int32_t> expected;
    for (const std::string& p : patterns) {
      literal::SearchLetter(lit, p, mode);
      expected.push_back(lit.HitCount);
    }
    const std::string what = ShowList(patterns) + " on " + Show(text);
    EXPECT_EQ(Show(fast.ScanText), Show(lit.ScanText)) << what;
    EXPECT_EQ(each, expected) << what;
    EXPECT_EQ(fast.HitCount, lit.HitCount) << what;
    EXPECT_EQ(fast.LowGroupCount, lit.LowGroupCount) << what;
    EXPECT_EQ(fast.HighGroupCount, lit.HighGroupCount) << what;
    EXPECT_EQ(fast.ToolGroupCount, lit.ToolGroupCount) << what;

    // The same counts on a text that stays as it is, ScanText untouched.
    RunState counted;
    counted.ScanText = "untouched";
    counted.HitCount = 7;
    counted.LowGroupCount = 5;
    EXPECT_EQ(CountGroupsIn(counted, text, patterns, counter), expected) << what;
    EXPECT_EQ(counted.ScanText, "untouched") << what;
    EXPECT_EQ(counted.HitCount, lit.HitCount) << what;
    EXPECT_EQ(counted.LowGroupCount, lit.LowGroupCount) << what;
    EXPECT_EQ(counted.HighGroupCount, lit.HighGroupCount) << what;
    EXPECT_EQ(counted.ToolGroupCount, lit.ToolGroupCount) << what;
    if (HasFailure()) return;
  }
}

// The count of the bytes gone from a range's front is held in 16 bits only
// where every range is shorter than 65 535 bytes (the count never passes a
// range's length). A text with a longer word is counted in 32 bits, and
// still as the calls one by one count it.
TEST(GroupCount, TextWithAWordLongerThanSixteenBitsMatchesCallByCall) {
  for (const std::uint32_t length : {65534u, 65535u}) {
    const std::string text = "  \xE0 " + std::string(length, '\xE1') + " \xE0";
    EXPECT_EQ(Ranges(text).ShortRanges(), length == 65534u) << length;
  }
  RandomText rnd(12);
  for (int i = 0; i < 4; ++i) {
    const std::string text = "  " + rnd.Over(std::string(kLetters) + "  ", 40) + " " +
                             rnd.Over("\xE0\xE1", 70000 + rnd.Int(0, 10)) + " " +
                             rnd.Over(std::string(kLetters) + "  ", 40) + " \xE0\xE1 \xE0";
    ASSERT_FALSE(Ranges(text).ShortRanges());
    const std::vector<std::string> patterns = {" \xE0", " \xE1\xE0", " \xE0\xE1"};
    RunState fast, lit;
    fast.ScanText = lit.ScanText = text;
    const std::vector<std::int32_t> each = SearchLetterEach(fast, patterns, GroupCounter::Low);
    std::vector<std::int32_t> expected;
    for (const std::string& p : patterns) {
      literal::SearchLetter(lit, p, 1);
      expected.push_back(lit.HitCount);
    }
    EXPECT_EQ(each, expected);
    EXPECT_TRUE(fast.ScanText == lit.ScanText);
    EXPECT_EQ(fast.LowGroupCount, lit.LowGroupCount);
    RunState counted;
    EXPECT_EQ(CountGroupsIn(counted, text, patterns, GroupCounter::Low), expected);
  }
}

}  // namespace
}  // namespace orna
