// The protocol: the one process-wide, ordered list of the run log's lines.
// Lines are Windows-1251 texts; a stamped line is the date-time text followed
// directly by the message, whose two leading spaces separate the two.
#pragma once

#include <functional>
#include <string>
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
  void Clear();

  const std::vector<Line>& Lines() const { return lines_; }
  const RegionalSettings& Settings() const { return settings_; }
  const Clock& GetClock() const { return *clock_; }

  // Each listener gets an id to remove it by.
  int OnAppend(AppendListener listener);
  int OnClear(ClearListener listener);
  void RemoveListener(int id);

  // The file form of the protocol: every line followed by CR LF.
  std::string FileBytes() const;

 private:
  void Append(Line line);

  const Clock* clock_;
  RegionalSettings settings_;
  std::vector<Line> lines_;
  std::vector<std::pair<int, AppendListener>> appendListeners_;
  std::vector<std::pair<int, ClearListener>> clearListeners_;
  int nextListenerId_ = 1;
};

}  // namespace orna
