// The readers of zip containers (Word, OpenDocument, EPUB, zipped FB2) and of
// markup (FB2, web pages): the only ones that need libzip, pugixml and
// libxml2 (and, through them, libcrypto, ICU and the compressors). They make a
// shared module of their own, orna-markup-readers.so, installed beside the
// reader programs and loaded the first time such a document comes, so that a
// program reading plain text never loads those libraries at all. A program
// that links the readers itself (the tests, the fuzz targets) calls them
// directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "documents/document_text.h"

namespace orna::documents {

// Whether the bytes may be one of those documents: a zip, or markup whose
// first bytes name FictionBook or HTML. When not, none of them is.
bool MayBeZipOrMarkup(std::string_view bytes);

// Reads the bytes when one of these readers recognises them, filling result
// as ReadDocumentBytes does (a refusal included); false, with result
// untouched, when none does. Loads the module on first use; a module that
// cannot be loaded is a refusal (ReadFailure).
bool ReadZipOrMarkup(std::string_view bytes, const ReadOptions& options, DocumentText& result);

// The same readers called where they are linked (inside the module, and in
// the page's engine, which links them instead of loading a module).
bool ReadZipOrMarkupLinked(std::string_view bytes, const ReadOptions& options, DocumentText& result);

}  // namespace orna::documents

// The module's entry points. Plain C, with no C++ object crossing: the program
// that loads the module may carry a C++ library of its own (orna-cli links
// libstdc++ statically), the module uses the shared one, so each side frees
// only what it allocated.
extern "C" {

struct OrnaMarkupInput {
  const char* bytes;
  size_t size;
  const char* encoding;  // the encoding the user chose for plain text, or ""
  std::uint64_t maxBytes;
  const orna::documents::ReadBudgets* budgets;
};

struct OrnaMarkupOutput {
  int status;          // a ReadStatus
  const char* format;  // a string of the module's own, valid while it is loaded
  char* text;          // malloc'ed by the module, as are encoding and error
  size_t textSize;
  char* encoding;
  char* error;
  std::uint64_t replaced, lostLetters, letters;
};

// 0: no reader recognised the bytes; 1: output holds what the reading gave;
// -1: memory ran out; -2: the reading failed otherwise.
int orna_read_zip_or_markup(const OrnaMarkupInput* input, OrnaMarkupOutput* output);
// Frees what orna_read_zip_or_markup put in output.
void orna_free_markup_output(OrnaMarkupOutput* output);

}  // extern "C"
