// Value-stack item operations: clearing that keeps storage, the parser's move, and the whole
// transfer the stack uses when it grows.
#include "script/ParseValue.h"

#include <utility>

#include "expr/Tree.h"

ParseValue::~ParseValue() {
  trees.release(false);
  tree_rows.release(false);
}

void ParseValue::take_all(ParseValue& from) noexcept {
  move(from);
  reals.swap_header(from.reals);
  reals2.swap_header(from.reals2);
}

void ParseValue::clear() {
  symbol = 0;
  character = 0;
  dims = 0;
  location.clear();
  record = nullptr;
  tree = nullptr;
  tree2 = nullptr;
  if (text.length() > 0) text.resize(0);
  real = 0;
  integer = 0;
  point[0] = point[1] = point[2] = 0;
  // The list keeps its storage; its slots forget the trees they held (not owned here).
  for (int i = 1; i <= trees.length; ++i) trees[i] = nullptr;
  trees.length = 0;
  // Rows beyond the length must hold nothing of their own, so each row drops its storage.
  for (int i = 1; i <= tree_rows.length; ++i) tree_rows[i].release(false);
  tree_rows.length = 0;
  reals.length = 0;
  reals2.length = 0;
}

void ParseValue::free_list_trees() {
  for (int i = 1; i <= trees.length; ++i) Free_Tree(&trees[i]);
  trees.length = 0;
  for (int i = 1; i <= tree_rows.length; ++i) {
    treeVECTOR& row = tree_rows[i];
    for (int j = 1; j <= row.length; ++j) Free_Tree(&row[j]);
    row.length = 0;
  }
}

void ParseValue::move(ParseValue& from) noexcept {
  if (&from == this) return;
  symbol = from.symbol;
  character = from.character;
  dims = from.dims;
  location = from.location;
  record = from.record;
  real = from.real;
  integer = from.integer;
  for (int k = 0; k < 3; ++k) point[k] = from.point[k];
  tree = std::exchange(from.tree, nullptr);
  tree2 = std::exchange(from.tree2, nullptr);
  text.take(from.text);
  trees.release(false);
  trees.take(from.trees);
  tree_rows.release(false);
  tree_rows.take(from.tree_rows);
}
