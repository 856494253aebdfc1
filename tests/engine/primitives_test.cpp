// The six text primitives on the cases that pin down their edge rules.
#include <gtest/gtest.h>

#include "engine/passes/primitives.h"
#include "platform/cp1251.h"

namespace orna {
namespace {

using cp1251::W;

TEST(RemovalS, Table) {
  struct Case {
    std::string text, pattern;
    int count;
    bool replace;
    std::string want;
  } cases[] = {
      {"a,b,,c", ",", 1, false, "abc"},
      {"a\nb", "\n", 1, true, " a b"},  // a replacement, then the last iteration's
                                        // space at the start
      {"a    b", "  ", 2, true, " a b"},
      {"", "x", 1, true, " "},
      {"", "x", 1, false, ""},
      {"abc", "x", 1, true, " abc"},
      {"aab", "ab", 1, false, "b"},  // deleting "a" of "ab" forms "ab" again
      {"xyz", "y", 5, false, "x"},   // the count is cut to what remains
  };
  for (const Case& c : cases) {
    RunState s;
    s.WorkText = c.text;
    RemovalS(s, c.pattern, c.count, c.replace);
    EXPECT_EQ(s.WorkText, c.want) << c.text;
    s.KeywordText = c.text;
    RemovalSKW(s, c.pattern, c.count, c.replace);
    EXPECT_EQ(s.KeywordText, c.want) << "on the topic line: " << c.text;
  }
}

TEST(RemovalC, Table) {
  struct Case {
    std::string text, pattern, want;
  } cases[] = {
      {"  сказал. Иван ушел к Ивану ", " И", "  сказал. _Иван ушел к "},
      {"в Москве. Москва стоит", " М", "в стоит"},  // a removed word takes its full stop along
      {"что? Кто! Кот", " К", "что? _Кто! _Кот"},
      {"слово Конец", " К", "слово"},  // no space after the last word
      {" Кто", " К", ""},
      {"Кто Кот", " К", "Кто"},
  };
  for (const Case& c : cases) {
    RunState s;
    s.WorkText = W(c.text);
    RemovalC(s, W(c.pattern));
    EXPECT_EQ(cp1251::ToUtf8(s.WorkText), c.want) << c.text;
  }
}

TEST(RemovalC, WordOfMoreThanTheWindowLosesOnlyTheWindow) {
  RunState s;
  s.WorkText = "x " + W("Б") + std::string(300, 'a') + " y";
  RemovalC(s, W(" Б"));
  // The window holds the letter and 255 bytes; the rest of the word stays.
  EXPECT_EQ(s.WorkText, "x" + std::string(45, 'a') + " y");
}

TEST(Search, CountsAndDeletesIncludingJoinedOccurrences) {
  struct Case {
    std::string text, pattern;
    int hits;
    std::string left;
  } cases[] = {
      {"aabb", "ab", 2, ""}, {"aaa", "aa", 1, "a"},         {"abc", "", 0, "abc"},
      {"", "a", 0, ""},      {"a.b...c", "...", 1, "a.bc"},
  };
  for (const Case& c : cases) {
    RunState s;
    s.ScanText = c.text;
    s.HitCount = 10;  // the caller resets; calls add up
    Search(s, c.pattern);
    EXPECT_EQ(s.HitCount, 10 + c.hits) << c.text;
    EXPECT_EQ(s.ScanText, c.left) << c.text;
  }
}

TEST(SearchWord, Table) {
  struct Case {
    std::string text, separator;
    int words;
  } cases[] = {
      {"один два 3 четыре", " ", 3},
      {"а\r\n-б", "\r\n", 2},  // the LF is examined, not the hyphen
      {"a  b", " ", 2},        // a space before a space does not count; the last pass does
      {"a -b", " ", 1},
      {"a ", " ", 2},   // a space at the very end counts (byte 0)
      {"", " ", 1},     // the last pass on an empty text counts
      {"5 a", " ", 1},  // the last pass finds a digit first
      {"a\x96"
       "b c",
       " ", 2},
  };
  for (const Case& c : cases) {
    RunState s;
    s.ScanText = W(c.text);
    SearchWord(s, c.separator);
    EXPECT_EQ(s.WordCount, c.words) << c.text;
  }
}

TEST(SearchWord, TheStepCountingSequence) {
  auto count = [](const std::string& text) {
    RunState s;
    s.ScanText = W(text);
    for (const char* sep : {"\r\n", "\n", " "}) {
      SearchWord(s, sep);
      --s.WordCount;
    }
    return s.WordCount;
  };
  EXPECT_EQ(count("раз два три"), 2);
  EXPECT_EQ(count("раз два три\r\n"), 3);
  EXPECT_EQ(count("5 раз два три"), 0);
  EXPECT_EQ(count("\r\n\r\n\r\n"), 3);
}

TEST(SearchLetter, CountsLowerAndAllCapitalStartsOnce) {
  RunState s;
  s.ScanText = W(" предлог ПРЕДМЕТ Предел");
  s.LowGroupCount = 5;
  SearchLetter(s, W(" пре"), GroupCounter::Low);
  EXPECT_EQ(s.HitCount, 2);
  EXPECT_EQ(s.LowGroupCount, 7);
  EXPECT_EQ(cp1251::ToUtf8(s.ScanText), "редлогРЕДМЕТ Предел");

  s.ScanText = W(" предлог");
  s.HighGroupCount = 0;
  SearchLetter(s, W(" пр"), GroupCounter::High);
  SearchLetter(s, W(" пре"), GroupCounter::High);
  EXPECT_EQ(s.HighGroupCount, 1) << "the first entry takes the word";
  EXPECT_EQ(s.HitCount, 0) << "HitCount holds the last call's hits";

  s.ScanText = W(" ёлка Ёж");
  SearchLetter(s, W(" ё"), GroupCounter::Tool);
  EXPECT_EQ(s.ToolGroupCount, 2) << "ё upper-cases to Ё";
}

}  // namespace
}  // namespace orna
