/*
 * Converts text between Windows-1251 and UTF-8 and changes the case of Windows-1251 bytes. Both
 * conversions go through code points: ToUtf8 maps each byte and encodes the result, while FromUtf8
 * decodes a sequence and looks up its byte, with a short cut for common letters that must agree
 * with the general path. Case changes are lookups in two tables built once, on first use.
 * Malformed input does not stop a conversion but leaves question marks in the output.
 */
#include "platform/cp1251.h"

#include <array>

namespace orna::cp1251 {
namespace {

constexpr const std::array<char16_t, 64>& kHighTable = kHighCodePoints;

struct CaseTables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
  CaseTables() {
    // Every byte starts as its own upper and lower case, so digits, marks and other bytes without
    // a pair pass through unchanged.
    for (int b = 0; b < 256; ++b) upper[b] = lower[b] = static_cast<unsigned char>(b);
    auto pair = [this](int lo, int up) {
      upper[lo] = static_cast<unsigned char>(up);
      lower[up] = static_cast<unsigned char>(lo);
    };
    for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 32);
    for (int c = 0xE0; c <= 0xFF; ++c) pair(c, c - 32);
    // The remaining Cyrillic letters of the code page: ђ ѓ љ њ ќ ћ џ ў ј ґ ё є і ѕ ї.
    pair(0x90, 0x80);
    pair(0x83, 0x81);
    pair(0x9A, 0x8A);
    pair(0x9C, 0x8C);
    pair(0x9D, 0x8D);
    pair(0x9E, 0x8E);
    pair(0x9F, 0x8F);
    pair(0xA2, 0xA1);
    pair(0xBC, 0xA3);
    pair(0xB4, 0xA5);
    pair(0xB8, 0xA8);
    pair(0xBA, 0xAA);
    pair(0xB3, 0xB2);
    pair(0xBE, 0xBD);
    pair(0xBF, 0xAF);
  }
};

const CaseTables& Cases() {
  static const CaseTables tables;
  return tables;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// i must be below s.size(). When the result is 0, cp may hold a partly built value, so callers
// test the length before using it.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else
    return 0;
  // Checked before the loop, so a sequence cut off by the end of the text is refused without
  // reading past it.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // min is the smallest code point that needs this length: C0 80 decodes to 0, below 0x80, and is
  // refused as overlong.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

char32_t ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kHighTable[byte - 0x80];
}

char FromUnicode(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
  // Reached by marks and letters outside А..я: ё, U+0451, is found at index 56 and gives 0xB8.
  for (size_t i = 0; i < kHighTable.size(); ++i)
    if (kHighTable[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  // Two bytes per character fit Cyrillic letters; marks such as the dash take three, and the
  // string then grows by itself.
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string FromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Every message of a run passes here: ASCII and the letters А..я, nearly
    // all of them, are taken without the general decoder.
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out.push_back(static_cast<char>(b0));
      ++i;
      continue;
    }
    if ((b0 == 0xD0 || b0 == 0xD1) && i + 1 < text.size()) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      // D0 90..D0 BF is U+0410..U+043F, D1 80..D1 8F is U+0440..U+044F.
      if (b0 == 0xD0 && b1 >= 0x90 && b1 <= 0xBF) {
        // For Ж, D0 96, this gives 0xC0 + 6 = 0xC6, the byte FromUnicode returns for U+0416.
        out.push_back(static_cast<char>(0xC0 + (b1 - 0x90)));
        i += 2;
        continue;
      }
      if (b0 == 0xD1 && b1 >= 0x80 && b1 <= 0x8F) {
        out.push_back(static_cast<char>(0xF0 + (b1 - 0x80)));
        i += 2;
        continue;
      }
    }
    char32_t cp = 0;
    const size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      // Only one byte is skipped, so decoding can pick up again at the next valid start. A cut-off
      // E2 80 therefore becomes two question marks, while a valid character the code page lacks
      // becomes one.
      out.push_back('?');
      ++i;
    } else {
      out.push_back(FromUnicode(cp));
      i += len;
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(bytes, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

unsigned char UpperByte(unsigned char byte) { return Cases().upper[byte]; }
unsigned char LowerByte(unsigned char byte) { return Cases().lower[byte]; }

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace orna::cp1251
