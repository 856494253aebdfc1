// PDF: the text layer through poppler, page by page in reading order, each
// line of the page a line of the text. A word that a soft hyphen splits at a
// line's end is joined back; a hard hyphen there stays, since it may belong
// to the word ("кто-нибудь").
#include <memory>
#include <mutex>
#include <string>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include "documents/readers.h"

namespace orna::documents {

namespace {

// Pages read at most. A book has a few thousand; a file that claims a million
// (blank) pages would cost minutes of work for no text.
constexpr int kMaxPdfPages = 20000;

void Silent(const std::string&, void*) {}

}  // namespace

void ReadPdf(std::string_view bytes, LineBuilder& lines) {
  // Poppler reports damage it works around on standard error; the reader
  // says what matters itself. Set once: readers run on several threads.
  static std::once_flag silenced;
  std::call_once(silenced, [] { poppler::set_debug_error_function(Silent, nullptr); });
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) RefuseTooLarge();
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc) Refuse("PDF повреждён или защищён паролем: его не удаётся открыть");
  if (doc->is_locked()) Refuse("PDF защищён паролем: снимите пароль и сохраните документ заново");
  const int pages = doc->pages();
  if (pages > kMaxPdfPages) Refuse("в PDF больше 20 000 страниц: такой документ не читается");
  bool anyText = false;
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    const poppler::byte_array utf8 =
        page->text(page->page_rect(), poppler::page::non_raw_non_physical_layout).to_utf8();
    const std::string_view text(utf8.data(), utf8.size());
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      while (!line.empty() && (line.back() == '\r' || line.back() == '\f' || line.back() == ' ')) line.remove_suffix(1);
      // U+00AD at the end of a line: the word goes on on the next one.
      const bool soft = line.size() >= 2 && line.substr(line.size() - 2) == "\xC2\xAD";
      if (soft) line.remove_suffix(2);
      lines.Text(line);
      if (!soft) lines.Break();
      if (line.find_first_not_of(" \t\f\r") != std::string_view::npos) anyText = true;
      start = end + 1;
    }
    lines.Break();
  }
  if (!anyText) Refuse("в PDF нет текстового слоя (похоже, это скан): текста для анализа нет");
}

}  // namespace orna::documents
