// The explanation of a run: the marked words, their agreement with the run's
// own sums, and the profile along a long text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <tuple>

#include "engine/explain/explain.h"
#include "engine/run/file_name_topic.h"
#include "engine/passes/list_passes.h"
#include "engine/run/run_trace.h"
#include "platform/text_file.h"
#include "tests/support/recording_host.h"

namespace orna::testing {
namespace {

struct Mark {
  std::string word;  // UTF-8, the marked characters of the text
  MarkKind kind;
  std::string group;
  bool joined;
  bool operator==(const Mark&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Mark& m) {
  return os << "{" << m.word << " " << MarkKindName(m.kind) << " " << m.group << (m.joined ? " joined" : "") << "}";
}

std::string Repeated(const std::string& piece, size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

std::vector<Mark> MarksOf(const std::string& cp1251Text, const Explanation& e) {
  std::vector<Mark> out;
  for (const ExplainMark& m : e.marks)
    out.push_back(
        {cp1251::ToUtf8(cp1251Text.substr(m.start, m.length)), m.kind, cp1251::ToUtf8(e.GroupOf(m)), m.joined});
  return out;
}

// The explanation of text through a run of it that keeps its trace, as every
// host explains: a text too short for the input checks is explained as if
// its stage 1 had run.
Explanation ExplainRun(RunFixture& fx, const std::string& cp1251Text, const std::vector<std::string>& reliable = {},
                       const ExplainSettings& settings = {}, RunOutcome* outcome = nullptr) {
  RunTrace trace;
  fx.options.trace = &trace;
  const RunOutcome out = fx.Run(cp1251::ToUtf8(cp1251Text), " ", true);
  fx.options.trace = nullptr;
  if (outcome) *outcome = out;
  return Explain(cp1251Text, trace, reliable.empty() ? ReliableGroupsOf(out.steps) : reliable, settings);
}

// The sum a group step wrote to the protocol ("  Шаг 3.1 - выполнен. Сумма - N. ..."), or -1.
int ProtocolSum(const std::vector<std::string>& utf8Lines, const std::string& step) {
  const std::regex line("  Шаг " + std::regex_replace(step, std::regex("\\."), "\\.") +
                        " - выполнен\\. Сумма - (\\d+)\\.");
  for (const std::string& l : utf8Lines) {
    std::smatch m;
    if (std::regex_search(l, m, line)) return std::stoi(m[1]);
  }
  return -1;
}

TEST(Explain, MarksEachKindAtItsWordInTheLoadedText) {
  RunFixture fx;
  // Capitalised words go with the preprocessing (МИР, Мирный) unless they
  // begin a sentence (ИНФО). The weak list takes машина first; its deletion joins "ашина" to "ко",
  // which the later entry коа then takes: a mark whose word does not begin
  // with its group.
  WriteLists(fx, {"инф", "кон", "ма", "коа"}, {"вид", "мир", "инф"});
  fx.WriteList("srv.qlv", {"и ", "а также "});
  const std::string text =
      cp1251::FromUtf8("Он видел информацию и МИР, а также конструкцию.\r\nПо-мирному ко машина. ИНФО «инфа» Мирный");
  const Explanation e = ExplainRun(fx, text);
  const std::vector<Mark> want = {
      {"видел", MarkKind::Strong, "вид", false},      {"информацию", MarkKind::Weak, "инф", false},
      {"информацию", MarkKind::Strong, "инф", false}, {"и", MarkKind::Service, "и", false},
      {"а", MarkKind::Service, "а также", false},     {"также", MarkKind::Service, "а также", false},
      {"конструкцию", MarkKind::Weak, "кон", false},  {"ко", MarkKind::Weak, "коа", true},
      {"машина", MarkKind::Weak, "ма", false},        {"ИНФО", MarkKind::Weak, "инф", false},
      {"ИНФО", MarkKind::Strong, "инф", false},       {"инфа", MarkKind::Weak, "инф", false},
      {"инфа", MarkKind::Strong, "инф", false},
  };
  EXPECT_EQ(MarksOf(text, e), want);
  EXPECT_EQ(e.weak, 6);
  EXPECT_EQ(e.strong, 4);
  EXPECT_EQ(e.joined, 1);
  EXPECT_TRUE(e.profile.empty());
}

TEST(Explain, CountsEqualTheSumsTheRunWrote) {
  RunFixture fx;
  WriteLists(fx, {"инф", "ко"}, {"мир", "кон"}, {"инф"}, {"мир"}, {"ход", "0.3", "мир", "2"});
  // Line breaks, punctuation, names, initials, hyphens (at line ends too),
  // tabs and "¬", all of which the preprocessing takes out or joins, among
  // the counted words.
  std::string text;
  for (int i = 0; i < 60; ++i)
    text +=
        "Иван И. Петров сказал: мирная информация, и конь-огонь ходит.\r\nКонтора по-мирному "
        "— это «ИНФОРМАЦИЯ» и мир-инф и кон\r\nинфор-\r\nмация мир--\r\n\r\nный ко\t\xC2\xACнь\r\n";
  RunTrace trace;
  fx.options.trace = &trace;
  const RunOutcome outcome = fx.Run(text, "тема");
  fx.options.trace = nullptr;
  ASSERT_TRUE(outcome.passedChecks);
  const Explanation e = Explain(cp1251::FromUtf8(text), trace, ReliableGroupsOf(outcome.steps));
  EXPECT_EQ(e.weak, ProtocolSum(fx.Lines(), "3.1"));
  EXPECT_EQ(e.strong, ProtocolSum(fx.Lines(), "3.2"));
  EXPECT_GT(e.weak, 0);
  EXPECT_GT(e.strong, 0);
}

TEST(Explain, ReliableGroupsAreMarkedWhenTheRunTookThem) {
  RunFixture fx;
  WriteLists(fx);
  const std::string text = cp1251::FromUtf8("ходок мирный ходил выход");
  const Explanation e = ExplainRun(fx, text, {cp1251::FromUtf8("ход"), cp1251::FromUtf8("мир")});
  std::vector<Mark> reliable;
  for (const Mark& m : MarksOf(text, e))
    if (m.kind == MarkKind::Reliable) reliable.push_back(m);
  const std::vector<Mark> want = {{"ходок", MarkKind::Reliable, "ход", false},
                                  {"мирный", MarkKind::Reliable, "мир", false},
                                  {"ходил", MarkKind::Reliable, "ход", false}};
  EXPECT_EQ(reliable, want);
}

TEST(Explain, ProfileWindowsAlongALongText) {
  RunFixture fx;
  WriteLists(fx);
  // 2000 weak words, then 2000 strong ones, six letters each.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "информ ";
  for (int i = 0; i < 2000; ++i) text += "мирный ";
  text = cp1251::FromUtf8(text);
  ExplainSettings settings;
  const Explanation e = ExplainRun(fx, text, {}, settings);
  EXPECT_EQ(e.words, 4000u);
  struct Want {
    std::uint32_t firstWord;
    Fixed4 difference;
  };
  // Windows of 1000 words every 500: all weak, half and half, all strong.
  const std::vector<Want> want = {{0, 1000000},     {500, 1000000},   {1000, 1000000}, {1500, 0},
                                  {2000, -1000000}, {2500, -1000000}, {3000, -1000000}};
  ASSERT_EQ(e.profile.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const ProfileWindow& w = e.profile[i];
    EXPECT_EQ(w.firstWord, want[i].firstWord);
    EXPECT_EQ(w.start, want[i].firstWord * 7);
    EXPECT_EQ(w.end, w.start + 1000 * 7 - 1);
    EXPECT_EQ(w.shareDifference, want[i].difference) << i;
    EXPECT_EQ(w.avgWordLength, 60000) << i;  // 6 letters a word: the spaces are service symbols
  }

  // A window that does not fit a whole number of times: the last one ends with the text.
  settings.windowWords = 1500;
  const std::vector<ProfileWindow> wide = ProfileOf(text, e.marks, {"."}, settings);
  ASSERT_EQ(wide.size(), 5u);
  EXPECT_EQ(wide.back().firstWord, 2500u);
  EXPECT_EQ(wide.back().end, static_cast<std::uint32_t>(text.size() - 1));

  // Up to 3000 words, no profile.
  settings.windowWords = 1000;
  EXPECT_TRUE(ProfileOf(text.substr(0, 3000 * 7), e.marks, {}, settings).empty());
}

// The words the profile cuts a text into and the service symbols it counts
// in each window, against a byte-by-byte reading, on random texts of the
// bytes that matter (blanks, marks, digits, letters of both alphabets, "ё").
TEST(Explain, ProfileWindowsAgreeWithAPlainReadingOfTheText) {
  const std::string alphabet = std::string(" \t\r\n.,-0Az\xC0\xE0\xFF\xB8\xA8\x85_") + '\0';
  const std::vector<std::string> punctuation = {".", ","};
  std::mt19937 random(20261217);
  for (int round = 0; round < 300; ++round) {
    std::string text(20 + random() % 700, ' ');
    // Long stretches of one kind as well as noise, so that runs cross the
    // sixteen-byte blocks in every way.
    for (char& c : text) c = random() % 4 == 0 ? alphabet[random() % alphabet.size()] : "\xE0\xE0 "[random() % 3];
    std::vector<std::uint32_t> starts, ends;
    for (size_t i = 0; i < text.size();) {
      const auto blank = [&](size_t k) { return std::string(" \t\r\n").find(text[k]) != std::string::npos; };
      while (i < text.size() && blank(i)) ++i;
      const size_t from = i;
      bool word = false;
      for (; i < text.size() && !blank(i); ++i) word = word || IsWordByte(static_cast<unsigned char>(text[i]));
      if (word) {
        starts.push_back(static_cast<std::uint32_t>(from));
        ends.push_back(static_cast<std::uint32_t>(i));
      }
    }
    ExplainSettings settings;
    settings.windowWords = 10;
    settings.minimumWords = 11;
    std::uint32_t words = 0;
    const std::vector<ProfileWindow> profile = ProfileOf(text, {}, punctuation, settings, &words);
    ASSERT_EQ(words, starts.size()) << round;
    if (starts.size() <= settings.minimumWords) {
      EXPECT_TRUE(profile.empty());
      continue;
    }
    ASSERT_FALSE(profile.empty());
    for (const ProfileWindow& w : profile) {
      ASSERT_EQ(w.start, starts[w.firstWord]) << round;
      ASSERT_EQ(w.end, ends[w.firstWord + w.words - 1]) << round;
      std::int64_t service = 0;
      for (std::uint32_t k = w.start; k < w.end; ++k)
        service += std::string(".,\r\n ").find(text[k]) != std::string::npos;
      const std::int64_t wordStarts = std::max(1, CountWordStarts(" " + text.substr(w.start, w.end - w.start)));
      EXPECT_EQ(w.avgWordLength, Fixed4Quotient(w.end - w.start - service, wordStarts)) << round << " at " << w.start;
    }
  }
}

// The explanation is made from what the run read, never from the lists as
// they are later: lists changed or gone after the run change nothing.
TEST(Explain, ListsChangedAfterTheRunDoNotChangeIt) {
  RunFixture fx;
  WriteLists(fx, {"инф", "кон"}, {"мир", "вид"});
  fx.WriteList("srv.qlv", {"и ", "а также "});
  const std::string text = cp1251::FromUtf8(Repeated("Он видел информацию и мир, а также конструкцию. ", 6000));
  for (const char* topic : {"тема", ""}) {  // a whole run, and one stopped at its input checks
    RunTrace trace;
    fx.options.trace = &trace;
    const RunOutcome outcome = fx.Run(cp1251::ToUtf8(text), topic, true);
    fx.options.trace = nullptr;
    const Explanation before = Explain(text, trace, ReliableGroupsOf(outcome.steps));
    fx.WriteList("letterslow.qlv", {"мир"});
    fx.RemoveList("srv.qlv");
    fx.RemoveList("punct.qlv");
    const Explanation after = Explain(text, trace, ReliableGroupsOf(outcome.steps));
    EXPECT_EQ(MarksOf(text, after), MarksOf(text, before)) << topic;
    EXPECT_GT(before.weak, 0) << topic;
    EXPECT_EQ(after.weak, before.weak) << topic;
    EXPECT_EQ(after.groups, before.groups) << topic;
    WriteLists(fx, {"инф", "кон"}, {"мир", "вид"});
    fx.WriteList("srv.qlv", {"и ", "а также "});
  }
}

// The explanation that gives the trace back as it goes is the explanation
// that only reads it, and asks for the text only once it holds nothing of
// the trace but its lists: a service list of whole words (told in text
// order) and one of other entries (told in list order), a run stopped at its
// input checks, the reliable groups, a profile.
TEST(Explain, SpendingTheTraceGivesTheSameExplanation) {
  struct Case {
    const char* name;
    std::vector<std::string> service;
    const char* topic;
    std::vector<std::string> reliable;
  };
  const std::vector<Case> cases = {
      {"whole words", {"и ", "а также "}, "тема", {}},
      {"other entries", {"и", "а также ", "ко"}, "тема", {}},
      {"stopped at its checks", {"и ", "а также "}, "", {}},
      {"reliable groups", {"и ", "а также "}, "тема", {cp1251::FromUtf8("инф"), cp1251::FromUtf8("мир")}},
  };
  const std::string text = cp1251::FromUtf8(
      Repeated("Он видел информацию и мир, а также конструкцию.\r\nИНФО ко машина и мирный вид. ", 60000));
  for (const Case& c : cases) {
    RunFixture fx;
    WriteLists(fx, {"инф", "кон", "ма", "коа"}, {"мир", "вид", "инф"});
    fx.WriteList("srv.qlv", c.service);
    RunTrace trace;
    fx.options.trace = &trace;
    const RunOutcome outcome = fx.Run(cp1251::ToUtf8(text), c.topic, true);
    fx.options.trace = nullptr;
    const std::vector<std::string> reliable = c.reliable.empty() ? ReliableGroupsOf(outcome.steps) : c.reliable;
    const Explanation read = Explain(text, trace, reliable);
    int asked = 0;
    const Explanation spent = ExplainSpending(
        [&]() -> std::string_view {
          if (asked++ == 0 && trace.preprocessed) {
            EXPECT_TRUE(trace.serviceWordsRemoved.empty() && trace.weak.located.hits.empty() &&
                        trace.strong.located.hits.empty() && trace.workText.empty())
                << c.name;
            EXPECT_TRUE(trace.normalised.KeepsAll() && trace.withoutMarks.KeepsAll() &&
                        trace.withoutCapitals.KeepsAll() && trace.withoutServiceWords.KeepsAll())
                << c.name;
          }
          return text;
        },
        trace, reliable);
    EXPECT_GT(asked, 0) << c.name;
    EXPECT_EQ(MarksOf(text, spent), MarksOf(text, read)) << c.name;
    ASSERT_EQ(spent.marks.size(), read.marks.size()) << c.name;
    for (size_t i = 0; i < read.marks.size(); ++i) {
      ASSERT_EQ(spent.marks[i].start, read.marks[i].start) << c.name << " " << i;
      ASSERT_EQ(spent.marks[i].group, read.marks[i].group) << c.name << " " << i;
    }
    EXPECT_GT(read.weak, 0) << c.name;
    EXPECT_EQ(spent.groups, read.groups) << c.name;
    EXPECT_EQ(std::tie(spent.weak, spent.strong, spent.joined, spent.words),
              std::tie(read.weak, read.strong, read.joined, read.words))
        << c.name;
    ASSERT_EQ(spent.profile.size(), read.profile.size()) << c.name;
    EXPECT_FALSE(read.profile.empty()) << c.name;
    for (size_t i = 0; i < read.profile.size(); ++i)
      EXPECT_EQ(std::tie(spent.profile[i].start, spent.profile[i].end, spent.profile[i].shareDifference,
                         spent.profile[i].avgWordLength),
                std::tie(read.profile[i].start, read.profile[i].end, read.profile[i].shareDifference,
                         read.profile[i].avgWordLength))
          << c.name << " " << i;
  }
}

}  // namespace
}  // namespace orna::testing
