// The passes of one-byte lists and step 1.1 against the literal calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/passes/list_passes.h"
#include "tests/oracle/literal_primitives.h"
#include "tests/oracle/random_text.h"
#include "tests/oracle/show_case.h"

namespace orna {
namespace {

using oracle::RandomText;
using oracle::Show;
using oracle::ShowList;

// Every round feeds one random text and pattern list to the engine's passes and to the literal
// calls, then compares the resulting buffers and counts.
TEST(BytePasses, SearchEachCountsAndRemoveBytesMatchCallByCall) {
  RandomText rnd(13);
  const int n = oracle::PropertyIterations(3000);
  for (int i = 0; i < n; ++i) {
    const std::string text = rnd.Text(50);
    std::vector<std::string> patterns;
    const int count = rnd.Int(0, 6);
    for (int k = 0; k < count; ++k) patterns.push_back(rnd.Over(" .?!_\r\n-", rnd.Chance(70) ? 1 : rnd.Int(0, 3)));
    RunState fast, lit;
    fast.ScanText = lit.ScanText = text;
    // Both counts start at 2 rather than 0, so a pass that resets the count where the literal
    // calls add to it shows up as a difference.
    fast.HitCount = lit.HitCount = 2;
    SearchEach(fast, patterns);
    for (const std::string& p : patterns) literal::Search(lit, p);
    EXPECT_EQ(Show(fast.ScanText), Show(lit.ScanText)) << ShowList(patterns) << " on " << Show(text);
    EXPECT_EQ(fast.HitCount, lit.HitCount) << ShowList(patterns) << " on " << Show(text);

    // The same counts read from a text that stays as it is.
    RunState counted;
    counted.HitCount = 2;
    CountEach(counted, text, patterns);
    EXPECT_EQ(counted.HitCount, lit.HitCount) << "CountEach " << ShowList(patterns) << " on " << Show(text);
    EXPECT_TRUE(counted.ScanText.empty());
    RunState words;
    words.ScanText = text;
    for (const char* separator : {"\r\n", "\n", " "}) {
      literal::SearchWord(words, separator);
      // One is taken off after each of the three separators, and CountWordStarts must give what is
      // left after the last.
      --words.WordCount;
    }
    EXPECT_EQ(CountWordStarts(text), words.WordCount) << "CountWordStarts on " << Show(text);

    std::vector<std::string> bytes;
    // Empty patterns are dropped and longer ones cut to their first byte, so ".?!" becomes ".";
    // duplicates stay in.
    for (const std::string& p : patterns)
      if (!p.empty()) bytes.push_back(p.substr(0, 1));
    fast.WorkText = lit.WorkText = text;
    RemoveBytes(fast, bytes);
    for (const std::string& p : bytes) literal::RemovalS(lit, p, 1, false);
    EXPECT_EQ(Show(fast.WorkText), Show(lit.WorkText)) << ShowList(bytes) << " on " << Show(text);

    // Step 1.1: the marks, then LF to a space and runs of spaces to one.
    fast.WorkText = lit.WorkText = text;
    // The order matters: if LF is among the bytes, "a\nb" becomes "ab" before any LF can turn into
    // a space. Otherwise "a \nb" first gets two spaces, which the last call reduces to one.
    RemoveMarksAndLineBreaks(fast, bytes);
    for (const std::string& p : bytes) literal::RemovalS(lit, p, 1, false);
    literal::RemovalS(lit, "\n", 1, true);
    literal::RemovalS(lit, "  ", 2, true);
    EXPECT_EQ(Show(fast.WorkText), Show(lit.WorkText)) << "step 1.1 " << ShowList(bytes) << " on " << Show(text);
    RunState copied;
    RemoveMarksAndLineBreaks(copied, text, bytes);
    EXPECT_EQ(Show(copied.WorkText), Show(lit.WorkText))
        << "step 1.1 from a copy " << ShowList(bytes) << " on " << Show(text);
    // EXPECT does not end the test, so this stops after the first failing round and keeps the
    // output to one text.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace orna
