/*
 * Stamps log messages, packs them into pages of text and calls the registered listeners for them.
 * Single lines go through Append and blocks through AppendLines; both store first, so while lines
 * are kept a listener can already read the new line from the list. For reading, an index picks a
 * page and a slot, and the offsets Store recorded cut the line out.
 */
#include "protocol/protocol.h"

#include <algorithm>

namespace orna {

void Protocol::AddProtocolLine(const std::string& message) {
  // A run writes dozens of lines within one second: their date-time text is
  // made once. It shows the second, and at midnight only a whole 0 ms.
  const LocalDateTime now = clock_->Now();
  const bool sameText = stampKnown_ && now.year == stampMoment_.year && now.month == stampMoment_.month &&
                        now.day == stampMoment_.day && now.hour == stampMoment_.hour &&
                        now.minute == stampMoment_.minute && now.second == stampMoment_.second &&
                        (now.millisecond == 0) == (stampMoment_.millisecond == 0);
  if (!sameText) {
    stampText_ = DateTimeText(now, settings_);
    stampMoment_ = now;
    stampKnown_ = true;
  }
  Append({stampText_, message});
}

void Protocol::AddClosingLine() { Append({std::string(), "  "}); }

void Protocol::AppendLines(const std::vector<Line>& lines) {
  // The whole block is in the list before the listeners hear of its lines.
  for (const Line& line : lines) Store(line);
  for (const Line& line : lines)
    for (auto& [id, listener] : appendListeners_) listener(line);
}

void Protocol::Append(const Line& line) {
  Store(line);
  for (auto& [id, listener] : appendListeners_) listener(line);
}

void Protocol::Store(const Line& line) {
  if (!keepsLines_) return;
  if (pages_.empty() || pages_.back().ends.size() == kPageLines) {
    if (!pages_.empty()) pages_.back().text.shrink_to_fit();  // a full page keeps only its lines
    Page& page = pages_.emplace_back();
    page.ends.reserve(kPageLines);
    page.stampSizes.reserve(kPageLines);
  }
  Page& page = pages_.back();
  page.text += line.stamp;
  page.text += line.message;
  // The end offset is exclusive, so it is also where the next line of this page starts.
  page.ends.push_back(page.text.size());
  // A stamp longer than 65535 bytes is recorded as 65535; LineAt then gives the rest to the
  // message, and the joined text stays the same.
  page.stampSizes.push_back(static_cast<std::uint16_t>(std::min<size_t>(line.stamp.size(), UINT16_MAX)));
  ++count_;
}

Protocol::Line Protocol::LineAt(size_t index) const {
  const std::string_view text = TextAt(index);
  const size_t stamp = std::min<size_t>(pages_[index / kPageLines].stampSizes[index % kPageLines], text.size());
  return {std::string(text.substr(0, stamp)), std::string(text.substr(stamp))};
}

// The index must be below LineCount(). The view points into the page's own text, so use it before
// the next append or Clear. Index 5000 is slot 904 of page 1.
std::string_view Protocol::TextAt(size_t index) const {
  const Page& page = pages_[index / kPageLines];
  const size_t i = index % kPageLines;
  // With ends {21, 44}, slot 1 covers bytes 21 to 43.
  const size_t start = i == 0 ? 0 : page.ends[i - 1];
  return std::string_view(page.text).substr(start, page.ends[i] - start);
}

std::vector<Protocol::Line> Protocol::Lines() const {
  std::vector<Line> lines;
  lines.reserve(LineCount());
  for (size_t i = 0; i < LineCount(); ++i) lines.push_back(LineAt(i));
  return lines;
}

void Protocol::Clear() {
  // Swapping with a temporary frees the pages, where clear() would keep the vector's capacity.
  std::vector<Page>().swap(pages_);
  count_ = 0;
  for (auto& [id, listener] : clearListeners_) listener();
}

// Both kinds of listener draw ids from one counter, so RemoveListener can search both lists
// without hitting the wrong one.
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
  // Two bytes per line for CR LF.
  size_t size = 2 * LineCount();
  for (const Page& page : pages_) size += page.text.size();
  out.reserve(size);
  for (size_t i = 0; i < LineCount(); ++i) {
    out += TextAt(i);
    out += "\r\n";
  }
  return out;
}

}  // namespace orna
