// Arbitrary bytes as one of the seven word lists. The first byte picks the
// list; the rest is the file. Both reading loops run over the file directly,
// the threshold syntax is checked against an independent reading, and a whole
// run uses the file in place of that list beside the fixture lists.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/run/analysis.h"
#include "engine/lists/word_list.h"
#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "protocol/protocol.h"
#include "run_checks.h"

namespace {

using namespace orna;
namespace stdfs = std::filesystem;

const char* const kLists[] = {lists::kServiceWords, lists::kPunctuation,  lists::kLow, lists::kHigh,
                              lists::kLowExtended,  lists::kHighExtended, lists::kSure};

// The threshold grammar read a second way: sign, digits with an optional
// point and fraction (at least one digit in all), optional exponent.
bool ReferenceIsNumber(std::string_view t) {
  size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t e = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++e;
    if (!e) return false;
  }
  return i == t.size();
}

void CheckThreshold(std::string_view token) {
  Fixed4 value = 12345;
  const bool ok = ParseThreshold(token, value);
  ORNA_FUZZ_CHECK(ok == ReferenceIsNumber(token));
  if (!ok) return;
  const std::string s(token);
  const long double expected = std::strtold(s.c_str(), nullptr);  // C locale: "." is the point
  ORNA_FUZZ_CHECK(value == Fixed4FromScaled(expected * 10000.0L));
}

struct Env {
  stdfs::path listsDir;
  std::string startDir;
  std::string text;
};

const Env& Environment() {
  static const Env env = [] {
    Env e;
    e.listsDir = fuzz::ScratchDir() / "lists";
    stdfs::create_directories(e.listsDir);
    for (const auto& entry : stdfs::directory_iterator(ORNA_FIXTURE_LISTS_DIR))
      stdfs::copy_file(entry.path(), e.listsDir / entry.path().filename(), stdfs::copy_options::overwrite_existing);
    e.startDir = fs::CurrentDirectory();
    // A text long enough for a run, with words that the fixture groups and
    // many ordinary group starts meet.
    const char* words[] = {"\xEF\xF0\xE5\xE4\xEB\xEE\xE3 ",
                           "\xEF\xF0\xE8\xE2\xE5\xF2 ",
                           "\xE4\xEE\xEC, ",
                           "\xCC\xEE\xF1\xEA\xE2\xE0 ",
                           "\xE8 ",
                           "\xEA\xED\xE8\xE3\xE0. ",
                           "\xF0\xE0\xE7\xE3\xEE\xE2\xEE\xF0\r\n"};
    for (int i = 0; e.text.size() < 6000; ++i) e.text += words[i % 7];
    return e;
  }();
  return env;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Env& env = Environment();
  const char* listName = kLists[data[0] % 7];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const stdfs::path path = env.listsDir / listName;
  fuzz::WriteBytes(path, bytes);

  // The ordinary loop: entries are never empty, never start with a blank,
  // hold no line end or Ctrl-Z, and there are never more than the file has bytes.
  {
    ListFile list;
    std::string error;
    ORNA_FUZZ_CHECK(list.Open(path.string(), error));
    std::string entry;
    size_t count = 0, total = 0;
    while (list.NextEntry(entry)) {
      ORNA_FUZZ_CHECK(!entry.empty());
      ORNA_FUZZ_CHECK(static_cast<unsigned char>(entry[0]) > 0x20);
      ORNA_FUZZ_CHECK(entry.find_first_of("\r\n\x1A") == std::string::npos);
      total += entry.size();
      ORNA_FUZZ_CHECK(++count <= bytes.size() && total <= bytes.size());
    }
  }
  // The pair loop: it ends, every group is a proper entry, and every bad
  // token is at most 64 bytes of non-blanks.
  {
    ListFile list;
    std::string error, bad;
    ORNA_FUZZ_CHECK(list.Open(path.string(), error));
    LettersSure record;
    size_t pairs = 0;
    for (;;) {
      const auto r = list.NextPair(record, bad);
      if (r == ListFile::PairResult::Done) break;
      if (r == ListFile::PairResult::BadThreshold) {
        ORNA_FUZZ_CHECK(!bad.empty() && bad.size() <= 64);
        for (char c : bad) ORNA_FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20);
        CheckThreshold(bad);
        break;
      }
      ORNA_FUZZ_CHECK(!record.name.empty() && static_cast<unsigned char>(record.name[0]) > 0x20);
      ORNA_FUZZ_CHECK(++pairs <= bytes.size());
    }
  }
  // The whole input as one token, when it is short enough to be one.
  if (bytes.size() <= 64) CheckThreshold(bytes);

  // A whole run with this list in place of the fixture.
  {
    FixedClock clock({2024, 12, 14, 9, 5, 7, 0});
    Protocol protocol(clock, RegionalSettings::Russian());
    RunState state;
    state.StartDir = env.startDir;
    AnalysisOptions options;
    options.listsDir = env.listsDir.string();
    fuzz::FuzzHost host;
    host.text = env.text;
    host.topic = "  \xEF\xF0\xE5\xE4\xEC\xE5\xF2";
    const RunOutcome outcome = Analysis(state, host, protocol, options, data[0] & 0x80);
    ORNA_FUZZ_CHECK(outcome.passedChecks);
    fuzz::CheckRunEnded(outcome, host, protocol, 0, state);
  }
  // Put the fixture back for the next input.
  stdfs::copy_file(stdfs::path(ORNA_FIXTURE_LISTS_DIR) / listName, path, stdfs::copy_options::overwrite_existing);
  return 0;
}
