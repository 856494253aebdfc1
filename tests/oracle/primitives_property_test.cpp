// The fast primitives against the literal ones, primitive by primitive, on
// random texts over small alphabets and on the cases that join bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/passes/normalisation.h"
#include "engine/passes/primitives.h"
#include "tests/oracle/literal_primitives.h"
#include "tests/oracle/random_text.h"

namespace orna {
namespace {

using oracle::RandomText;

// Bytes outside 0x20 to 0x7E come out as a backslash, an x and two hex digits, so 0xE0 prints as
// \xE0 and a failure stays readable whatever the terminal's encoding.
std::string Show(const std::string& s) {
  std::string out;
  // The byte has to be unsigned: 0xE0 in a signed char is negative, and c >> 4 would then index
  // before the start of the digit string.
  for (const unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F)
      out.push_back(static_cast<char>(c));
    else
      out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + std::string(1, "0123456789ABCDEF"[c & 15]);
  }
  return "\"" + out + "\"";
}

// Compares field by field with EXPECT, so one failing case reports every field that differs. It
// does not stop the caller, which checks HasFailure() itself.
void ExpectSameState(const RunState& fast, const RunState& lit, const std::string& what) {
  EXPECT_EQ(Show(fast.WorkText), Show(lit.WorkText)) << what;
  EXPECT_EQ(Show(fast.KeywordText), Show(lit.KeywordText)) << what;
  EXPECT_EQ(Show(fast.ScanText), Show(lit.ScanText)) << what;
  EXPECT_EQ(fast.HitCount, lit.HitCount) << what;
  EXPECT_EQ(fast.WordCount, lit.WordCount) << what;
  EXPECT_EQ(fast.LowGroupCount, lit.LowGroupCount) << what;
  EXPECT_EQ(fast.HighGroupCount, lit.HighGroupCount) << what;
  EXPECT_EQ(fast.ToolGroupCount, lit.ToolGroupCount) << what;
}

// A RemovalS call the literal loop ends on: without replace always; with
// replace when every iteration deletes a byte that is not a space or deletes
// two bytes.
bool Ends(const std::string& pattern, int count, bool replace) {
  // Replace puts one space in for the bytes it deletes. Without a space in the pattern, each round
  // uses up a non-space byte; with two bytes deleted, the text gets a byte shorter. Pattern " "
  // with count 2 fails both: a lone space at the end of the text is deleted and put back for ever,
  // hence the test on the pattern's size as well as on count.
  return !replace || pattern.find(' ') == std::string::npos || (count >= 2 && pattern.size() >= 2);
}

TEST(FastPrimitives, KnownCases) {
  struct Case {
    std::string text, pattern;
    int count;
    bool replace;
    std::string expected;
  };
  // The expected texts are worked out by hand. "aabb" loses the inner "ab", the outer bytes meet
  // as a new "ab", and nothing is left. "aaabbb" with count 1 loses one a per hit until "bbb"
  // remains. "abcabc" with count 5 shows that the deletion runs past the pattern, leaving "c".
  // With replace, the result starts with a space even where nothing was found.
  const std::vector<Case> cases = {
      {"a,b,,c", ",", 1, false, "abc"},  {"a\nb", "\n", 1, true, " a b"},   {"a    b", "  ", 2, true, " a b"},
      {"", "x", 1, true, " "},           {"", "x", 1, false, ""},           {"aabb", "ab", 2, false, ""},
      {"aaabbb", "ab", 1, false, "bbb"}, {"xx. . y", "x. ", 3, false, "y"}, {" \xE8 \xE8 a", " \xE8 ", 2, false, " a"},
      {"abcabc", "ab", 5, false, "c"},
  };
  // Each side is held against the written result and not only against the other, so a mistake in
  // the oracle is told apart from one in the fast primitive.
  for (const Case& c : cases) {
    RunState fast, lit;
    fast.WorkText = lit.WorkText = c.text;
    RemovalS(fast, c.pattern, c.count, c.replace);
    literal::RemovalS(lit, c.pattern, c.count, c.replace);
    EXPECT_EQ(Show(lit.WorkText), Show(c.expected)) << "oracle on " << Show(c.text);
    EXPECT_EQ(Show(fast.WorkText), Show(c.expected)) << "on " << Show(c.text) << " with " << Show(c.pattern);
  }
}

TEST(FastPrimitives, RemovalSMatchesLiteral) {
  RandomText rnd(1);
  const int n = oracle::PropertyIterations(4000);
  for (int i = 0; i < n; ++i) {
    const std::string text = rnd.Text(40);
    const std::string pattern = rnd.Over(rnd.Chance(50) ? oracle::kAdversarial : oracle::kWords, rnd.Int(0, 4));
    // The count goes up to two bytes past the pattern, so a hit may also delete what follows it;
    // an empty pattern gets 1 or 2.
    const int count = rnd.Int(1, static_cast<int>(pattern.size()) + 2);
    const bool replace = rnd.Chance(30);
    // The literal loop would hang on these draws. They use up an iteration, so fewer than n cases
    // are compared.
    if (!Ends(pattern, count, replace)) continue;
    RunState fast, lit;
    fast.WorkText = lit.WorkText = text;
    // The same text goes into both buffers, so that one comparison after the two calls covers
    // RemovalS and RemovalSKW.
    fast.KeywordText = lit.KeywordText = text;
    RemovalS(fast, pattern, count, replace);
    literal::RemovalS(lit, pattern, count, replace);
    RemovalSKW(fast, pattern, count, replace);
    literal::RemovalSKW(lit, pattern, count, replace);
    ExpectSameState(
        fast, lit,
        "RemovalS " + Show(pattern) + " " + std::to_string(count) + (replace ? " r" : "") + " on " + Show(text));
    // EXPECT lets the loop go on, so without this one fault could print thousands of cases.
    if (HasFailure()) return;
  }
}

TEST(FastPrimitives, RemovalCMatchesLiteral) {
  RandomText rnd(2);
  const int n = oracle::PropertyIterations(4000);
  const std::string capitals = "\xC0\xC8\xC1";
  for (int i = 0; i < n; ++i) {
    // The long word inserted below is a capital and 250 to 262 more bytes, 251 to 263 in all, so
    // its length falls on both sides of 256. It may land inside another word or at either end of
    // the text.
    std::string text = rnd.Text(40);
    // Now and then a word long enough to fill the 256-byte window.
    if (rnd.Chance(10))
      text.insert(static_cast<size_t>(rnd.Int(0, static_cast<int>(text.size()))),
                  std::string(1, capitals[0]) + rnd.Over("\xE0\xE1.", rnd.Int(250, 262)) + (rnd.Chance(50) ? " " : ""));
    std::string pattern = " ";
    pattern += capitals[static_cast<size_t>(rnd.Int(0, 2))];
    if (rnd.Chance(10)) pattern = " " + rnd.Over(".?\r\xE0\xC8", 1);  // another byte after the space
    // Outside the usual shape (taken by the loop as described): two or three
    // bytes whose first two differ, so a mark always breaks the hit.
    if (rnd.Chance(5)) pattern = rnd.Over(". \xC0\xE0", rnd.Int(2, 3));
    // Only the two-or-three-byte draw above can start with equal bytes, such as two dots. A hit
    // might then survive its mark, and the literal loop would find it again without end.
    if (pattern[0] == pattern[1]) continue;
    RunState fast, lit;
    fast.WorkText = lit.WorkText = text;
    RemovalC(fast, pattern);
    literal::RemovalC(lit, pattern);
    ExpectSameState(fast, lit, "RemovalC " + Show(pattern) + " on " + Show(text));
    if (HasFailure()) return;
  }
}

TEST(FastPrimitives, SearchAndSearchWordMatchLiteral) {
  RandomText rnd(3);
  const int n = oracle::PropertyIterations(4000);
  // The order and the size matter below: the first three are the usual choice for calls 0, 1 and
  // 2, and the random index 0 to 6 has to follow the length of this list.
  const std::vector<std::string> separators = {"\r\n", "\n", " ", ".", "\n\n", "a", ""};
  for (int i = 0; i < n; ++i) {
    const std::string text = rnd.Text(40);
    RunState fast, lit;
    fast.ScanText = lit.ScanText = text;
    // Starting from 3 shows up a version that sets the counter where the other adds to it.
    fast.HitCount = lit.HitCount = 3;
    const int calls = rnd.Int(1, 3);
    for (int k = 0; k < calls; ++k) {
      const std::string pattern = rnd.Over(oracle::kAdversarial, rnd.Int(0, 3));
      Search(fast, pattern);
      literal::Search(lit, pattern);
    }
    ExpectSameState(fast, lit, "Search on " + Show(text));

    // SearchWord starts from the drawn text again, whatever the Search calls left in ScanText; the
    // counters carry on from them.
    fast.ScanText = lit.ScanText = text;
    for (int k = 0; k < 3; ++k) {
      const std::string& sep =
          rnd.Chance(70) ? separators[static_cast<size_t>(k)] : separators[static_cast<size_t>(rnd.Int(0, 6))];
      SearchWord(fast, sep);
      literal::SearchWord(lit, sep);
      // Compared after each call, because the next separator works on the state this one left.
      ExpectSameState(fast, lit, "SearchWord " + Show(sep) + " on " + Show(text));
    }
    if (HasFailure()) return;
  }
}

TEST(FastPrimitives, NormalisationMatchesLiteral) {
  RandomText rnd(7);
  const int n = oracle::PropertyIterations(4000);
  // Hyphens and CRs close together, the bytes that go, the bytes replaced;
  // long texts now and then so that the sixteen-byte skipping is crossed.
  constexpr std::string_view kBytes = "--\r\r\n\t\xAC\xB8\xA8\x85 a";
  for (int i = 0; i < n; ++i) {
    std::string text = rnd.Over(kBytes, rnd.Int(0, 40));
    if (rnd.Chance(20)) text = rnd.Over("ab ", rnd.Int(0, 40)) + text + rnd.Over("ab ", rnd.Int(0, 40));
    // Both functions start from the same raw text; the normalisation is not fed the cleaned one.
    for (const bool normalise : {false, true}) {
      std::string fast = text, lit = text;
      if (normalise) {
        NormaliseText(fast);
        literal::NormaliseText(lit);
      } else {
        CleanText(fast);
        literal::CleanText(lit);
      }
      EXPECT_EQ(Show(fast), Show(lit)) << (normalise ? "NormaliseText" : "CleanText") << " on " << Show(text);
    }
    if (HasFailure()) return;
  }
}

TEST(FastPrimitives, SearchLetterMatchesLiteral) {
  RandomText rnd(4);
  const int n = oracle::PropertyIterations(4000);
  for (int i = 0; i < n; ++i) {
    const std::string text = rnd.Text(40);
    RunState fast, lit;
    fast.ScanText = lit.ScanText = text;
    const int calls = rnd.Int(1, 4);
    for (int k = 0; k < calls; ++k) {
      const std::string pattern = (rnd.Chance(90) ? " " : "") + rnd.Over("\xE0\xE1\xE8\xEF\xF0 ", rnd.Int(0, 3));
      // The literal side takes the plain number and the fast side the enumerator of that value, so
      // GroupCounter has to keep 0, 1 and 2 in the oracle's order. A hit added to the wrong group
      // shows in the three group counters.
      const int mode = rnd.Int(0, 2);
      SearchLetter(fast, pattern, static_cast<GroupCounter>(mode));
      literal::SearchLetter(lit, pattern, mode);
      ExpectSameState(fast, lit, "SearchLetter " + Show(pattern) + " on " + Show(text));
    }
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace orna
