// DjVu: the hidden text layer, read in the reader process orna-djvu-reader
// (documents/djvu_reader_process.cpp), page by page, a line of the layer a
// line of the text.
#include <string>

#include "documents/reader_process.h"
#include "documents/readers.h"

namespace orna::documents {

void ReadDjvu(std::string_view bytes, const ReadBudgets& budgets, LineBuilder& lines) {
  // The budgets travel as decimal arguments in the order the reader program expects: CPU seconds,
  // memory, pages. Wall time is given to RunReaderProgram alone.
  const ReaderEnd end =
      RunReaderProgram("orna-djvu-reader",
                       {std::to_string(budgets.djvuCpuSeconds), std::to_string(budgets.djvuMemoryBytes),
                        std::to_string(budgets.djvuMaxPages)},
                       bytes, budgets.djvuWallSeconds, budgets.djvuMemoryBytes, [&](char kind, std::string_view data) {
                         // Text is added as its frames arrive, before the outcome is known, so
                         // lines may already hold part of the document when a refusal follows.
                         if (kind == 'T') lines.Lines(data);
                       });
  // The cases have no break after Refuse and depend on it not returning; otherwise control would
  // run on into the next case's message.
  switch (end.kind) {
    case ReaderEnd::Done:
      return;
    case ReaderEnd::Refused:
      // The codes are those ExtractDjvuText returns. "open" has no test of its own and gets the
      // general message after these.
      if (end.code == "scan")
        Refuse("в DjVu нет текстового слоя (похоже, это скан без распознанного текста): текста для анализа нет");
      if (end.code == "pages")
        Refuse("в DjVu больше " + std::to_string(budgets.djvuMaxPages) + " страниц: такой документ не читается");
      if (end.code == "indirect")
        Refuse("это DjVu из нескольких файлов (indirect): соберите его в один файл (djvmcvt -b) и откройте его");
      Refuse("DjVu повреждён или обрезан: его не удаётся открыть");
    case ReaderEnd::OutOfTime:
      Refuse("разбор DjVu превысил бюджет работы (" + std::to_string(budgets.djvuCpuSeconds) +
             " с процессорного времени): такой документ не читается");
    // The shift by 20 turns bytes into MiB: 536870912 becomes 512.
    case ReaderEnd::OutOfMemory:
      Refuse("разбор DjVu превысил бюджет памяти (" + std::to_string(budgets.djvuMemoryBytes >> 20) +
             " МиБ): такой документ не читается");
    case ReaderEnd::Crashed:
      Refuse("DjVu повреждён: его разбор завершился аварийно");
    // Leaves the switch for the refusal below it, so no outcome but Done returns normally.
    case ReaderEnd::Missing:
      break;
  }
  Refuse("DjVu не читается: не найдена программа чтения orna-djvu-reader, которая ставится вместе с анализатором");
}

}  // namespace orna::documents
