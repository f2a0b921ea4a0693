// Node-block sparse matrix: construction and sizing, element access, row edits, assembly
// loads, the node-block pattern builder, the hooks and the error raisers.
#include "sparse/SparseMatrix.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <vector>

#include "dense/DMatrix.h"
#include "vector/LVector2.h"
#include "dense/NMatrix.h"
#include "vector/NVector.h"
#include "base/ProgramLog.h"
#include "base/ServiceThreadVector.h"
#include "sparse/OrderedRows.h"
#include "sparse/SparseRows.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

std::atomic<int> SparseMatrix::parallel_rows_{SparseMatrix::default_parallel_rows};
std::atomic<bool> SparseMatrix::copies_for_teams_{true};

namespace {

constexpr const char* lock_name = "SparseMatrix::load_submatrix";
// Node rows between two calls of the tick hook while a pattern is built.
constexpr int tick_interval = 4096;

// Bytes of a table of n+1 headers of type T, as counted against the thread's tally.
template <class T>
int64_t table_bytes(int n) {
  return (static_cast<int64_t>(n) + 1) * static_cast<int64_t>(sizeof(T));
}

// Raises the index error unless 1 <= i <= n.
void check_index(int i, int n, const char* where, const char* what) {
  if (i < 1 || i > n) index_error(i, n, where, what);
}

// Clears a pattern flag only when it is set: the assembly workers insert into different rows
// at once, and a store on every insertion would move the flag's cache line from processor to
// processor although the flag is already clear.
void clear_flag(std::atomic<bool>& flag) {
  if (flag.load(std::memory_order_relaxed)) flag.store(false, std::memory_order_relaxed);
}

}  // namespace

// ---- Construction, sizing and release.

SparseMatrix::SparseMatrix() = default;

SparseMatrix::SparseMatrix(int rows, int columns, int capacity) {
  construct1(rows, columns, capacity);
}

SparseMatrix::~SparseMatrix() {
  try {
    release();
  } catch (...) {
    // release has reported the corrupt row (through uncle) and freed everything.
  }
}

void SparseMatrix::construct() {
  release();
  ncols_ = 0;
  digits_ = default_digits;
  entries_ = zeros_ = 0;
  work.release();
  cursor.release();
  diag_pos.release();
}

void SparseMatrix::construct1(int rows, int columns, int capacity) {
  release();
  digits_ = default_digits;
  resize1(rows, columns, capacity);
}

void SparseMatrix::construct2(const SparseMatrix& other) {
  if (&other == this) {
    clear();
    return;
  }
  release();
  digits_ = default_digits;
  resize1(other.nrows_, other.ncols_, other.capacity_);
}

void SparseMatrix::grow_table(int c) {
  TRACE_ROUTINE("SparseMatrix::resize1");
  LDVector* table = new LDVector[static_cast<size_t>(c) + 1];
  trace_record->bytes_in_use += table_bytes<LDVector>(c);
  if (rows_) {
    for (int i = 0; i <= capacity_; ++i) table[i].swap_header(rows_[i]);
    delete[] rows_;
    trace_record->bytes_in_use -= table_bytes<LDVector>(capacity_);
  }
  rows_ = table;
  capacity_ = c;
  free_cross();
}

void SparseMatrix::resize1(int rows, int columns, int capacity) {
  if (rows < 0 || columns < 0) matrix_size_mismatch();
  const int c = std::max(rows, capacity);
  if (c > capacity_ || (!rows_ && c > 0)) grow_table(std::max(c, capacity_));
  if (rows != nrows_) {
    // Rows that become visible may hold pairs of an earlier size; rows that vanish are still
    // listed by the cross index.
    pattern_changed();
    if (rows > nrows_) forget_column_bound();
  }
  nrows_ = rows;
  ncols_ = columns;
}

void SparseMatrix::free_table() noexcept {
  if (!rows_) return;
  // Headers only: the rows were released before, or are freed by their destructors here.
  delete[] rows_;
  find_thread_record(-1)->bytes_in_use -= table_bytes<LDVector>(capacity_);
  rows_ = nullptr;
}

void SparseMatrix::free_cross() noexcept {
  if (cross_) {
    delete[] cross_;
    find_thread_record(-1)->bytes_in_use -= table_bytes<LLVector>(cross_size_);
    cross_ = nullptr;
  }
  cross_size_ = 0;
  pattern_changed();
}

void SparseMatrix::release() {
  // Every row is released even when one of them reports a written entry 0; the first such
  // error is raised once the matrix is empty.
  std::exception_ptr first_error;
  if (rows_) {
    for (int i = 0; i <= capacity_; ++i) {
      try {
        rows_[i].release();
      } catch (...) {
        if (!first_error) first_error = std::current_exception();
      }
    }
  }
  free_table();
  free_cross();
  ordered_.reset();
  nrows_ = 0;
  capacity_ = 0;
  column_bound_.store(0, std::memory_order_relaxed);
  if (first_error) std::rethrow_exception(first_error);
}

void SparseMatrix::shape_like(const SparseMatrix& other) {
  if (&other == this) return;
  resize1(other.nrows_, other.ncols_, other.capacity_);
  for (int i = 1; i <= other.nrows_; ++i) {
    LDVector& r = rows_[i];
    const LDVector& o = other.rows_[i];
    if (r.length != o.length || r.limit() < o.limit()) r.xresize(o.length, o.limit());
  }
  pattern_changed();
  forget_column_bound();
}

void SparseMatrix::pattern_like(const SparseMatrix& other) {
  if (&other == this) {
    fill(0.0);
    return;
  }
  shape_like(other);
  for (int i = 1; i <= other.nrows_; ++i) {
    LDVector& r = rows_[i];
    const LDVector& o = other.rows_[i];
    for (int p = 1; p <= o.length; ++p) {
      r.keys[p] = o.keys[p];
      r.values[p] = 0.0;
    }
  }
  const int bound = other.column_bound_.load(std::memory_order_relaxed);
  column_bound_.store(std::max(bound, exact_column_bound()), std::memory_order_relaxed);
}

void SparseMatrix::identity(int n) {
  resize1(n, n, -1);
  for (int i = 1; i <= n; ++i) {
    LDVector& r = rows_[i];
    r.xresize(1, 0);
    r.keys[1] = i;
    r.values[1] = 1.0;
  }
  pattern_changed();
  column_bound_.store(n, std::memory_order_relaxed);
}

void SparseMatrix::clear() {
  for (int i = 1; i <= nrows_; ++i) rows_[i].length = 0;
  pattern_changed();
}

void SparseMatrix::fill(double x) {
  if (fill_rows(x, 1, nrows_)) pattern_changed();
}

bool SparseMatrix::fill_rows(double x, int first, int last) {
  bool cut = false;
  for (int i = first; i <= last; ++i) {
    LDVector& r = rows_[i];
    int n = r.length;
    while (n > 0 && r.keys[n] > ncols_) --n;
    if (n != r.length) {
      r.length = n;
      cut = true;
    }
    for (int p = 1; p <= n; ++p) r.values[p] = x;
  }
  return cut;
}

// ---- Bookkeeping.

int64_t SparseMatrix::stored_pairs() const {
  int64_t n = 0;
  for (int i = 1; i <= nrows_; ++i) n += rows_[i].length;
  return n;
}

const LLVector& SparseMatrix::cross_list(int c) const {
  check_index(c, cross_size_, "SparseMatrix::cross_list", "column");
  return cross_[c];
}

const LDVector& SparseMatrix::row(int i) const {
  if (i < 0 || i > capacity_ || !rows_) index_error(i, capacity_, "SparseMatrix::row", "row");
  return i <= nrows_ ? product_rows()[i] : rows_[i];
}

// ---- In-order rows for a solve.

const LDVector* SparseMatrix::product_rows() const {
  return ordered_active_.load(std::memory_order_relaxed) ? ordered_->table() : rows_;
}

int SparseMatrix::ordered_layouts() const { return ordered_ ? ordered_->layouts() : 0; }

SparseMatrix::OrderedScope::OrderedScope(SparseMatrix& A, ServiceThreadVector* team)
    : matrix_(A) {
  // An enclosing scope already serves the matrix; rows in order need no copy unless a team
  // streams them.
  if (A.ordered_in_use() || !A.rows_ || A.nrows_ < parallel_rows()) return;
  const bool team_solve = copies_for_teams() && team && team->count() > 1;
  if (!team_solve && !OrderedRows::scattered(A.rows_, A.nrows_)) return;
  if (!A.ordered_) A.ordered_ = std::make_unique<OrderedRows>();
  if (!A.ordered_->refresh(A.rows_, A.nrows_, team)) return;
  A.ordered_active_.store(true, std::memory_order_relaxed);
  opened_ = true;
}

SparseMatrix::OrderedScope::~OrderedScope() {
  if (opened_) matrix_.ordered_active_.store(false, std::memory_order_relaxed);
}

LDVector& SparseMatrix::edit_row(int i) {
  if (i < 0 || i > capacity_ || !rows_) index_error(i, capacity_, "SparseMatrix::edit_row", "row");
  // Workers that lay out or compact different rows at once call this for every row: the
  // shared words are written only when they change.
  clear_flag(cross_valid_);
  clear_flag(ordered_active_);
  if (column_bound_.load(std::memory_order_relaxed) != INT32_MAX) forget_column_bound();
  return rows_[i];
}

void SparseMatrix::raise_column_bound(int c) {
  int32_t b = column_bound_.load(std::memory_order_relaxed);
  while (c > b && !column_bound_.compare_exchange_weak(b, c, std::memory_order_relaxed)) {
  }
}

void SparseMatrix::forget_column_bound() {
  column_bound_.store(INT32_MAX, std::memory_order_relaxed);
}

int SparseMatrix::exact_column_bound() const {
  int b = 0;
  for (int i = 1; i <= nrows_; ++i) {
    const LDVector& r = rows_[i];
    if (r.length > 0) b = std::max(b, r.keys[r.length]);
  }
  return b;
}

bool SparseMatrix::columns_within(int limit) const {
  if (column_bound_.load(std::memory_order_relaxed) <= limit) return true;
  // Rows 1..nrows only: rows beyond are not read, and raising nrows forgets the bound.
  const int b = exact_column_bound();
  column_bound_.store(b, std::memory_order_relaxed);
  return b <= limit;
}

void SparseMatrix::check_columns_within(int limit, int given) const {
  if (!columns_within(limit))
    vector_length_error(given, column_bound_.load(std::memory_order_relaxed));
}

// ---- Element access.

int SparseMatrix::insert_or_add(int r, int column, double value) {
  LDVector& row = rows_[r];
  int h = 0;
  if (row.locate(column, h)) {
    row.values[h] += value;
    return h;
  }
  row.insert(h + 1, column, value);
  clear_flag(cross_valid_);
  clear_flag(ordered_active_);
  note_column(column);
  return h + 1;
}

int SparseMatrix::insert_or_set(int r, int column, double value) {
  LDVector& row = rows_[r];
  int h = 0;
  if (row.locate(column, h)) {
    row.values[h] = value;
    return h;
  }
  row.insert(h + 1, column, value);
  pattern_changed();
  note_column(column);
  return h + 1;
}

void SparseMatrix::append_pair(int r, int column, double value) {
  rows_[r].push(column, value);
  note_column(column);
}

double SparseMatrix::get_element(int row, int column) const {
  double v = 0.0;
  find_element(row, column, v);
  return v;
}

int SparseMatrix::find_element(int row, int column, double& value) const {
  value = 0.0;
  if (row < 1 || row > nrows_ || column < 1) return 0;
  const LDVector& r = rows_[row];
  int h = 0;
  if (!r.locate(column, h)) return 0;
  value = r.values[h];
  return h;
}

// The hint is accepted for the callers' sake; every search starts from the beginning of the
// row, which a hint of 0 (the only one passed) asks for anyway.
int SparseMatrix::set_element(int row, int column, int, double value) {
  if (row < 1 || column < 1) return 0;
  if (row > nrows_) bad_matrix_map_row();
  return insert_or_set(row, column, value);
}

int SparseMatrix::add_element(int row, int column, int, double value) {
  if (row < 1 || row > nrows_) bad_matrix_map_row();
  if (column < 1) index_error(column, ncols_, "SparseMatrix::add_element", "column");
  return insert_or_add(row, column, value);
}

int SparseMatrix::add_element_checked(int row, int column, int hint, double value) {
  if (row < 1 || column < 1) return 0;
  return add_element(row, column, hint, value);
}

int SparseMatrix::scale_element(int row, int column, int hint, double x) {
  double v;
  return scale_element(row, column, hint, x, v);
}

int SparseMatrix::scale_element(int row, int column, int, double x, double& value) {
  value = 0.0;
  if (row < 1 || column < 1) return 0;
  if (row > nrows_) bad_matrix_map_row();
  LDVector& r = rows_[row];
  int h = 0;
  if (!r.locate(column, h)) return 0;
  r.values[h] *= x;
  value = r.values[h];
  return h;
}

// ---- Row edits.

double SparseMatrix::merge_row(int r1, int r2, double x) {
  if (std::max(r1, r2) > nrows_ || r2 < 1) return 0.0;
  double d = 0.0;
  // The row header is re-read at every position: with r1 = r2 the additions land in this
  // row, on columns it stores, so no pair moves.
  LDVector& source = rows_[r2];
  for (int p = 1; p <= source.length; ++p) {
    const int c = source.keys[p];
    const double v = source.values[p];
    if (v == 0.0) continue;
    if (c == r2) {
      d = v;
      if (r1 >= 1) add_element(r1, r1, 0, v);
    } else {
      if (r1 >= 1) add_element(r1, c, 0, v * x);
      source.values[p] = 0.0;
    }
  }
  set_element(r2, r1, 0, -x * d);
  return d;
}

void SparseMatrix::lump_rows(int n, bool absolute) {
  const int last = std::min(n, nrows_);
  for (int i = 1; i <= last; ++i) {
    LDVector& r = rows_[i];
    if (r.length == 0 || r.keys[1] > n) continue;
    double sum = 0.0;
    int diag = 0;
    int p = 1;
    for (; p <= r.length && r.keys[p] <= n; ++p) {
      sum += absolute ? std::abs(r.values[p]) : r.values[p];
      if (r.keys[p] == i) diag = p;
      r.values[p] = 0.0;
    }
    if (diag > 0) r.values[diag] = sum;
  }
}

void SparseMatrix::constrain_row(int r, double value) {
  if (r < 1 || r > nrows_) return;
  for (int i = 1; i <= nrows_; ++i) {
    LDVector& row = rows_[i];
    const int p = sparse_rows::position_of(row, r);
    if (p > 0) row.remove_at(p);
  }
  set_diagonal_row(r, value);
  pattern_changed();
}

void SparseMatrix::set_diagonal_row(int r, double value) {
  if (r < 1 || r > nrows_) return;
  LDVector& row = rows_[r];
  if (row.length != 1) row.xresize(1, 0);
  row.keys[1] = r;
  row.values[1] = value;
  pattern_changed();
  note_column(r);
}

void SparseMatrix::keep_diagonal(int n) {
  const int last = std::min(n, nrows_);
  for (int i = 1; i <= last; ++i) set_diagonal_row(i, get_element(i, i));
}

void SparseMatrix::negate_row(int r) {
  if (r < 1 || r > nrows_) return;
  rows_[r].negate();
}

void SparseMatrix::negate() {
  for (int i = 1; i <= nrows_; ++i) rows_[i].negate();
}

// ---- Assembly loads.

void SparseMatrix::load_submatrix(const LVector& L, const DMatrix& E, const LVector& R,
                                  const LVector& C) {
  TRACE_ROUTINE("SparseMatrix::load_submatrix");
  Locker hold(mutex_, lock_name, trace_record->index);
  const int n = L.length;
  if (E.I < n || E.J < n) matrix_size_mismatch();
  for (int i = 1; i <= n; ++i)
    check_index(L[i], std::min(R.length, C.length), trace_name, "index list");
  for (int i = 1; i <= n; ++i) {
    const int row = R[L[i]];
    if (row <= 0) continue;
    for (int j = 1; j <= n; ++j) {
      const int column = C[L[j]];
      if (column > 0) add_element(row, column, 0, E(i, j));
    }
  }
}

void SparseMatrix::load_submatrix(const LVector& row_list, const LVector& column_list,
                                  const DMatrix& E) {
  TRACE_ROUTINE("SparseMatrix::load_submatrix");
  Locker hold(mutex_, lock_name, trace_record->index);
  const int n = row_list.length, m = column_list.length;
  if (E.I < n || E.J < m) matrix_size_mismatch();
  for (int i = 1; i <= n; ++i) {
    const int row = row_list[i];
    if (row <= 0) continue;
    for (int j = 1; j <= m; ++j) {
      const double e = E(i, j);
      const int column = column_list[j];
      if (e != 0.0 && column > 0) add_element(row, column, 0, e);
    }
  }
}

namespace {

// Writes the missing-entry diagnostic of the mapped loads to the thread's log: the position
// reached, the column stored there and every column of the row, then the trace stack.
void report_missing(ThreadRecord* record, const LDVector& r, int p) {
  FILE* log = record->log_file;
  if (!log) return;
  const int stored = r.keys && p >= 0 && p <= r.length ? r.keys[p] : 0;
  fprintf(log, "LIST=%d, JROW[LIST]=%d  JROW:\n", p, stored);
  for (int k = 1; k <= r.length; ++k) fprintf(log, " %d", r.keys[k]);
  fputc('\n', log);
  record->trace->traceback_print(log, 10);
}

// Position of column c in row r for a mapped load; 0 after the diagnostic when not stored.
int mapped_position(ThreadRecord* record, const LDVector& r, int c) {
  const int p = sparse_rows::first_at_least(r, c);
  if (p <= r.length && r.keys[p] == c) return p;
  report_missing(record, r, std::min(p, r.length));
  return 0;
}

}  // namespace

void SparseMatrix::Load_Mapped_Row(int row, const LVector& M, const DVector& V) {
  TRACE_ROUTINE("SparseMatrix::Load_Mapped_Row");
  const int n = V.length;
  if (M.length < n) index_error(n, M.length, trace_name, "map");
  if (row < 1 || row > nrows_) bad_matrix_map_row();
  LDVector& r = rows_[row];
  // Every entry is found before any is added, so a missing one changes nothing.
  for (int i = 1; i <= n; ++i)
    if (mapped_position(trace_record, r, M[i]) == 0) trap("MISSING ELEMENT in Load_Mapped_Row");
  for (int i = 1; i <= n; ++i) r.values[sparse_rows::first_at_least(r, M[i])] += V[i];
}

void SparseMatrix::Load_Mapped_Block(const LVector& M, const DMatrix& B) {
  TRACE_ROUTINE("SparseMatrix::Load_Mapped_Block");
  const int n = B.I, m = B.J;
  if (M.length < std::max(n, m)) index_error(std::max(n, m), M.length, trace_name, "map");
  for (int i = 1; i <= n; ++i) {
    const int g = M[i];
    if (g < 1 || g > nrows_) bad_matrix_map_row();
    for (int j = 1; j <= m; ++j)
      if (mapped_position(trace_record, rows_[g], M[j]) == 0)
        trap("MISSING ELEMENT in Load_Mapped_Block");
  }
  for (int i = 1; i <= n; ++i) {
    LDVector& r = rows_[M[i]];
    for (int j = 1; j <= m; ++j) r.values[sparse_rows::first_at_least(r, M[j])] += B(i, j);
  }
}

namespace {

// Checks every index a node-block load will use, before the load changes anything.
// skip_nonpositive: the add form, which skips pairs whose global row or column is not
// positive; the set form skips them as set_element does.
void check_node_block(const LVector2& map, int a, int b, const SparseMatrix& block, int nrows) {
  if (a < 1 || a > map.length) trap("BLOCK ROW RANGE");
  if (b < 1 || b > map.length) trap("BLOCK COLUMN RANGE");
  const LVector& rows = map[a];
  const LVector& columns = map[b];
  for (int i = 1; i <= block.nrows(); ++i) {
    if (i > rows.length) trap("NODE ROW RANGE");
    const int g = rows[i];
    const LDVector& r = block.row(i);
    for (int p = 1; p <= r.length; ++p)
      if (r.keys[p] > columns.length) trap("NODE COLUMN RANGE");
    if (g > nrows && r.length > 0) SparseMatrix::bad_matrix_map_row();
  }
}

}  // namespace

void SparseMatrix::set_node_block(const LVector2& map, int a, int b, const SparseMatrix& block) {
  TRACE_ROUTINE("SparseMatrix::set_node_block");
  check_node_block(map, a, b, block, nrows_);
  for (int i = 1; i <= block.nrows_; ++i) {
    const int g = map[a][i];
    const LDVector& r = block.rows_[i];
    for (int p = 1; p <= r.length; ++p) set_element(g, map[b][r.keys[p]], 0, r.values[p]);
  }
}

void SparseMatrix::add_node_block(const LVector2& map, int a, int b, const SparseMatrix& block) {
  TRACE_ROUTINE("SparseMatrix::add_node_block");
  check_node_block(map, a, b, block, nrows_);
  for (int i = 1; i <= block.nrows_; ++i) {
    const int g = map[a][i];
    if (g <= 0) continue;
    const LDVector& r = block.rows_[i];
    for (int p = 1; p <= r.length; ++p) {
      const int h = map[b][r.keys[p]];
      if (h > 0) add_element(g, h, 0, r.values[p]);
    }
  }
}

void SparseMatrix::build_node_pattern(LVector2& T, NVector& S, const SparseMatrix& A,
                                      const LVector& O, const NMatrix& K, const NVector& Q,
                                      int extra) {
  TRACE_ROUTINE("SparseMatrix::build_node_pattern");
  if (&A == this) bad_matrix();
  const int n = A.nrows_;
  extra = std::max(extra, 0);
  if (O.length > 0 && O.length < n) index_error(n, O.length, trace_name, "node order");
  auto node = [&O](int i) { return O.length > 0 ? O[i] : i; };

  if (S.length != n) S.resize(n, -1);
  std::vector<int64_t> start(static_cast<size_t>(n) + 2, 0);
  for (int i = 1; i <= n; ++i) {
    const int k = node(i);
    check_index(k, Q.length, trace_name, "equations per node");
    S[i] = Q[k];
    start[i + 1] = start[i] + S[i];
  }
  const int64_t total = start[n + 1] + extra;
  if (total > INT32_MAX / 2) matrix_size_mismatch();
  const int N = static_cast<int>(total);
  resize1(N, N, -1);

  for (int i = 1; i <= n; ++i) {
    const int size = S[i];
    if (size > 0) {
      const LDVector& adjacency = A.rows_[i];
      int64_t len = 0;
      for (int p = 1; p <= adjacency.length; ++p) {
        const int k = adjacency.keys[p];
        if (k < 1 || k > n) bad_matrix_map();
        len += S[k];
      }
      if (len > INT32_MAX / 2) matrix_size_mismatch();
      const int nd = node(i);
      if (nd < 1 || nd > K.I || size > K.J) index_error(nd, K.I, trace_name, "slot table");
      for (int j = 1; j <= size; ++j) {
        const int g = static_cast<int>(start[i]) + j;
        const int slot = K(nd, j);
        check_index(slot, T.length, trace_name, "equation table");
        LVector& list = T[slot];
        check_index(nd, list.length, trace_name, "equation list");
        list[nd] = g;

        LDVector& r = rows_[g];
        r.xresize(static_cast<int>(len), static_cast<int>(len) + extra);
        // Columns come out ascending because adjacency rows are ascending and the blocks
        // lie in node-row order; a pair that would break the order is not written.
        int written = 0;
        int last_column = 0;
        for (int p = 1; p <= adjacency.length; ++p) {
          const int k = adjacency.keys[p];
          for (int q = 1; q <= S[k]; ++q) {
            const int c = static_cast<int>(start[k]) + q;
            if (c <= last_column || written >= len) continue;
            ++written;
            r.keys[written] = c;
            r.values[written] = 0.0;
            last_column = c;
          }
        }
        if (written != len) trap("COUNT MISMATCH");
      }
    }
    if (i % tick_interval == 0) tick();
  }
  for (int g = N - extra + 1; g <= N; ++g) rows_[g].length = 0;
  pattern_changed();
  column_bound_.store(static_cast<int>(start[n + 1]), std::memory_order_relaxed);
}

// ---- Hooks: empty in the plain matrix.

int SparseMatrix::progress_start(const char*, int) { return 0; }
void SparseMatrix::progress_update(int, int) {}
void SparseMatrix::progress_end(int) {}
void SparseMatrix::show_convergence(double) {}
void SparseMatrix::tick() {}
bool SparseMatrix::stop_requested() { return false; }

// ---- Error raisers.

void SparseMatrix::bad_matrix() { trap("BAD MATRIX"); }
void SparseMatrix::bad_matrix_map() { trap("BAD MATRIX MAP"); }
void SparseMatrix::bad_matrix_data_row() { trap("BAD MATRIX DATA ROW"); }
void SparseMatrix::bad_matrix_map_row() { trap("BAD MATRIX MAP ROW"); }
void SparseMatrix::matrix_size_mismatch() { trap("MATRIX SIZE MISMATCH"); }

void SparseMatrix::singular_block(int node_row, int before, int size) {
  char text[256];
  snprintf(text, sizeof text,
           "The Linear System Solver has encountered\n a Singular Diagonal Block at Node Row "
           "%d (%d-%d).\nAn equation has collapsed to 0=0\n",
           node_row, before + 1, before + size);
  trap(text);
}

void SparseMatrix::vector_length_error(int given, int expected) {
  static constexpr const char* text = "VECTOR LENGTH ERROR";
  if (FILE* log = find_thread_record(-1)->log_file)
    fprintf(log, "%s %d :: %d\n", text, given, expected);
  trap(text);
}

bool SparseMatrix::set_copies_for_teams(bool on) {
  return copies_for_teams_.exchange(on, std::memory_order_relaxed);
}

int SparseMatrix::set_parallel_rows(int rows) {
  return parallel_rows_.exchange(std::max(rows, 0), std::memory_order_relaxed);
}
