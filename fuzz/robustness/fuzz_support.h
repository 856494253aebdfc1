// Shared helpers of the robustness fuzz targets: a check that survives
// NDEBUG, a private scratch folder, and a host that records what a run did.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/run/run_host.h"
#include "fuzz/fuzz_check.h"

namespace orna::fuzz {

// One scratch folder per process, removed at exit.
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orna-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    static std::filesystem::path keep = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(keep, ec);
    });
    return std::filesystem::path(tmpl);
  }();
  return dir;
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ORNA_FUZZ_CHECK(out.good());
}

// A host that keeps what matters to the checks: the end-of-run state of the
// window and the number of dialogs and progress steps.
class FuzzHost final : public RunHost {
 public:
  std::string text, topic;
  int steps = 0, dialogs = 0, unclassified = 0;
  bool startEnabled = true, protocolEnabled = true, full = false;
  bool textCleared = false, topicCleared = false;
  std::string status;

  std::string Text() override { return text; }
  std::string TopicLine() override { return topic; }
  void StepProgress() override { ++steps; }
  void SetProgressToMaximum() override { full = true; }
  void SetStatus(const std::string& s) override { status = s; }
  void SetButtonEnabled(Button b, bool on) override { (b == Button::Start ? startEnabled : protocolEnabled) = on; }
  void ClearText() override { textCleared = true; }
  void ClearTopicLine() override { topicCleared = true; }
  void ShowMessageDialog(const std::string& caption, const std::string& t) override {
    ORNA_FUZZ_CHECK(!caption.empty() && !t.empty());
    ++dialogs;
  }
  void ShowUnclassifiedDialog() override { ++unclassified; }
};

}  // namespace orna::fuzz
