// What reading one document may cost, in one table. The bytes of a file are
// capped by the text limit (128 MiB, platform/text_file.h) and so is the text
// a reader makes of them; the rows below bound the work and the memory that
// someone else's bytes can make a parser spend on the way. Each refusal names
// the budget it hit.
#pragma once

#include <cstdint>
#include <string>

namespace orna::documents {

struct ReadBudgets {
  // PDF: poppler runs in a reader process of its own (documents/reader_process.h)
  // with this much processor time, this much wall-clock time (a child that
  // waits on something is ended too) and this much address space beyond what
  // the process held when it started.
  unsigned pdfCpuSeconds = 60;
  unsigned pdfWallSeconds = 120;
  std::uint64_t pdfMemoryBytes = 1ull << 30;
  // Pages of a PDF read at most: a file that claims a million blank pages
  // would cost minutes of work for no text.
  int pdfMaxPages = 20000;
  // XML (Word, OpenDocument, FB2, EPUB's package and chapters) and HTML:
  // the markup ("<") one parsed document may hold. Every element and every
  // text between them is a node of the parser's tree, 64 bytes (pugixml) to
  // about 120 (libxml2) each, so this keeps one tree under about 1 GiB; a
  // book of 128 MiB of text in ordinary markup holds a few hundred thousand.
  std::uint64_t markupMaxTags = 4'000'000;
  // Attributes of one start tag: libxml2's HTML parser checks each new one
  // against all before it, so their cost is quadratic; no page needs more
  // than a few dozen.
  std::uint64_t htmlMaxAttributesPerTag = 1000;
  // RTF: groups whose state differs from the group around them (a font, a
  // hidden destination); a run of plain "{" costs nothing. Documents hold a
  // few dozen at a time.
  std::uint64_t rtfMaxGroupStates = 1'000'000;
  // Word 97–2003: libgsf opens the compound file in a reader process of its
  // own (orna-doc-reader) with these limits; the text is then taken from the
  // streams it sends, which are no larger than the file.
  unsigned docCpuSeconds = 30;
  unsigned docWallSeconds = 60;
  std::uint64_t docMemoryBytes = 1ull << 30;
  // DjVu: djvulibre reads the text layer in orna-djvu-reader, as poppler does
  // PDFs, with these limits and as many pages at most.
  unsigned djvuCpuSeconds = 60;
  unsigned djvuWallSeconds = 120;
  std::uint64_t djvuMemoryBytes = 1ull << 30;
  int djvuMaxPages = 20000;
};

// The budgets every host uses unless a test asks for smaller ones.
inline const ReadBudgets& DefaultReadBudgets() {
  static const ReadBudgets budgets;
  return budgets;
}

}  // namespace orna::documents
