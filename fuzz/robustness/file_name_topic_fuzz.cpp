// Arbitrary file names made into the batch run's topic line, both as the
// raw bytes and as a Linux name (UTF-8) converted to the code page.

#include <cstdint>
#include <string>

#include "engine/run/file_name_topic.h"
#include "engine/run/preprocessing.h"
#include "fuzz_support.h"
#include "platform/cp1251.h"

namespace {

using namespace orna;

void Check(RunState& state, std::string_view name) {
  const std::string topic = CleanFileNameTopic(state, name);
  // Two replacing calls, two spaces in front: never empty.
  ORNA_FUZZ_CHECK(topic.rfind("  ", 0) == 0);
  ORNA_FUZZ_CHECK(topic.size() <= name.size() + 2);
  for (const char* mark : kPunctuationMarks) ORNA_FUZZ_CHECK(topic.find(mark) == std::string::npos);
  ORNA_FUZZ_CHECK(topic.find(".txt") == std::string::npos);
  ORNA_FUZZ_CHECK(topic.find('_') == std::string::npos);
  ORNA_FUZZ_CHECK(state.KeywordText == topic);
  // The topic line lower-cases it; that keeps the length.
  ORNA_FUZZ_CHECK(cp1251::Lower(topic).size() == topic.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RunState state;
  Check(state, bytes);
  Check(state, cp1251::FromUtf8(bytes));
  return 0;
}
