// Creation, growth, bit access, search and dump of the variable-set table.
#include "eval/VariableSetList.h"

#include <algorithm>

#include "base/RTException.h"
#include "math/BitHelpers.h"

namespace {
constexpr const char* bad_set_text = "Bad call to VariableSetList::set";
}

// Starts afresh: old keys and bits are dropped and every key is 0. A capacity below rows is raised
// to rows.
void VariableSetList::create(int rows, int nb, int cap) {
  cap = std::max(cap, rows);
  nbits = nb;
  keys.release();
  keys.resize(rows, cap);
  for (int r = 1; r <= rows; ++r) keys[r] = 0;
  bits.Release();
  bits.Create(rows, words(), cap);
  for (int r = 1; r <= rows; ++r)
    for (int w = 1; w <= words(); ++w) bits(r, w) = 0;
  count = rows;
  capacity = cap;
}

void VariableSetList::resize(int rows, int nb, int cap) {
  cap = std::max(cap, rows);
  // Both old sizes must be read before nbits changes, because words() is computed from nbits. They
  // tell which rows and words are new and need clearing.
  const int old_rows = count, old_words = words();
  nbits = nb;
  if (keys.length != rows || keys.limit() < cap) keys.resize(rows, cap);
  if (bits.I != rows || bits.J != words() || bits.capacity() < cap) bits.Resize(rows, words(), cap);
  // Rows and words that are new start clear.
  for (int r = 1; r <= rows; ++r)
    for (int w = r > old_rows ? 1 : old_words + 1; w <= words(); ++w) bits(r, w) = 0;
  for (int r = old_rows + 1; r <= rows; ++r) keys[r] = 0;
  count = rows;
  capacity = cap;
}

void VariableSetList::set(int row, int variable) {
  // Variable 0 is accepted, because the words hold bits 0..nbits. With nbits = 32 a row has two
  // words, the second for bit 32.
  if (row < 1 || row > count || variable < 0 || variable > nbits) trap(bad_set_text);
  bit_set(row_words(row), variable);
}

bool VariableSetList::test(int row, int variable) const { return bit_test(row_words(row), variable); }

int VariableSetList::next(int row, int after) const {
  const uint32_t* w = row_words(row);
  int i = after + 1;
  if (i < 0) i = 0;
  // Tests single bits up to the next word boundary, so the loop below can skip whole empty words.
  // With nbits = 40 and after = 30, it tests bit 31 and goes on at word 1.
  while (i % 32 != 0) {
    if (i > nbits) return 0;
    if (bit_test(w, i)) return i;
    ++i;
  }
  for (int k = i / 32; k <= nbits / 32; ++k) {
    if (w[k] == 0) {
      i += 32;
      continue;
    }
    for (int b = 0; b < 32; ++b, ++i) {
      // The last word may have bits beyond nbits, which must not be reported.
      if (i > nbits) return 0;
      if (w[k] & single_bit_mask[b]) return i;
    }
  }
  return 0;
}

// Also counts variable 0, which next cannot tell apart from its "none" answer.
int VariableSetList::any(int row) const {
  const uint32_t* w = row_words(row);
  for (int k = 0; k < words(); ++k)
    if (w[k]) return 1;
  return 0;
}

int VariableSetList::push(int key) {
  // Raises the capacity by a quarter plus 8 before adding the row, so 0 becomes 8 and 8 becomes
  // 18. Most pushes then fit the existing room.
  if (count >= capacity) resize(count, nbits, capacity * 5 / 4 + 8);
  resize(count + 1, nbits, capacity);
  keys[count] = key;
  uint32_t* w = row_words(count);
  for (int k = 0; k < words(); ++k) w[k] = 0;
  return count;
}

// Searches linearly, and the first row with the key wins. A row that is found keeps its bits.
int VariableSetList::find_or_push(int key) {
  for (int r = 1; r <= count; ++r)
    if (keys[r] == key) return r;
  return push(key);
}

void VariableSetList::reset_identity() {
  for (int r = 1; r <= count; ++r) {
    keys[r] = r;
    uint32_t* w = row_words(r);
    for (int k = 0; k < words(); ++k) w[k] = 0;
  }
}

void VariableSetList::print(FILE* file, const char* title, int columns, int debug) const {
  fprintf(file, "%s DB=%d\n", title ? title : "", debug);
  if (columns < 1 || count < 1) return;
  // Lines are filled downwards: 10 rows in 4 columns give 3 lines, the first showing rows 1, 4, 7
  // and 10.
  const int n = (count + columns - 1) / columns;
  for (int i = 1; i <= n; ++i) {
    // A line whose keys sum to zero or less is left out.
    long sum = 0;
    for (int r = i; r <= count; r += n) sum += keys[r];
    if (sum <= 0) continue;
    for (int r = i, shown = 0; r <= count && shown < columns; r += n, ++shown) {
      if (shown) fputc('|', file);
      fprintf(file, " %6d (", keys[r]);
      int printed = 0;
      for (int v = next(r, 0); v > 0; v = next(r, v), ++printed) fprintf(file, " %d", v);
      fputc(')', file);
      for (int k = printed; k < nbits; ++k) fputs("  ", file);
      fputc('\t', file);
    }
    fputc('\n', file);
  }
}
