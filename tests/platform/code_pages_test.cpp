// The code-page tables are the C library's own decoding, byte for byte, so a
// text reads in every build as iconv has always read it.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <utility>

#include "platform/code_pages.h"

namespace orna::code_pages {
namespace {

TEST(CodePages, TablesAreTheCLibrarysDecoding) {
  const std::pair<const char*, const char*> pages[] = {
      {"windows-1251", "CP1251"},     {"koi8-r", "KOI8-R"},         {"cp866", "CP866"},
      {"maccyrillic", "MACCYRILLIC"}, {"iso-8859-5", "ISO-8859-5"}, {"koi8-u", "KOI8-U"},
      {"windows-1252", "CP1252"},     {"iso-8859-1", "ISO-8859-1"}, {"windows-1250", "CP1250"},
  };
  for (const auto& [name, iconvName] : pages) {
    SCOPED_TRACE(name);
    const auto* table = Table(name);
    ASSERT_NE(table, nullptr);
    // Naming the byte order keeps iconv from writing a byte-order mark first, so one character
    // fills exactly the four bytes of out.
    iconv_t cd = iconv_open("UTF-32LE", iconvName);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      unsigned char out[4];
      char* inp = &in;
      char* outp = reinterpret_cast<char*>(out);
      size_t inLeft = 1, outLeft = 4;
      // Returns the descriptor to its initial state, so a byte that failed cannot affect the next
      // one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // This stays the expected value when iconv rejects the byte or writes fewer than four bytes,
      // so the table must hold U+FFFD wherever the page assigns no character.
      char32_t expected = 0xFFFD;
      if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && outLeft == 0)
        expected = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
      EXPECT_EQ((*table)[b], expected) << "byte " << b;
    }
    iconv_close(cd);
  }
  // A name without a table gives null, not some default page. UTF-8 could not have one, since a
  // single byte does not settle its character.
  EXPECT_EQ(Table("utf-8"), nullptr);
  EXPECT_EQ(Table("ebcdic"), nullptr);
}

}  // namespace
}  // namespace orna::code_pages
