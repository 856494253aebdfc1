// Whole analysis runs on the fast engine against runs on the literal one:
// every protocol line, dialog and window change, and every member of the run
// state after each run, on random Russian-like texts made to hit the fixture
// lists, the initials and names removal and the joins between words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "tests/oracle/random_text.h"
#include "tests/oracle/whole_run.h"

namespace orna {
namespace {

using oracle::RandomText;

// Pieces of words: the fixture lists' groups, endings, capitals and initials,
// service words, and the bytes that make joins.
const std::vector<std::string>& Pieces() {
  static const std::vector<std::string> pieces = [] {
    std::vector<std::string> p;
    for (const char* utf8 :
         {"инф", "кон", "сис", "орг", "рег",  "тех",    "фун", "ста",  "про", "пре", "уст", "опр",  "обе",  "ход",
          "дел", "вид", "мир", "сво", "жи",   "гов",    "зна", "сказ", "бы",  "дом", "рук", "глаз", "ать",  "ение",
          "ый",  "ого", "ия",  "ет",  "о",    "а",      "е",   "и",    "ы",   "ПРО", "ХОД", "Инф",  "Иван", "Петр",
          "А.",  "Б.",  "И.",  "С.",  "США.", "Москва", "в",   "и",    "не",  "на",  "что", "как"})
      p.push_back(cp1251::W(utf8));
    return p;
  }();
  return pieces;
}

std::string RandomRussianText(RandomText& rnd, int minBytes) {
  const std::vector<std::string>& pieces = Pieces();
  std::string text;
  const int longest = rnd.Int(2, 6);  // longer words lean to the formal styles
  while (static_cast<int>(text.size()) < minBytes) {
    const int parts = rnd.Int(1, longest);
    for (int k = 0; k < parts; ++k)
      text += pieces[static_cast<size_t>(rnd.Int(0, static_cast<int>(pieces.size()) - 1))];
    const int sep = rnd.Int(0, 99);
    if (sep < 70)
      text += " ";
    else if (sep < 78)
      text += ". ";
    else if (sep < 82)
      text += ", ";
    else if (sep < 86)
      text += "\r\n";
    else if (sep < 88)
      text += "  ";
    else if (sep < 90)
      text += " - ";
    else if (sep < 92)
      text += "-\r\n";
    else if (sep < 94)
      text += " _";
    else if (sep < 96)
      text += "! ";
    else if (sep < 98)
      text += " 1";
    else
      text += "? ";
  }
  return text;
}

std::string RandomTopic(RandomText& rnd) {
  const int kind = rnd.Int(0, 4);
  if (kind == 0) return " ";
  if (kind == 1) return cp1251::W("система управления");
  if (kind == 2) return cp1251::W("(ход) «дела», мир-жизнь");
  if (kind == 3) return cp1251::W("глаз руки дом");
  return cp1251::W("провод");
}

TEST(WholeRuns, FastAndLiteralEnginesLeaveTheSameRecord) {
  RandomText rnd(21);
  const int n = oracle::PropertyIterations(20);
  for (int i = 0; i < n; ++i) {
    std::vector<orna_oracle::RunInput> runs;
    for (int k = 0; k < 2; ++k) {
      orna_oracle::RunInput in;
      // Mostly long enough for every stage; now and then too short.
      in.text = RandomRussianText(rnd, rnd.Chance(90) ? 6000 : 3000);
      in.topic = RandomTopic(rnd);
      in.listsDir = ORNA_FIXTURE_LISTS_DIR;
      in.quiet = rnd.Chance(50);
      runs.push_back(std::move(in));
    }
    const orna_oracle::RunRecord fast = orna_oracle::RunFast(runs);
    const orna_oracle::RunRecord literal = orna_oracle::RunLiteral(runs);
    ASSERT_EQ(fast.events.size(), literal.events.size()) << "case " << i;
    for (size_t e = 0; e < fast.events.size(); ++e)
      ASSERT_EQ(cp1251::ToUtf8(fast.events[e]), cp1251::ToUtf8(literal.events[e])) << "case " << i << ", event " << e;
  }
}

}  // namespace
}  // namespace orna
