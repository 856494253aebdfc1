// A whole analysis run on arbitrary text with the fixture word lists. The
// input is a file as the main window loads it; its first line, up to 64
// bytes, is the topic line. A short text is repeated up to the length a run
// needs, so that small inputs reach every stage.

#include <cstdint>
#include <string>

#include "engine/run/analysis.h"
#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "protocol/protocol.h"
#include "run_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orna;
  static const std::string startDir = fs::CurrentDirectory();
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string topic;
  if (const size_t nl = bytes.find('\n'); nl != std::string_view::npos && nl <= 64) {
    topic = cp1251::Lower(bytes.substr(0, nl));
    bytes.remove_prefix(nl + 1);
  } else if (flags & 1) {
    topic = " ";
  }
  std::string text;
  if (!DecodeTextBytes(bytes, text)) return 0;  // binary files never reach a run
  if ((flags & 2) && !text.empty()) {
    const std::string unit = text;
    while (text.size() < 5200) text += unit;
  }

  static FixedClock clock({2024, 12, 14, 9, 5, 7, 0});
  Protocol protocol(clock, RegionalSettings::Russian());
  RunState state;
  state.StartDir = startDir;
  AnalysisOptions options;
  options.listsDir = ORNA_FIXTURE_LISTS_DIR;
  fuzz::FuzzHost host;
  host.text = text;
  host.topic = topic;
  const RunOutcome outcome = Analysis(state, host, protocol, options, flags & 4);
  fuzz::CheckRunEnded(outcome, host, protocol, 0, state);
  ORNA_FUZZ_CHECK(!outcome.listError);  // the fixture lists are sound

  // A second run on the same state starts afresh and ends the same way.
  if (flags & 8) {
    fuzz::FuzzHost again;
    again.text = text;
    again.topic = topic;
    const size_t before = protocol.Lines().size();
    const RunOutcome second = Analysis(state, again, protocol, options, true);
    fuzz::CheckRunEnded(second, again, protocol, before, state);
    ORNA_FUZZ_CHECK(second.verdict == outcome.verdict && second.decidedAt == outcome.decidedAt);
  }
  return 0;
}
