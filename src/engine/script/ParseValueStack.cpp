// Growth and release of the value stack, and the freeing of the trees its items hold.
#include "script/ParseValueStack.h"

#include <algorithm>
#include <utility>

#include "expr/Tree.h"

void ParseValueStack::resize(int n) {
  int limit = std::max(n, 0);
  if (limit >= allocated_) {
    int size = std::max(limit + 1, allocated_ + allocated_ / 2);
    std::unique_ptr<ParseValue[]> items(new ParseValue[static_cast<size_t>(size)]);
    // Whole transfer (real lists included): growing the stack must not lose the values of
    // the items below the top.
    for (int i = 0; i < allocated_; ++i) items[i].take_all(items_[i]);
    items_ = std::move(items);
    allocated_ = size;
  }
  limit_ = limit;
  count_ = n;
}

void ParseValueStack::free_trees() {
  for (int i = 0; i < allocated_; ++i) {
    ParseValue& item = items_[i];
    Free_Tree(&item.tree);
    Free_Tree(&item.tree2);
    item.free_list_trees();
  }
}

void ParseValueStack::release() {
  free_trees();
  items_.reset();
  allocated_ = 0;
  count_ = 0;
  limit_ = 0;
}
