// PDF: the text layer through poppler, page by page in reading order, each
// line of the page a line of the text. A word that a soft hyphen splits at a
// line's end is joined back; a hard hyphen there stays, since it may belong
// to the word ("кто-нибудь"). Poppler itself runs in the reader process
// orna-pdf-reader (documents/pdf_reader_process.cpp), never in this one.
#include <string>

#include "documents/reader_process.h"
#include "documents/readers.h"

namespace orna::documents {

namespace {

std::string MemoryAmount(std::uint64_t bytes) {
  if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " ГиБ";
  return std::to_string(bytes >> 20) + " МиБ";
}

}  // namespace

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
      if (end.code == "locked") Refuse("PDF защищён паролем: снимите пароль и сохраните документ заново");
      if (end.code == "pages")
        Refuse("в PDF больше " + SpacedNumber(static_cast<std::uint64_t>(budgets.pdfMaxPages)) +
               " страниц: такой документ не читается");
      if (end.code == "scan") Refuse("в PDF нет текстового слоя (похоже, это скан): текста для анализа нет");
      Refuse("PDF повреждён или защищён паролем: его не удаётся открыть");
    case ReaderEnd::OutOfTime:
      Refuse("разбор PDF превысил бюджет работы (" + std::to_string(budgets.pdfCpuSeconds) +
             " с процессорного времени): такой документ не читается");
    case ReaderEnd::OutOfMemory:
      Refuse("разбор PDF превысил бюджет памяти (" + MemoryAmount(budgets.pdfMemoryBytes) +
             "): такой документ не читается");
    case ReaderEnd::Crashed:
      Refuse("PDF повреждён: его разбор завершился аварийно");
    case ReaderEnd::Missing:
      break;
  }
  Refuse("PDF не читается: не найдена программа чтения PDF orna-pdf-reader, которая ставится вместе с анализатором");
}

}  // namespace orna::documents
