// In-order copy of a sparse matrix's rows: all columns and all values in two contiguous
// arrays in row order, under a table of row headers that point into them. Rows grown pair by
// pair lie scattered over the heap, and a product over them waits on memory row after row;
// the solver reads this copy instead (SparseMatrix::OrderedScope).
#pragma once

#include <cstdint>
#include <memory>

#include "base/LargeArray.h"
#include "vector/LDVector.h"

class ServiceThreadVector;

class OrderedRows {
public:
  OrderedRows() = default;
  OrderedRows(const OrderedRows&) = delete;
  OrderedRows& operator=(const OrderedRows&) = delete;
  ~OrderedRows();

  // Whether rows 1..n of a table lie scattered: more than one row in eight whose values do
  // not follow the previous row's within a few row sizes, as consecutive allocations would.
  static bool scattered(const LDVector* rows, int n);

  // Makes this copy hold rows 1..n of the table: the columns are copied only when a row's
  // length or columns differ from the copy's (the arrays are laid out again only when the
  // pair count changes), the values every time. On the team when given. Bitwise the same
  // rows, so every product over the copy gives the same result. False, with nothing laid
  // out, when the rows hold more pairs than the copy's 32-bit offsets reach (max_pairs).
  bool refresh(const LDVector* rows, int n, ServiceThreadVector* team);
  // Pairs a copy holds at most (its offsets are 32-bit: a product streams them per row).
  static constexpr int64_t max_pairs = INT32_MAX - 1;

  // Table of rows 0..n (row 0 empty), each row's pairs at entries 1..length; entry 0 is not
  // the row's (it is the previous row's last pair). The headers own nothing: they are read
  // only.
  const LDVector* table() const { return headers_.get(); }
  // The same rows as offsets into the two arrays, for products that stream them without the
  // headers: row i's pairs at starts()[i] + 1 .. starts()[i + 1], back to back (entries
  // 0..n+1; the arrays' entry 0 is a spare pair before row 1).
  const int32_t* starts() const { return starts_.get(); }
  const int32_t* keys() const { return keys_.get(); }
  const double* values() const { return values_.get(); }
  int rows() const { return n_; }
  // How many times the columns were laid out (pattern builds), for tests and benchmarks.
  int layouts() const { return layouts_; }

private:
  // Empties the headers (before the table goes: they do not own the arrays).
  void clear_headers();
  // Lays out headers and arrays for the row lengths of the table; columns and values copied
  // (on the team when given). False, with nothing changed, when the pairs exceed max_pairs.
  bool lay_out(const LDVector* rows, int n, ServiceThreadVector* team);

  int n_ = 0;
  int64_t pairs_ = 0;
  int layouts_ = 0;
  std::unique_ptr<LDVector[]> headers_;
  std::unique_ptr<int32_t[]> starts_;
  // The pairs, on large pages where the system gives them: a product streams them whole.
  LargeArray<int32_t> keys_;
  LargeArray<double> values_;
};
