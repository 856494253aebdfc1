// Arbitrary bytes as a plain text file, with and without a chosen encoding.
// Beyond the readers' common promises: whatever the platform's loader reads
// as Windows-1251 or UTF-8 the reader gives byte for byte the same.
#include <cstdint>
#include <string>

#include "document_fuzz_support.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orna;
  if (size == 0) return 0;
  static const char* const kChoices[] = {"",         "",         "",       "",      "windows-1251", "utf-8",
                                         "utf-16le", "utf-16be", "koi8-r", "cp866", "maccyrillic",  "iso-8859-5",
                                         "koi8-u"};
  const std::string encoding = kChoices[data[0] % (sizeof kChoices / sizeof *kChoices)];
  // Plain text only: a zip, PDF or RTF header would send it elsewhere.
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!bytes.empty() && (bytes[0] == '{' || bytes[0] == '%' || bytes[0] == 'P' || bytes[0] == '<' ||
                         static_cast<unsigned char>(bytes[0]) == 0xD0))
    bytes[0] = ' ';
  documents::ReadOptions options = fuzz::FuzzOptions();
  options.encoding = encoding;
  const documents::DocumentText read = documents::ReadDocumentBytes(bytes, options);
  // Leading white space and '<' may still make a web page of it: the other
  // targets read those.
  if (!read.format.empty() && read.format != "txt") return 0;
  fuzz::CheckResult(read, /*document=*/false);
  ORNA_FUZZ_CHECK(read.status == documents::ReadStatus::Ok || read.status == documents::ReadStatus::Binary ||
                  read.status == documents::ReadStatus::TooLarge);
  if (read.status != documents::ReadStatus::Ok) return 0;
  ORNA_FUZZ_CHECK(read.format == "txt");
  const bool marked =
      bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
  if (encoding.empty() && !marked &&
      (read.encoding == "windows-1251" || read.encoding == "ascii" || read.encoding == "utf-8")) {
    std::string old;
    ORNA_FUZZ_CHECK(DecodeTextBytes(bytes, old));
    ORNA_FUZZ_CHECK(old == read.text);
  }
  if (!encoding.empty() && !marked) ORNA_FUZZ_CHECK(read.encoding == encoding);
  return 0;
}
