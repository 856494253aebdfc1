// Word 97–2003 (.doc): the compound file is opened in the reader process
// orna-doc-reader, which sends back the document's streams; the text is
// taken from them here (documents/word_binary.cpp).
#include <string>

#include "documents/reader_process.h"
#include "documents/readers.h"
#include "documents/word_binary.h"

namespace orna::documents {

void ReadWordBinary(std::string_view bytes, const ReadBudgets& budgets, std::uint64_t maxBytes, LineBuilder& lines) {
  WordStreams streams;
  std::string* into = nullptr;
  ReaderEnd end = RunReaderProgram(
      "orna-doc-reader",
      {std::to_string(budgets.docCpuSeconds), std::to_string(budgets.docMemoryBytes), std::to_string(maxBytes)}, bytes,
      budgets.docWallSeconds, budgets.docMemoryBytes, [&](char kind, std::string_view data) {
        into = kind == 'W'   ? &streams.wordDocument
               : kind == '0' ? &streams.table0
               : kind == '1' ? &streams.table1
                             : nullptr;
        if (into) into->assign(data);
      });
  switch (end.kind) {
    case ReaderEnd::Done:
      ReadWordStreams(streams, lines);
      return;
    case ReaderEnd::Refused:
      if (end.code == "locked") Refuse("документ защищён паролем: снимите пароль и сохраните документ заново");
      // A directory entry libgsf left out as unsound (a stream larger than
      // the file, a broken chain) still bears its name.
      if (end.code == "notword" && HasUtf16Name(bytes, "WordDocument")) end.code = "damaged";
      if (end.code == "notword")
        Refuse("это файл Microsoft Office 97–2003, но не документ Word: сохраните текст в формате .docx");
      if (end.code == "damaged")
        Refuse(
            "документ Word 97–2003 повреждён или обрезан (поток документа не читается): сохраните его заново в Word "
            "или LibreOffice");
      // A compound file too damaged to open that still names the encrypted
      // package of a password-protected .docx is one.
      if (HasUtf16Name(bytes, "EncryptedPackage"))
        Refuse("документ защищён паролем: снимите пароль и сохраните документ заново");
      Refuse("документ Word 97–2003 повреждён или обрезан: его не удаётся открыть");
    case ReaderEnd::OutOfTime:
      Refuse("разбор документа Word превысил бюджет работы (" + std::to_string(budgets.docCpuSeconds) +
             " с процессорного времени): такой документ не читается");
    case ReaderEnd::OutOfMemory:
      Refuse("разбор документа Word превысил бюджет памяти (" + std::to_string(budgets.docMemoryBytes >> 20) +
             " МиБ): такой документ не читается");
    case ReaderEnd::Crashed:
      Refuse("документ Word 97–2003 повреждён: его разбор завершился аварийно");
    case ReaderEnd::Missing:
      break;
  }
  Refuse(
      "документ Word 97–2003 не читается: не найдена программа чтения orna-doc-reader, которая ставится вместе с "
      "анализатором");
}

}  // namespace orna::documents
