// One reader fed arbitrary bytes where its format puts the text: the RTF,
// PDF, Word 97–2003, DjVu, FB2 and HTML readers the file itself, the Word, OpenDocument and EPUB
// readers the XML inside a valid zip (so the fuzzer works on the XML, not on
// checksums), and the container sniffing a whole zip. Which reader is the
// target's: ORNA_READER names it at build time.
#include <glib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "document_fuzz_support.h"
#include "documents/djvu_text_layer.h"
#include "documents/readers.h"
#include "documents/word_binary.h"

namespace {

using namespace orna;
using namespace orna::documents;

// Runs a reader the way the table does, catching its refusal.
template <class Read>
DocumentText Through(Read read) {
  DocumentText result;
  try {
    LineBuilder lines(fuzz::kFuzzMaxBytes, false);
    read(lines, result);
    lines.Finish(result);
  } catch (const ReadFailure& f) {
    result = DocumentText{};
    result.status = f.status;
    result.error = f.message.empty() ? "больше предела" : f.message;
  }
  return result;
}

// The input split at the first "\n--\n": two parts for a container's two files.
std::pair<std::string, std::string> Split(std::string_view in) {
  const size_t at = in.find("\n--\n");
  if (at == std::string_view::npos) return {std::string(in), std::string()};
  return {std::string(in.substr(0, at)), std::string(in.substr(at + 4))};
}

}  // namespace

// libgsf leaks a directory entry and its name when it drops an unsound one
// (seen on inputs whose root entry is not marked as such). The reader
// process reads one file and ends, so nothing accumulates there; here the
// leak is the library's, not the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libglib-2.0.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string reader = ORNA_READER;
  DocumentText read;
  // The budgets as shipped, but for the PDF reader's time (below).
  const ReadBudgets shipped;
  if (reader == "rtf") {
    read = Through([&](LineBuilder& l, DocumentText& r) { ReadRtf(in, shipped, l, r.encoding); });
  } else if (reader == "pdf") {
    // Within the fuzzer's own timeout: a file that uses up its budget is a
    // refusal, not a hang.
    ReadBudgets budgets;
    budgets.pdfCpuSeconds = 4;
    budgets.pdfWallSeconds = 8;
    read = Through([&](LineBuilder& l, DocumentText&) { ReadPdf(in, budgets, l); });
  } else if (reader == "doc") {
    // The compound file and the piece table in this process, as the reader
    // process and the reader share them, so that the fuzzer sees the
    // branches of both.
    // libgsf's warnings about unsound files, which the reader process sends
    // to /dev/null, would only slow the fuzzer here.
    static const bool silenced =
        (g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr), true);
    (void)silenced;
    read = Through([&](LineBuilder& l, DocumentText&) {
      WordStreams streams;
      if (!ExtractWordStreams(in, fuzz::kFuzzMaxBytes, streams).empty()) Refuse("не открывается");
      ReadWordStreams(streams, l);
    });
  } else if (reader == "djvu") {
    read = Through([&](LineBuilder& l, DocumentText&) {
      const std::string failure = ExtractDjvuText(in, 100, [&](std::string_view text) { l.Lines(text); });
      if (!failure.empty()) Refuse(failure);
    });
  } else if (reader == "fb2") {
    read = Through([&](LineBuilder& l, DocumentText& r) { ReadFb2(in, shipped, l, r.encoding); });
  } else if (reader == "html") {
    read = Through([&](LineBuilder& l, DocumentText& r) { ReadHtml(in, "", shipped, l, r.encoding); });
  } else if (reader == "docx") {
    const std::string zip = fuzz::MakeZip({{"word/document.xml", std::string(in)}});
    read = Through([&](LineBuilder& l, DocumentText&) {
      ZipArchive archive(zip, fuzz::kFuzzMaxBytes);
      ReadDocx(archive, shipped, l);
    });
  } else if (reader == "odt") {
    const auto [manifest, content] = Split(in);
    const std::string zip = fuzz::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                           {"content.xml", content.empty() ? manifest : content},
                                           {"META-INF/manifest.xml", content.empty() ? std::string() : manifest}});
    read = Through([&](LineBuilder& l, DocumentText&) {
      ZipArchive archive(zip, fuzz::kFuzzMaxBytes);
      ReadOdt(archive, shipped, l);
    });
  } else if (reader == "epub") {
    const auto [opf, chapter] = Split(in);
    const std::string zip =
        fuzz::MakeZip({{"mimetype", "application/epub+zip"},
                       {"META-INF/container.xml",
                        "<container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles></container>"},
                       {"OEBPS/content.opf", opf},
                       {"OEBPS/text/ch1.xhtml", chapter}});
    read = Through([&](LineBuilder& l, DocumentText&) {
      ZipArchive archive(zip, fuzz::kFuzzMaxBytes);
      ReadEpub(archive, shipped, l);
    });
  } else {  // "zip": whole containers, through the table
    read = ReadDocumentBytes(std::string(in), fuzz::FuzzOptions());
  }
  fuzz::CheckResult(read, /*document=*/read.format != "txt");
  return 0;
}
