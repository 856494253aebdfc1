#include "report/prose_check.h"

#include <array>

#include "engine/fixed4.h"
#include "platform/cp1251.h"

namespace orna::report {
namespace {

enum ByteKind : unsigned char { kSpace, kOther, kLatin, kCyrillicSmall, kCyrillicCapital };

std::array<unsigned char, 256> ByteKinds() {
  std::array<unsigned char, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = cp1251::ToUnicode(static_cast<unsigned char>(b));
    unsigned char kind = kOther;
    if (b == ' ' || b == '\t' || b == '\r' || b == '\n' || cp == 0xA0) kind = kSpace;
    else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) kind = kLatin;
    else if (cp >= 0x0400 && cp <= 0x04FF) {
      const bool capital = cp1251::LowerByte(static_cast<unsigned char>(b)) != b;
      kind = capital ? kCyrillicCapital : kCyrillicSmall;
    }
    kinds[static_cast<size_t>(b)] = kind;
  }
  return kinds;
}

std::uint64_t Percent(std::uint64_t part, std::uint64_t whole) { return whole == 0 ? 0 : (part * 100 + whole / 2) / whole; }

std::string Number(std::uint64_t n) { return std::to_string(n); }

}  // namespace

LetterCounts CountLetters(std::string_view text) {
  static const std::array<unsigned char, 256> kinds = ByteKinds();
  std::array<std::uint64_t, 5> seen{};
  for (const char c : text) ++seen[kinds[static_cast<unsigned char>(c)]];
  LetterCounts counts;
  counts.cyrillicCapitals = seen[kCyrillicCapital];
  counts.cyrillic = seen[kCyrillicSmall] + seen[kCyrillicCapital];
  counts.letters = counts.cyrillic + seen[kLatin];
  counts.visible = counts.letters + seen[kOther];
  return counts;
}

std::vector<std::string> ProseWarnings(const LetterCounts& c, const RunOutcome& outcome, std::string_view forcedEncoding) {
  std::vector<std::string> warnings;
  if (!outcome.passedChecks) return warnings;
  const std::string notProse = "текст не похож на русскую прозу: ";
  if (Percent(c.letters, c.visible) < kMinLetterPercent)
    warnings.push_back(notProse + "буквы составляют лишь " + Number(Percent(c.letters, c.visible)) +
                       " % его знаков");
  else if (Percent(c.cyrillic, c.letters) < kMinCyrillicPercent)
    warnings.push_back(notProse + "лишь " + Number(Percent(c.cyrillic, c.letters)) +
                       " % его букв — кириллица");
  else if (Percent(c.cyrillicCapitals, c.cyrillic) > kMaxCapitalPercent)
    warnings.push_back(notProse + Number(Percent(c.cyrillicCapitals, c.cyrillic)) +
                       " % его русских букв — прописные: так бывает, когда текст прочитан не в той кодировке");
  if (outcome.steps.avgWordLength && *outcome.steps.avgWordLength > kMaxProseAvgWordLength)
    warnings.push_back(notProse + "средняя длина слова " + cp1251::ToUtf8(Fixed4ToText(*outcome.steps.avgWordLength, ",")) +
                       ", а у русских текстов она не больше " +
                       cp1251::ToUtf8(Fixed4ToText(kMaxProseAvgWordLength, ",")));
  for (std::string& w : warnings) {
    // Sentence case; the first byte is the Cyrillic т.
    w = "Т" + w.substr(std::string("т").size());
    if (!forcedEncoding.empty())
      w += "; кодировка " + std::string(forcedEncoding) + " выбрана вручную — возможно, она не та";
    w = cp1251::W(w + ".");
  }
  return warnings;
}

std::string ProseMark() { return cp1251::W("не похож на русскую прозу"); }

}  // namespace orna::report
