// RTF whose declared code page does not match the bytes of its \'xx
// escapes, as some versions of Word write Russian text: read as
// Windows-1251 and named so, while Western text in its own page and Russian
// text whose page is declared right stay as they were.
#include <gtest/gtest.h>

#include <string>

#include "documents/document_text.h"
#include "platform/cp1251.h"

namespace orna::documents {
namespace {

// Windows-1251 bytes as \'xx escapes.
std::string Escaped(const std::string& utf8) {
  std::string out;
  for (unsigned char c : cp1251::FromUtf8(utf8)) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      static const char* hex = "0123456789abcdef";
      out += {'\\', '\'', hex[c >> 4], hex[c & 15]};
    }
  }
  return out;
}

TEST(RtfCodePage, RussianBytesUnderAWesternPageAreReadAsWindows1251) {
  const std::string russian = "Настоящий документ определяет порядок работы комиссии и сроки её отчётов.";
  const struct {
    const char* what;
    std::string rtf;
    std::string text;      // UTF-8
    const char* encoding;  // "" for the declared page
  } cases[] = {
      {"declared 1252, the bytes Windows-1251", "{\\rtf1\\ansi\\ansicpg1252\\deff0 " + Escaped(russian) + "\\par}",
       russian, "windows-1251"},
      {"a font of charset 0 over Windows-1251 bytes",
       "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 " + Escaped(russian) + "\\par}", russian,
       "windows-1251"},
      {"no \\ansicpg at all", "{\\rtf1\\ansi " + Escaped(russian) + "\\par}", russian, "windows-1251"},
      {"declared 1251: as it was", "{\\rtf1\\ansi\\ansicpg1251 " + Escaped(russian) + "\\par}", russian, ""},
      {"a Cyrillic font in a 1252 document: as it was",
       "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 " + Escaped(russian) + "\\par}", russian,
       ""},
      {"French in 1252 stays French",
       "{\\rtf1\\ansi\\ansicpg1252 L'\\'e9t\\'e9 \\'e0 Paris est tr\\'e8s beau, la fen\\'eatre du ch\\'e2teau, "
       "le caf\\'e9 et la cr\\'e8me br\\'fbl\\'e9e, d\\'e9j\\'e0 vu\\par}",
       "L'été à Paris est très beau, la fenêtre du château, le café et la crème brûlée, déjà vu", ""},
      {"a few Russian letters are too few to decide", "{\\rtf1\\ansi\\ansicpg1252 " + Escaped("мир") + "\\par}", "ìèð",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DocumentText read = ReadDocumentBytes(c.rtf);
    ASSERT_EQ(read.status, ReadStatus::Ok) << read.error;
    EXPECT_EQ(read.format, "rtf");
    EXPECT_EQ(read.encoding, c.encoding);
    // A character outside Windows-1251 (the French ones) shows as '?'.
    std::string expected;
    for (unsigned char ch : cp1251::FromUtf8(c.text)) expected.push_back(static_cast<char>(ch));
    EXPECT_EQ(read.text, expected);
  }
}

}  // namespace
}  // namespace orna::documents
