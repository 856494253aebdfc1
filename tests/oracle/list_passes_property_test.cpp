// The whole-list passes against the literal primitives called once per entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/passes/capitals_pass.h"
#include "engine/passes/list_passes.h"
#include "tests/oracle/literal_primitives.h"
#include "tests/oracle/random_text.h"

namespace orna {
namespace {

using oracle::RandomText;

std::string Show(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "\"";
  for (const unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F)
      out.push_back(static_cast<char>(c));
    else
      out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
  }
  return out + "\"";
}

std::string ShowList(const std::vector<std::string>& list) {
  std::string out = "[";
  for (const std::string& e : list) out += Show(e) + " ";
  return out + "]";
}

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

TEST(ListPasses, SearchLetterEachMatchesCallByCall) {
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

TEST(ListPasses, RemoveEntriesMatchesCallByCall) {
  RandomText rnd(12);
  const int n = oracle::PropertyIterations(3000);
  for (int i = 0; i < n; ++i) {
    std::string text = rnd.Over(rnd.Chance(70) ? "\xE0\xE1\xE8 \xE0 \xE8  " : oracle::kAdversarial, rnd.Int(0, 60));
    if (rnd.Chance(50)) text = "  " + text;
    std::vector<std::string> entries;
    const int count = rnd.Int(1, 6);
    for (int k = 0; k < count; ++k) {
      std::string e = rnd.Over("\xE0\xE1\xE8", rnd.Int(1, 2));
      while (rnd.Chance(25)) e += " " + rnd.Over("\xE0\xE1\xE8", rnd.Int(rnd.Chance(10) ? 0 : 1, 2));
      if (rnd.Chance(85)) e += " ";
      entries.push_back(e);
    }
    RunState fast, lit;
    fast.WorkText = lit.WorkText = text;
    RemoveEntries(fast, entries);
    for (const std::string& e : entries) literal::RemovalS(lit, " " + e, static_cast<std::int32_t>(e.size()), false);
    EXPECT_EQ(Show(fast.WorkText), Show(lit.WorkText)) << ShowList(entries) << " on " << Show(text);
    // Told as it goes, whatever the entries: the same text, the bytes it
    // says it kept are that text, and every hit it tells lies in the text.
    std::string told = text;
    std::vector<RemovedWord> removed;
    KeptBytes kept;
    ASSERT_TRUE(RemoveEntriesTold(told, entries, removed, kept));
    EXPECT_EQ(Show(told), Show(lit.WorkText)) << ShowList(entries) << " on " << Show(text);
    std::vector<std::uint32_t> at(told.size());
    for (std::uint32_t k = 0; k < at.size(); ++k) at[k] = k;
    kept.MapBack(at.data(), at.size());
    std::string keptBytes;
    for (const std::uint32_t a : at) keptBytes += a < text.size() ? text[a] : '?';
    EXPECT_EQ(Show(keptBytes), Show(told)) << ShowList(entries) << " on " << Show(text);
    for (const RemovedWord& r : removed)
      EXPECT_TRUE(r.space < r.end && r.end <= text.size() && r.entry < entries.size());
    if (HasFailure()) return;
  }
}

// Service-word entries of many words over a larger alphabet, as a user's own
// list may hold them: more distinct words than entries by far, long lines,
// and texts that hold whole entries, their beginnings and their words in
// other orders, so that removals meet and form new occurrences.
TEST(ListPasses, RemoveEntriesOfManyWordsMatchesCallByCall) {
  RandomText rnd(18);
  constexpr std::string_view kAlphabet = "\xE0\xE1\xE2\xE3\xE4\xE5\xE8\xEA\xEB\xEC\xED\xEE\xEF\xF0";
  const int n = oracle::PropertyIterations(400);
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> entries;
    std::vector<std::string> words;
    const int count = rnd.Int(1, 8);
    const int longest = rnd.Chance(50) ? 150 : 12;
    for (int k = 0; k < count; ++k) {
      std::string e;
      for (int w = rnd.Int(1, longest); w > 0; --w) {
        // Now and then a word longer than eight bytes, which the word table
        // hashes by its first and last eight.
        const std::string word = words.empty() || rnd.Chance(70)
                                     ? rnd.Over(kAlphabet, rnd.Int(1, rnd.Chance(15) ? 20 : 4))
                                     : words[static_cast<size_t>(rnd.Int(0, static_cast<int>(words.size()) - 1))];
        words.push_back(word);
        e += word + " ";
      }
      if (rnd.Chance(10)) e.pop_back();  // an entry that does not end with a space
      entries.push_back(e);
    }
    std::string text = "  ";
    for (int piece = rnd.Int(1, 40); piece > 0; --piece) {
      const std::string& e = entries[static_cast<size_t>(rnd.Int(0, count - 1))];
      const int kind = rnd.Int(0, 3);
      if (kind == 0)
        text += e;
      else if (kind == 1)
        text += e.substr(0, static_cast<size_t>(rnd.Int(0, static_cast<int>(e.size()))));
      else if (kind == 2)
        text += words[static_cast<size_t>(rnd.Int(0, static_cast<int>(words.size()) - 1))] + " ";
      else
        text += rnd.Over(std::string(kAlphabet) + "  ", rnd.Int(0, 12));
    }
    RunState fast, lit;
    fast.WorkText = lit.WorkText = text;
    RemoveEntries(fast, entries);
    for (const std::string& e : entries) literal::RemovalS(lit, " " + e, static_cast<std::int32_t>(e.size()), false);
    ASSERT_EQ(Show(fast.WorkText), Show(lit.WorkText)) << ShowList(entries) << " on " << Show(text);
  }
}

// Word starts on long lines, where the count goes sixteen bytes at a time:
// every byte that starts no word, the bytes next to them in the code page,
// and line breaks now and then.
TEST(ListPasses, CountWordStartsOnLongLinesMatchesCallByCall) {
  RandomText rnd(17);
  // Holds the edges of the ranges that matter: "/" and ":" lie just outside the digits 0 to 9, and
  // 0x95 and 0x98 just outside the dashes 0x96 and 0x97. A comparison that is off by one then
  // changes the count.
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
    // SearchWord ends with a pass over the start of the text, and one is taken off after each
    // separator whether or not that pass counted. The running count for "раз два три" is 0, 0, 2;
    // for "5 раз два три", which starts with a digit, it is -1, -2, 0.
    for (const char* separator : {"\r\n", "\n", " "}) {
      literal::SearchWord(words, separator);
      --words.WordCount;
    }
    ASSERT_EQ(CountWordStarts(text), words.WordCount) << "CountWordStarts on " << Show(text);
  }
}

TEST(ListPasses, SearchEachCountsAndRemoveBytesMatchCallByCall) {
  RandomText rnd(13);
  const int n = oracle::PropertyIterations(3000);
  for (int i = 0; i < n; ++i) {
    const std::string text = rnd.Text(50);
    std::vector<std::string> patterns;
    const int count = rnd.Int(0, 6);
    for (int k = 0; k < count; ++k) patterns.push_back(rnd.Over(" .?!_\r\n-", rnd.Chance(70) ? 1 : rnd.Int(0, 3)));
    RunState fast, lit;
    fast.ScanText = lit.ScanText = text;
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
      --words.WordCount;
    }
    EXPECT_EQ(CountWordStarts(text), words.WordCount) << "CountWordStarts on " << Show(text);

    std::vector<std::string> bytes;
    for (const std::string& p : patterns)
      if (!p.empty()) bytes.push_back(p.substr(0, 1));
    fast.WorkText = lit.WorkText = text;
    RemoveBytes(fast, bytes);
    for (const std::string& p : bytes) literal::RemovalS(lit, p, 1, false);
    EXPECT_EQ(Show(fast.WorkText), Show(lit.WorkText)) << ShowList(bytes) << " on " << Show(text);

    // Step 1.1: the marks, then LF to a space and runs of spaces to one.
    fast.WorkText = lit.WorkText = text;
    RemoveMarksAndLineBreaks(fast, bytes);
    for (const std::string& p : bytes) literal::RemovalS(lit, p, 1, false);
    literal::RemovalS(lit, "\n", 1, true);
    literal::RemovalS(lit, "  ", 2, true);
    EXPECT_EQ(Show(fast.WorkText), Show(lit.WorkText)) << "step 1.1 " << ShowList(bytes) << " on " << Show(text);
    RunState copied;
    RemoveMarksAndLineBreaks(copied, text, bytes);
    EXPECT_EQ(Show(copied.WorkText), Show(lit.WorkText))
        << "step 1.1 from a copy " << ShowList(bytes) << " on " << Show(text);
    if (HasFailure()) return;
  }
}

// Goes through А to Я in code order, and that order decides which names survive. In "поэт А. Б.
// Иванов писал" both initials are gone before И is reached, so Иванов is removed. In "поэт А. С.
// Пушкин писал" П comes before С, so Пушкин still follows a full stop and is kept; "С. " is
// deleted afterwards.
void LiteralCapitals(RunState& lit) {
  for (int code = 0xC0; code <= 0xDF; ++code) {
    const char letter = static_cast<char>(code);
    literal::RemovalS(lit, std::string{letter, '.', ' '}, 3, false);
    literal::RemovalS(lit, std::string{letter, '.'}, 2, false);
    literal::RemovalC(lit, std::string{' ', letter});
    // RemovalC puts "_" before a capitalised word it keeps, which stops it from finding that word
    // again. The mark is cleared before the next letter, along with any "_" the text already had.
    literal::RemovalS(lit, "_", 1, false);
  }
}

TEST(ListPasses, RemoveCapitalisedWordsMatchesTheLetterLoop) {
  RandomText rnd(14);
  const int n = oracle::PropertyIterations(1500);
  for (int i = 0; i < n; ++i) {
    std::string text = rnd.Over(rnd.Chance(60) ? " . \xC0\xC1\xC8.\xE0\xE1 ?!_" : oracle::kAdversarial, rnd.Int(0, 50));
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
