// Value-stack item operations: clearing that keeps storage, the parser's move, and the whole
// transfer the stack uses when it grows.
#include "script/ParseValue.h"

#include <utility>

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
  reals.length = 0;
  reals2.length = 0;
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
}
