// LDVector row operations: ordered and unordered insertion, value order, sums and searches.
#include "vector/LDVector.h"

#include <cmath>

#include "base/BString.h"

namespace {
// At most this many entries beyond the hint are searched linearly by locate.
constexpr int linear_search_span = 10;
}  // namespace

void LDVectorTraits::print_pair(FILE* file, const int32_t& column, const double& value,
                                int digits) {
  BString text;
  format_significant(text, digits, false, false, value);
  fprintf(file, " (%6d)%s", column, text.c_str());
}

// The flag tells a stored column from a new one: insert_by_key leaves an existing value alone, so
// it is overwritten here.
int LDVector::set(int column, double value) {
  bool equal = false;
  const int i = insert_by_key(column, value, equal);
  if (equal) values[i] = value;
  return i;
}

// Column 0 marks a free entry, which is reused before the row grows. With columns 4, 0, 9, put(7,
// v) fills position 2 and returns 2.
int LDVector::put(int column, double value) {
  int i = find(column);
  if (i > 0) return i;
  i = find(0);
  if (i > 0) {
    keys[i] = column;
    values[i] = value;
    return i;
  }
  return push(column, value);
}

void LDVector::remove(int column) {
  remove_first([this, column](int i) { return keys[i] == column; });
}

void LDVector::copy_scaled(const LDVector& other, double factor) {
  copy(other);
  for (int i = 1; i <= length; ++i) values[i] *= factor;
}

// Unary minus turns 0.0 into -0.0, which still compares equal to 0.0.
void LDVector::negate() {
  for (int i = 1; i <= length; ++i) values[i] = -values[i];
}

int LDVector::insert_by_value(int column, double value) {
  if (length == 0 || value > values[length]) return push(column, value);
  if (value == values[length]) return length;
  // Only values below the last one get here, so the scan ends at length at the latest. With values
  // 1, 3, 3, 5, a new 3 passes both equal entries and goes in at position 4.
  int i = 1;
  while (i < length && !(value < values[i])) ++i;
  insert(i, column, value);
  return i;
}

double LDVector::total() const {
  long double s = 0;
  for (int i = 1; i <= length; ++i) s += values[i];
  return static_cast<double>(s);
}

double LDVector::sum_abs() const {
  long double s = 0;
  for (int i = 1; i <= length; ++i) s += std::fabs(values[i]);
  return static_cast<double>(s);
}

double LDVector::norm() const {
  long double s = 0;
  // The cast comes before the product, so where long double is wider than double, squares beyond
  // the double range do not overflow.
  for (int i = 1; i <= length; ++i) s += static_cast<long double>(values[i]) * values[i];
  return static_cast<double>(std::sqrt(s));
}

// Quadratic, and equal values may change their relative order. Column order is lost, so sort must
// run again before locate, seek or bracket.
void LDVector::sort_by_value() {
  for (int i = 1; i < length; ++i)
    for (int j = i + 1; j <= length; ++j)
      if (values[j] < values[i]) swap_entries(i, j);
}

// The row itself is not moved. Values 3, 1, 2 give the index 2, 3, 1.
void LDVector::sort_index(LVector& index) const {
  const int n = length;
  if (index.length != n || index.limit() < n) index.resize(n, n);
  if (n <= 0) return;
  for (int i = 1; i <= n; ++i) index[i] = i;
  LVector::heap_sort_index(index.data, n,
                           [this](int32_t a, int32_t b) { return values[a] < values[b]; });
}

int LDVector::bracket(int column, int low, int high) const {
  if (length < 1) return 0;
  if (low < 1) low = 1;
  if (high < 1 || high > length) high = length;
  if (low > high) low = high;
  if (keys[low] >= column) return low;
  if (column >= keys[high]) return high;
  // Here the column at low is below the key and the column at high is above it, and each halving
  // keeps that. For columns 2, 5, 9, 14 and key 10, low goes 1, 2, 3 and 3 is returned.
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    if (keys[mid] <= column)
      low = mid;
    else
      high = mid;
  }
  return low;
}

bool LDVector::locate(int column, int& hint) const {
  int h = hint;
  if (h < 0 || h > length || (h > 0 && keys[h] > column)) h = 0;
  if (length - h <= linear_search_span) {
    while (h < length && keys[h + 1] <= column) ++h;
  } else if (h == 0 && keys[1] > column) {
    // bracket would answer 1 for a key below the first column, while hint must become 0.
    h = 0;
  } else {
    h = bracket(column, h, length);
  }
  hint = h;
  // The test h > 0 keeps a key of 0 from matching the spare entry 0.
  return h > 0 && keys[h] == column;
}

// The result is no proof of a match: a key below the first column gives 1, so callers must compare
// the column themselves.
int LDVector::seek(int column, int* hint) const {
  if (!hint) return bracket(column, 0, 0);
  const int h = *hint;
  int r;
  if (h < 1 || h > length)
    r = bracket(column, 0, 0);
  else if (column < keys[h])
    r = bracket(column, 1, h);
  else if (h < length && column <= keys[h + 1])
    r = h;
  else
    r = bracket(column, h, 0);
  *hint = r;
  return r;
}
