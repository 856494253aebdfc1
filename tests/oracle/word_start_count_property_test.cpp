// The word count of stage 2 against the three literal SearchWord calls.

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

// Word starts on long lines, where the count goes sixteen bytes at a time:
// every byte that starts no word, the bytes next to them in the code page,
// and line breaks now and then.
TEST(WordStartCount, CountWordStartsOnLongLinesMatchesCallByCall) {
  RandomText rnd(17);
  const std::string_view kLine = "   \xE0\xE1\xE8\xEF\xF0\xC0/0459:-,\x95\x96\x97\x98\xAC\xAD\xAE";
  const int n = oracle::PropertyIterations(2000);
  for (int i = 0; i < n; ++i) {
    std::string text;
    for (int piece = rnd.Int(0, 6); piece > 0; --piece) {
      text += rnd.Over(kLine, rnd.Int(0, 70));
      text += rnd.Over("\r\n\r\n \r", rnd.Int(0, 3));
    }
    RunState words;
    words.ScanText = text;
    for (const char* separator : {"\r\n", "\n", " "}) {
      literal::SearchWord(words, separator);
      --words.WordCount;
    }
    ASSERT_EQ(CountWordStarts(text), words.WordCount) << "CountWordStarts on " << Show(text);
  }
}

}  // namespace
}  // namespace orna
