// Arbitrary bytes as a text file: the decoding the main window applies when
// it loads a file, the code page conversions at the edges, and the
// normalisation a run starts with.

#include <cstdint>
#include <string>

#include "engine/passes/normalisation.h"
#include "fuzz_support.h"
#include "platform/cp1251.h"
#include "platform/text_file.h"

namespace {

using namespace orna;

bool LineBreaksAreCrLf(const std::string& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n')) return false;
    if (t[i] == '\n' && (i == 0 || t[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::string text;
  const bool ok = DecodeTextBytes(bytes, text);
  ORNA_FUZZ_CHECK(ok == (bytes.find('\0') == std::string_view::npos));
  if (ok) {
    ORNA_FUZZ_CHECK(text.find('\0') == std::string::npos);
    ORNA_FUZZ_CHECK(LineBreaksAreCrLf(text));
    ORNA_FUZZ_CHECK(WithCrLfLineBreaks(text) == text);
    // Not UTF-8 (or plain ASCII): the bytes themselves, line breaks aside.
    if (!cp1251::IsValidUtf8(bytes)) ORNA_FUZZ_CHECK(text == WithCrLfLineBreaks(bytes));
    // Never longer than every byte turned into CR LF.
    ORNA_FUZZ_CHECK(text.size() <= 2 * bytes.size());
  }

  // Every byte of the code page survives the way to Unicode and back.
  const std::string utf8 = cp1251::ToUtf8(bytes);
  ORNA_FUZZ_CHECK(cp1251::IsValidUtf8(utf8));
  ORNA_FUZZ_CHECK(cp1251::FromUtf8(utf8) == bytes);
  // Any bytes read as UTF-8 give one code page byte per character at most.
  const std::string back = cp1251::FromUtf8(bytes);
  ORNA_FUZZ_CHECK(back.size() <= bytes.size());
  if (cp1251::IsValidUtf8(bytes)) ORNA_FUZZ_CHECK(cp1251::ToUtf8(back).size() <= 3 * bytes.size());

  // Case mapping keeps length and is stable.
  const std::string upper = cp1251::Upper(bytes), lower = cp1251::Lower(bytes);
  ORNA_FUZZ_CHECK(upper.size() == size && lower.size() == size);
  ORNA_FUZZ_CHECK(cp1251::Upper(upper) == upper && cp1251::Lower(lower) == lower);

  // Normalisation only shrinks the text and leaves none of what it removes.
  std::string normal(bytes);
  NormaliseText(normal);
  ORNA_FUZZ_CHECK(normal.size() <= size);
  ORNA_FUZZ_CHECK(normal.find_first_of("\xAC\t\xB8\xA8\x85") == std::string::npos);
  ORNA_FUZZ_CHECK(normal.find("-\r") == std::string::npos);
  std::string clean(bytes);
  CleanText(clean);
  ORNA_FUZZ_CHECK(clean.find_first_of("\xAC\t") == std::string::npos && clean.find("-\r") == std::string::npos);
  ORNA_FUZZ_CHECK(clean.size() <= size);

  // The file path: the same text as the decoder, or a refusal by size.
  const auto path = fuzz::ScratchDir() / "text.txt";
  fuzz::WriteBytes(path, bytes);
  const std::uint64_t limit = size ? data[0] : 0;
  const TextLoadResult loaded = LoadTextFile(path.string(), limit);
  if (size > limit) {
    ORNA_FUZZ_CHECK(loaded.status == TextLoadStatus::TooLarge && loaded.text.empty());
  } else if (ok) {
    ORNA_FUZZ_CHECK(loaded.status == TextLoadStatus::Ok && loaded.text == text);
  } else {
    ORNA_FUZZ_CHECK(loaded.status == TextLoadStatus::Binary);
  }
  return 0;
}
