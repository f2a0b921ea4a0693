// The pair list's insertion rule, growth and print.
#include "domain/PairList.h"

#include <algorithm>

#include "base/RTException.h"

// Keeps integer pairs in insertion order and finds them by linear scan from the front, so the
// earliest match wins. The count marks the pairs in use while the vector is kept at full capacity.
PairList::PairList(int n, int c) : count(std::max(n, 0)), capacity(std::max({n, c, 0})) {
  pairs.assign(static_cast<size_t>(capacity), Pair{});
}

int PairList::insert(int key, int value) {
  for (int i = 1; i <= count; ++i)
    if (pairs[i - 1].key == key && pairs[i - 1].value == value) return i;
  // A value of 0 marks a key still waiting for its value: with (4,0) stored, inserting (4,9) fills
  // that pair instead of appending one.
  for (int i = 1; i <= count; ++i)
    if (pairs[i - 1].key == key && pairs[i - 1].value == 0) {
      pairs[i - 1].value = value;
      return i;
    }
  if (count >= capacity) grow();
  pairs[count] = Pair{key, value};
  return ++count;
}

int PairList::lookup(int key, int* position) const {
  for (int i = 1; i <= count; ++i)
    if (pairs[i - 1].key == key) {
      if (position) *position = i;
      return pairs[i - 1].value;
    }
  if (position) *position = 0;
  return 0;
}

int PairList::find_key(int value) const {
  for (int i = 1; i <= count; ++i)
    if (pairs[i - 1].value == value) return pairs[i - 1].key;
  return 0;
}

void PairList::grow() {
  // The sum is taken in 64 bits so that it can't overflow before the bound is tested. The constant
  // lets an empty list grow: 0 gives 100, then 225.
  const int64_t wanted = static_cast<int64_t>(capacity) * 5 / 4 + 100;
  if (wanted > INT32_MAX / 2) trap("PairList too large");
  capacity = static_cast<int32_t>(wanted);
  pairs.resize(static_cast<size_t>(capacity), Pair{});
}

void PairList::print(FILE* file, const char* title) const {
  if (title) fprintf(file, "%s ", title);
  for (int i = 1; i <= count; ++i) {
    fprintf(file, "(%d,%d)", pairs[i - 1].key, pairs[i - 1].value);
    if (i % 10 == 0) fputc('\n', file);
  }
  if (title && (count == 0 || count % 10 != 0)) fputc('\n', file);
}

void PairList::release() {
  pairs.clear();
  pairs.shrink_to_fit();
  count = capacity = 0;
}
