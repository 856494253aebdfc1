/*
 * Carries file names of arbitrary bytes into report text without losing a byte that is not UTF-8.
 * FileNameText encodes such a byte as a three-byte surrogate, and FileNameCell runs it first, then
 * spells surrogates and control characters as visible escapes.
 */
#include "report/file_name_text.h"

#include <cstdio>

#include "platform/cp1251.h"

namespace orna::report {

namespace {

bool IsEscapedByte(std::string_view s, size_t i) {
  // Matches ED, then B2 or B3, then a continuation byte, which is exactly U+DC80 to U+DCFF. Valid
  // UTF-8 never holds this sequence.
  return i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xED &&
         (static_cast<unsigned char>(s[i + 1]) & 0xFE) == 0xB2 && (static_cast<unsigned char>(s[i + 2]) & 0xC0) == 0x80;
}

}  // namespace

std::string FileNameText(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    char32_t cp;
    const size_t n = cp1251::DecodeUtf8(name, i, cp);
    if (n > 0) {
      out.append(name.substr(i, n));
      i += n;
      continue;
    }
    // U+DC00 + byte, for the bytes 0x80-0xFF that cannot start or continue
    // valid UTF-8 here.
    const auto byte = static_cast<unsigned char>(name[i++]);
    // Byte FF gives U+DCFF, stored as ED B3 BF. Only one byte is consumed, so decoding resumes at
    // the very next one.
    const char32_t surrogate = 0xDC00 + byte;
    out.push_back(static_cast<char>(0xE0 | surrogate >> 12));
    out.push_back(static_cast<char>(0x80 | (surrogate >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (surrogate & 0x3F)));
  }
  return out;
}

bool HasEscapedBytes(std::string_view text) {
  // Writing i + 2 on the left avoids unsigned wraparound for texts under two bytes.
  for (size_t i = 0; i + 2 < text.size(); ++i)
    if (IsEscapedByte(text, i)) return true;
  return false;
}

std::string FileNameCell(std::string_view name) {
  const std::string text = FileNameText(name);
  std::string out;
  char escape[8];
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsEscapedByte(text, i)) {
      const unsigned surrogate = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                                 (static_cast<unsigned char>(text[i + 2]) & 0x3F);
      std::snprintf(escape, sizeof escape, "\\u%04x", surrogate);
      out += escape;
      // The loop's own increment skips the third byte.
      i += 2;
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace orna::report
