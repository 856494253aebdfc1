// The search tool's two computations on arbitrary text: the string count
// with an arbitrary pattern, and the group share with an arbitrary letter,
// with the fixture service-word list present or missing.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "protocol/protocol.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orna;
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

  // Pattern: up to the first LF (at most 32 bytes); the rest is the text.
  std::string pattern;
  if (const size_t nl = rest.find('\n'); nl != std::string_view::npos && nl <= 32) {
    pattern = std::string(rest.substr(0, nl));
    rest.remove_prefix(nl + 1);
  }
  const std::string text(rest);

  static FixedClock clock({2024, 12, 14, 9, 5, 7, 0});
  Protocol protocol(clock, RegionalSettings::Russian());
  RunState state;
  int dialogs = 0;
  const ShowMessageFunction dialog = [&](const std::string& caption, const std::string& t) {
    ORNA_FUZZ_CHECK(!caption.empty() && !t.empty());
    ++dialogs;
  };

  const auto count = CountString(state, protocol, dialog, pattern, text);
  if (pattern.empty() || text.empty()) {
    ORNA_FUZZ_CHECK(!count && dialogs == 1 && protocol.Lines().size() == 1);
  } else {
    ORNA_FUZZ_CHECK(count && dialogs == 0);
    ORNA_FUZZ_CHECK(state.HitCount >= 0 && static_cast<size_t>(state.HitCount) * pattern.size() <= text.size());
  }

  // The letter: none, one byte of the text's first, or the pattern's first
  // byte; the variant from the flags.
  std::string letter;
  if (flags & 1)
    letter = std::string(1, static_cast<char>(flags >> 2 | 0xC0));
  else if ((flags & 2) && !pattern.empty())
    letter = pattern.substr(0, 1);
  const GroupVariant variant = (flags & 0x30) == 0      ? GroupVariant::None
                               : (flags & 0x30) == 0x10 ? GroupVariant::Typed
                                                        : GroupVariant::Listed;
  const std::string srv = (flags & 0x40) ? std::string(ORNA_FIXTURE_LISTS_DIR) + "/srv.qlv"
                                         : std::string(ORNA_FIXTURE_LISTS_DIR) + "/absent.qlv";
  dialogs = 0;
  const auto share = GroupShare(state, protocol, dialog, variant, letter, text, srv);
  if (share) {
    ORNA_FUZZ_CHECK(share->wordCount >= 2 && share->groupCount >= 0 && share->share >= 0);
    ORNA_FUZZ_CHECK(!share->label.empty());
  } else {
    ORNA_FUZZ_CHECK(dialogs >= 1);
  }
  return 0;
}
