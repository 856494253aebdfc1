// Step 1.2 against the letter loop of literal calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/passes/capitals_pass.h"
#include "tests/oracle/literal_primitives.h"
#include "tests/oracle/random_text.h"
#include "tests/oracle/show_case.h"

namespace orna {
namespace {

using oracle::RandomText;
using oracle::Show;
using oracle::ShowList;

// Each letter from 0xC0 to 0xDF goes through all four removals before the next, so a later letter
// sees what the earlier ones left.
void LiteralCapitals(RunState& lit) {
  for (int code = 0xC0; code <= 0xDF; ++code) {
    const char letter = static_cast<char>(code);
    // The form with the space goes first; after the two-byte removal its space would stay behind.
    literal::RemovalS(lit, std::string{letter, '.', ' '}, 3, false);
    literal::RemovalS(lit, std::string{letter, '.'}, 2, false);
    literal::RemovalC(lit, std::string{' ', letter});
    // Inside the loop this also affects later letters: "\xC1_." becomes "\xC1." in the round of
    // 0xC0, and the next round then removes it as an initial.
    literal::RemovalS(lit, "_", 1, false);
  }
}

TEST(CapitalsPass, RemoveCapitalisedWordsMatchesTheLetterLoop) {
  RandomText rnd(14);
  const int n = oracle::PropertyIterations(1500);
  for (int i = 0; i < n; ++i) {
    std::string text = rnd.Over(rnd.Chance(60) ? " . \xC0\xC1\xC8.\xE0\xE1 ?!_" : oracle::kAdversarial, rnd.Int(0, 50));
    // The patterns for words need a space before the capital, so leading spaces let a word at the
    // very start match too.
    if (rnd.Chance(50)) text = "  " + text;
    // Now and then a capitalised word that fills the 256-byte window.
    if (rnd.Chance(8))
      text.insert(static_cast<size_t>(rnd.Int(0, static_cast<int>(text.size()))),
                  " \xC1" + rnd.Over("\xE0\xE1\xC0.", rnd.Int(250, 262)) + (rnd.Chance(50) ? " " : ""));
    std::string fast = text;
    RemoveCapitalisedWords(fast);
    RunState lit;
    lit.WorkText = text;
    LiteralCapitals(lit);
    EXPECT_EQ(Show(fast), Show(lit.WorkText)) << "on " << Show(text);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace orna
