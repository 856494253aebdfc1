// The rows of the reader table for zip containers and markup, in the order
// the table tries them after PDF, RTF, Word 97–2003 and DjVu: what the module
// orna-markup-readers.so does (documents/markup_readers.h).
#include "documents/markup_readers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "documents/readers.h"

namespace orna::documents {

namespace {

// What one pass over the table shares: a row that opens the archive leaves it here for the rows
// after it, so a zip is opened once however many rows look inside. bytes and options belong to the
// caller and must outlive this.
struct Input {
  std::string_view bytes;
  const ReadOptions& options;
  std::unique_ptr<ZipArchive> zip;  // opened by the first row that looks inside a zip

  // Call it only once IsZip() has held: each recogniser below asks that first, and the read
  // functions of the zip rows run only after their recogniser did.
  ZipArchive& Zip() {
    if (!zip) zip = std::make_unique<ZipArchive>(bytes, options.maxBytes);
    return *zip;
  }
  bool IsZip() const { return IsZipBytes(bytes); }
  // Empty when the bytes are no zip or have no such entry, which matches none of the types the
  // rows ask for. The trailing white space is cut because the epub row compares the whole string:
  // "application/epub+zip\n" must still count.
  std::string ZipMimeType() {
    if (!IsZip() || !Zip().Has("mimetype")) return {};
    std::string type = Zip().Read("mimetype");
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.pop_back();
    return type;
  }
  std::string MarkupHead() const { return documents::MarkupHead(bytes); }
};

// substr stops at the end of a short s, so a string shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A row's two steps are plain function pointers, so the lambdas capture nothing and pass state
// through Input. recognises may refuse as well as answer; read runs only after it said true.
struct Reader {
  const char* format;
  bool (*recognises)(Input&);
  void (*read)(Input&, LineBuilder&, DocumentText&);
};

// Every row but the last two needs a zip, and those two markup whose head
// names FictionBook or HTML: MayBeZipOrMarkup below says the same.
const Reader kReaders[] = {
    {"odt",
     [](Input& in) {
       // A spreadsheet's type is refused here rather than passed down to the vaguer refusal of the
       // zip row. The test is by prefix, so "application/vnd.oasis.opendocument.text-template" is
       // read as a text too.
       const std::string type = in.ZipMimeType();
       if (StartsWith(type, "application/vnd.oasis.opendocument.") &&
           !StartsWith(type, "application/vnd.oasis.opendocument.text"))
         Refuse("документ OpenDocument не текстовый (" + type + "): сохраните текст в формате .odt или .docx");
       return StartsWith(type, "application/vnd.oasis.opendocument.text");
     },
     [](Input& in, LineBuilder& lines, DocumentText&) { ReadOdt(in.Zip(), in.options.budgets, lines); }},
    {"epub", [](Input& in) { return in.ZipMimeType() == "application/epub+zip"; },
     [](Input& in, LineBuilder& lines, DocumentText&) { ReadEpub(in.Zip(), in.options.budgets, lines); }},
    {"docx", [](Input& in) { return in.IsZip() && (in.Zip().Has("word/document.xml") || in.Zip().Has("_rels/.rels")); },
     [](Input& in, LineBuilder& lines, DocumentText&) { ReadDocx(in.Zip(), in.options.budgets, lines); }},
    {"fb2",
     [](Input& in) {
       if (!in.IsZip()) return false;
       const auto& names = in.Zip().Names();
       return std::any_of(names.begin(), names.end(),
                          [](const std::string& n) { return n.size() > 4 && n.compare(n.size() - 4, 4, ".fb2") == 0; });
     },
     [](Input& in, LineBuilder& lines, DocumentText& result) {
       // Only the first matching entry is read, in the order Names() gives; later ones are
       // ignored.
       for (const std::string& name : in.Zip().Names()) {
         if (name.size() > 4 && name.compare(name.size() - 4, 4, ".fb2") == 0) {
           ReadFb2(in.Zip().Read(name), in.options.budgets, lines, result.encoding);
           return;
         }
       }
     }},
    {"zip", [](Input& in) { return in.IsZip(); },
     [](Input& in, LineBuilder&, DocumentText&) {
       in.Zip();  // a damaged archive says so first
       Refuse("это zip-архив, в котором нет документа: распакуйте его и откройте текст");
     }},
    {"fb2", [](Input& in) { return in.MarkupHead().find("<fictionbook") != std::string::npos; },
     [](Input& in, LineBuilder& lines, DocumentText& result) {
       ReadFb2(in.bytes, in.options.budgets, lines, result.encoding);
     }},
    {"html",
     [](Input& in) {
       const std::string head = in.MarkupHead();
       return head.find("<html") != std::string::npos || head.find("<!doctype html") != std::string::npos;
     },
     [](Input& in, LineBuilder& lines, DocumentText& result) {
       ReadHtml(in.bytes, in.options.encoding, in.options.budgets, lines, result.encoding);
     }},
};

// Uses malloc because orna_free_markup_output calls free. An empty string still gives one
// allocated byte, never null; zero bytes inside s are kept, and the caller needs the size to see
// past them.
char* Copy(const std::string& s) {
  char* const c = static_cast<char*>(std::malloc(s.size() + 1));
  if (c == nullptr) throw std::bad_alloc();
  std::memcpy(c, s.data(), s.size());
  c[s.size()] = '\0';
  return c;
}

}  // namespace

// The table's own loop: true when a row recognised the bytes; a refusal keeps
// the format the bytes were found to be.
bool ReadZipOrMarkupLinked(std::string_view bytes, const ReadOptions& options, DocumentText& result) {
  try {
    Input input{bytes, options, nullptr};
    for (const Reader& reader : kReaders) {
      // The first row that recognises the bytes decides; later ones are not asked, even if its
      // read then refuses.
      if (!reader.recognises(input)) continue;
      result.format = reader.format;
      // Text in the XML formats is Unicode.
      if (result.format == "docx" || result.format == "odt" || result.format == "epub") result.encoding = "utf-8";
      LineBuilder lines(options.maxBytes, /*collapseSpaces=*/false);
      reader.read(input, lines, result);
      lines.Finish(result);
      return true;
    }
    return false;
  } catch (const ReadFailure& failure) {
    // Saved before the reset, which drops any text and counts a reader left half made. It is empty
    // when a recogniser refused, since format is set only after one says true.
    const std::string format = result.format;
    result = DocumentText{};
    result.status = failure.status;
    result.format = format;
    result.error = failure.message;
    return true;
  }
}

}  // namespace orna::documents

// No exception may cross the C boundary, so both handlers turn one into a code. A refusal is not
// among them: it comes back as 1, with its status and error in output.
extern "C" int orna_read_zip_or_markup(const OrnaMarkupInput* input, OrnaMarkupOutput* output) {
  using namespace orna::documents;
  *output = OrnaMarkupOutput{};
  try {
    ReadOptions options;
    options.encoding = input->encoding;
    options.maxBytes = input->maxBytes;
    options.budgets = *input->budgets;
    DocumentText result;
    if (!ReadZipOrMarkupLinked(std::string_view(input->bytes, input->size), options, result)) return 0;
    output->status = static_cast<int>(result.status);
    // Points at the table's literal, since result's own string dies on return. It stays null when
    // a refusal came before a format was known.
    for (const Reader& reader : kReaders)
      if (result.format == reader.format) output->format = reader.format;
    output->textSize = result.text.size();
    output->text = Copy(result.text);
    // Gives the memory back before the next copies, so a large text is not held twice for longer
    // than needed; clear() could keep the capacity.
    std::string().swap(result.text);
    output->encoding = Copy(result.encoding);
    output->error = Copy(result.error);
    output->replaced = result.replaced;
    output->lostLetters = result.lostLetters;
    output->letters = result.letters;
    return 1;
  } catch (const std::bad_alloc&) {
    // Copies already made are freed; the pointers not yet set are still null from the reset at the
    // start, and free ignores those.
    orna_free_markup_output(output);
    return -1;
  } catch (...) {
    orna_free_markup_output(output);
    return -2;
  }
}

// format is not freed, being a literal. Clearing output makes a second call harmless.
extern "C" void orna_free_markup_output(OrnaMarkupOutput* output) {
  std::free(output->text);
  std::free(output->encoding);
  std::free(output->error);
  *output = OrnaMarkupOutput{};
}
