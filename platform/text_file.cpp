#include "platform/text_file.h"

#include <cerrno>

#include "platform/cp1251.h"
#include "platform/file_system.h"

namespace orna {

std::string WithCrLfLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool DecodeTextBytes(std::string_view bytes, std::string& text) {
  if (bytes.find('\0') != std::string_view::npos) return false;
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
  if (!ascii && cp1251::IsValidUtf8(bytes)) {
    std::string_view body = bytes;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);  // byte-order mark
    text = WithCrLfLineBreaks(cp1251::FromUtf8(body));
  } else {
    text = WithCrLfLineBreaks(bytes);
  }
  return true;
}

namespace {

// Why a file could not be read, in the program's own language, as the word
// lists give theirs; the C library's text would come in English.
std::string ReasonText(int code) {
  switch (code) {
    case ENOENT: return "файл не найден";
    case EACCES: case EPERM: return "нет прав на чтение";
    case EISDIR: return "это папка";
    case ENOTDIR: return "путь проходит через файл, а не через папку";
    case ELOOP: return "слишком много символических ссылок";
    case ENAMETOOLONG: return "слишком длинное имя";
    default: return "ошибка чтения";
  }
}

}  // namespace

TextLoadResult LoadTextFile(const std::string& path, std::uint64_t maxBytes) {
  TextLoadResult result;
  fs::ReadResult read = fs::ReadWholeFile(path, maxBytes);
  switch (read.status) {
    case fs::ReadStatus::Ok: break;
    case fs::ReadStatus::Missing: result.status = TextLoadStatus::Missing; result.error = ReasonText(read.errorCode); return result;
    case fs::ReadStatus::Unreadable: result.status = TextLoadStatus::Unreadable; result.error = ReasonText(read.errorCode); return result;
    case fs::ReadStatus::TooLarge: result.status = TextLoadStatus::TooLarge; return result;
  }
  if (!DecodeTextBytes(read.bytes, result.text)) result.status = TextLoadStatus::Binary;
  return result;
}

}  // namespace orna
