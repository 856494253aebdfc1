/*
 * Runs tables of short texts through text cleaning, the first preprocessing steps and the cleaning
 * of file names. Inputs are written as UTF-8, turned into Windows-1251 by W, and the results
 * turned back before comparing, so a failure prints readable text.
 */
#include <gtest/gtest.h>

#include "engine/run/file_name_topic.h"
#include "engine/passes/normalisation.h"
#include "engine/run/preprocessing.h"
#include "platform/cp1251.h"

namespace orna {
namespace {

using cp1251::W;

TEST(NormaliseText, Table) {
  // Joining at the inner hyphen of x--\r\n\r\ny leaves x-\r\ny, which must be joined again to give
  // xy.
  struct Case {
    std::string in, want;
  } cases[] = {
      {"сло-\r\nво", "слово"},
      {"сло- \r\nво", "сло- \r\nво"},
      {"а-\r", "а"},           // a CR that ends the text
      {"x--\r\n\r\ny", "xy"},  // the join forms a second hyphen-CR pair
      {"Ёлка ещё", "Елка еще"},
      {"a\tb\xC2\xAC"
       "c",
       "abc"},
      {"конец…", "конец."},
  };
  for (const Case& c : cases) {
    std::string t = W(c.in);
    NormaliseText(t);
    EXPECT_EQ(cp1251::ToUtf8(t), c.want) << c.in;
  }
  std::string clean = W("ещё…\t");
  CleanText(clean);
  EXPECT_EQ(cp1251::ToUtf8(clean), "ещё…") << "the search tool's cleaning keeps ё and …";
}

TEST(Preprocessing, StageOneSteps) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"поэт А. Б. Иванов писал", "  поэт писал"},
      {"поэт А. С. Пушкин писал", "  поэт Пушкин писал"},
      {"сказал. Иван ушел", "  сказал. Иван ушел"},
      {"Первое слово тут", "  слово тут"},
      {"слово - слово, слово-слово", "  слово слово словослово"},
      {"в США. Потом", "  в"},
      {"a_b\r\nc", "  ab c"},
      {"текст кончается Словом", "  текст кончается"},
      {"и конец ВУЗ.", "  и конец"},
  };
  for (const Case& c : cases) {
    RunState s;
    s.WorkText = W(c.in);
    // The second step works on what the first left in WorkText; a fresh RunState keeps one case
    // from affecting the next.
    RemovePunctuationAndLineBreaks(s);
    RemoveInitialsAndProperNames(s);
    EXPECT_EQ(cp1251::ToUtf8(s.WorkText), c.want) << c.in;
  }
}

TEST(FileNameTopic, CleaningTable) {
  // Results are compared in lower case. An upper-case .TXT is kept, while a.txt.txt loses both
  // endings.
  struct Case {
    std::string name, want;
  } cases[] = {
      {"Отчёт_за_2023-й год.txt", "  отчёт за 2023й год"},
      {"a__b.txt", "  a  b"},
      {"СТАТЬЯ.TXT", "  статья.txt"},
      {"a.txt.txt", "  a"},
      {"«мир» (1).txt", "  мир 1"},
  };
  for (const Case& c : cases) {
    RunState s;
    EXPECT_EQ(cp1251::ToUtf8(cp1251::Lower(CleanFileNameTopic(s, W(c.name)))), c.want) << c.name;
  }
}

}  // namespace
}  // namespace orna
