// The table of readers and the choice among them. The bytes choose the
// reader, never the file's name alone: a .txt that is a Word document opens
// as one, and a .docx that is a PDF as a PDF.
#include "documents/document_text.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "documents/markup_readers.h"
#include "documents/readers.h"
#include "platform/file_system.h"

namespace orna::documents {

namespace {

// What a row's two functions are given. Both members refer to what Read holds, so an Input must
// not outlive that call.
struct Input {
  std::string& bytes;
  const ReadOptions& options;
};

// substr clamps to the length of s, so input shorter than the prefix compares unequal instead of
// reading past the end: "%PD" does not start with "%PDF-".
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// One row per format: how its bytes are known, how they are read.
struct Reader {
  // Copied to DocumentText::format, so a new row needs a spelling that kFormatNames also has;
  // otherwise FormatName falls back to the bare spelling.
  const char* format;
  bool (*recognises)(Input&);
  void (*read)(Input&, LineBuilder&, DocumentText&);
};

// Read takes the first row that recognises the bytes. The signatures differ in their first byte,
// so at most one row can match and the order is free; a new row with an overlapping signature
// would make it matter.
const Reader kReaders[] = {
    // At the very start: a text that mentions "%PDF-" near its top is still a text.
    {"pdf", [](Input& in) { return StartsWith(in.bytes, "%PDF-"); },
     [](Input& in, LineBuilder& lines, DocumentText&) { ReadPdf(in.bytes, in.options.budgets, lines); }},
    {"rtf", [](Input& in) { return StartsWith(in.bytes, "{\\rtf"); },
     [](Input& in, LineBuilder& lines, DocumentText& result) {
       // The only row that hands result.encoding to its reader.
       ReadRtf(in.bytes, in.options.budgets, lines, result.encoding);
     }},
    {"doc", [](Input& in) { return StartsWith(in.bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); },
     [](Input& in, LineBuilder& lines, DocumentText&) {
       // maxBytes goes along beside the budgets because ReadWordBinary passes it to the reader
       // process as an argument of its own.
       ReadWordBinary(in.bytes, in.options.budgets, in.options.maxBytes, lines);
     }},
    {"djvu",
     [](Input& in) {
       // Bytes 8 to 11 are skipped, as they vary from file to file. Comparing three letters at
       // offset 12 accepts both "DJVU" and "DJVM". The size test must come before compare, which
       // throws std::out_of_range when its offset lies past the end.
       return StartsWith(in.bytes, "AT&TFORM") && in.bytes.size() >= 16 && in.bytes.compare(12, 3, "DJV") == 0;
     },
     [](Input& in, LineBuilder& lines, DocumentText&) { ReadDjvu(in.bytes, in.options.budgets, lines); }},
};

// Turns a ReadFailure thrown by a reader into a status in the result. No other exception is caught
// here, so a std::bad_alloc that gets this far goes on to the caller.
DocumentText Read(std::string bytes, const ReadOptions& options) {
  DocumentText result;
  try {
    Input input{bytes, options};
    for (const Reader& reader : kReaders) {
      if (!reader.recognises(input)) continue;
      // Set before the reader runs, so that a document refused halfway still reports what it was.
      result.format = reader.format;
      LineBuilder lines(options.maxBytes, /*collapseSpaces=*/false);
      reader.read(input, lines, result);
      // Reached only when the reader did not throw, so a failed read never passes for a shorter
      // document.
      lines.Finish(result);
      return result;
    }
    // The zip containers and markup, from the module that reads them.
    if (MayBeZipOrMarkup(bytes) && ReadZipOrMarkup(bytes, options, result)) return result;
    // The last resort, for bytes that no reader above has taken; a new format has to be tried
    // before this line.
    ReadPlainText(bytes, options, result);
    // Measured on the finished text, not on the file; a text of exactly maxBytes still passes.
    if (result.text.size() > options.maxBytes) RefuseTooLarge();
  } catch (const ReadFailure& failure) {
    // Saved first because the next line resets the whole result, dropping any text, encoding and
    // letter counts gathered before the failure.
    const std::string format = result.format;
    result = DocumentText{};
    result.status = failure.status;
    result.format = format;
    result.error = failure.message;
  }
  return result;
}

// Brings a name to the form of the kAliases keys: "KOI8-R" and "koi8_r" both become "koi8r". The
// cast to unsigned char is needed because std::tolower is undefined for negative values.
std::string Normalised(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

}  // namespace

DocumentText ReadDocumentBytes(std::string bytes, const ReadOptions& options) {
  return Read(std::move(bytes), options);
}

DocumentText ReadDocumentFile(const std::string& path, const ReadOptions& options) {
  // The file is read once, whole, and parsed from memory: a file that
  // changes meanwhile is read as it was or fails as damaged, never half-new.
  fs::ReadResult read = fs::ReadWholeFile(path, options.maxBytes);
  DocumentText result;
  switch (read.status) {
    case fs::ReadStatus::Ok:
      return Read(std::move(read.bytes), options);
    case fs::ReadStatus::Missing:
      result.status = ReadStatus::Missing;
      break;
    case fs::ReadStatus::Unreadable:
      result.status = ReadStatus::Unreadable;
      break;
    case fs::ReadStatus::TooLarge:
      // format stays empty here, and by that DocumentReadFailure and DocumentReadReason tell an
      // oversized file from an oversized text.
      result.status = ReadStatus::TooLarge;
      break;
  }
  result.errorCode = read.errorCode;
  result.error = fs::ReadErrorText(read.errorCode);
  return result;
}

// Cases that plain text loading also knows are copied into a TextLoadResult, so TextLoadFailure
// words them the same way. Refused has no counterpart there and is worded here.
std::string DocumentReadFailure(const std::string& file, const DocumentText& result) {
  TextLoadResult text;
  switch (result.status) {
    case ReadStatus::Ok:
      return {};
    case ReadStatus::Missing:
      text.status = TextLoadStatus::Missing;
      text.error = result.error;
      break;
    case ReadStatus::Unreadable:
      text.status = TextLoadStatus::Unreadable;
      text.error = result.error;
      break;
    case ReadStatus::TooLarge:
      // A known format means the file itself was loaded and recognised, so it was the text taken
      // from it that passed the limit.
      if (!result.format.empty())
        return "текст документа больше 128 МиБ (распакованный или извлечённый), такой документ не читается: " + file;
      text.status = TextLoadStatus::TooLarge;
      break;
    case ReadStatus::Binary:
      text.status = TextLoadStatus::Binary;
      break;
    case ReadStatus::Refused:
      return "не удалось прочитать " + file + ": " + result.error;
  }
  return TextLoadFailure(file, text);
}

std::string DocumentReadReason(const DocumentText& result) {
  switch (result.status) {
    case ReadStatus::Ok:
      return {};
    case ReadStatus::Missing:
      return "файл не найден";
    case ReadStatus::Unreadable:
      return result.error.empty() ? "ошибка чтения" : result.error;
    case ReadStatus::TooLarge:
      return result.format.empty() ? "файл слишком велик (больше 128 МиБ)"
                                   : "текст документа больше 128 МиБ (распакованный или извлечённый)";
    case ReadStatus::Binary:
      return "файл не похож на текст (в нём есть нулевые байты)";
    case ReadStatus::Refused:
      return result.error;
  }
  return {};
}

std::string LostLettersWarning(const std::string& file, const DocumentText& result) {
  if (!result.ManyLettersLost()) return {};
  // Adding half the divisor rounds to the nearest percent: 3 lost of 200 gives (300 + 100) / 200 =
  // 2. The division cannot be by zero, since ManyLettersLost is false when there are no letters.
  const unsigned percent = static_cast<unsigned>((result.lostLetters * 100 + result.letters / 2) / result.letters);
  return "в тексте " + file + " " + std::to_string(result.lostLetters) + " из " + std::to_string(result.letters) +
         " букв (около " + std::to_string(std::max(1u, percent)) +
         " %) не помещаются в кодировку Windows-1251 и заменены знаком «?»: анализ будет неточным";
}

std::string CanonicalEncodingName(std::string_view name) {
  // Keys must be written as Normalised leaves them, in lower case without '-', '_' or spaces, or
  // they never match. UTF-16 named without a byte order is taken as little-endian.
  static const std::pair<const char*, const char*> kAliases[] = {
      {"windows1251", "windows-1251"},
      {"cp1251", "windows-1251"},
      {"win1251", "windows-1251"},
      {"xcp1251", "windows-1251"},
      {"utf8", "utf-8"},
      {"utf16le", "utf-16le"},
      {"utf16be", "utf-16be"},
      {"utf16", "utf-16le"},
      {"unicode", "utf-16le"},
      {"koi8r", "koi8-r"},
      {"koi8", "koi8-r"},
      {"koi8u", "koi8-u"},
      {"cp866", "cp866"},
      {"ibm866", "cp866"},
      {"866", "cp866"},
      {"maccyrillic", "maccyrillic"},
      {"xmaccyrillic", "maccyrillic"},
      {"macintoshcyrillic", "maccyrillic"},
      {"iso88595", "iso-8859-5"},
      {"windows1252", "windows-1252"},
      {"cp1252", "windows-1252"},
      {"iso88591", "iso-8859-1"},
      {"latin1", "iso-8859-1"},
      {"windows1250", "windows-1250"},
      {"cp1250", "windows-1250"},
  };
  const std::string key = Normalised(name);
  for (const auto& [alias, canonical] : kAliases)
    if (key == alias) return canonical;
  // DeclaredEncoding relies on the empty result to pass over an unknown name and try the next
  // declaration.
  return {};
}

namespace {

// Spelled exactly as the canonical column of kAliases, since ChosenEncodingName compares the two.
// The order is the one users see in messages.
constexpr const char* kChosenEncodings[] = {"windows-1251", "utf-8", "utf-16le",    "utf-16be",  "koi8-r",
                                            "koi8-u",       "cp866", "maccyrillic", "iso-8859-5"};

}  // namespace

// Aliases are resolved first, then the choice is narrowed: "cp1251" gives "windows-1251", while
// "latin1" is known but not on offer and gives an empty string.
std::string ChosenEncodingName(std::string_view name) {
  const std::string canonical = CanonicalEncodingName(name);
  for (const char* chosen : kChosenEncodings)
    if (canonical == chosen) return canonical;
  return {};
}

std::string KnownEncodingNames() {
  std::string names;
  for (const char* chosen : kChosenEncodings) names += (names.empty() ? "" : ", ") + std::string(chosen);
  return names;
}

namespace {

// Every format a reader gives, with the words the windows, the page and the
// messages call it by.
constexpr std::pair<std::string_view, std::string_view> kFormatNames[] = {
    {"txt", "текст"},
    {"docx", "документ Word"},
    {"doc", "документ Word 97–2003"},
    {"odt", "документ OpenDocument"},
    {"rtf", "документ RTF"},
    {"pdf", "документ PDF"},
    {"djvu", "документ DjVu"},
    {"fb2", "книга FB2"},
    {"epub", "книга EPUB"},
    {"html", "веб-страница"},
};

}  // namespace

std::string FormatName(std::string_view format) {
  for (const auto& [name, words] : kFormatNames)
    if (format == name) return std::string(words);
  return std::string(format);
}

std::string UnknownEncodingMessage(const std::string& name) {
  return "неизвестная кодировка «" + name + "»; известны: " + KnownEncodingNames();
}

// Reads the same table as FormatName, so a row added there reaches both.
std::vector<std::string> KnownFormats() {
  std::vector<std::string> formats;
  for (const auto& [name, words] : kFormatNames) formats.emplace_back(name);
  return formats;
}

namespace {

// The length of the document extension that name ends in, 0 for none.
size_t DocumentExtensionLength(std::string_view fileName) {
  // Lowering works byte by byte and keeps the length, so the result can be cut from the original
  // name. A name must be longer than its extension: ".doc" alone counts as having none.
  std::string lower(fileName);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view ext : {".fb2.zip", ".docx", ".doc", ".odt", ".rtf", ".pdf", ".djvu", ".djv", ".fb2", ".epub",
                               ".html", ".htm", ".xhtml"})
    if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0) return ext.size();
  return 0;
}

}  // namespace

bool HasDocumentExtension(std::string_view fileName) { return DocumentExtensionLength(fileName) > 0; }

std::string TopicFileName(std::string_view fileName) {
  const size_t ext = DocumentExtensionLength(fileName);
  if (ext == 0) return std::string(fileName);
  // For "Book.FB2.ZIP" the extension is 8 bytes of 12, which leaves "Book" in its own case and
  // gives "Book.txt".
  return std::string(fileName.substr(0, fileName.size() - ext)) + ".txt";
}

}  // namespace orna::documents
