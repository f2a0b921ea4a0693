// The script parser's value stack: items 0..limit, one per position of the LR driver's
// stacks, grown with them and released when a parse accepts. The trees its items hold are
// the stack's: a failed parse leaves them in place, and they are freed when the stack is
// released (the next parse starts by releasing it) or destroyed, whichever way the parse
// ended.
#pragma once

#include <memory>

#include "script/ParseValue.h"

class ParseValueStack {
public:
  // Makes items 0..max(n, 0) available, keeping the values of items 0..old limit; limit =
  // max(n, 0), count = n. Storage grows geometrically (items move whole into it), so the
  // driver's fixed-step growth costs linear time however deep a script nests.
  void resize(int n);
  // Frees the trees every item holds (tree, tree2 and the tree lists), keeping the items.
  void free_trees();
  // Frees the items' trees and destroys every item; count 0, no items.
  void release();

  ParseValueStack() = default;
  ~ParseValueStack() { release(); }
  ParseValueStack(const ParseValueStack&) = delete;
  ParseValueStack& operator=(const ParseValueStack&) = delete;

  ParseValue& operator[](int i) { return items_[i]; }
  const ParseValue& operator[](int i) const { return items_[i]; }
  int count() const { return count_; }
  int limit() const { return limit_; }
  bool empty() const { return !items_; }

private:
  int count_ = 0;
  int limit_ = 0;
  int allocated_ = 0;  // items 0..allocated_-1 exist
  std::unique_ptr<ParseValue[]> items_;
};
