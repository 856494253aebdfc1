// The rows of the reader table whose native readers run in reader processes
// or load a module, as the page's engine has them: a browser starts no
// process and loads no shared object. The zip and markup readers are linked
// in; a PDF's text layer comes from pdf.js in the page (see ReadPdfPages in
// web_analyser.cpp), so its bytes never reach this table; Word 97–2003 and
// DjVu have no reader here, and say so with the way out.
#include "documents/markup_readers.h"
#include "documents/read_support.h"
#include "documents/readers.h"

namespace orna::documents {

void ReadPdf(std::string_view, const ReadBudgets&, LineBuilder&) {
  Refuse("PDF не читается: его текст страница берёт у pdf.js, а он не загрузился");
}

void ReadWordBinary(std::string_view bytes, const ReadBudgets&, std::uint64_t, LineBuilder&) {
  // A password-protected .docx or .odt is such a compound file too.
  if (HasUtf16Name(bytes, "EncryptedPackage"))
    Refuse("документ защищён паролем: снимите пароль и сохраните документ заново");
  if (!HasUtf16Name(bytes, "WordDocument"))
    Refuse("это файл Microsoft Office 97–2003, но не документ Word: сохраните текст в формате .docx");
  Refuse("документы Word 97–2003 (.doc) на этой странице не читаются: сохраните документ в формате .docx");
}

void ReadDjvu(std::string_view, const ReadBudgets&, LineBuilder&) {
  Refuse("документы DjVu на этой странице не читаются: сохраните текст документа в формате .txt или .docx");
}

bool ReadZipOrMarkup(std::string_view bytes, const ReadOptions& options, DocumentText& result) {
  return ReadZipOrMarkupLinked(bytes, options, result);
}

}  // namespace orna::documents
