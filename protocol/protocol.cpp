#include "protocol/protocol.h"

#include <algorithm>

namespace orna {

void Protocol::AddProtocolLine(const std::string& message) {
  Append({DateTimeText(clock_->Now(), settings_), message});
}

void Protocol::AddClosingLine() { Append({std::string(), "  "}); }

void Protocol::Append(Line line) {
  lines_.push_back(std::move(line));
  for (auto& [id, listener] : appendListeners_) listener(lines_.back());
}

void Protocol::Clear() {
  lines_.clear();
  for (auto& [id, listener] : clearListeners_) listener();
}

int Protocol::OnAppend(AppendListener listener) {
  appendListeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

int Protocol::OnClear(ClearListener listener) {
  clearListeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void Protocol::RemoveListener(int id) {
  std::erase_if(appendListeners_, [id](const auto& p) { return p.first == id; });
  std::erase_if(clearListeners_, [id](const auto& p) { return p.first == id; });
}

std::string Protocol::FileBytes() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.stamp;
    out += line.message;
    out += "\r\n";
  }
  return out;
}

}  // namespace orna
