// orna-doc-reader: the reader process of Word 97–2003 compound files (see
// documents/reader_process.h). Standard input is the file; standard output
// the frames 'W' (the WordDocument stream), '0' and '1' (the table streams),
// then kFrameDone, or kFrameFailure with the code ExtractWordStreams gives,
// or kFrameOutOfMemory.
//
//   orna-doc-reader CPU_SECONDS MEMORY_BYTES MAX_BYTES
//
// libgsf (and GLib beneath it) runs here, one file per process: its
// directory walk recurses once per entry of the file's directory, so that a
// file of many entries in one chain overflows the stack of the thread that
// reads it, and it is not documented as safe on several threads. The text
// itself is taken from the streams by the program that started this one.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "documents/reader_process.h"
#include "documents/word_binary.h"

namespace {

[[noreturn]] void End(char kind, std::string_view code = {}) {
  orna::documents::SendFrame(kind, code);
  ::_exit(0);
}

std::string ReadStandardInput() {
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(0, chunk, sizeof chunk);
    if (n > 0)
      bytes.append(chunk, static_cast<size_t>(n));
    else if (n == 0)
      return bytes;
    else if (errno != EINTR)
      ::_exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  orna::documents::SetReaderProgramLimits(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)),
                                          std::strtoull(argv[2], nullptr, 10));
  try {
    const std::string bytes = ReadStandardInput();
    orna::documents::WordStreams streams;
    const std::string failure =
        orna::documents::ExtractWordStreams(bytes, std::strtoull(argv[3], nullptr, 10), streams);
    if (!failure.empty()) End(orna::documents::kFrameFailure, failure);
    orna::documents::SendFrame('W', streams.wordDocument);
    orna::documents::SendFrame('0', streams.table0);
    orna::documents::SendFrame('1', streams.table1);
  } catch (const std::bad_alloc&) {
    End(orna::documents::kFrameOutOfMemory);
  }
  End(orna::documents::kFrameDone);
}
