// orna-pdf-reader: the reader process of PDFs (see documents/reader_process.h).
// Standard input is the PDF; standard output the frames: 'T' text, in which
// '\n' ends a line of the text, then kFrameDone, or kFrameFailure with the
// reason's code ("open", "locked", "pages", "scan"), or kFrameOutOfMemory.
//
//   orna-pdf-reader CPU_SECONDS MEMORY_BYTES MAX_PAGES
//
// Poppler runs here, one file per process, because it is not safe on two
// threads at once (its colour profiles are made lazily, without a lock) and
// because a small file can keep it busy for hours or make it take gigabytes:
// the process is limited and ended, the program that started it is not.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include "documents/pdf_text.h"
#include "documents/reader_process.h"

namespace {

using orna::documents::SendFrame;

void Silent(const std::string&, void*) {}

void Extract(const std::string& bytes, int maxPages) {
  poppler::set_debug_error_function(Silent, nullptr);
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc) orna::documents::EndReaderProgram(orna::documents::kFrameFailure, "open");
  if (doc->is_locked()) orna::documents::EndReaderProgram(orna::documents::kFrameFailure, "locked");
  const int pages = doc->pages();
  if (pages > maxPages) orna::documents::EndReaderProgram(orna::documents::kFrameFailure, "pages");
  bool anyText = false;
  std::string block;
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    const poppler::byte_array utf8 =
        page->text(page->page_rect(), poppler::page::non_raw_non_physical_layout).to_utf8();
    // Poppler's layout has joined the words a hyphen broke at a line's end.
    orna::documents::AppendPdfPage(std::string_view(utf8.data(), utf8.size()), {}, block, anyText);
    if (block.size() >= (1u << 16)) {
      SendFrame('T', block);
      block.clear();
    }
  }
  SendFrame('T', block);
  if (!anyText) orna::documents::EndReaderProgram(orna::documents::kFrameFailure, "scan");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  orna::documents::SetReaderProgramLimits(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)),
                                          std::strtoull(argv[2], nullptr, 10));
  try {
    const std::string bytes = orna::documents::ReadReaderInput();
    Extract(bytes, static_cast<int>(std::strtol(argv[3], nullptr, 10)));
  } catch (const std::bad_alloc&) {
    orna::documents::EndReaderProgram(orna::documents::kFrameOutOfMemory);
  }
  orna::documents::EndReaderProgram(orna::documents::kFrameDone);
}
