// PDF: the text layer through poppler, page by page in reading order, each
// line of the page a line of the text. A word that a soft hyphen splits at a
// line's end is joined back; a hard hyphen there stays, since it may belong
// to the word ("кто-нибудь"). Poppler itself runs in the reader process
// orna-pdf-reader (documents/pdf_reader_process.cpp), never in this one.
#include <string>

#include "documents/pdf_text.h"
#include "documents/reader_process.h"
#include "documents/readers.h"

namespace orna::documents {

void ReadPdf(std::string_view bytes, const ReadBudgets& budgets, LineBuilder& lines) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) RefuseTooLarge();
  const ReaderEnd end =
      RunReaderProgram("orna-pdf-reader",
                       {std::to_string(budgets.pdfCpuSeconds), std::to_string(budgets.pdfMemoryBytes),
                        std::to_string(budgets.pdfMaxPages)},
                       bytes, budgets.pdfWallSeconds, budgets.pdfMemoryBytes, [&](char kind, std::string_view data) {
                         if (kind == 'T') lines.Lines(data);
                       });
  switch (end.kind) {
    case ReaderEnd::Done:
      return;
    case ReaderEnd::Refused:
      Refuse(PdfRefusal(end.code, budgets));
    case ReaderEnd::OutOfTime:
      Refuse(PdfRefusal("time", budgets));
    case ReaderEnd::OutOfMemory:
      Refuse(PdfRefusal("memory", budgets));
    case ReaderEnd::Crashed:
      Refuse(PdfRefusal("crashed", budgets));
    case ReaderEnd::Missing:
      break;
  }
  Refuse(PdfRefusal("missing", budgets));
}

}  // namespace orna::documents
