// Turning a file into the text a person sees in it: plain text in any
// Cyrillic encoding, Word (.docx and 97–2003 .doc) and OpenDocument documents,
// RTF, PDF, DjVu, FB2, EPUB and web pages. Whatever the format, the result is
// what the analyser's run takes: Windows-1251 bytes with CR LF line breaks, laid out as pasting the
// document's text would give it (a paragraph, list item, heading or table
// cell per line, no empty lines between them, since the run counts an empty
// line as a word).
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "documents/read_budgets.h"
#include "platform/text_file.h"

namespace orna::documents {

enum class ReadStatus {
  Ok,
  Missing,  // as LoadTextFile reports them, with the same messages
  Unreadable,
  TooLarge,
  Binary,
  Refused,  // a document this layer cannot or will not read; error says why
};

struct DocumentText {
  ReadStatus status = ReadStatus::Ok;
  std::string text;      // Windows-1251, CR LF line breaks
  std::string format;    // what the bytes turned out to be: "txt", "docx", "doc", "odt", "rtf", "pdf", "djvu", "fb2",
                         // "epub", "html"
  std::string encoding;  // the encoding the text was read in, e.g. "windows-1251", "utf-8", "koi8-r"
  // Characters that Windows-1251 cannot hold; each became '?'.
  std::uint64_t replaced = 0;
  // Of these, the letters, against every letter of the text: when more than
  // one in a hundred were lost the user is told, since the run then judges a
  // different text.
  std::uint64_t lostLetters = 0;
  std::uint64_t letters = 0;  // letters kept plus letters lost
  std::string error;          // why the file was not read, Russian UTF-8; for Unreadable and Refused
  std::int64_t errorCode = 0;

  bool ManyLettersLost() const { return letters > 0 && lostLetters * 100 > letters; }
};

struct ReadOptions {
  // An encoding the user chose for plain text; empty lets the bytes decide.
  // One of KnownEncodingNames().
  std::string encoding;
  // The largest file and the largest text taken; also what a container may
  // expand to.
  std::uint64_t maxBytes = kMaxTextBytes;
  // The work and memory a reader may spend (documents/read_budgets.h).
  ReadBudgets budgets = DefaultReadBudgets();
};

DocumentText ReadDocumentFile(const std::string& path, const ReadOptions& options = {});
DocumentText ReadDocumentBytes(std::string bytes, const ReadOptions& options = {});

// The message for a file that was not read, in Russian UTF-8, as LoadTextFile's
// TextLoadFailure words the cases both know; empty when it was read.
std::string DocumentReadFailure(const std::string& file, const DocumentText& result);

// Why the file was not read, in Russian UTF-8, without the file's name (for
// a table that names the file in a column of its own); empty when it was.
std::string DocumentReadReason(const DocumentText& result);

// What a format of DocumentText::format is called, Russian UTF-8
// ("документ Word", "книга FB2", "веб-страница"); the format's own spelling
// for one the readers do not know.
std::string FormatName(std::string_view format);
// The formats the readers give, in the order FormatName's table has them.
std::vector<std::string> KnownFormats();

// The warning for a text that lost more than 1 % of its letters, Russian UTF-8.
std::string LostLettersWarning(const std::string& file, const DocumentText& result);

// The canonical spelling of an encoding's name; a name is matched without
// regard to case, '-' or '_' ("KOI8R", "cp866", "UTF-16LE"). Besides the
// encodings a user may choose it knows the Western ones a document may
// declare (windows-1252, iso-8859-1, windows-1250). Empty for any other name.
std::string CanonicalEncodingName(std::string_view name);
// The canonical name of an encoding a user may choose for plain text (one of
// KnownEncodingNames), empty for any other: what --encoding, the Python
// module and the page take.
std::string ChosenEncodingName(std::string_view name);
std::string KnownEncodingNames();  // comma-separated, for messages and help
// Why an encoding's name was refused: "неизвестная кодировка «name»;
// известны: …", Russian UTF-8.
std::string UnknownEncodingMessage(const std::string& name);

// Whether a file name has the extension of a document this layer reads (the
// folder batch run with documents takes these besides *.txt).
bool HasDocumentExtension(std::string_view fileName);

// The name whose topic line a document gets: its name with the document's
// extension made ".txt", so that "отчёт.docx" gives the topic "отчёт.txt"
// gives. Any other name is returned as it is.
std::string TopicFileName(std::string_view fileName);

}  // namespace orna::documents
