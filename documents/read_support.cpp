/*
 * Turns document bytes of several encodings into Windows-1251 text and counts the letters lost on
 * the way. Text arrives by two paths: LineBuilder takes code points or UTF-8 piece by piece and
 * shapes lines, while the Recode functions convert a whole buffer and leave its lines alone. Both
 * fill a DocumentText, and both ask IsLetter which characters count as letters. LineBuilder keeps
 * its state between calls, so Finish must come last. Around them stand cheap checks on the raw
 * bytes and the exceptions that stop a reading.
 */
#include "documents/read_support.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

#include "documents/markup_readers.h"
#include "platform/code_pages.h"
#include "platform/cp1251.h"
#include "platform/cyrillic_detector.h"

namespace orna::documents {

// The second signature, with 5 and 6, is the end record with which a zip archive without entries
// begins.
bool IsZipBytes(std::string_view bytes) {
  return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
         ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

std::string MarkupHead(std::string_view v) {
  if (v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  if (v.empty() || v.front() != '<') return {};
  // Only 2048 bytes are copied and lowered, which bounds the cost for a large file; a tag name
  // further in is not found by those who search the head.
  std::string head(v.substr(0, 2048));
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head;
}

// ReadFailure has no standard base class, so a handler for std::exception does not catch it;
// callers must name the type.
void Refuse(std::string message) { throw ReadFailure{ReadStatus::Refused, std::move(message)}; }
void RefuseTooLarge() { throw ReadFailure{ReadStatus::TooLarge, {}}; }

bool IsLetter(char32_t c) {
  // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 0x61, while '[' (0x5B)
  // becomes 0x7B, just past 'z'.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  // The two exceptions are the multiplication and division signs, which lie among the accented
  // letters.
  if (c <= 0x24F) return c != 0xD7 && c != 0xF7;
  return (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387) ||  // Greek
         (c >= 0x400 && c <= 0x52F && (c < 0x482 || c > 0x489)) ||  // Cyrillic
         (c >= 0x531 && c <= 0x587) || (c >= 0x5D0 && c <= 0x5EA) || (c >= 0x620 && c <= 0x64A) ||
         (c >= 0x10A0 && c <= 0x10FF) || (c >= 0x1E00 && c <= 0x1FFF) || (c >= 0x3041 && c <= 0x30FF) ||
         (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3);
}

namespace {

// Characters a paste does not show: they would only turn into '?'.
bool IsInvisible(char32_t cp) {
  // Control characters other than white space are nothing a page shows, and
  // a NUL would end the text box's text.
  if (cp < 0x20) return cp != '\t' && cp != '\n' && cp != '\r' && cp != '\v' && cp != '\f';
  return cp == 0x7F || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || cp == 0xFEFF || cp == 0x2060;
}

bool IsSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f' || cp == '\v'; }

}  // namespace

LineBuilder::LineBuilder(std::uint64_t maxBytes, bool collapseSpaces)
    : maxBytes_(maxBytes), collapse_(collapseSpaces) {}

void LineBuilder::Put(char byte) {
  // Tested before the byte is added, so exactly maxBytes_ bytes fit. All growth of out_ passes
  // here, and the CR LF of each kept line counts too.
  if (out_.size() >= maxBytes_) RefuseTooLarge();
  out_.push_back(byte);
}

void LineBuilder::Char(char32_t cp) {
  if (IsInvisible(cp)) return;
  if (collapse_) {
    if (IsSpace(cp)) {
      // The space is only remembered, and written when something visible follows, so "a \n b"
      // gives "a b". At a line's start lineVisible_ is false and the white space vanishes.
      pendingSpace_ = lineVisible_;
      return;
    }
    if (pendingSpace_) Put(' ');
    pendingSpace_ = false;
  } else if (cp == '\n' || cp == '\r' || cp == 0x2028 || cp == 0x2029 || cp == '\v' || cp == '\f') {
    Break();
    return;
  }
  if (cp == 0x2028 || cp == 0x2029) {  // a line or paragraph separator where spaces collapse
    Break();
    return;
  }
  const char byte = cp1251::FromUnicode(cp);
  // A returned '?' is the only sign that the page lacks the character, so a real question mark
  // must be told apart first.
  if (byte == '?' && cp != '?') {
    ++replaced_;
    if (IsLetter(cp)) ++lostLetters_;
  } else if (IsLetter(cp)) {
    ++keptLetters_;
  }
  Put(byte);
  // A no-break space is written but does not make the line visible: Break drops a line of nothing
  // else.
  if (!IsSpace(cp) && cp != 0xA0) lineVisible_ = true;
}

void LineBuilder::LiteralSpace(char32_t cp) {
  // The remembered space comes before the literal one, or their order would be lost. lineVisible_
  // stays as it was, so literal spaces alone do not keep a line.
  if (pendingSpace_) Put(' ');
  pendingSpace_ = false;
  Put(cp == '\t' ? '\t' : ' ');
}

void LineBuilder::Text(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp;
    const size_t n = cp1251::DecodeUtf8(utf8, i, cp);
    if (n == 0) {
      Char(0xFFFD);
      // Moving on by one byte lets decoding find its place again at the next valid sequence.
      ++i;
    } else {
      Char(cp);
      i += n;
    }
  }
}

// The part after the last '\n' stays open, so a following call continues the same line: "a\nb"
// ends "a" but not "b".
void LineBuilder::Lines(std::string_view utf8) {
  size_t start = 0;
  for (size_t nl = utf8.find('\n'); nl != std::string_view::npos; nl = utf8.find('\n', start)) {
    Text(utf8.substr(start, nl - start));
    Break();
    start = nl + 1;
  }
  Text(utf8.substr(start));
}

void LineBuilder::Break() {
  pendingSpace_ = false;
  if (!lineVisible_) {
    // Cuts off the white space already written, so the next line starts at the same place and no
    // empty line appears.
    out_.resize(lineStart_);
    return;
  }
  if (collapse_) {  // no space at the end of a line either
    while (out_.size() > lineStart_ && out_.back() == ' ') out_.pop_back();
  }
  Put('\r');
  Put('\n');
  lineStart_ = out_.size();
  lineVisible_ = false;
}

void LineBuilder::Finish(DocumentText& result) {
  // Ends the last line, after which out_ is either empty or closes with CR LF. The counters and
  // lineStart_ are not reset afterwards, so the builder is spent.
  Break();
  // No line break after the last line, as a paste of the whole text ends.
  if (out_.size() >= 2) out_.resize(out_.size() - 2);
  result.text = std::move(out_);
  result.replaced = replaced_;
  result.lostLetters = lostLetters_;
  result.letters = lostLetters_ + keptLetters_;
}

// The platform's tables, made from the C library's iconv; a name that is no
// single-byte page reads only its ASCII.
const std::array<char32_t, 256>& CodePageTable(const std::string& encoding) {
  if (const auto* table = code_pages::Table(encoding)) return *table;
  static const std::array<char32_t, 256> asciiOnly = [] {
    std::array<char32_t, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = b < 0x80 ? static_cast<char32_t>(b) : 0xFFFD;
    return table;
  }();
  return asciiOnly;
}

namespace {

struct Counter {
  DocumentText& result;
  std::string& out;
  std::uint64_t kept = 0;
  void Put(char32_t cp) {
    const char byte = cp1251::FromUnicode(cp);
    if (byte == '?' && cp != '?') {
      ++result.replaced;
      if (IsLetter(cp)) ++result.lostLetters;
    } else if (IsLetter(cp)) {
      ++kept;
    }
    out.push_back(byte);
  }
  // The total is known only when the counter goes out of scope; until then result.letters is not
  // set. It builds on result.lostLetters, which must start at zero.
  ~Counter() { result.letters = result.lostLetters + kept; }
};

}  // namespace

void RecodeSingleByte(std::string_view bytes, const std::string& encoding, DocumentText& result) {
  const auto& table = CodePageTable(encoding);
  std::string out;
  out.reserve(bytes.size());
  {
    Counter counter{result, out};
    // The unsigned type matters: a signed char of 0x80 or above would index before the table.
    for (unsigned char b : bytes) counter.Put(table[b]);
  }
  result.text = std::move(out);
}

void RecodeUtf16(std::string_view bytes, bool bigEndian, DocumentText& result) {
  std::string out;
  out.reserve(bytes.size() / 2);
  {
    Counter counter{result, out};
    const auto unit = [&](size_t i) -> char32_t {
      const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
      char32_t cp = unit(i);
      // A pair is tried only if the low unit is wholly there. D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600.
      if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
        const char32_t low = unit(i + 2);
        if (low >= 0xDC00 && low < 0xE000) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      // A surrogate without its partner becomes U+FFFD, and the unit after it is still read on its
      // own.
      counter.Put(cp >= 0xD800 && cp < 0xE000 ? 0xFFFD : cp);
    }
    if (i < bytes.size()) counter.Put(0xFFFD);  // an odd byte at the end
  }
  result.text = std::move(out);
}

void RecodeUtf8(std::string_view bytes, DocumentText& result) {
  // The text itself comes from the platform's codec, so that it is the very
  // text the analyser has always made of a UTF-8 file; only the counts are new.
  std::uint64_t kept = 0;
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp;
    size_t n = cp1251::DecodeUtf8(bytes, i, cp);
    if (n == 0) {
      n = 1;
      cp = 0xFFFD;
    }
    i += n;
    if (cp < 0x80) {
      if (IsLetter(cp)) ++kept;
      continue;
    }
    // Code points below 0x80 have been dealt with above, so '?' here can only mean a loss.
    if (cp1251::FromUnicode(cp) == '?') {
      ++result.replaced;
      if (IsLetter(cp)) ++result.lostLetters;
    } else if (IsLetter(cp)) {
      ++kept;
    }
  }
  result.letters = result.lostLetters + kept;
  result.text = cp1251::FromUtf8(bytes);
}

std::string ToUtf8(std::string_view bytes, const std::string& encoding) {
  // Returned as it is, without a check that the bytes are valid UTF-8.
  if (encoding == "utf-8") return std::string(bytes);
  DocumentText decoded;
  std::u32string cps;
  std::string out;
  const auto append = [&out](char32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // The shift binds tighter than the bar: 0x416 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 =
      // 0x96.
      out.push_back(static_cast<char>(0xC0 | cp >> 6));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | cp >> 12));
      out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | cp >> 18));
      out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  };
  if (encoding == "utf-16le" || encoding == "utf-16be") {
    const bool be = encoding == "utf-16be";
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
      char32_t cp = be ? (a << 8 | b) : (b << 8 | a);
      if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i + 2]), d = static_cast<unsigned char>(bytes[i + 3]);
        const char32_t low = be ? (c << 8 | d) : (d << 8 | c);
        if (low >= 0xDC00 && low < 0xE000) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      // Surrogates have no valid UTF-8 form, so a lone one is replaced before encoding.
      append(cp >= 0xD800 && cp < 0xE000 ? 0xFFFD : cp);
    }
    return out;
  }
  const auto& table = CodePageTable(encoding);
  // A first guess, not a limit: code points from 0x800 up, such as dashes, take three bytes.
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) append(table[b]);
  return out;
}

std::string DetectCyrillicEncoding(std::string_view bytes) {
  // The letter statistics tell every text of the labelled corpus apart in each
  // of the five code pages, whole and cut to their first 2000 bytes, in one
  // pass over the first 64 KiB; they keep nothing between calls, so threads
  // need no lock.
  return cyrillic::DetectCodePage(bytes);
}

std::string SpacedNumber(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A space goes in where the digits left are a multiple of three: 12345 has three left at i = 2
    // and gives "12 345". The test i > 0 keeps 123456 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
    out.push_back(digits[i]);
  }
  return out;
}

void CheckMarkupBudget(std::string_view bytes, const ReadBudgets& budgets) {
  const auto tags = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '<'));
  // A count equal to the budget still passes. Closing tags and any '<' inside comments count as
  // well.
  if (tags > budgets.markupMaxTags)
    Refuse("в разметке документа больше " + SpacedNumber(budgets.markupMaxTags) +
           " тегов (бюджет разбора): такой документ не читается");
}

bool MayBeZipOrMarkup(std::string_view bytes) {
  if (IsZipBytes(bytes)) return true;
  // The names are searched in lower case because the head is lowered; markup that names none of
  // them in its head is not recognised.
  const std::string head = MarkupHead(bytes);
  return head.find("<fictionbook") != std::string::npos || head.find("<html") != std::string::npos ||
         head.find("<!doctype html") != std::string::npos;
}

bool HasUtf16Name(std::string_view bytes, std::string_view name) {
  std::string pattern;
  // Each character is followed by a zero byte, as little-endian UTF-16 writes ASCII: "ab" becomes
  // 61 00 62 00. The name must therefore be ASCII, and a match anywhere in the bytes counts.
  for (char c : name) pattern += {c, '\0'};
  return bytes.find(pattern) != std::string_view::npos;
}

}  // namespace orna::documents
