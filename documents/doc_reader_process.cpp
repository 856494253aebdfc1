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

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  orna::documents::SetReaderProgramLimits(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)),
                                          std::strtoull(argv[2], nullptr, 10));
  try {
    const std::string bytes = orna::documents::ReadReaderInput();
    orna::documents::WordStreams streams;
    const std::string failure =
        orna::documents::ExtractWordStreams(bytes, std::strtoull(argv[3], nullptr, 10), streams);
    if (!failure.empty()) orna::documents::EndReaderProgram(orna::documents::kFrameFailure, failure);
    orna::documents::SendFrame('W', streams.wordDocument);
    orna::documents::SendFrame('0', streams.table0);
    orna::documents::SendFrame('1', streams.table1);
  } catch (const std::bad_alloc&) {
    orna::documents::EndReaderProgram(orna::documents::kFrameOutOfMemory);
  }
  orna::documents::EndReaderProgram(orna::documents::kFrameDone);
}
