// The reader layer: every encoding and format made by real producers reads
// to the source text's words, hostile files are refused clearly and within
// bounds, and Windows-1251 and UTF-8 texts stay byte for byte what the
// platform's loader has always made of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/document_text.h"
#include "platform/cp1251.h"
#include "platform/text_file.h"

namespace orna::documents {
namespace {

namespace stdfs = std::filesystem;
const std::string kFixtures = std::string(ORNA_TEST_DATA_DIR) + "/documents/fixtures/";

// The text's words, as runs of letters and digits: what a layout must keep.
std::vector<std::string> Words(const std::string& cp1251Text) {
  std::vector<std::string> words;
  std::string word;
  for (unsigned char c : cp1251Text) {
    const bool letter =
        (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
    if (letter)
      word.push_back(static_cast<char>(cp1251::LowerByte(c)));
    else if (!word.empty())
      words.push_back(std::move(word)), word.clear();
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// --- plain text in every encoding ------------------------------------------

struct EncodingCase {
  const char* folder;
  const char* found;  // the encoding the reader should report
  bool exactBytes;    // whether the text must equal the source byte for byte
};

class PlainTextEncodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(PlainTextEncodings, ReadsTheSourceText) {
  const EncodingCase& c = GetParam();
  for (const char* name : {"sci_0036.txt", "jour_0117.txt"}) {
    SCOPED_TRACE(std::string(c.folder) + "/" + name);
    const std::string source = LoadTextFile(kFixtures + "source/" + name).text;
    const DocumentText read = ReadDocumentFile(kFixtures + c.folder + "/" + name);
    ASSERT_EQ(read.status, ReadStatus::Ok) << read.error;
    EXPECT_EQ(read.format, "txt");
    EXPECT_EQ(read.encoding, c.found);
    if (c.exactBytes) {
      EXPECT_EQ(read.text, source);
    } else {
      // KOI8-R and CP866 lack some signs (№, «»), which iconv spelled out.
      const auto words = Words(read.text), sourceWords = Words(source);
      EXPECT_LE(std::abs(static_cast<double>(words.size()) - static_cast<double>(sourceWords.size())),
                0.01 * static_cast<double>(sourceWords.size()));
      EXPECT_EQ(words.back(), sourceWords.back());
    }
    EXPECT_FALSE(read.ManyLettersLost());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Recoded, PlainTextEncodings,
    ::testing::Values(EncodingCase{"source", "windows-1251", true}, EncodingCase{"utf-8", "utf-8", true},
                      EncodingCase{"utf-8-bom", "utf-8", true}, EncodingCase{"utf-16le", "utf-16le", true},
                      EncodingCase{"utf-16be", "utf-16be", true}, EncodingCase{"maccyrillic", "maccyrillic", true},
                      EncodingCase{"koi8-r", "koi8-r", false}, EncodingCase{"cp866", "cp866", false}),
    [](const auto& info) {
      std::string n = info.param.folder;
      for (char& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

TEST(PlainText, AnExplicitEncodingOverridesTheStatistics) {
  ReadOptions options;
  options.encoding = "koi8-r";
  // Read as KOI8-R, a Windows-1251 text turns into other letters: the choice is obeyed.
  const DocumentText read = ReadDocumentFile(kFixtures + "source/sci_0036.txt", options);
  ASSERT_EQ(read.status, ReadStatus::Ok);
  EXPECT_EQ(read.encoding, "koi8-r");
  EXPECT_NE(read.text, LoadTextFile(kFixtures + "source/sci_0036.txt").text);
  options.encoding = "windows-1251";
  EXPECT_EQ(ReadDocumentFile(kFixtures + "koi8-r/sci_0036.txt", options).text,
            LoadTextFile(kFixtures + "koi8-r/sci_0036.txt").text);
}

TEST(PlainText, EncodingNamesAreMatchedLoosely) {
  EXPECT_EQ(CanonicalEncodingName("KOI8R"), "koi8-r");
  EXPECT_EQ(CanonicalEncodingName("ibm866"), "cp866");
  EXPECT_EQ(CanonicalEncodingName("UTF_16LE"), "utf-16le");
  EXPECT_EQ(CanonicalEncodingName("x-mac-cyrillic"), "maccyrillic");
  EXPECT_EQ(CanonicalEncodingName("ebcdic"), "");
  EXPECT_EQ(CanonicalEncodingName("../../etc/passwd"), "");
}

TEST(PlainText, KeepsTheLoadersAnswersForWhatItRefuses) {
  EXPECT_EQ(ReadDocumentBytes(std::string("a\0b", 3)).status, ReadStatus::Binary);
  EXPECT_EQ(ReadDocumentFile(kFixtures + "no-such-file.txt").status, ReadStatus::Missing);
  EXPECT_EQ(DocumentReadFailure("x.txt", ReadDocumentBytes(std::string("a\0b", 3))),
            "файл не похож на текст (в нём есть нулевые байты): x.txt");
  // A device that never ends is cut off at the limit, as a file that grows
  // while it is read would be.
  ReadOptions small;
  small.maxBytes = 1 << 20;
  EXPECT_EQ(ReadDocumentFile("/dev/zero", small).status, ReadStatus::TooLarge);
}

TEST(PlainText, CountsTheLettersWindows1251CannotHold) {
  // Greek letters are lost to '?'; four of seven letters is far over 1 %.
  const DocumentText read = ReadDocumentBytes("\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4 \xD0\xB4\xD0\xB0\xD0\xBC \xE2\x84\xA2");
  EXPECT_EQ(read.encoding, "utf-8");
  EXPECT_EQ(read.text, "???? \xE4\xE0\xEC \x99");
  EXPECT_EQ(read.replaced, 4u);
  EXPECT_EQ(read.lostLetters, 4u);
  EXPECT_EQ(read.letters, 7u);
  EXPECT_TRUE(read.ManyLettersLost());
  EXPECT_NE(LostLettersWarning("x.txt", read).find("4 из 7 букв"), std::string::npos);
}

// Every text of the labelled corpus, when it is there, reads exactly as the
// platform's loader reads it: the statistics never take a Windows-1251 text
// for another code page.
TEST(PlainText, TheCorpusReadsByteForByteAsBefore) {
  const stdfs::path corpus = stdfs::path(ORNA_SOURCE_DIR) / ".." / "shared" / "corpus";
  if (!stdfs::is_directory(corpus)) GTEST_SKIP() << "no ../shared/corpus";
  int files = 0;
  for (const auto& entry : stdfs::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    const DocumentText read = ReadDocumentFile(entry.path().string());
    const TextLoadResult loaded = LoadTextFile(entry.path().string());
    ASSERT_EQ(read.status, ReadStatus::Ok) << entry.path();
    EXPECT_EQ(read.text, loaded.text) << entry.path() << " read as " << read.encoding;
  }
  EXPECT_GT(files, 300);
}

// --- documents made by LibreOffice and pandoc -------------------------------

struct DocumentCase {
  const char* extension;
  const char* format;
  double tolerance;  // share of the source's words that may differ
};

class Documents : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(Documents, ReadAsTheTextAPasteGives) {
  const DocumentCase& c = GetParam();
  for (const char* base : {"sci_0036", "jour_0117"}) {
    SCOPED_TRACE(std::string(base) + "." + c.extension);
    const auto source = Words(LoadTextFile(kFixtures + "source/" + base + ".txt").text);
    const DocumentText read = ReadDocumentFile(kFixtures + "documents/" + base + "." + c.extension);
    ASSERT_EQ(read.status, ReadStatus::Ok) << read.error;
    EXPECT_EQ(read.format, c.format);
    EXPECT_EQ(read.replaced, 0u);
    // No empty line: the run would count each as a word.
    EXPECT_EQ(read.text.find("\r\n\r\n"), std::string::npos);
    EXPECT_NE(read.text.substr(0, 2), "\r\n");
    const auto words = Words(read.text);
    const double differ = std::abs(static_cast<double>(words.size()) - static_cast<double>(source.size()));
    EXPECT_LE(differ, c.tolerance * static_cast<double>(source.size()))
        << words.size() << " words against " << source.size();
    // The body's first and last words, in reading order.
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.back(), source.back());
    EXPECT_NE(std::find(words.begin(), words.begin() + std::min<size_t>(words.size(), 4), source.front()),
              words.begin() + std::min<size_t>(words.size(), 4));
  }
}

INSTANTIATE_TEST_SUITE_P(RealProducers, Documents,
                         ::testing::Values(DocumentCase{"docx", "docx", 0.01}, DocumentCase{"doc", "doc", 0.01},
                                           DocumentCase{"djvu", "djvu", 0.02}, DocumentCase{"odt", "odt", 0.01},
                                           DocumentCase{"rtf", "rtf", 0.01}, DocumentCase{"pdf", "pdf", 0.02},
                                           DocumentCase{"epub", "epub", 0.01}, DocumentCase{"fb2", "fb2", 0.01},
                                           DocumentCase{"fb2.zip", "fb2", 0.01}, DocumentCase{"html", "html", 0.01}),
                         [](const auto& info) {
                           std::string n = info.param.extension;
                           for (char& ch : n)
                             if (ch == '.') ch = '_';
                           return n;
                         });

TEST(Documents, TheBytesDecideNotTheName) {
  // A Word document named .txt, and a PDF named .docx.
  const std::string dir = ::testing::TempDir();
  stdfs::copy_file(kFixtures + "documents/sci_0036.docx", dir + "/lying.txt", stdfs::copy_options::overwrite_existing);
  stdfs::copy_file(kFixtures + "documents/sci_0036.pdf", dir + "/lying.docx", stdfs::copy_options::overwrite_existing);
  EXPECT_EQ(ReadDocumentFile(dir + "/lying.txt").format, "docx");
  EXPECT_EQ(ReadDocumentFile(dir + "/lying.docx").format, "pdf");
  EXPECT_EQ(ReadDocumentFile(dir + "/lying.docx").status, ReadStatus::Ok);
}

TEST(Documents, FoundByTheFuzzers) {
  // A text that mentions a PDF header near its top is still a text.
  const DocumentText text = ReadDocumentBytes("\xCE \xF4\xEE\xF0\xEC\xE0\xF2\xE5 %PDF-1.4 \xF1\xEC. \xED\xE8\xE6\xE5");
  EXPECT_EQ(text.format, "txt");
  EXPECT_EQ(text.encoding, "windows-1251");
  // An RTF byte \'00 never puts a NUL into the text.
  const DocumentText rtf = ReadDocumentBytes("{\\rtf1 a\\'00b\\'01c}");
  ASSERT_EQ(rtf.status, ReadStatus::Ok);
  EXPECT_EQ(rtf.text, "abc");
}

TEST(Documents, LayoutOfParagraphsCellsAndHiddenParts) {
  // What a paste shows and what it leaves out, in one small page each.
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;  // UTF-8, lines joined by \n
  };
  const std::vector<Case> cases = {
      {"html: head, script and style hidden, cells on lines, spaces collapsed",
       "<!DOCTYPE html><html><head><title>Заголовок окна</title><style>p{}</style></head><body>"
       "<h1>Глава</h1><p>Первый   абзац\n с переносом</p><script>var x;</script>"
       "<table><tr><td>ячейка 1</td><td>ячейка 2</td></tr></table><ul><li>пункт</li></ul></body></html>",
       "Глава\nПервый абзац с переносом\nячейка 1\nячейка 2\nпункт"},
      {"html: declared charset",
       "<html><head><meta charset=\"windows-1251\"></head><body><p>\xCF\xF0\xE8\xE2\xE5\xF2</p></body></html>",
       "Привет"},
      {"rtf: code page, \\u with fallback, skipped destinations",
       "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Times;}}{\\info{\\title \\'c7\\'e0\\'e3}}"
       "\\'cf\\'f0\\'e8\\uc1\\u1074?\\u1077?\\'f2\\par{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt "
       "\\'f1\\'f1\\'fb\\'eb\\'ea\\'e0}}"
       "{\\footnote \\'f1\\'ed\\'ee\\'f1\\'ea\\'e0}\\cell \\'ff\\'f7\\'e5\\'e9\\'ea\\'e0\\par}",
       "Привет\nссылка\nячейка"},
      {"fb2: notes body, description and note references left out",
       "<?xml version=\"1.0\" "
       "encoding=\"windows-1251\"?><FictionBook><description><title-info><book-title>\xCC\xE5\xF2\xE0</book-title></"
       "title-info></description>"
       "<body><section><title><p>\xC3\xEB\xE0\xE2\xE0</p></title><p>\xD2\xE5\xEA\xF1\xF2<a type=\"note\">1</a> "
       "\xE4\xE0\xEB\xFC\xF8\xE5</p><v>\xD1\xF2\xE8\xF5</v></section></body>"
       "<body name=\"notes\"><section><p>\xD1\xED\xEE\xF1\xEA\xE0</p></section></body></FictionBook>",
       "Глава\nТекст дальше\nСтих"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DocumentText read = ReadDocumentBytes(c.bytes);
    ASSERT_EQ(read.status, ReadStatus::Ok) << read.error;
    std::string text = cp1251::ToUtf8(read.text);
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    EXPECT_EQ(text, c.expected);
  }
}

// --- hostile files ------------------------------------------------------------

struct HostileCase {
  const char* file;
  ReadStatus status;
  const char* says;  // a piece of the message, or of the text when read
};

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, RefusedClearlyOrReadWithinBounds) {
  const HostileCase& c = GetParam();
  ReadOptions options;
  options.maxBytes = 1 << 20;  // the bomb expands to four times this
  const DocumentText read = ReadDocumentFile(kFixtures + "hostile/" + c.file, options);
  EXPECT_EQ(read.status, c.status) << read.error;
  const std::string said =
      read.status == ReadStatus::Ok ? cp1251::ToUtf8(read.text) : DocumentReadFailure(c.file, read);
  EXPECT_NE(said.find(c.says), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Hostile,
    ::testing::Values(HostileCase{"bomb.docx", ReadStatus::TooLarge, "больше 128 МиБ"},
                      HostileCase{"truncated.docx", ReadStatus::Refused, "повреждён или обрезан"},
                      HostileCase{"encrypted.docx", ReadStatus::Refused, "защищён паролем"},
                      HostileCase{"password.docx", ReadStatus::Refused, "защищён паролем"},
                      HostileCase{"password.odt", ReadStatus::Refused, "защищён паролем"},
                      HostileCase{"password.pdf", ReadStatus::Refused, "защищён паролем"},
                      HostileCase{"scan.pdf", ReadStatus::Refused, "нет текстового слоя"},
                      HostileCase{"scan.djvu", ReadStatus::Refused, "в DjVu нет текстового слоя"},
                      HostileCase{"million-pages.pdf", ReadStatus::Refused, "PDF"},
                      HostileCase{"broken-xref.pdf", ReadStatus::Ok, "Пространство пользователя"},
                      // Entities stay unexpanded: neither a billion laughs nor /etc/passwd.
                      HostileCase{"entities.fb2", ReadStatus::Ok, "Начало &lol9; середина &xxe; конец"},
                      HostileCase{"entities.docx", ReadStatus::Ok, "Начало &lol9; середина &xxe; конец"},
                      HostileCase{"entities.html", ReadStatus::Ok, "конец"},
                      HostileCase{"unbalanced.rtf", ReadStatus::Ok, "Начало"}),
    [](const auto& info) {
      std::string n = info.param.file;
      for (char& ch : n)
        if (ch == '.' || ch == '-') ch = '_';
      return n;
    });

TEST(Hostile, EntitiesNeverReachOutside) {
  for (const char* file : {"entities.fb2", "entities.docx", "entities.html"}) {
    const DocumentText read = ReadDocumentFile(kFixtures + "hostile/" + file);
    EXPECT_EQ(read.text.find("root:"), std::string::npos) << file;
    EXPECT_LT(read.text.size(), 4096u) << file;
  }
  // A page's own entity declarations are no text of it, as in a browser.
  const std::string page = ReadDocumentFile(kFixtures + "hostile/entities.html").text;
  EXPECT_EQ(page.find("ENTITY"), std::string::npos) << page;
  EXPECT_EQ(cp1251::ToUtf8(page), "Начало &lol9; середина &xxe; конец");
}

TEST(Hostile, NestingAMillionDeepCostsNoStack) {
  const int depth = 1000000;
  std::string fb2 = "<FictionBook><body>";
  for (int i = 0; i < depth; ++i) fb2 += "<section>";
  fb2 += "<p>\xD0\xB3\xD0\xBB\xD1\x83\xD0\xB1\xD0\xBE\xD0\xBA\xD0\xBE</p>";
  for (int i = 0; i < depth; ++i) fb2 += "</section>";
  fb2 += "</body></FictionBook>";
  EXPECT_EQ(cp1251::ToUtf8(ReadDocumentBytes(fb2).text), "глубоко");

  std::string rtf = "{\\rtf1 " + std::string(depth, '{') + "\\u1075?\\u1083?" + std::string(depth, '}') + "}";
  EXPECT_EQ(cp1251::ToUtf8(ReadDocumentBytes(rtf).text), "гл");

  std::string html = "<html><body>";
  for (int i = 0; i < depth; ++i) html += "<div>";
  html += "\xD0\xB3\xD0\xBB";
  const DocumentText read = ReadDocumentBytes(html);
  EXPECT_TRUE(read.status == ReadStatus::Ok || read.status == ReadStatus::Refused);
}

TEST(Hostile, TheOutputIsCappedWhateverTheFormat) {
  ReadOptions options;
  options.maxBytes = 4096;
  std::string rtf = "{\\rtf1 ";
  for (int i = 0; i < 2000; ++i) rtf += "word word\\par ";
  rtf += "}";
  EXPECT_EQ(ReadDocumentBytes(rtf, options).status, ReadStatus::TooLarge);
}

}  // namespace
}  // namespace orna::documents
