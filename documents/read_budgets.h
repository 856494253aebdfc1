// What reading one document may cost, in one table. The bytes of a file are
// capped by the text limit (128 MiB, platform/text_file.h) and so is the text
// a reader makes of them; the rows below bound the work and the memory that
// someone else's bytes can make a parser spend on the way. Each refusal names
// the budget it hit (BudgetMessage).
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
};

// The budgets every host uses unless a test asks for smaller ones.
inline const ReadBudgets& DefaultReadBudgets() {
  static const ReadBudgets budgets;
  return budgets;
}

}  // namespace orna::documents
