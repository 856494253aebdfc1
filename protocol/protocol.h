// The protocol: the one process-wide, ordered list of the run log's lines.
// Lines are Windows-1251 texts; a stamped line is the date-time text followed
// directly by the message, whose two leading spaces separate the two.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/regional_settings.h"

namespace orna {

class Protocol {
 public:
  struct Line {
    std::string stamp;    // empty for the unstamped closing line
    std::string message;  // begins with two spaces
    std::string Text() const { return stamp + message; }
  };

  // Called after every appended line, and after the list was emptied.
  using AppendListener = std::function<void(const Line&)>;
  using ClearListener = std::function<void()>;

  Protocol(const Clock& clock, RegionalSettings settings) : clock_(&clock), settings_(std::move(settings)) {}

  // Appends the date-time text of this moment followed by the message.
  void AddProtocolLine(const std::string& message);
  // The closing line of a completed run: two spaces, without a stamp.
  void AddClosingLine();
  // Lines another protocol stamped when they were written (a run on another
  // thread hands its lines over in blocks), appended in their order; each
  // listener then hears of each line, in order, with the whole block in the
  // list already.
  void AppendLines(const std::vector<Line>& lines);
  // Empties the list and gives its memory back.
  void Clear();
  // A host that hands every line on as it comes (orna-cli) and never shows
  // the list again sets this off: the lines then go to the listeners only,
  // and a long series of runs keeps no memory of them.
  void SetKeepsLines(bool keep) { keepsLines_ = keep; }

  // The lines are kept one after another in buffers of a few thousand lines
  // each, about the size of their text (a protocol of many thousand runs
  // holds millions of lines, and a buffer that doubled would copy them all
  // and hold them twice), and read one at a time.
  size_t LineCount() const { return count_; }
  Line LineAt(size_t index) const;
  // The line as the window shows it and the file holds it: stamp and message.
  std::string_view TextAt(size_t index) const;
  // A copy of every line, for a short protocol (tests, a check).
  std::vector<Line> Lines() const;

  const RegionalSettings& Settings() const { return settings_; }
  const Clock& GetClock() const { return *clock_; }

  // Each listener gets an id to remove it by.
  int OnAppend(AppendListener listener);
  int OnClear(ClearListener listener);
  void RemoveListener(int id);

  // The file form of the protocol: every line followed by CR LF.
  std::string FileBytes() const;

 private:
  static constexpr size_t kPageLines = 4096;
  struct Page {
    std::string text;                       // each line's stamp and message, nothing between lines
    std::vector<std::uint64_t> ends;        // where each line ends in text
    std::vector<std::uint16_t> stampSizes;  // the length of each line's stamp
  };

  void Append(const Line& line);
  void Store(const Line& line);

  const Clock* clock_;
  RegionalSettings settings_;
  std::vector<Page> pages_;  // kPageLines lines each, but the last
  size_t count_ = 0;
  bool keepsLines_ = true;
  // The date-time text of the last stamped line and the moment it was made for.
  LocalDateTime stampMoment_;
  std::string stampText_;
  bool stampKnown_ = false;
  std::vector<std::pair<int, AppendListener>> appendListeners_;
  std::vector<std::pair<int, ClearListener>> clearListeners_;
  int nextListenerId_ = 1;
};

}  // namespace orna
