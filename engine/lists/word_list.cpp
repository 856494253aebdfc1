#include "engine/lists/word_list.h"

#include <algorithm>

#include "platform/file_system.h"

namespace orna {

bool ParseThreshold(std::string_view token, Fixed4& value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  const size_t mantissaStart = i;
  size_t digits = 0;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++digits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  bool positiveExponent = true;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) positiveExponent = token[i++] == '+';
    size_t expDigits = 0;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != token.size()) return false;

  return Fixed4FromDecimal(token.substr(mantissaStart), negative, positiveExponent, value);
}

bool ListFile::Open(const std::string& path, std::string& error) {
  fs::ReadResult read = fs::ReadWholeFile(path, kMaxListBytes);
  if (read.status != fs::ReadStatus::Ok) {
    error = read.status == fs::ReadStatus::TooLarge ? kListTooLargeReason : fs::ReadErrorText(read.errorCode);
    data_.clear();
    pos_ = 0;
    return false;
  }
  OpenBytes(std::move(read.bytes));
  return true;
}

void ListFile::OpenBytes(std::string bytes) {
  data_ = std::move(bytes);
  // Ctrl-Z marks the end of a text file, inside a line as well.
  if (const size_t eof = data_.find('\x1A'); eof != std::string::npos) data_.resize(eof);
  pos_ = 0;
}

bool ListFile::SkipBlanks() {
  while (pos_ < data_.size() && static_cast<unsigned char>(data_[pos_]) <= 0x20) ++pos_;
  return pos_ < data_.size();
}

void ListFile::ReadLine(std::string& line) {
  // Every run reads its lists line by line: the line is taken in pieces
  // between its CRs, not byte by byte, into the caller's string (its room
  // kept from the entry before).
  size_t end = data_.find('\n', pos_);
  if (end == std::string::npos) end = data_.size();
  const std::string_view rest(data_.data(), end);
  size_t cr = rest.find('\r', pos_);  // within the line only
  if (cr == std::string_view::npos || cr + 1 == end) {
    line.assign(data_, pos_, (cr == std::string_view::npos ? end : cr) - pos_);
    pos_ = end;
    return;
  }
  line.clear();
  while (pos_ < end) {
    if (cr == std::string_view::npos) cr = end;
    line.append(data_, pos_, cr - pos_);
    pos_ = cr < end ? cr + 1 : end;  // a CR without LF is dropped
    cr = rest.find('\r', pos_);
  }
}

bool ListFile::NextEntry(std::string& entry) {
  if (!SkipBlanks()) return false;
  ReadLine(entry);
  return true;
}

std::shared_ptr<const std::vector<std::string>> ListFile::Entries() const {
  // The lists parsed last on this thread, newest last: a run's seven and
  // room to spare. A large list is parsed again each time rather than kept.
  struct Parsed {
    std::string bytes;
    std::shared_ptr<const std::vector<std::string>> entries;
  };
  constexpr size_t kKeptLists = 8;
  constexpr size_t kKeptListBytes = 64u << 10;
  thread_local std::vector<Parsed> parsed;
  for (const Parsed& p : parsed)
    if (p.bytes == data_) return p.entries;
  ListFile from = *this;
  from.pos_ = 0;
  auto entries = std::make_shared<std::vector<std::string>>();
  std::string entry;
  while (from.NextEntry(entry)) entries->push_back(entry);
  if (data_.size() <= kKeptListBytes) {
    if (parsed.size() == kKeptLists) parsed.erase(parsed.begin());
    parsed.push_back({std::move(from.data_), entries});
  }
  return entries;
}

ListFile::PairResult ListFile::NextPair(LettersSure& record, std::string& badToken) {
  if (!SkipBlanks()) return PairResult::Done;
  ReadLine(record.name);
  if (!SkipBlanks()) return PairResult::Pair;  // the threshold stays as it was
  const size_t start = pos_;
  while (pos_ < data_.size() && pos_ - start < 64 && static_cast<unsigned char>(data_[pos_]) > 0x20) ++pos_;
  const std::string_view token(data_.data() + start, pos_ - start);
  Fixed4 value = 0;
  if (!ParseThreshold(token, value)) {
    badToken = std::string(token);
    return PairResult::BadThreshold;
  }
  record.threshold = value;
  return PairResult::Pair;
}

int ListFile::Line() const {
  return 1 + static_cast<int>(std::count(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(pos_), '\n'));
}

ListOpening OpenWordList(const std::string& path, ListFile& list, std::string& error, const ListBytes* inMemory) {
  if (inMemory) {
    const size_t slash = path.rfind('/');
    const auto found = inMemory->find(slash == std::string::npos ? path : path.substr(slash + 1));
    if (found == inMemory->end()) return ListOpening::Missing;
    // Bytes a host read itself (the page, a server) are held to the same
    // limit as a file, so that a list reads alike wherever it comes from.
    if (found->second.size() > kMaxListBytes) {
      error = kListTooLargeReason;
      return ListOpening::Unreadable;
    }
    list.OpenBytes(found->second);
    return ListOpening::Opened;
  }
  if (!fs::FileExists(path)) return ListOpening::Missing;
  if (!list.Open(path, error)) return ListOpening::Unreadable;
  return ListOpening::Opened;
}

ListOpening RunLists::Open(const std::string& path, ListFile& list, std::string& error) const {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!bytes) return ListOpening::Missing;  // none were read: never the disk
  if (const auto found = unreadable.find(name); found != unreadable.end()) {
    error = found->second;
    return ListOpening::Unreadable;
  }
  return OpenWordList(name, list, error, bytes.get());
}

bool RunLists::Entries(const char* name, std::vector<std::string>& entries) const {
  ListFile list;
  std::string error;
  if (Open(name, list, error) != ListOpening::Opened) return false;
  std::string entry;
  while (list.NextEntry(entry)) entries.push_back(entry);
  return true;
}

RunLists ReadRunLists(const std::function<std::string(const char*)>& pathOf,
                      const std::shared_ptr<const ListBytes>& inMemory) {
  RunLists lists;
  if (inMemory) {
    lists.bytes = inMemory;
    return lists;
  }
  auto bytes = std::make_shared<ListBytes>();
  for (const char* name : lists::kAll) {
    ListFile list;
    std::string error;
    switch (OpenWordList(pathOf(name), list, error)) {
      case ListOpening::Opened:
        (*bytes)[name] = list.Bytes();
        break;
      case ListOpening::Missing:
        break;
      case ListOpening::Unreadable:
        lists.unreadable[name] = error;
        break;
    }
  }
  lists.bytes = std::move(bytes);
  return lists;
}

}  // namespace orna
