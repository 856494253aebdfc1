// Windows-1251, the code page every text of the analyser lives in.
// Conversion to Unicode happens only at the edges (widgets, file names,
// terminal); inside, a text is a std::string of Windows-1251 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace orna::cp1251 {

// Unicode code point of a Windows-1251 byte. The one unassigned byte 0x98
// maps to U+0098 so that every byte survives a round trip.
char32_t ToUnicode(unsigned char byte);

// Windows-1251 byte for a code point, or '?' when the code page cannot hold it.
char FromUnicode(char32_t cp);

std::string ToUtf8(std::string_view cp1251Text);

// Invalid UTF-8 sequences and characters outside the code page become '?'.
std::string FromUtf8(std::string_view utf8Text);

// Decodes the UTF-8 sequence that starts at s[i] into cp and returns its
// length; returns 0 when it is not valid UTF-8 (overlong forms and surrogates
// included).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp);

// Whether the bytes form valid UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// The system's upper-casing of Windows-1251 text: а-я, ё, a-z and the other
// lower-case Cyrillic letters of the code page become capitals; every other
// byte stays.
unsigned char UpperByte(unsigned char byte);
std::string Upper(std::string_view text);

// The lower-casing that the topic line applies to everything typed or set.
unsigned char LowerByte(unsigned char byte);
std::string Lower(std::string_view text);

// A UTF-8 literal of the program's own texts, as Windows-1251 bytes.
inline std::string W(std::string_view utf8) { return FromUtf8(utf8); }

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
inline constexpr std::array<char16_t, 64> kHighCodePoints = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The same texts converted when the program is compiled: "…"_w is the
// Windows-1251 bytes of a UTF-8 literal, so that a run does not decode its
// protocol lines again on every line of every text. A literal that is not
// valid UTF-8 or holds a character the code page lacks does not compile.
template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  std::size_t size = 0;
  consteval Utf8Literal(const char (&utf8)[N]) {
    for (std::size_t i = 0; i + 1 < N;) {
      const auto b0 = static_cast<unsigned char>(utf8[i]);
      std::size_t len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : 0;
      if (len == 0 || i + len > N - 1) throw "not UTF-8 the code page can hold";
      char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : (b0 & 0x0F);
      for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(utf8[i + k]);
        if ((b & 0xC0) != 0x80) throw "not UTF-8";
        cp = cp << 6 | (b & 0x3F);
      }
      i += len;
      bytes[size++] = ByteOf(cp);
    }
  }
  static consteval char ByteOf(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
    for (std::size_t i = 0; i < kHighCodePoints.size(); ++i)
      if (kHighCodePoints[i] == cp) return static_cast<char>(0x80 + i);
    throw "a character outside Windows-1251";
  }
};

// The same as a constant: cp1251::Literal<"…">.
template <Utf8Literal T>
inline constexpr std::string_view Literal{T.bytes, T.size};

namespace literals {
template <Utf8Literal T>
std::string operator""_w() {
  return std::string(T.bytes, T.size);
}
}  // namespace literals

}  // namespace orna::cp1251
