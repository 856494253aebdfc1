// The plain-text code-page detector finds every labelled text in every code
// page (whole and from its first 2000 bytes), and it stays with Windows-1251
// when the bytes are too few or too unlike Russian to judge.
#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/cyrillic_detector.h"

namespace orna::cyrillic {
namespace {

namespace stdfs = std::filesystem;

const char* IconvName(std::string_view page) {
  if (page == "windows-1251") return "CP1251";
  if (page == "koi8-r") return "KOI8-R";
  if (page == "cp866") return "CP866";
  if (page == "maccyrillic") return "MACCYRILLIC";
  return "ISO-8859-5";
}

// Windows-1251 text in another page, through iconv; what the page lacks
// becomes '?', as a converting editor would write it.
std::string Recode(std::string_view cp1251Text, std::string_view page) {
  iconv_t cd = iconv_open(IconvName(page), "CP1251");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out;
  for (const char ch : cp1251Text) {
    char in = ch, converted[8];
    char *inp = &in, *outp = converted;
    size_t inLeft = 1, outLeft = sizeof converted;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
      out.push_back('?');
    else
      out.append(converted, static_cast<size_t>(outp - converted));
  }
  iconv_close(cd);
  return out;
}

TEST(CyrillicDetector, StaysWithWindows1251WhenItCannotJudge) {
  const std::string russian = cp1251::W("Мы долго ходили по городу и говорили о жизни. ");
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"nothing", ""},
      {"ASCII only", "plain ASCII text, no byte above 0x7F"},
      {"Windows-1251 prose", russian + russian},
      // Three bytes that KOI8-R reads otherwise are too few to judge.
      {"three high bytes", "abc " + Recode(cp1251::W("дом"), "koi8-r")},
      // French in Windows-1252: no page reads it as Russian.
      {"a Western text",
       "Le caf\xE9 \xE9tait tr\xE8s \xE9l\xE9gant, \xE0 c\xF4t\xE9 de la for\xEAt, o\xF9 l'\xE9t\xE9 dure."},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectCodePage(c.bytes), "windows-1251") << c.what;
  // A few sentences are already enough for the other pages; Mac Cyrillic
  // differs from Windows-1251 only in capitals and «я», so it needs some.
  const std::string paragraph = cp1251::W(
      "Мы долго ходили по городу. Я знаю этот мир, и моя семья тоже. Утром мы гуляли по аллеям, вечером я читал.");
  for (const std::string_view page : kDetectedPages) EXPECT_EQ(DetectCodePage(Recode(paragraph, page)), page);
}

TEST(CyrillicDetector, LooksAtTheStartOnly) {
  const std::string head = Recode(cp1251::W("Мы долго ходили по городу и говорили о жизни. "), "cp866");
  std::string text;
  while (text.size() < (64 << 10)) text += head;
  text.resize(64 << 10);
  // What follows the first 64 KiB does not change the answer.
  EXPECT_EQ(DetectCodePage(text + std::string(1 << 20, '\xC0')), "cp866");
  EXPECT_EQ(GainOverWindows1251(text, "cp866"), GainOverWindows1251(text + std::string(1000, '\xC0'), "cp866"));
  // Long runs of one byte do not overflow the counts.
  EXPECT_EQ(DetectCodePage(std::string(64 << 10, '\xEE')), DetectCodePage(std::string(1 << 20, '\xEE')));
}

// Every labelled text, in each of the five code pages, whole and cut to its
// first 2000 bytes.
TEST(CyrillicDetector, FindsEveryCorpusTextInEveryCodePage) {
  const stdfs::path corpus = stdfs::path(ORNA_TEST_DATA_DIR) / ".." / ".." / "shared" / "corpus";
  if (!stdfs::is_directory(corpus)) GTEST_SKIP() << "no ../shared/corpus";
  int texts = 0;
  for (const auto& entry : stdfs::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".txt") continue;
    ++texts;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    for (const std::string_view page : kDetectedPages) {
      const std::string recoded = page == "windows-1251" ? s.str() : Recode(s.str(), page);
      EXPECT_EQ(DetectCodePage(recoded), page) << entry.path();
      EXPECT_EQ(DetectCodePage(recoded.substr(0, 2000)), page) << entry.path() << " (2000 bytes)";
    }
  }
  EXPECT_GT(texts, 300);
}

}  // namespace
}  // namespace orna::cyrillic
