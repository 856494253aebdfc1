// Plain text. The order of the decisions keeps the common case as it has
// always been: a byte-order mark decides first, an encoding the user chose
// comes next, then valid UTF-8, and only bytes that are not UTF-8 go to the
// statistics, which leave them as Windows-1251 unless sure of another code
// page. A Windows-1251 or UTF-8 file thus becomes exactly the text the
// platform's loader makes of it.
#include <cstring>

#include "documents/readers.h"
#include "platform/cp1251.h"

namespace orna::documents {

namespace {

bool HasNul(std::string_view bytes) { return std::memchr(bytes.data(), '\0', bytes.size()) != nullptr; }

bool HasNonAscii(std::string_view bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80) return true;
  return false;
}

void Binary() { throw ReadFailure{ReadStatus::Binary, {}}; }

// Text decoded from UTF-16 or a code page may hold what no text box holds.
void RefuseNul(const DocumentText& result) {
  if (HasNul(result.text)) Binary();
}

}  // namespace

void ReadPlainText(std::string& bytes, const ReadOptions& options, DocumentText& result) {
  result.format = "txt";
  const std::string_view view = bytes;
  if (view.substr(0, 2) == "\xFF\xFE" || view.substr(0, 2) == "\xFE\xFF") {
    const bool be = view[0] == '\xFE';
    result.encoding = be ? "utf-16be" : "utf-16le";
    RecodeUtf16(view.substr(2), be, result);
    RefuseNul(result);
  } else if (view.substr(0, 3) == "\xEF\xBB\xBF" && (options.encoding.empty() || options.encoding == "utf-8")) {
    result.encoding = "utf-8";
    if (HasNul(view)) Binary();
    RecodeUtf8(view.substr(3), result);
  } else if (!options.encoding.empty() && options.encoding != "windows-1251") {
    result.encoding = options.encoding;
    if (options.encoding == "utf-16le" || options.encoding == "utf-16be") {
      RecodeUtf16(view, options.encoding == "utf-16be", result);
    } else {
      if (HasNul(view)) Binary();
      if (options.encoding == "utf-8")
        RecodeUtf8(view, result);
      else
        RecodeSingleByte(view, options.encoding, result);
    }
    RefuseNul(result);
  } else {
    if (HasNul(view)) Binary();
    if (!options.encoding.empty()) {
      result.encoding = "windows-1251";
    } else if (!HasNonAscii(view)) {
      result.encoding = "ascii";
    } else if (cp1251::IsValidUtf8(view)) {
      result.encoding = "utf-8";
      // The platform's codec makes the text, as it always has for UTF-8.
      RecodeUtf8(view, result);
      MakeCrLfLineBreaks(result.text);
      return;
    } else {
      result.encoding = DetectCyrillicEncoding(view);
    }
    if (result.encoding == "windows-1251" || result.encoding == "ascii") {
      // The bytes are the text, where they lie.
      result.text = std::move(bytes);
      MakeCrLfLineBreaks(result.text);
      return;
    }
    RecodeSingleByte(view, result.encoding, result);
  }
  MakeCrLfLineBreaks(result.text);
}

}  // namespace orna::documents
