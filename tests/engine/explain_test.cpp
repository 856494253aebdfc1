// The explanation of a run: the marked words, their agreement with the run's
// own sums, and the profile along a long text.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <regex>

#include "engine/explain.h"
#include "engine/file_name_topic.h"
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

std::vector<Mark> MarksOf(const std::string& cp1251Text, const Explanation& e) {
  std::vector<Mark> out;
  for (const ExplainMark& m : e.marks)
    out.push_back({cp1251::ToUtf8(cp1251Text.substr(m.start, m.length)), m.kind, cp1251::ToUtf8(e.GroupOf(m)), m.joined});
  return out;
}

// The sum a group step wrote to the protocol ("  Шаг 3.1 - выполнен. Сумма - N. ..."), or -1.
int ProtocolSum(const std::vector<std::string>& utf8Lines, const std::string& step) {
  const std::regex line("  Шаг " + std::regex_replace(step, std::regex("\\."), "\\.") + " - выполнен\\. Сумма - (\\d+)\\.");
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
  const std::string text = cp1251::FromUtf8(
      "Он видел информацию и МИР, а также конструкцию.\r\nПо-мирному ко машина. ИНФО «инфа» Мирный");
  const Explanation e = Explain(text, {}, fx.options, fx.state.StartDir);
  const std::vector<Mark> want = {
      {"видел", MarkKind::Strong, "вид", false},
      {"информацию", MarkKind::Weak, "инф", false},
      {"информацию", MarkKind::Strong, "инф", false},
      {"и", MarkKind::Service, "и", false},
      {"а", MarkKind::Service, "а также", false},
      {"также", MarkKind::Service, "а также", false},
      {"конструкцию", MarkKind::Weak, "кон", false},
      {"ко", MarkKind::Weak, "коа", true},
      {"машина", MarkKind::Weak, "ма", false},
      {"ИНФО", MarkKind::Weak, "инф", false},
      {"ИНФО", MarkKind::Strong, "инф", false},
      {"инфа", MarkKind::Weak, "инф", false},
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
    text += "Иван И. Петров сказал: мирная информация, и конь-огонь ходит.\r\nКонтора по-мирному "
            "— это «ИНФОРМАЦИЯ» и мир-инф и кон\r\nинфор-\r\nмация мир--\r\n\r\nный ко\t\xC2\xACнь\r\n";
  const RunOutcome outcome = fx.Run(text, "тема");
  ASSERT_TRUE(outcome.passedChecks);
  const Explanation e = Explain(cp1251::FromUtf8(text), ReliableGroupsOf(outcome.steps), fx.options, fx.state.StartDir);
  EXPECT_EQ(e.weak, ProtocolSum(fx.Lines(), "3.1"));
  EXPECT_EQ(e.strong, ProtocolSum(fx.Lines(), "3.2"));
  EXPECT_GT(e.weak, 0);
  EXPECT_GT(e.strong, 0);
}

TEST(Explain, ReliableGroupsAreMarkedWhenTheRunTookThem) {
  RunFixture fx;
  WriteLists(fx);
  const std::string text = cp1251::FromUtf8("ходок мирный ходил выход");
  const Explanation e = Explain(text, {cp1251::FromUtf8("ход"), cp1251::FromUtf8("мир")}, fx.options, fx.state.StartDir);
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
  const Explanation e = Explain(text, {}, fx.options, fx.state.StartDir, settings);
  EXPECT_EQ(e.words, 4000u);
  struct Want {
    std::uint32_t firstWord;
    Fixed4 difference;
  };
  // Windows of 1000 words every 500: all weak, half and half, all strong.
  const std::vector<Want> want = {{0, 1000000}, {500, 1000000}, {1000, 1000000}, {1500, 0},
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

// Over the labelled corpus beside the sources, with the shipped lists: the
// weak and strong counts equal the sums of steps 3.1 and 3.2 in every run,
// and every mark stands at a word of the text that begins with its group,
// except those marked joined, whose causes are tallied and printed.
TEST(ExplainCorpus, AgreesWithTheRunOnEveryText) {
  const std::filesystem::path corpus = std::filesystem::path(ORNA_TEST_DATA_DIR) / ".." / ".." / "shared" / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no ../shared/corpus";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  RunFixture fx;
  fx.options.listsDir = (std::filesystem::path(ORNA_TEST_DATA_DIR) / ".." / "lists").string();
  std::map<std::string, int> causes;
  std::map<std::string, std::vector<std::string>> examples;
  int runs = 0, marks = 0, joined = 0, textsWithJoins = 0;
  for (const auto& path : files) {
    const TextLoadResult loaded = LoadTextFile(path.string());
    ASSERT_EQ(loaded.status, TextLoadStatus::Ok) << path;
    const std::string topic = FileNameTopicLine(fx.state, cp1251::FromUtf8(path.filename().string()));
    const RunOutcome outcome = fx.Run(cp1251::ToUtf8(loaded.text), cp1251::ToUtf8(topic), true);
    const int low = ProtocolSum(fx.Lines(), "3.1"), high = ProtocolSum(fx.Lines(), "3.2");
    const Explanation e = Explain(loaded.text, ReliableGroupsOf(outcome.steps), fx.options, fx.state.StartDir);
    if (low >= 0) {
      ++runs;
      EXPECT_EQ(e.weak, low) << path;
      EXPECT_EQ(e.strong, high) << path;
    }
    const std::string& t = loaded.text;
    int joinedHere = 0;
    for (const ExplainMark& m : e.marks) {
      if (m.kind == MarkKind::Service) continue;
      ++marks;
      ASSERT_LE(m.start + m.length, t.size());
      const std::string& group = e.GroupOf(m);
      const std::string upper = cp1251::Upper(group);
      std::string at = t.substr(m.start, group.size());
      for (char& c : at) c = c == '\xB8' ? '\xE5' : c == '\xA8' ? '\xC5' : c;
      const bool begins = at == group || at == upper;
      EXPECT_EQ(begins, !m.joined) << path << " at " << m.start;
      if (begins) continue;
      ++joined;
      ++joinedHere;
      // Why the word the run counted is not the word a reader sees there.
      const std::string piece = t.substr(m.start, 40);
      std::string cause = "the remaining letters of a word counted before joined this one";
      if (piece.find("-\r\n") != std::string::npos && piece.find("-\r\n") < group.size() + 2)
        cause = "a word hyphenated at a line end, joined by the normalisation";
      else if (m.length < group.size() && m.start + m.length < t.size() &&
               std::string(",:\";()[]-\xAB\xBB\x91\x92{}<>").find(t[m.start + m.length]) != std::string::npos)
        cause = "a punctuation mark inside the word, removed so that its pieces joined";
      ++causes[cause];
      if (examples[cause].size() < 3)
        examples[cause].push_back(path.filename().string() + ": «" + cp1251::ToUtf8(piece.substr(0, 20)) + "» as " +
                                  cp1251::ToUtf8(group));
    }
    textsWithJoins += joinedHere > 0;
  }
  std::cout << files.size() << " texts, " << runs << " runs with steps 3.1 and 3.2, " << marks
            << " weak, strong and reliable marks, " << joined << " of them joined, in " << textsWithJoins
            << " texts\n";
  for (const auto& [cause, n] : causes) {
    std::cout << "  " << n << " × " << cause << "\n";
    for (const std::string& ex : examples[cause]) std::cout << "      " << ex << "\n";
  }
}

}  // namespace
}  // namespace orna::testing
