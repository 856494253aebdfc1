// The search tool's string count and dictionary-group share, over the run
// state, with a recorder for the dialogs.

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/cp1251.h"
#include "search/search.h"

namespace orna {
namespace {

using cp1251::W;

// Runs the string count and the group share against a run state and a protocol made anew for each
// test, with a fixed clock and Russian regional settings. The dialog callback keeps the caption
// and text as UTF-8 together with the number of protocol lines written so far, which lets a test
// tell whether the dialog or the line came first. Texts and patterns are written as UTF-8
// literals, turned into CP1251 before the call, and the answers are turned back for comparison.
struct Dialog {
  std::string caption, text;
  size_t linesBefore;  // protocol lines written when the dialog showed
};

class SearchTest : public ::testing::Test {
 protected:
  FixedClock clock{LocalDateTime{2024, 12, 14, 9, 5, 7, 0}};
  Protocol protocol{clock, RegionalSettings::Russian()};
  RunState state;
  std::vector<Dialog> dialogs;
  // The callback reads protocol and writes dialogs at the moment it is called, so both are
  // declared above it and outlive it.
  ShowMessageFunction dialog = [this](const std::string& caption, const std::string& text) {
    dialogs.push_back({cp1251::ToUtf8(caption), cp1251::ToUtf8(text), protocol.Lines().size()});
  };
  const std::string srv = ORNA_FIXTURES_DIR "/lists/srv.qlv";

  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& line : protocol.Lines()) out.push_back(cp1251::ToUtf8(line.message));
    return out;
  }
  // Only the letter is converted here. The text goes through as it is, so the caller must pass it
  // in CP1251 already.
  std::optional<GroupShareResult> Share(GroupVariant variant, const char* letter, const std::string& text,
                                        const std::string& path) {
    return GroupShare(state, protocol, dialog, variant, W(letter), text, path);
  }
};

struct CountCase {
  const char* text;
  const char* pattern;
  int expected;
};

// The cases share one run state, so HitCount has to be set afresh by each call: a count that added
// up would fail at the second case, which expects 1 after 2.
TEST_F(SearchTest, CountsOccurrencesAsTheSearchPrimitiveDeletesThem) {
  // A match is deleted and the search starts again on what is left. In "aabb" the first "ab" goes,
  // the remaining "a" and "b" meet as "ab", and the count is 2; in "aaa" one "a" is left, so the
  // count is 1. A space between the hyphen and the line end prevents the joining.
  const CountCase cases[] = {
      {"aabb", "ab", 2},  // the deletion forms a second match
      {"aaa", "aa", 1},
      {"Слово и слово", "Слово", 1},  // case-sensitive
      {"a\tb a\xC2\xAC"
       "b",
       "a\tb", 0},  // tabs and "¬" are gone from the text
      {"a\tb", "ab", 1},
      {"ёлка и ещё", "ё", 2},      // no ё to е here, unlike a run
      {"сло-\r\nво", "слово", 1},  // joined at the line end
      {"сло- \r\nво", "слово", 0},
      {"ab", "abc", 0},
  };
  for (const CountCase& c : cases) {
    const auto label = CountString(state, protocol, dialog, W(c.pattern), W(c.text));
    ASSERT_TRUE(label) << c.text;
    EXPECT_EQ(state.HitCount, c.expected) << c.text << " / " << c.pattern;
    // The noun keeps one form for every number, so a single match also reads "1 совпадений".
    EXPECT_EQ(cp1251::ToUtf8(*label), "В исследуемом тексте найдено " + std::to_string(c.expected) + " совпадений");
  }
  EXPECT_TRUE(dialogs.empty());
  // A search that finds nothing still writes its line; the last case is the one named here.
  EXPECT_EQ(Messages().back(), "  Инструмент поиска обрабатывал образец \"abc\". Обнаружено 0 совпадений");
}

TEST_F(SearchTest, CountWarnsAboutAMissingPatternOrText) {
  EXPECT_FALSE(CountString(state, protocol, dialog, "", W("текст")));
  EXPECT_FALSE(CountString(state, protocol, dialog, W("образец"), ""));
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].caption, "Предупреждение");
  EXPECT_EQ(dialogs[0].text, "Предупреждение поиска: вы не ввели поисковый образец.");
  EXPECT_EQ(dialogs[1].text, "Предупреждение поиска: вы не ввели текст для поиска.");
  // Each dialog comes before its line.
  EXPECT_EQ(dialogs[0].linesBefore, 0u);
  // One line is there from the first call. A count of 2 would mean that the second warning wrote
  // its line before showing the dialog.
  EXPECT_EQ(dialogs[1].linesBefore, 1u);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"  Не задан образец для поиска", "  Не задан текст для поиска"}));
}

// Gives others + 1 words when first is a single word. The tail decides whether the last word has a
// separator after it.
std::string Words(const char* first, int others, const char* tail) {
  std::string text = first;
  for (int i = 0; i < others; ++i) text += " дом";
  return W(text + tail);
}

TEST_F(SearchTest, ShareOfOneGroupAmongAllWords) {
  // 1 of 128 is exactly 0.78125%, halfway between two values at four decimals; the label must show
  // 0,7812, with a decimal comma.
  const auto result = Share(GroupVariant::Listed, "ж", Words("жук", 127, "\r\n"), srv);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->groupCount, 1);
  EXPECT_EQ(result->wordCount, 128);
  EXPECT_EQ(cp1251::ToUtf8(result->label),
            "В исследуемом тексте найдено 1 (0,7812%) слов, принадлежащих к заданной группе");
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(protocol.Lines().empty());  // no line for a result
}

TEST_F(SearchTest, ShareCountsRemovedWordsAmongAllWordsAndBothCases) {
  // "и" is a service word and "Иван" a proper name: both leave the group
  // count but stay among the words. "Жук" after a full stop is kept and
  // counted in the upper-case pass; "Жаба" inside the sentence is a name.
  const auto result = Share(GroupVariant::Typed, "ж", W("дом. Жук жаба и Иван Жаба жир\r\n"), srv);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->wordCount, 7);
  // "жаба" and "жир" in lower case and "Жук" in upper case make three.
  EXPECT_EQ(result->groupCount, 3);
}

TEST_F(SearchTest, TooFewWordsStopsWithoutALine) {
  // A last word with no separator after it is not counted, so "жук дом" has one word and stops
  // here. The same text with a line end has two, and 1 of 2 gives the 50% below.
  EXPECT_FALSE(Share(GroupVariant::Typed, "ж", W("жук дом"), srv));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "Ошибка");
  // rfind with position 0 matches only at the start, so this checks how the message begins and
  // leaves its ending open.
  EXPECT_EQ(dialogs[0].text.rfind("Ошибка анализатора: количество слов в тексте слишком мало.", 0), 0u);
  EXPECT_TRUE(protocol.Lines().empty());
  const auto two = Share(GroupVariant::Typed, "ж", W("жук дом\r\n"), srv);
  ASSERT_TRUE(two);
  EXPECT_EQ(cp1251::ToUtf8(two->label), "В исследуемом тексте найдено 1 (50%) слов, принадлежащих к заданной группе");
}

TEST_F(SearchTest, LetterYoFindsNothingAfterNormalisation) {
  const auto result = Share(GroupVariant::Typed, "ё", W("ёж ёлка дом\r\n"), srv);
  ASSERT_TRUE(result);
  // The text has its "ё" turned into "е" before the count while the letter asked for stays "ё", so
  // nothing can match. Asking for "е" finds both "ёж" and "ёлка".
  EXPECT_EQ(result->groupCount, 0);
  EXPECT_EQ(Share(GroupVariant::Typed, "е", W("ёж ёлка дом\r\n"), srv)->groupCount, 2);
}

TEST_F(SearchTest, MissingServiceListIsReportedAndTheShareStillComes) {
  const auto result = Share(GroupVariant::Typed, "ж", W("жук дом жир\r\n"), "no-such-folder/srv.qlv");
  ASSERT_TRUE(result);
  // Without the list no service word can be taken out, but the share is still worked out: "жук"
  // and "жир" of three words.
  EXPECT_EQ(result->groupCount, 2);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "Ошибка");
  EXPECT_EQ(dialogs[0].text,
            "Ошибка поиска: не найден файл со списком служебных слов. Очистка не может быть выполнена надлежащим "
            "образом.");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"  Поиск не выполнен: не найден список служебных слов для "
                                                  "очистки. При анализе возможны погрешности"}));
}

TEST_F(SearchTest, ShareWarnsAboutTheVariantTheLetterAndTheText) {
  const std::string text = W("жук дом\r\n");
  // Each call lacks one thing only, so the order of the checks is not tested here. An empty letter
  // has two wordings: "не ввели" for the typed variant and "не выбрали" for the listed one.
  EXPECT_FALSE(Share(GroupVariant::None, "ж", text, srv));
  EXPECT_FALSE(Share(GroupVariant::Typed, "", text, srv));
  EXPECT_FALSE(Share(GroupVariant::Listed, "", text, srv));
  EXPECT_FALSE(Share(GroupVariant::Listed, "ж", "", srv));
  ASSERT_EQ(dialogs.size(), 4u);
  EXPECT_EQ(dialogs[0].text,
            "Предупреждение поиска: вы не выбрали ни один вариант поиска. Отметьте интересующий вас вариант и "
            "назначьте словарную группу, прежде чем запускать поиск.");
  EXPECT_EQ(dialogs[1].text, "Предупреждение поиска: вы не ввели поисковый образец.");
  EXPECT_EQ(dialogs[2].text, "Предупреждение поиска: вы не выбрали поисковый образец.");
  EXPECT_EQ(dialogs[3].text, "Предупреждение поиска: вы не ввели текст для поиска.");
  for (const Dialog& d : dialogs) EXPECT_EQ(d.caption, "Предупреждение");
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"  Не выбран вариант поиска словарной группы", "  Не задан образец для поиска",
                                      "  Не выбран образец для поиска", "  Не задан текст для поиска"}));
}

}  // namespace
}  // namespace orna
