// Word 97–2003 (.doc): the two halves of reading one. The compound file (the
// OLE2 container) is opened by libgsf in the reader process orna-doc-reader,
// which sends back the streams the text needs; the text is then taken from
// those streams here, in this process, by code of our own that checks every
// offset and count against the streams it was given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/read_support.h"

namespace orna::documents {

// The streams of a Word binary document, as the compound file holds them.
struct WordStreams {
  std::string wordDocument;    // "WordDocument": the FIB, the text, the character runs
  std::string table0, table1;  // "0Table" and "1Table"; the FIB says which is the document's
};

// What opening the compound file found, as the reader process reports it:
// empty when the streams were taken, else a code the caller words.
//   "open"      not a compound file libgsf can open
//   "locked"    an encrypted Office document (EncryptedPackage)
//   "notword"   a compound file without a WordDocument stream
//   "damaged"   a stream larger than the file or not readable
std::string ExtractWordStreams(std::string_view bytes, std::uint64_t maxBytes, WordStreams& streams);

// The main text of the document from its streams: the piece table (CLX) in
// character order, 8-bit pieces in the code page of the document's language
// and 16-bit pieces as UTF-16; field instructions and deleted revisions left
// out, footnotes, headers and the rest after the main text not read;
// paragraphs, table cells and line breaks end a line. Refuses encrypted,
// pre-97 and damaged documents with the reason.
void ReadWordStreams(const WordStreams& streams, LineBuilder& lines);

}  // namespace orna::documents
