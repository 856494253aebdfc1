/*
 * Turns the text of PDF pages into lines of one growing text, and a refusal code into the message
 * the user sees. A reader that has only runs builds a page of them first; each page is then
 * appended in turn, its lines trimmed and its broken words joined. The text and the anyText flag
 * belong to the caller and carry over from page to page: the flag is only ever raised, so it must
 * start false, and pages must come in reading order.
 */
#include "documents/pdf_text.h"

#include <cstdint>

#include "documents/read_support.h"
#include "platform/cp1251.h"

namespace orna::documents {

namespace {

// Whole gibibytes are named as such, anything else in mebibytes rounded down: 1ull << 30 gives "1
// ГиБ", one and a half times that "1536 МиБ".
std::string MemoryAmount(std::uint64_t bytes) {
  if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " ГиБ";
  return std::to_string(bytes >> 20) + " МиБ";
}

constexpr std::string_view kSoftHyphen = "\xC2\xAD";
constexpr std::string_view kHyphen = "\xE2\x80\x90";  // U+2010

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The code point that ends utf8 (which ends where a character does), or 0.
char32_t LastCodePoint(std::string_view utf8) {
  size_t start = utf8.size();
  // Steps back over continuation bytes (10xxxxxx) to the lead byte, four bytes at most, the
  // longest UTF-8 character.
  while (start > 0 && utf8.size() - start < 4) {
    --start;
    if ((static_cast<unsigned char>(utf8[start]) & 0xC0) != 0x80) break;
  }
  char32_t cp = 0;
  // The decoded length must reach exactly to the end, else the tail is no whole character and the
  // answer is 0.
  return cp1251::DecodeUtf8(utf8, start, cp) == utf8.size() - start ? cp : 0;
}

}  // namespace

void AppendPdfPage(std::string_view page, const PdfPageRules& rules, std::string& text, bool& anyText) {
  size_t start = 0;
  while (start < page.size()) {
    size_t end = page.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = page.size();
    std::string_view line = page.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\f' || line.back() == ' ')) line.remove_suffix(1);
    // U+00AD at the end of a line: the word goes on on the next one.
    bool joined = EndsWith(line, kSoftHyphen);
    // Done whatever the rules say, even on the page's last line; there the line break added after
    // the loop ends the word, so no word is joined across pages.
    if (joined) {
      line.remove_suffix(kSoftHyphen.size());
    } else if (rules.joinHyphenatedWords && !last && end + 1 < page.size()) {
      const std::string_view hyphen = EndsWith(line, "-")       ? std::string_view("-")
                                      : EndsWith(line, kHyphen) ? kHyphen
                                                                : "";
      // A letter must stand before the hyphen: "сло-" and "во" become "слово", while "1990-" or a
      // dash after a space keeps its hyphen and its line break.
      if (!hyphen.empty() && IsLetter(LastCodePoint(line.substr(0, line.size() - hyphen.size())))) {
        line.remove_suffix(hyphen.size());
        joined = true;
      }
    }
    text.append(line);
    if (!joined) text.push_back('\n');
    if (line.find_first_not_of(" \t\f\r") != std::string_view::npos) anyText = true;
    start = end + 1;
  }
  // Leaves an empty line between pages: "a" and "a\n" both give "a\n\n", an empty page a lone
  // "\n".
  text.push_back('\n');
}

std::string PdfPageText(const std::vector<PdfTextRun>& runs) {
  std::string page;
  for (const PdfTextRun& run : runs) {
    page.append(run.text);
    if (run.endsLine) page.push_back('\n');
  }
  return page;
}

std::string PdfRefusal(std::string_view code, const ReadBudgets& budgets) {
  if (code == "locked") return "PDF защищён паролем: снимите пароль и сохраните документ заново";
  if (code == "pages")
    return "в PDF больше " + SpacedNumber(static_cast<std::uint64_t>(budgets.pdfMaxPages)) +
           " страниц: такой документ не читается";
  if (code == "scan") return "в PDF нет текстового слоя (похоже, это скан): текста для анализа нет";
  if (code == "time")
    return "разбор PDF превысил бюджет работы (" + std::to_string(budgets.pdfCpuSeconds) +
           " с процессорного времени): такой документ не читается";
  if (code == "memory")
    return "разбор PDF превысил бюджет памяти (" + MemoryAmount(budgets.pdfMemoryBytes) +
           "): такой документ не читается";
  if (code == "crashed") return "PDF повреждён: его разбор завершился аварийно";
  if (code == "missing")
    return "PDF не читается: не найдена программа чтения PDF orna-pdf-reader, которая ставится вместе с анализатором";
  // Answers "open" and any code not listed above.
  return "PDF повреждён или защищён паролем: его не удаётся открыть";
}

}  // namespace orna::documents
