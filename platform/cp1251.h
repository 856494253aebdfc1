// Windows-1251, the code page every text of the analyser lives in.
// Conversion to Unicode happens only at the edges (widgets, file names,
// terminal); inside, a text is a std::string of Windows-1251 bytes.
#pragma once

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

}  // namespace orna::cp1251
