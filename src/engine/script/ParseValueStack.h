// The script parser's value stack: items 0..limit, one per position of the LR driver's
// stacks, grown with them and released when a parse accepts.
#pragma once

#include <memory>

#include "script/ParseValue.h"

class ParseValueStack {
public:
  // Makes items 0..max(n, 0) available, keeping the values of items 0..old limit; limit =
  // max(n, 0), count = n. Storage grows geometrically (items move whole into it), so the
  // driver's fixed-step growth costs linear time however deep a script nests.
  void resize(int n);
  // Destroys every item; count 0, no items.
  void release();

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
