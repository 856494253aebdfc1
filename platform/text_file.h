// Loading a text file the way the main window loads it: the bytes as
// Windows-1251 with every line break made CR LF. A file that is valid UTF-8
// and holds non-ASCII bytes is decoded as UTF-8 first, since on Linux most
// texts are UTF-8 and reading them as Windows-1251 would garble them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orna {

// The largest text the analyser accepts. A run keeps a few copies of its
// text, so this keeps a run well inside the memory of an ordinary machine.
inline constexpr std::uint64_t kMaxTextBytes = 128ull << 20;

enum class TextLoadStatus { Ok, Missing, Unreadable, TooLarge, Binary };

struct TextLoadResult {
  TextLoadStatus status = TextLoadStatus::Ok;
  std::string text;   // Windows-1251, CR LF line breaks
  std::string error;  // the reason for Missing and Unreadable, in Russian UTF-8
};

// Turns file bytes into the text the main window holds. Returns false for
// binary data (a NUL byte), which a text box cannot hold.
bool DecodeTextBytes(std::string_view bytes, std::string& text);

// The same on text itself: a text read from a file is decoded where it lies.
bool DecodeTextInPlace(std::string& text);

// Every CR LF, lone CR and lone LF becomes CR LF.
std::string WithCrLfLineBreaks(std::string_view text);
void MakeCrLfLineBreaks(std::string& text);

TextLoadResult LoadTextFile(const std::string& path, std::uint64_t maxBytes = kMaxTextBytes);

// Why the text of file (as the user named it) was not loaded, in Russian UTF-8;
// empty when it was.
std::string TextLoadFailure(const std::string& file, const TextLoadResult& result);

}  // namespace orna
