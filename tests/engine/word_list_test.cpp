#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/lists/word_list.h"
#include "platform/text_file.h"

namespace orna {
namespace {

class ListFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    path_ = std::filesystem::temp_directory_path() /
            ("orna-list-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ofstream(path_, std::ios::binary) << bytes;
    return path_.string();
  }
  std::vector<std::string> Entries(const std::string& bytes) {
    ListFile f;
    std::string error;
    EXPECT_TRUE(f.Open(Write(bytes), error));
    std::vector<std::string> out;
    std::string e;
    while (f.NextEntry(e)) out.push_back(e);
    return out;
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_;
};

TEST_F(ListFileTest, EntriesAsTheReaderDeliversThem) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Entries("pre\r\n\r\n  pri\r\npro  \r\n"), (V{"pre", "pri", "pro  "}));
  EXPECT_EQ(Entries("a\nb"), (V{"a", "b"}));       // LF ends, last line without a break
  EXPECT_EQ(Entries("a\rb\rc\r\n"), (V{"abc"}));   // a CR without LF is dropped
  EXPECT_EQ(Entries("\t x \t\r\n"), (V{"x \t"}));  // leading blanks skipped, trailing kept
  EXPECT_EQ(Entries("a\r\nb\x1A"
                    "c\r\nd\r\n"),
            (V{"a", "b"}));  // Ctrl-Z ends the list
  EXPECT_EQ(Entries(""), V{});
  EXPECT_EQ(Entries(" \r\n\t\r\n"), V{});
  EXPECT_EQ(Entries(std::string(300, 'x')), V{std::string(300, 'x')});
}

// The entries kept between lists of the same bytes are those the reader
// delivers, from the start of the list wherever it stands; other bytes,
// even of the same length, are parsed afresh, and so is a large list.
TEST(ListFileEntries, KeptOnlyForTheSameBytes) {
  using V = std::vector<std::string>;
  const auto entries = [](const std::string& bytes, bool readOne = false) {
    ListFile list;
    list.OpenBytes(bytes);
    std::string first;
    if (readOne) list.NextEntry(first);
    return list.Entries();
  };
  const auto a = entries("a\r\nb\r\n");
  EXPECT_EQ(*a, (V{"a", "b"}));
  EXPECT_EQ(entries("a\r\nb\r\n", true), a);  // found again, from the start
  EXPECT_EQ(*entries("a\r\nc\r\n"), (V{"a", "c"}));
  EXPECT_EQ(*entries("a\r\nb\r\n"), (V{"a", "b"}));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(*entries(std::to_string(i)), V{std::to_string(i)});
  std::string large;
  for (int i = 0; i < 20000; ++i) large += "x" + std::to_string(i) + "\r\n";
  const auto first = entries(large), second = entries(large);
  ASSERT_EQ(first->size(), 20000u);
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(second->back(), "x19999");
}

TEST_F(ListFileTest, ReliablePairs) {
  struct Case {
    std::string bytes;
    std::vector<std::pair<std::string, Fixed4>> pairs;
    std::string bad;  // a token that is not a number, when reading stops on it
  } cases[] = {
      {"pred\r\n2.5\r\n", {{"pred", 25000}}, ""},
      {"pred\r\n2.5\r\npri\r\n", {{"pred", 25000}, {"pri", 25000}}, ""},  // the threshold before
      {"pred 2.5\r\n1\r\n", {{"pred 2.5", 10000}}, ""},
      {"a\r\n1 b\r\n2\r\n", {{"a", 10000}, {"b", 20000}}, ""},  // the next group starts on the number's line
      {"a\r\n2,5\r\n", {}, "2,5"},
      {"a\r\n2.5%\r\n", {}, "2.5%"},
      {"a\r\n" + std::string(70, '1') + "\r\n", {}, ""},  // a 64-byte token, then "111111" is a group
  };
  for (const Case& c : cases) {
    ListFile f;
    std::string error;
    ASSERT_TRUE(f.Open(Write(c.bytes), error));
    LettersSure record;
    std::vector<std::pair<std::string, Fixed4>> got;
    std::string bad;
    // Stops at the first result that is not a pair: the end of the list, or a token that is no
    // number, which is then found in bad.
    for (;;) {
      const auto r = f.NextPair(record, bad);
      if (r != ListFile::PairResult::Pair) break;
      got.emplace_back(record.name, record.threshold);
    }
    EXPECT_EQ(bad, c.bad) << c.bytes;
    // The 70 digits split into a token of 64, read as the threshold of "a", and the 6 left over,
    // which become a group with no number after it. The table row leaves pairs empty, so the
    // result is checked here; no other row is longer than 70 bytes.
    if (c.bytes.size() > 70) {
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[1].first, "111111");
      EXPECT_EQ(got[1].second, got[0].second) << "the last group keeps the threshold before";
    } else {
      EXPECT_EQ(got, c.pairs) << c.bytes;
    }
  }
}

TEST(ParseThreshold, Syntax) {
  struct Case {
    const char* token;
    bool ok;
    Fixed4 value;
  } cases[] = {
      {"2.5", true, 25000},
      {"-0", true, 0},
      {"+.5", true, 5000},
      {"5.", true, 50000},
      {"1e2", true, 1000000},
      {"1.5E-1", true, 1500},
      {"0.00005", true, 0},
      {"0.00015", true, 2},
      {"1e400", true, std::numeric_limits<Fixed4>::max()},
      {"-1e99999", true, std::numeric_limits<Fixed4>::min()},
      {"1e-99999", true, 0},
      {".", false, 0},
      {"", false, 0},
      {"nan", false, 0},
      {"inf", false, 0},
      {"2,5", false, 0},
      {"2.5%", false, 0},
      {"1e", false, 0},
      {"+-1", false, 0},
      {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    Fixed4 v = -1;
    EXPECT_EQ(ParseThreshold(c.token, v), c.ok) << c.token;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.token;
    }
  }
}

// A list and a text that cannot be read for the same reason say the same.
TEST(ListFile, UnreadableListsGiveTheReasonsTextsGive) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  for (const std::string path :
       {std::string("/nonexistent/orna/list.qlv"), folder.string(), std::string("/proc/self/mem")}) {
    SCOPED_TRACE(path);
    ListFile f;
    std::string error;
    EXPECT_FALSE(f.Open(path, error));
    EXPECT_EQ(error, LoadTextFile(path).error);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace orna
