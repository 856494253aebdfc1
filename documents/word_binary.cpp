// The text of a Word 97–2003 document from its streams (see word_binary.h).
// Every number the file gives (offsets, counts, lengths) is checked against
// the stream it points into before it is used, so that a damaged or hostile
// file is refused with a reason and the work stays linear in the streams.
#include "documents/word_binary.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orna::documents {

namespace {

[[noreturn]] void Damaged(const std::string& what) {
  Refuse("документ Word 97–2003 повреждён или обрезан (" + what + "): сохраните его заново в Word или LibreOffice");
}

std::uint16_t U16(std::string_view s, size_t at) {
  if (at + 2 > s.size()) Damaged("запись за концом потока");
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

std::uint32_t U32(std::string_view s, size_t at) {
  if (at + 4 > s.size()) Damaged("запись за концом потока");
  std::uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;  // little-endian hosts only, as the rest of the program
}

// The code page of 8-bit text by the document's language (the FIB's lid).
std::string CodePageOfLanguage(std::uint16_t lid) {
  switch (lid & 0x3FF) {  // the primary language
    case 0x19:            // Russian
    case 0x22:            // Ukrainian
    case 0x23:            // Belarusian
    case 0x02:            // Bulgarian
    case 0x2F:            // Macedonian
    case 0x3F:            // Kazakh
    case 0x40:            // Kyrgyz
    case 0x44:            // Tatar
    case 0x50:            // Mongolian
      return "windows-1251";
    case 0x1A:  // Serbian and Croatian: Cyrillic for the Serbian Cyrillic sublanguages
      return (lid == 0x0C1A || lid == 0x1C1A || lid == 0x281A) ? "windows-1251" : "windows-1250";
    case 0x05:
    case 0x0E:
    case 0x15:
    case 0x18:
    case 0x1B:
    case 0x24:
    case 0x1C:
      return "windows-1250";  // Czech, Hungarian, Polish, Romanian, Slovak, Slovenian, Albanian
    default:
      return "windows-1252";
  }
}

// The length of a sprm's operand at grpprl[at] (after the two bytes of the
// sprm), or -1 when it runs past the end.
long OperandLength(std::string_view grpprl, size_t at, std::uint16_t sprm) {
  switch (sprm >> 13) {
    case 0:
    case 1:
      return 1;
    case 2:
    case 4:
    case 5:
      return 2;
    case 3:
      return 4;
    case 7:
      return 3;
    default:
      if (sprm == 0xD608 || sprm == 0xD606) {  // table definitions: a two-byte length
        if (at + 2 > grpprl.size()) return -1;
        return 2 + static_cast<long>(U16(grpprl, at)) - 1;
      }
      if (at >= grpprl.size()) return -1;
      return 1 + static_cast<unsigned char>(grpprl[at]);
  }
}

// Whether a list of properties marks text as deleted (sprmCFRMarkDel on, or
// the opposite of its style's, which is not deleted).
bool MarksDeleted(std::string_view grpprl) {
  size_t at = 0;
  while (at + 2 <= grpprl.size()) {
    const std::uint16_t sprm = U16(grpprl, at);
    at += 2;
    const long length = OperandLength(grpprl, at, sprm);
    if (length < 0 || at + static_cast<size_t>(length) > grpprl.size()) return false;
    if (sprm == 0x0800 && length == 1) {
      const unsigned char value = static_cast<unsigned char>(grpprl[at]);
      return value == 0x01 || value == 0x81;
    }
    at += static_cast<size_t>(length);
  }
  return false;
}

struct Range {
  std::uint32_t start, end;  // file positions in WordDocument, end not included
};

// The runs of deleted text, by file position, from the character properties'
// pages (PlcBteChpx and its ChpxFkp pages).
std::vector<Range> DeletedRuns(std::string_view word, std::string_view table, std::uint32_t fc, std::uint32_t lcb) {
  std::vector<Range> deleted;
  if (lcb < 12) return deleted;
  if (fc > table.size() || lcb > table.size() - fc) Damaged("таблица свойств знаков");
  const std::string_view plc = table.substr(fc, lcb);
  const size_t n = (plc.size() - 4) / 8;
  // Each entry names one 512-byte page of WordDocument: more entries than
  // pages would only read the same pages again.
  if (n > word.size() / 512 + 1) Damaged("таблица свойств знаков");
  for (size_t i = 0; i < n; ++i) {
    const std::uint32_t pn = U32(plc, 4 * (n + 1) + 4 * i) & 0x3FFFFF;
    const size_t page = static_cast<size_t>(pn) * 512;
    if (page + 512 > word.size()) Damaged("страница свойств знаков");
    const std::string_view fkp = word.substr(page, 512);
    const unsigned crun = static_cast<unsigned char>(fkp[511]);
    if (crun == 0 || 4 * (crun + 1) + crun > 511) continue;
    for (unsigned r = 0; r < crun; ++r) {
      const unsigned offset = 2u * static_cast<unsigned char>(fkp[4 * (crun + 1) + r]);
      if (offset == 0 || offset >= 511) continue;
      const unsigned cb = static_cast<unsigned char>(fkp[offset]);
      if (offset + 1 + cb > 511) continue;
      if (MarksDeleted(fkp.substr(offset + 1, cb))) {
        const std::uint32_t start = U32(fkp, 4 * r), end = U32(fkp, 4 * (r + 1));
        if (end > start) deleted.push_back({start, end});
      }
    }
  }
  std::sort(deleted.begin(), deleted.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
  return deleted;
}

bool IsDeleted(const std::vector<Range>& deleted, std::uint32_t position) {
  auto it = std::upper_bound(deleted.begin(), deleted.end(), position,
                             [](std::uint32_t p, const Range& r) { return p < r.start; });
  while (it != deleted.begin()) {
    --it;
    if (position < it->end) return true;
    // Runs do not overlap in a sound file; in another, look no further back
    // than one run, which keeps this logarithmic.
    break;
  }
  return false;
}

// Lays out the main text's characters as the other readers lay theirs out.
class TextLayout {
 public:
  explicit TextLayout(LineBuilder& lines) : lines_(lines) {}

  void Put(char32_t c) {
    switch (c) {
      case 0x13:  // a field begins: its instructions come first
        fields_.push_back(true);
        ++inInstructions_;
        return;
      case 0x14:  // its result follows
        if (!fields_.empty() && fields_.back()) fields_.back() = false, --inInstructions_;
        return;
      case 0x15:
        if (!fields_.empty()) {
          if (fields_.back()) --inInstructions_;
          fields_.pop_back();
        }
        return;
      default:
        break;
    }
    // Instructions of any open field hide the text, nested fields included.
    if (inInstructions_ > 0) return;
    switch (c) {
      case 0x0D:
      case 0x07:
      case 0x0B:
      case 0x0C:
      case 0x0E:  // paragraph, cell or row, line, page, column
        lines_.Break();
        return;
      case 0x09:
        lines_.Char('\t');
        return;
      case 0x1E:
        lines_.Char('-');
        return;  // a non-breaking hyphen
      case 0xA0:
        lines_.Char(0xA0);
        return;
      default:
        break;
    }
    // Other control characters stand for pictures, note references,
    // separators and the like: nothing a paste shows as text.
    if (c < 0x20) return;
    lines_.Char(c);
  }

 private:
  LineBuilder& lines_;
  std::vector<bool> fields_;  // per open field: still in its instructions
  size_t inInstructions_ = 0;
};

}  // namespace

void ReadWordStreams(const WordStreams& streams, LineBuilder& lines) {
  const std::string_view word = streams.wordDocument;
  if (word.size() < 0x22) Damaged("нет заголовка FIB");
  if (U16(word, 0) != 0xA5EC) Damaged("заголовок FIB не Word");
  const std::uint16_t flags = U16(word, 0x0A);
  if (flags & 0x0100) Refuse("документ защищён паролем: снимите пароль и сохраните документ заново");
  std::uint16_t nFib = U16(word, 0x02);
  // Word 6.0 and 95 keep their text otherwise (no piece table in a file that
  // was not fast-saved, another FIB).
  if (nFib < 0x00C1 && nFib != 0)
    Refuse("документ Word 6.0/95 — такой старый формат .doc не читается: сохраните документ в формате .docx");
  const std::uint16_t lid = U16(word, 0x06);

  // FibBase (32 bytes), then three arrays, each after its count.
  size_t at = 0x20;
  const std::uint16_t csw = U16(word, at);
  at += 2 + 2u * csw;
  const std::uint16_t cslw = U16(word, at);
  const size_t rgLw = at + 2;
  at = rgLw + 4u * cslw;
  const std::uint16_t cbRgFcLcb = U16(word, at);
  const size_t rgFcLcb = at + 2;
  if (cslw < 4 || cbRgFcLcb < 34 || rgFcLcb + 8u * cbRgFcLcb > word.size()) Damaged("заголовок FIB");
  const std::uint32_t ccpText = U32(word, rgLw + 4 * 3);
  const auto fcLcb = [&](unsigned index) {
    return std::pair{U32(word, rgFcLcb + 8 * index), U32(word, rgFcLcb + 8 * index + 4)};
  };
  const auto [fcClx, lcbClx] = fcLcb(33);
  const auto [fcChpx, lcbChpx] = fcLcb(12);

  const std::string_view table = (flags & 0x0200) ? streams.table1 : streams.table0;
  if (table.empty()) Damaged("нет потока таблиц");
  if (fcClx > table.size() || lcbClx > table.size() - fcClx || lcbClx == 0) Damaged("таблица частей текста");
  const std::string_view clx = table.substr(fcClx, lcbClx);

  // The CLX: property lists (Prc) first, then the piece table (Pcdt).
  std::vector<std::string_view> grpprls;
  size_t c = 0;
  while (c < clx.size() && clx[c] == 0x01) {
    const std::uint16_t cb = U16(clx, c + 1);
    if (c + 3 + cb > clx.size()) Damaged("таблица частей текста");
    grpprls.push_back(clx.substr(c + 3, cb));
    c += 3 + cb;
  }
  if (c >= clx.size() || clx[c] != 0x02) Damaged("таблица частей текста");
  const std::uint32_t lcbPlc = U32(clx, c + 1);
  if (lcbPlc > clx.size() - c - 5 || lcbPlc < 16) Damaged("таблица частей текста");
  const std::string_view plc = clx.substr(c + 5, lcbPlc);
  const size_t pieces = (plc.size() - 4) / 12;

  const std::vector<Range> deleted = DeletedRuns(word, table, fcChpx, lcbChpx);
  const auto& page = CodePageTable(CodePageOfLanguage(lid));
  TextLayout layout(lines);
  char32_t highSurrogate = 0;
  for (size_t i = 0; i < pieces; ++i) {
    const std::uint32_t cpStart = U32(plc, 4 * i), cpEnd = U32(plc, 4 * (i + 1));
    if (cpStart >= ccpText) break;  // notes, headers and the rest follow the main text
    if (cpEnd < cpStart) Damaged("части текста не по порядку");
    const std::uint32_t count = std::min(cpEnd, ccpText) - cpStart;
    const size_t pcd = 4 * (pieces + 1) + 8 * i;
    const std::uint32_t fcCompressed = U32(plc, pcd + 2);
    const std::uint16_t prm = U16(plc, pcd + 6);
    // A piece whose own properties mark it deleted (a Prm naming a Prc).
    if ((prm & 1) && (prm >> 1) < grpprls.size() && MarksDeleted(grpprls[prm >> 1])) continue;
    const bool compressed = fcCompressed & 0x40000000;
    const std::uint64_t fc = compressed ? (fcCompressed & 0x3FFFFFFF) / 2 : (fcCompressed & 0x3FFFFFFF);
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * (compressed ? 1 : 2);
    if (fc > word.size() || bytes > word.size() - fc) Damaged("часть текста за концом потока");
    for (std::uint32_t k = 0; k < count; ++k) {
      // Character properties are kept by positions in the file, where a
      // compressed character's position is counted in its own bytes.
      const std::uint64_t position = compressed ? fc + k : fc + 2ull * k;
      if (!deleted.empty() && IsDeleted(deleted, static_cast<std::uint32_t>(position))) continue;
      char32_t ch;
      if (compressed) {
        ch = page[static_cast<unsigned char>(word[position])];
      } else {
        ch = U16(word, position);
        if (ch >= 0xD800 && ch < 0xDC00) {
          highSurrogate = ch;
          continue;
        }
        if (ch >= 0xDC00 && ch < 0xE000) {
          if (!highSurrogate) continue;
          ch = 0x10000 + ((highSurrogate - 0xD800) << 10) + (ch - 0xDC00);
        }
        highSurrogate = 0;
      }
      layout.Put(ch);
    }
  }
}

}  // namespace orna::documents
