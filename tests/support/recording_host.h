// A host for analysis runs that records everything the run does to its
// window, in order, together with the protocol lines, as UTF-8 events.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/run/analysis.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "protocol/protocol.h"

namespace orna::testing {

class RecordingHost : public RunHost {
 public:
  std::string text;   // Windows-1251
  std::string topic;  // Windows-1251
  std::vector<std::string> events;
  int progress = 0;
  bool startEnabled = true, protocolEnabled = true;
  std::string status;

  std::string Text() override { return text; }
  std::string TopicLine() override { return topic; }
  void StepProgress() override { progress += 25; }
  void SetProgressToMaximum() override {
    progress = 101;
    events.push_back("progress 101");
  }
  void SetStatus(const std::string& s) override {
    status = cp1251::ToUtf8(s);
    events.push_back("status " + status);
  }
  void SetButtonEnabled(Button b, bool on) override {
    (b == Button::Start ? startEnabled : protocolEnabled) = on;
    events.push_back(std::string(b == Button::Start ? "start button " : "protocol button ") + (on ? "on" : "off"));
  }
  void ClearText() override {
    text.clear();
    events.push_back("clear text");
  }
  void ClearTopicLine() override {
    topic.clear();
    events.push_back("clear topic");
  }
  void ShowMessageDialog(const std::string& caption, const std::string& t) override {
    events.push_back("[" + cp1251::ToUtf8(caption) + "] " + cp1251::ToUtf8(t));
  }
  void ShowUnclassifiedDialog() override { events.push_back("[unclassified result]"); }
};

// A run environment: state, protocol with a fixed clock, recording host, and
// a folder of word lists written by the test.
class RunFixture {
 public:
  RunFixture() : clock_({2024, 12, 14, 9, 5, 7, 0}), protocol_(clock_, RegionalSettings::Russian()) {
    static int counter = 0;
    listsDir_ = std::filesystem::temp_directory_path() /
                ("orna-lists-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(listsDir_);
    options.listsDir = listsDir_.string();
    state.StartDir = std::filesystem::current_path().string();
    protocol_.OnAppend([this](const Protocol::Line& line) {
      host.events.push_back(cp1251::ToUtf8(line.stamp.empty() ? "|" + line.message : line.message));
    });
  }
  ~RunFixture() {
    std::error_code ec;
    std::filesystem::remove_all(listsDir_, ec);
  }

  // Writes a list: each UTF-8 line in Windows-1251, followed by CR LF.
  void WriteList(const std::string& name, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += cp1251::FromUtf8(l) + "\r\n";
    WriteListBytes(name, bytes);
  }
  void WriteListBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(listsDir_ / name, std::ios::binary) << bytes;
  }
  void RemoveList(const std::string& name) { std::filesystem::remove(listsDir_ / name); }
  std::filesystem::path ListsDir() const { return listsDir_; }

  RunOutcome Run(const std::string& utf8Text, const std::string& utf8Topic, bool quiet = false) {
    host.text = cp1251::FromUtf8(utf8Text);
    host.topic = cp1251::FromUtf8(utf8Topic);
    host.events.clear();
    host.progress = 0;
    return Analysis(state, host, protocol_, options, quiet);
  }

  // The protocol events only (lines), without the host's other events.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& e : host.events)
      if (e.rfind("  ", 0) == 0 || e.rfind("|", 0) == 0) out.push_back(e);
    return out;
  }

  Protocol& GetProtocol() { return protocol_; }

  RunState state;
  RecordingHost host;
  AnalysisOptions options;

 private:
  FixedClock clock_;
  Protocol protocol_;
  std::filesystem::path listsDir_;
};

// Writes the seven lists of a whole run: one service word, two punctuation
// marks, and the five group lists (by default the weak group инф and the
// strong group мир, no reliable groups).
inline void WriteLists(RunFixture& fx, const std::vector<std::string>& low = {"инф"},
                       const std::vector<std::string>& high = {"мир"}, const std::vector<std::string>& lowAdd = {"инф"},
                       const std::vector<std::string>& highAdd = {"мир"}, const std::vector<std::string>& sure = {}) {
  fx.WriteList("srv.qlv", {"и "});
  fx.WriteList("punct.qlv", {".", ","});
  fx.WriteList("letterslow.qlv", low);
  fx.WriteList("lettershigh.qlv", high);
  fx.WriteList("letterslowadd.qlv", lowAdd);
  fx.WriteList("lettershighadd.qlv", highAdd);
  fx.WriteList("letterssure.qlv", sure);
}

// A text of words separated by single spaces, with a space after the last
// word, so that every word counts as a word start. Words are interleaved in
// the given proportions: {"мирок", 100} puts 100 copies of мирок in.
inline std::string WordsText(const std::vector<std::pair<std::string, int>>& words) {
  std::vector<std::pair<std::string, int>> left = words;
  std::string out;
  bool any = true;
  while (any) {
    any = false;
    for (auto& [w, n] : left) {
      if (n > 0) {
        out += w + " ";
        --n;
        any = true;
      }
    }
  }
  return out;
}

}  // namespace orna::testing
