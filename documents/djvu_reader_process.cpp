// orna-djvu-reader: the reader process of DjVu documents (see
// documents/reader_process.h). Standard input is the DjVu; standard output
// the frames: 'T' text, in which '\n' ends a line, then kFrameDone, or
// kFrameFailure with the code ExtractDjvuText gives, or kFrameOutOfMemory.
//
//   orna-djvu-reader CPU_SECONDS MEMORY_BYTES MAX_PAGES
//
// djvulibre runs here, one file per process: it decodes in threads of its
// own, keeps the expressions of text layers in one heap for the process, and
// its decoders have looped without end on damaged files; the process is
// limited and ended, the program that started it is not.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "documents/djvu_text_layer.h"
#include "documents/reader_process.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  orna::documents::SetReaderProgramLimits(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)),
                                          std::strtoull(argv[2], nullptr, 10));
  try {
    const std::string bytes = orna::documents::ReadReaderInput();
    const std::string failure =
        orna::documents::ExtractDjvuText(bytes, static_cast<int>(std::strtol(argv[3], nullptr, 10)),
                                         [](std::string_view text) { orna::documents::SendFrame('T', text); });
    if (!failure.empty()) orna::documents::EndReaderProgram(orna::documents::kFrameFailure, failure);
  } catch (const std::bad_alloc&) {
    orna::documents::EndReaderProgram(orna::documents::kFrameOutOfMemory);
  }
  orna::documents::EndReaderProgram(orna::documents::kFrameDone);
}
