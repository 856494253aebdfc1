// Many names kept in one buffer: a folder of a hundred thousand texts costs
// its names' bytes and an offset each, not a string object and an allocation
// per name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orna::batch {

class NameList {
 public:
  void Add(std::string_view name) {
    bytes_.append(name);
    ends_.push_back(bytes_.size());
  }
  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t i) const {
    const size_t start = i == 0 ? 0 : ends_[i - 1];
    return {bytes_.data() + start, ends_[i] - start};
  }

 private:
  std::string bytes_;
  std::vector<size_t> ends_;
};

}  // namespace orna::batch
