#pragma once
// NewestFirstTree: the largest of n keys, kept as a winner tree so that replacing one key costs
// log2(n) comparisons (a merge of many sorted streams changes one key per merged record).
#include <algorithm>
#include <cstdint>
#include <vector>

class NewestFirstTree {
 public:
  explicit NewestFirstTree(int count = 0) {
    while (leaves_ < count) leaves_ *= 2;
    tree_.assign(size_t(2 * leaves_), 0);
  }
  // Key 0 marks an entry that takes no part.
  void Set(int index, uint64_t key) {
    size_t node = size_t(leaves_ + index);
    tree_[node] = key;
    for (node /= 2; node >= 1; node /= 2) tree_[node] = std::max(tree_[2 * node], tree_[2 * node + 1]);
  }
  uint64_t Top() const { return tree_[1]; }

 private:
  int leaves_ = 1;
  std::vector<uint64_t> tree_;
};
