/*
 * Converts between Windows-1251 bytes and UTF-16 through two tables filled once from
 * cp1251::ToUnicode. Towards Unicode a byte is simply an index; the way back goes through
 * ConvertAt, which tells its caller how many units to step over.
 */
#include "widgets/cp1251_text.h"

#include <array>

#include "platform/cp1251.h"

namespace orna::widgets {

namespace {

// The highest code point the code page holds is U+2122 (the trade mark sign).
constexpr char16_t kTableEnd = 0x2200;

struct Tables {
  std::array<char16_t, 256> toUnicode{};
  std::array<char, kTableEnd> fromUnicode{};
  Tables() {
    // Filled first, so that a unit no byte maps to gives '?'.
    fromUnicode.fill('?');
    for (int b = 0; b < 256; ++b) {
      const auto cp = static_cast<char16_t>(cp1251::ToUnicode(static_cast<unsigned char>(b)));
      toUnicode[b] = cp;
      // The index is unchecked: every code point ToUnicode returns must lie below kTableEnd.
      fromUnicode[cp] = static_cast<char>(b);
    }
  }
};

const Tables& Table() {
  static const Tables tables;
  return tables;
}

// Converts one character at text[i]; returns how many UTF-16 units it took.
inline qsizetype ConvertAt(const Tables& t, QStringView text, qsizetype i, char& out) {
  const char16_t c = text[i].unicode();
  if (c < kTableEnd) {
    out = t.fromUnicode[c];
    return 1;
  }
  out = '?';
  // A pair gives one '?' for two units; a lone surrogate, also at the very end, takes one, so the
  // callers' loops always advance.
  if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) return 2;
  return 1;
}

}  // namespace

QString FromCp1251(std::string_view text) {
  const Tables& t = Table();
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* dst = out.data();
  // Where char is signed, a byte from 0x80 up would be a negative index without the cast.
  for (const char c : text) *dst++ = QChar(t.toUnicode[static_cast<unsigned char>(c)]);
  return out;
}

std::string ToCp1251(QStringView text) {
  const Tables& t = Table();
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size();) {
    char c;
    i += ConvertAt(t, text, i, c);
    out.push_back(c);
  }
  return out;
}

std::string DocumentTextToCp1251(QStringView rawText) {
  const Tables& t = Table();
  std::string out;
  out.reserve(static_cast<size_t>(rawText.size()) + 1024);
  for (qsizetype i = 0; i < rawText.size();) {
    const char16_t c = rawText[i].unicode();
    // Tested before ConvertAt, whose table would turn both separators into '?'.
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      out += "\r\n";
      ++i;
      continue;
    }
    char b;
    i += ConvertAt(t, rawText, i, b);
    out.push_back(b);
  }
  return out;
}

QString FromCp1251WithLfBreaks(std::string_view text) {
  const Tables& t = Table();
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* const begin = out.data();
  QChar* dst = begin;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before LF is dropped: the four bytes of "a\r\nb" give three units, and a
    // lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    *dst++ = QChar(t.toUnicode[static_cast<unsigned char>(text[i])]);
  }
  out.truncate(dst - begin);
  return out;
}

}  // namespace orna::widgets
