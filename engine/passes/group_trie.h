// The trie the group counts walk from every word start.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/passes/word_ranges.h"

namespace orna {

// A trie of the groups of SearchLetter patterns (the bytes after the space),
// each node with the passes whose group ends there, in ascending order. The
// bytes that occur in no group share class 0, so a node holds a child for
// each byte class only: a list of groups over the Cyrillic letters makes
// nodes of a few hundred bytes, which stay in the cache while a whole text
// is walked through them.
class GroupTrie {
 public:
  explicit GroupTrie(const std::vector<std::string_view>& groups) {
    for (const std::string_view g : groups)
      for (const char c : g) {
        std::uint16_t& k = class_[static_cast<unsigned char>(c)];
        if (k == 0) k = static_cast<std::uint16_t>(++classes_);
      }
    width_ = classes_ + 1;
    NewNode();
  }
  void Add(std::string_view group, std::uint32_t pass) {
    std::uint32_t node = 0;
    for (const char c : group) {
      const size_t at = static_cast<size_t>(node) * width_ + class_[static_cast<unsigned char>(c)];
      if (child_[at] == 0) {
        const std::uint32_t fresh = NewNode();
        child_[at] = fresh;
      }
      node = child_[at];
    }
    passes_[node].push_back(pass);  // passes are added in ascending order
    if (first_[node] == kNone) first_[node] = pass;
  }
  // Walks one byte; 0 when no group goes on.
  std::uint32_t Step(std::uint32_t node, char c) const {
    return child_[static_cast<size_t>(node) * width_ + class_[static_cast<unsigned char>(c)]];
  }
  // The first pass from `from` on whose group ends at node, or kNone.
  std::uint32_t FirstPass(std::uint32_t node, std::uint32_t from) const {
    if (first_[node] >= from) return first_[node];  // kNone included
    const auto& p = passes_[node];
    const auto it = std::lower_bound(p.begin(), p.end(), from);
    return it == p.end() ? kNone : *it;
  }

 private:
  std::uint32_t NewNode() {
    const auto node = static_cast<std::uint32_t>(first_.size());
    child_.resize(child_.size() + width_, 0);
    first_.push_back(kNone);
    passes_.emplace_back();
    return node;
  }
  std::array<std::uint16_t, 256> class_{};
  std::uint32_t classes_ = 0, width_ = 1;
  std::vector<std::uint32_t> child_;  // width_ entries per node, by byte class
  std::vector<std::uint32_t> first_;  // the first pass of each node
  std::vector<std::vector<std::uint32_t>> passes_;
};

}  // namespace orna
