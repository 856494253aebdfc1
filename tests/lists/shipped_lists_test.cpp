// The seven word lists that ship with the program: Windows-1251 text with
// CR LF line ends, read back through the program's own list reader, with the
// entry shapes the run relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "engine/run/run_state.h"
#include "engine/lists/word_list.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"

namespace orna {
namespace {

const std::string kDir = ORNA_LISTS_DIR;

std::string Path(const char* name) { return kDir + "/" + name; }

std::string Raw(const char* name) {
  fs::ReadResult r = fs::ReadWholeFile(Path(name));
  EXPECT_EQ(r.status, fs::ReadStatus::Ok) << name << ": " << r.error;
  return r.bytes;
}

std::vector<std::string> Entries(const char* name) {
  ListFile list;
  std::string error;
  EXPECT_TRUE(list.Open(Path(name), error)) << name << ": " << error;
  std::vector<std::string> out;
  std::string entry;
  while (list.NextEntry(entry)) out.push_back(entry);
  return out;
}

// Lines of the file as written, without their CR LF.
std::vector<std::string> Lines(const std::string& data) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < data.size()) {
    const size_t end = data.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(data.substr(start));
      break;
    }
    out.push_back(data.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

bool IsCyrillicLower(unsigned char c) { return c >= 0xE0; }  // а..я; ё never occurs after normalisation

const char* const kAll[] = {lists::kServiceWords, lists::kPunctuation,  lists::kLow, lists::kHigh,
                            lists::kLowExtended,  lists::kHighExtended, lists::kSure};
const char* const kGroupLists[] = {lists::kLow, lists::kHigh, lists::kLowExtended, lists::kHighExtended};

TEST(ShippedLists, AreWindows1251TextWithCrLfLineEnds) {
  for (const char* name : kAll) {
    SCOPED_TRACE(name);
    const std::string data = Raw(name);
    ASSERT_FALSE(data.empty());
    EXPECT_FALSE(cp1251::IsValidUtf8(data) && data.find_first_of("\xD0\xD1") != std::string::npos)
        << "looks like UTF-8";
    for (size_t i = 0; i < data.size(); ++i) {
      const auto c = static_cast<unsigned char>(data[i]);
      EXPECT_NE(c, 0x98) << "byte 0x98 is not a Windows-1251 character, at " << i;
      if (c == '\r') {
        EXPECT_TRUE(i + 1 < data.size() && data[i + 1] == '\n') << "CR without LF at " << i;
      } else if (c == '\n') {
        EXPECT_TRUE(i > 0 && data[i - 1] == '\r') << "LF without CR at " << i;
      } else {
        EXPECT_GE(c, 0x20) << "control byte at " << i;
      }
    }
    EXPECT_EQ(data.substr(data.size() - 2), "\r\n") << "last line has no line end";
    // Every line is one entry exactly as the reader delivers it: no blank
    // lines and no leading blanks that the reader would drop.
    const std::vector<std::string> lines = Lines(data);
    if (std::string(name) != lists::kSure) {
      EXPECT_EQ(Entries(name), lines);
    }
  }
}

TEST(ShippedLists, ServiceWordsEndInOneSpace) {
  const std::vector<std::string> entries = Entries(lists::kServiceWords);
  ASSERT_FALSE(entries.empty());
  std::set<std::string> seen;
  for (const std::string& e : entries) {
    SCOPED_TRACE(cp1251::ToUtf8(e));
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e.back(), ' ');
    EXPECT_NE(e[e.size() - 2], ' ');
    EXPECT_EQ(e.find("  "), std::string::npos);
    EXPECT_EQ(cp1251::Lower(e), e);
    EXPECT_TRUE(seen.insert(e).second) << "listed twice";
  }
}

TEST(ShippedLists, PunctuationHasNoBlanksOrLetters) {
  const std::vector<std::string> entries = Entries(lists::kPunctuation);
  ASSERT_FALSE(entries.empty());
  for (const std::string& e : entries) {
    SCOPED_TRACE(cp1251::ToUtf8(e));
    for (const char ch : e) {
      const auto c = static_cast<unsigned char>(ch);
      EXPECT_GT(c, 0x20);
      EXPECT_FALSE(std::isalnum(c) || c >= 0xC0) << "a letter or digit is no service mark";
    }
  }
  // "…" is turned into "." before counting, so an entry for it would never match.
  for (const std::string& e : entries) EXPECT_EQ(e.find('\x85'), std::string::npos);
}

void ExpectGroup(const std::string& g) {
  SCOPED_TRACE(cp1251::ToUtf8(g));
  ASSERT_FALSE(g.empty());
  for (const char ch : g) EXPECT_TRUE(IsCyrillicLower(static_cast<unsigned char>(ch))) << "not a lower-case letter";
}

TEST(ShippedLists, GroupsAreLowerCaseAndNoneIsShadowed) {
  for (const char* name : kGroupLists) {
    SCOPED_TRACE(name);
    const std::vector<std::string> entries = Entries(name);
    ASSERT_FALSE(entries.empty());
    for (size_t i = 0; i < entries.size(); ++i) {
      ExpectGroup(entries[i]);
      // A group after one of its own prefixes would never take a word start.
      for (size_t j = 0; j < i; ++j)
        EXPECT_NE(entries[i].rfind(entries[j], 0), 0u)
            << cp1251::ToUtf8(entries[i]) << " comes after " << cp1251::ToUtf8(entries[j]);
    }
  }
}

TEST(ShippedLists, ExtendedListsBeginWithTheBaseLists) {
  for (const auto& [base, extended] :
       {std::pair{lists::kLow, lists::kLowExtended}, std::pair{lists::kHigh, lists::kHighExtended}}) {
    const std::vector<std::string> b = Entries(base), e = Entries(extended);
    ASSERT_LE(b.size(), e.size()) << extended;
    EXPECT_TRUE(std::equal(b.begin(), b.end(), e.begin())) << extended;
  }
}

TEST(ShippedLists, ReliableGroupsAreAtMost33WithNumericThresholds) {
  ListFile list;
  std::string error, bad;
  ASSERT_TRUE(list.Open(Path(lists::kSure), error)) << error;
  LettersSure record;
  std::vector<std::string> groups;
  for (;;) {
    const ListFile::PairResult r = list.NextPair(record, bad);
    ASSERT_NE(r, ListFile::PairResult::BadThreshold) << "threshold " << bad;
    if (r == ListFile::PairResult::Done) break;
    ExpectGroup(record.name);
    EXPECT_GT(record.threshold, 0) << cp1251::ToUtf8(record.name);
    EXPECT_LT(record.threshold, 100 * 10000) << cp1251::ToUtf8(record.name);
    for (const std::string& g : groups)
      EXPECT_FALSE(record.name.rfind(g, 0) == 0 || g.rfind(record.name, 0) == 0)
          << cp1251::ToUtf8(record.name) << " overlaps " << cp1251::ToUtf8(g);
    groups.push_back(record.name);
  }
  EXPECT_GE(groups.size(), 1u);
  EXPECT_LE(groups.size(), static_cast<size_t>(kMaxSureGroups));
  // Group and threshold alternate line by line, so that no group silently
  // takes the threshold of the pair before it.
  const std::vector<std::string> lines = Lines(Raw(lists::kSure));
  EXPECT_EQ(lines.size(), 2 * groups.size());
}

}  // namespace
}  // namespace orna
