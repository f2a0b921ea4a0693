// LDVector: a sparse row: ascending int32 columns with double values in two parallel 1-based
// arrays, the row type of the node-block sparse matrix and of other sparse structures.
#pragma once

#include <cstdint>

#include "vector/LVector.h"
#include "vector/PairVector.h"

struct LDVectorTraits {
  using Key = int32_t;
  using Value = double;
  static constexpr const char* family = "LDVector";
  static constexpr const char* create_label = "LDVector::create";
  static constexpr const char* resize_label = "LDVector::xresize";
  static constexpr const char* release_label = "LDVector::release";
  static constexpr const char* zero_store_error = "LDVector[0] corrupt!";
  static constexpr bool traced = false;
  // Entry 0 must be column 0 with the value exactly 0.0 (a NaN is not).
  static bool spare_clean(const int32_t& column, const double& value) {
    return column == 0 && value == 0.0;
  }
  // " (%6d)%s": the column, then the value in the given number of significant digits.
  static void print_pair(FILE* file, const int32_t& column, const double& value, int digits);
};

// Rows kept in column order are built with set only; put and push do not keep the order, so
// rows built with them are sorted (sort) before locate, seek or bracket are used.
class LDVector : public PairVector<LDVectorTraits> {
public:
  using PairVector::PairVector;

  void xresize(int length, int limit) { resize(length, limit); }
  // move under the name the matrix code uses.
  void take(LDVector& other) { move(other); }

  // Replaces the value of a stored column, else inserts (column, value) before the first
  // larger column (or pushes it); returns its position.
  int set(int column, double value);
  // The position of a stored column (value unchanged); else the first entry whose column is
  // 0 takes (column, value); else it is pushed. Returns the position.
  int put(int column, double value);
  // Removes the first entry of the column, shifting the tail down.
  void remove(int column);
  // copy with every value times factor.
  void copy_scaled(const LDVector& other, double factor);
  // Flips the sign bit of every value.
  void negate();
  // Keeps the values ascending: a value above the last is pushed; one equal to the last
  // returns the last position without inserting; otherwise the pair goes before the first
  // larger value (after equal ones). Returns the position.
  int insert_by_value(int column, double value);
  // Sum, sum of magnitudes and square root of the sum of squares of the values, accumulated
  // in extended precision; 0 for an empty row.
  double total() const;
  double sum_abs() const;
  double norm() const;
  // Exchange sort by value ascending, columns following.
  void sort_by_value();
  // index = the permutation listing the values in ascending order (the index heap sort).
  void sort_index(LVector& index) const;

  // Binary search between positions low (0: 1) and high (0: length): low when the column at
  // low is not below the key, high when the key is not below the column at high, otherwise
  // the largest position whose column does not exceed the key. 0 for an empty row.
  int bracket(int column, int low, int high) const;
  // True when the column is stored. hint (in and out) becomes the position of the last
  // column not exceeding the key: 0 before the first column or in an empty row, the length
  // past the last. The search moves forward from the hint (linearly when at most 10 entries
  // lie beyond it, else by bracket), so calls sharing a hint come in ascending column order;
  // a hint past the key, or outside the row, starts again from the beginning.
  bool locate(int column, int& hint) const;
  // The bracketing position of the column. Without a hint, bracket over the row. With hint
  // h: h < 1 searches the row; a key below the column at h searches 1..h; a key not above
  // the column at h+1 returns h at once (unlike bracket, which gives h+1 for a key equal to
  // it); otherwise h..length. The hint is updated.
  int seek(int column, int* hint = nullptr) const;
};
