#include "platform/text_file.h"

#include <cstdint>
#include <cstring>

#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/large_buffer.h"

namespace orna {

namespace {

// Whether any byte has its high bit set, eight bytes at a time.
bool HasNonAscii(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ull) return true;
  }
  for (; n > 0; ++p, --n)
    if (static_cast<unsigned char>(*p) >= 0x80) return true;
  return false;
}

// The bytes that making every line break CR LF adds: one for each CR without
// an LF after it and each LF without a CR before it.
size_t LoneLineBreaks(std::string_view text) {
  const char* const b = text.data();
  const size_t n = text.size();
  // The next CR and the next LF, each looked for again only once passed.
  const auto find = [&](char c, size_t from) {
    const void* p = from < n ? std::memchr(b + from, c, n - from) : nullptr;
    return p ? static_cast<size_t>(static_cast<const char*>(p) - b) : n;
  };
  size_t lone = 0, cr = find('\r', 0), lf = find('\n', 0);
  while (cr < n || lf < n) {
    if (cr < lf) {
      if (cr + 1 == lf && lf < n)
        lf = find('\n', lf + 1);  // a CR LF pair
      else
        ++lone;
      cr = find('\r', cr + 1);
    } else {
      ++lone;
      lf = find('\n', lf + 1);
    }
  }
  return lone;
}

}  // namespace

void MakeCrLfLineBreaks(std::string& text) {
  const size_t added = LoneLineBreaks(text);
  if (added == 0) return;  // the usual Windows-1251 file: nothing moves
  const size_t n = text.size();
  ReserveLarge(text, n + added);
  text.resize(n + added);
  // From the end, where the text grows into the room added: the write
  // position never falls behind the read position, and the bytes in front of
  // the first lone break stay where they are.
  char* const b = text.data();
  size_t w = n + added;
  char after = '\0';  // the byte after b[i] as it was read
  for (size_t i = n; i-- > 0 && w > i + 1;) {
    const char c = b[i];
    if (c == '\n') {
      b[--w] = '\n';
      if (i == 0 || b[i - 1] != '\r') b[--w] = '\r';
    } else if (c == '\r' && after != '\n') {
      b[--w] = '\n';
      b[--w] = '\r';
    } else {
      b[--w] = c;
    }
    after = c;
  }
}

std::string WithCrLfLineBreaks(std::string_view text) {
  std::string out(text);
  MakeCrLfLineBreaks(out);
  return out;
}

bool DecodeTextInPlace(std::string& text) {
  if (std::memchr(text.data(), '\0', text.size())) return false;
  if (HasNonAscii(text) && cp1251::IsValidUtf8(text)) {
    std::string_view body = text;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);  // byte-order mark
    text = cp1251::FromUtf8(body);
  }
  MakeCrLfLineBreaks(text);
  return true;
}

bool DecodeTextBytes(std::string_view bytes, std::string& text) {
  text.assign(bytes);
  return DecodeTextInPlace(text);
}

TextLoadResult LoadTextFile(const std::string& path, std::uint64_t maxBytes) {
  TextLoadResult result;
  fs::ReadResult read = fs::ReadWholeFile(path, maxBytes);
  switch (read.status) {
    case fs::ReadStatus::Ok:
      break;
    case fs::ReadStatus::Missing:
      result.status = TextLoadStatus::Missing;
      result.error = fs::ReadErrorText(read.errorCode);
      return result;
    case fs::ReadStatus::Unreadable:
      result.status = TextLoadStatus::Unreadable;
      result.error = fs::ReadErrorText(read.errorCode);
      return result;
    case fs::ReadStatus::TooLarge:
      result.status = TextLoadStatus::TooLarge;
      return result;
  }
  // The bytes read become the text where they are: a long text is held once.
  result.text = std::move(read.bytes);
  if (!DecodeTextInPlace(result.text)) {
    result.status = TextLoadStatus::Binary;
    result.text.clear();
  }
  return result;
}

std::string TextLoadFailure(const std::string& file, const TextLoadResult& result) {
  switch (result.status) {
    case TextLoadStatus::Missing:
      return "файл не найден: " + file;
    case TextLoadStatus::Unreadable:
      return "не удалось прочитать файл " + file + ": " + result.error;
    case TextLoadStatus::TooLarge:
      return "файл слишком велик (больше 128 МиБ): " + file;
    case TextLoadStatus::Binary:
      return "файл не похож на текст (в нём есть нулевые байты): " + file;
    case TextLoadStatus::Ok:
      break;
  }
  return {};
}

}  // namespace orna
