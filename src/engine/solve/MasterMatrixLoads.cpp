// Loads into the master matrix by block selectors: element matrices and vectors addressed by
// variable and mesh coefficient lists, translated to rows through the row maps and added
// under the master matrix lock; the right-side loads, row combinations and row owners.
#include <cstdio>

#include "base/RTException.h"
#include "base/ServiceThreadVector.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"
#include "solve/MasterMatrix.h"

namespace {

// -1 when the selector's character k (0-based) is '-', else +1; a shorter selector adds.
double sign_at(const char* selector, int k) {
  // Characters before k are checked one by one, so nothing past the terminator is read. For "I"
  // and k = 2 the scan meets the terminator at index 1 and the result is +1.
  for (int i = 0; i < k; ++i)
    if (selector[i] == '\0') return 1.0;
  return selector[k] == '-' ? -1.0 : 1.0;
}

// Character k of the selector, '\0' beyond its end.
char letter_at(const char* selector, int k) {
  for (int i = 0; i < k; ++i)
    if (selector[i] == '\0') return '\0';
  return selector[k];
}

// 'M' passes both this test and rows_boundary. A letter outside I, B and M passes neither, so
// add_block and add_rhs add nothing for it.
bool rows_interior(char c) { return c == 'I' || c == 'M'; }
bool rows_boundary(char c) { return c == 'B' || c == 'M'; }
bool is_mesh(char c) { return c == 'I' || c == 'B' || c == 'M'; }

// The selector text for messages, "(null)" for none.
const char* shown(const char* selector) { return selector ? selector : "(null)"; }

// The format must hold exactly one %s, and snprintf cuts the text to 95 characters. Callers count
// on this not returning: load_rhs would otherwise go on to use -1 as a row.
[[noreturn]] void illegal_selector(const char* format, const char* selector) {
  char text[96];
  snprintf(text, sizeof text, format, shown(selector));
  Exec_Error(text);
}

// Has to run before selector[0] is read or letter_at and sign_at are called, since none of those
// tests for a null pointer.
void require_selector(const char* selector) {
  if (!selector || selector[0] == '\0') uncle("MasterMatrix: empty load selector");
}

// Entry c of a row map; the index error for a coefficient outside it.
inline int map_at(const LVector& map, int c) {
  // Coefficients count from 1, so a list entry of 0 is an index error here. Callers that allow 0
  // must skip it before the lookup.
  if (c < 1 || c > map.length) index_error(c, map.length, "MasterMatrix", "VCRowmap");
  return map[c];
}

// A larger matrix is accepted; only its leading n by n part is read by the load.
void require_square(const DMatrix& E, int n, const char* where) {
  if (E.I < n || E.J < n) length_error(E.I, n, where);
}

}  // namespace

void MasterMatrix::load_submatrix(const char* selector, const LVector& L, const DMatrix& E,
                                  int vr, int vc) {
  TRACE_ROUTINE("MasterMatrix::load_submatrix");
  Locker hold(lock, trace_name, trace_record->index);
  add_submatrix(selector, L, E, vr, vc);
}

// Takes no master lock itself; load_submatrix takes it around this call.
void MasterMatrix::add_submatrix(const char* selector, const LVector& L, const DMatrix& E, int vr,
                                 int vc) {
  require_selector(selector);
  require_square(E, L.length, "MasterMatrix::add_submatrix");
  // A '-' in either place gives the factor -1, and two of them do not cancel: "I--" subtracts just
  // as "I-" does.
  const double s = (letter_at(selector, 1) == '-' || letter_at(selector, 2) == '-') ? -1.0 : 1.0;
  add_block(selector[0], L, L, E, vr, vc, s);
}

// Rows and columns have their own lists, so E may be rectangular. Only the third selector
// character sets the sign, and the final true lets add_block skip columns whose coefficient is 0,
// which map_at would reject.
void MasterMatrix::mixed_load_submatrix(const char* selector, const LVector& Lr,
                                        const LVector& Lc, const DMatrix& E, int vr, int vc) {
  TRACE_ROUTINE("MasterMatrix::mixed_load_submatrix");
  require_selector(selector);
  if (E.I < Lr.length || E.J < Lc.length)
    length_error(E.J, Lc.length, "MasterMatrix::mixed_load_submatrix");
  Locker hold(lock, trace_name, trace_record->index);
  add_block(selector[0], Lr, Lc, E, vr, vc, sign_at(selector, 2), true);
}

// E(i, j) goes to row rmap[Lr[i]] and column cmap[Lc[j]], scaled by s. With nI = 10, a coefficient
// mapped to row 12 is a boundary row, so it is loaded for 'B' or 'M' and passed over for 'I'.
void MasterMatrix::add_block(char rows, const LVector& Lr, const LVector& Lc, const DMatrix& E,
                             int vr, int vc, double s, bool drop_unpaired) {
  const LVector& rmap = VCRowmap[check_variable(vr)];
  const LVector& cmap = VCRowmap[check_variable(vc)];
  // In a range of an ordered cell loop no other thread writes the rows this one writes.
  const bool shared_rows = !ordered_loads.in_range();
  for (int i = 1; i <= Lr.length; ++i) {
    const int r = map_at(rmap, Lr[i]);
    // A map entry of 0 or less means that the unknown has no row, so its whole line of E is
    // dropped.
    if (r <= 0) continue;
    const bool interior = r <= nI;
    if (interior ? !rows_interior(rows) : !rows_boundary(rows)) continue;
    // The hold spans the inner loop, so the row is taken once for all its columns and the plain
    // add_at can be used below.
    RowLocks::Hold hold(row_locks, r, shared_rows);
    for (int j = 1; j <= Lc.length; ++j) {
      const double e = E(i, j);
      // Zeros are skipped before the column lookup, so they neither raise an index error nor mark
      // a coupling.
      if (e == 0 || (drop_unpaired && Lc[j] == 0)) continue;
      const int k = map_at(cmap, Lc[j]);
      add_at(r, k, s * e);
      // A nonzero entry in a boundary row and an interior column is recorded, so the mark follows
      // the values and not the selector.
      if (!interior && k <= nI) mark_bi_coupled();
    }
  }
}

void MasterMatrix::load_subvector(const char* selector, const LVector& L, const DVector& x, int a,
                                  int b) {
  TRACE_ROUTINE("MasterMatrix::load_subvector");
  require_selector(selector);
  const char rows = selector[0], columns = letter_at(selector, 1);
  const double s = sign_at(selector, 2);
  if (x.length < L.length) length_error(x.length, L.length, "MasterMatrix::load_subvector");
  // For mesh rows only a global or constraint column is handled below; another letter is reported
  // before the lock is taken.
  if (is_mesh(rows) && columns != 'G' && columns != 'K') {
    char text[64];
    snprintf(text, sizeof text, "ILLEGAL LOAD_SUBVECTOR(%c,%c)\n", rows, columns);
    Parse_Error(text);
  }
  Locker hold(lock, trace_name, trace_record->index);
  if (is_mesh(rows)) {
    const LVector& rmap = VCRowmap[check_variable(a)];
    if (columns == 'G') {
      // Here b names one global column and the list runs over rows, so each entry may fall in a
      // different row and is added with add_locked.
      const int k = global_row(b);
      for (int i = 1; i <= L.length; ++i) {
        if (x[i] == 0) continue;
        const int r = map_at(rmap, L[i]);
        if (r <= 0) continue;
        if (r <= nI ? rows_interior(rows) : rows_boundary(rows)) add_locked(r, k, s * x[i]);
      }
    } else {
      const int k = constraint_row(b);
      for (int i = 1; i <= L.length; ++i)
        if (x[i] != 0) add_locked(map_at(rmap, L[i]), k, s * x[i]);
    }
  } else if (rows == 'G') {
    // A global row takes only mesh columns from a vector; another second letter returns without
    // loading anything.
    if (columns != 'M') return;
    const int r = global_row(a);
    const LVector& cmap = VCRowmap[check_variable(b)];
    // All entries share the row r, so one hold serves the whole loop.
    RowLocks::Hold hold(row_locks, r);
    for (int i = 1; i <= L.length; ++i)
      if (x[i] != 0) add_at(r, map_at(cmap, L[i]), s * x[i]);
  } else if (rows == 'K') {
    if (a < 1 || a > nK) index_error(a, nK, "MasterMatrix::load_subvector", "constraints");
    const int r = offset_K + a;
    const int transposed = constraint_row(a);
    const LVector& cmap = VCRowmap[check_variable(b)];
    for (int i = 1; i <= L.length; ++i) {
      if (x[i] == 0) continue;
      const int k = map_at(cmap, L[i]);
      add_locked(r, k, s * x[i]);
      // An interior column also gets the mirrored entry. With nI = 10, a coefficient mapped to k =
      // 5 adds the same value at (r, 5) and (5, transposed), while k = 12 adds only to the
      // constraint row.
      if (k >= 1 && k <= nI) add_locked(k, transposed, s * x[i]);
    }
  }
}

// Loads a single row, that of variable vr at coefficient c, with x spread over the columns that L
// gives for variable vc.
void MasterMatrix::load_subvector(const char* selector, int c, const LVector& L, const DVector& x,
                                  int vr, int vc) {
  TRACE_ROUTINE("MasterMatrix::load_subvector");
  require_selector(selector);
  const char rows = selector[0];
  // The first letter only decides whether the load is accepted; it does not test which block the
  // row lies in.
  if (rows != '*' && !is_mesh(rows)) return;
  // A vector of another length than its list would put values at the wrong columns.
  if (x.length != L.length) {
    if (FILE* file = trace_record->debug_file)
      fprintf(file, "Load_Subvector length mismatch %d::%d\n", L.length, x.length);
    length_error(x.length, L.length, "MasterMatrix::load_subvector");
  }
  const double s = sign_at(selector, 2);
  // With 'B' as second letter, columns up to nI are left out; other letters keep all the columns.
  const bool boundary_columns_only = letter_at(selector, 1) == 'B';
  Locker hold(lock, trace_name, trace_record->index);
  const int r = row_of(vr, c);
  const LVector& cmap = VCRowmap[check_variable(vc)];
  RowLocks::Hold row(row_locks, r);
  for (int i = 1; i <= L.length; ++i) {
    const double d = x[i];
    if (d == 0) continue;
    const int k = map_at(cmap, L[i]);
    if (boundary_columns_only && k <= nI) continue;
    add_at(r, k, s * d);
    if (r > nI && k <= nI) mark_bi_coupled();
  }
}

void MasterMatrix::load_element(const char* selector, int c, int a, int b, double x) {
  TRACE_ROUTINE("MasterMatrix::load_element");
  require_selector(selector);
  // A zero value returns before the block letters are looked at, so no row is translated for it.
  if (x == 0) return;
  const char rows = selector[0], columns = letter_at(selector, 1);
  const double v = sign_at(selector, 2) * x;
  Locker hold(lock, trace_name, trace_record->index);
  if (rows == 'G') {
    if (columns == 'G')
      add_locked(global_row(a), global_row(b), v);
    else if (is_mesh(columns))
      add_locked(global_row(a), row_of(b, c), v);
  } else if (is_mesh(rows)) {
    const int r = row_of(a, c);
    if (columns == 'G') {
      add_locked(r, global_row(b), v);
    } else if (is_mesh(columns)) {
      // Row and column use the same coefficient c; only the variables a and b differ.
      const int k = row_of(b, c);
      add_locked(r, k, v);
      if (r > nI && k <= nI) mark_bi_coupled();
    }
  }
}

double MasterMatrix::combine_rows(int c1, int c2, int v, double x) {
  return combine_rows(c1, c2, v, v, x);
}

double MasterMatrix::combine_rows(int c1, int c2, int v, int w, double x) {
  TRACE_ROUTINE("MasterMatrix::combine_rows");
  Locker hold(lock, trace_name, trace_record->index);
  const int r1 = row_of(v, c1), r2 = row_of(w, c2);
  // Both rows must be interior. Otherwise the matrix stays untouched and the result is 0.0.
  if (r1 < 1 || r1 > nI || r2 < 1 || r2 > nI) return 0.0;
  return Tmx.merge_row(r1, r2, x);
}

void MasterMatrix::clear_row(const char* selector, int c, int v, double x) {
  TRACE_ROUTINE("MasterMatrix::clear_row");
  require_selector(selector);
  const char columns = letter_at(selector, 1);
  // Only 'M' or '*' is accepted as second letter, because set_diagonal_row works on the row as a
  // whole, not on one column block.
  if (columns != 'M' && columns != '*') illegal_selector("Illegal clear_row(%s)", selector);
  Locker hold(lock, trace_name, trace_record->index);
  Tmx.set_diagonal_row(row_of(v, c), x);
}

void MasterMatrix::load_rhs(const char* selector, const LVector& L, const DVector& x, int v) {
  TRACE_ROUTINE("MasterMatrix::load_rhs");
  Locker hold(lock, trace_name, trace_record->index);
  add_rhs(selector, L, x, v, RHS);
}

// Takes no master lock itself; load_rhs holds it around the call and passes RHS as the target.
void MasterMatrix::add_rhs(const char* selector, const LVector& L, const DVector& x, int v, DVector& target) {
  require_selector(selector);
  if (x.length < L.length) length_error(x.length, L.length, "MasterMatrix::load_rhs");
  const char rows = selector[0];
  const double s = sign_at(selector, 1);
  const LVector& map = VCRowmap[check_variable(v)];
  for (int i = 1; i <= L.length; ++i) {
    if (x[i] == 0) continue;
    const int r = map_at(map, L[i]);
    if (r <= 0) continue;
    if (!(r <= nI ? rows_interior(rows) : rows_boundary(rows))) continue;
    // A kept term is stored with column 0 and does not reach target here. Matrix columns start at
    // 1, so 0 is free to mark a right-side term, which add_kept_block later adds to RHS.
    if (ordered_loads.kept(r))
      ordered_loads.keep(r, 0, s * x[i]);
    else
      target[r] += s * x[i];
  }
}

namespace {

// Row block w of the kept terms (the blocks hold distinct rows: no two workers write a row).
void add_kept_block(void* data, int, int, int w, ThreadIndex) {
  MasterMatrix& M = *static_cast<MasterMatrix*>(data);
  // Column 0 sends the value to RHS, any other column to the matrix.
  M.ordered_loads.replay(w, [&M](int r, int c, double value) {
    if (c != 0)
      M.Tmx.add_element_checked(r, c, 0, value);
    else if (r >= 1 && r <= M.RHS.length)
      M.RHS[r] += value;
  });
}

}  // namespace

void MasterMatrix::add_kept_loads(ServiceThreadVector* team) {
  const int blocks = ordered_loads.blocks();
  // With no blocks or no kept terms there is nothing to replay, and the team is not started.
  if (blocks <= 0 || ordered_loads.kept_count() == 0) return;
  // One block per chunk.
  if (team && team->count() > 1) {
    ServiceThreadVector::run_shared(team, add_kept_block, this, nT, "MasterMatrix::add_kept_loads", 1, blocks);
    return;
  }
  // Without a team of at least two, the same block function runs here for blocks 1 to blocks in
  // order; it ignores the other integer arguments and the thread index.
  for (int b = 1; b <= blocks; ++b) add_kept_block(this, 1, 0, b, -1);
}
void MasterMatrix::combine_partial_rhs(const DVector& part) {
  TRACE_ROUTINE("MasterMatrix::combine_partial_rhs");
  Locker hold(lock, trace_name, trace_record->index);
  for (int r = 1; r <= RHS.length && r <= part.length; ++r) RHS[r] += part[r];
}

namespace {

// The right-side row of an element or clear load: 0 when the unknown is not mapped, -1 for a
// selector whose row block is not known.
int rhs_row(const MasterMatrix& m, const char* selector, int a, int c) {
  // The three mesh letters are treated alike: the row comes from the map, and its block is not
  // compared with the letter as add_rhs does.
  switch (selector[0]) {
    case 'B':
    case 'I':
    case 'M':
      return m.row_of(a, c);
    case 'G':
      return m.global_row(a);
    case 'K':
      // "K-" computes the row directly, so with nM = 7, nG = 2 and a = 1 it is row 10. Without the
      // '-' constraint_row chooses it.
      if (letter_at(selector, 1) == '-') {
        if (a < 1 || a > m.nK) index_error(a, m.nK, "MasterMatrix::load_rhs", "constraints");
        return m.nM + m.nG + a;
      }
      return m.constraint_row(a);
    default:
      return -1;
  }
}

}  // namespace

void MasterMatrix::load_rhs(const char* selector, int a, int c, double x) {
  TRACE_ROUTINE("MasterMatrix::load_rhs");
  require_selector(selector);
  const int r = rhs_row(*this, selector, a, c);
  // Tested ahead of the zero value, so an unknown block letter is reported even when x is 0.
  if (r < 0) illegal_selector("Illegal Load_Rhs(%s)", selector);
  if (x == 0 || r == 0) return;
  Locker hold(lock, trace_name, trace_record->index);
  RHS[r] += sign_at(selector, 1) * x;
}

// Without a value argument the call clears the entry instead of adding to it.
void MasterMatrix::load_rhs(const char* selector, int a, int c) {
  TRACE_ROUTINE("MasterMatrix::load_rhs");
  require_selector(selector);
  const int r = rhs_row(*this, selector, a, c);
  if (r < 0) illegal_selector("Illegal clear_Rhs(%s)", selector);
  if (r == 0) return;
  Locker hold(lock, trace_name, trace_record->index);
  RHS[r] = 0.0;
}

void MasterMatrix::combine_rhs(int c1, int c2, int v, double x, double y) {
  combine_rhs(c1, c2, v, v, x, y);
}

void MasterMatrix::combine_rhs(int c1, int c2, int v, int w, double x, double y) {
  TRACE_ROUTINE("MasterMatrix::combine_rhs");
  Locker hold(lock, trace_name, trace_record->index);
  const int r1 = row_of(v, c1), r2 = row_of(w, c2);
  if (r1 < 1 || r1 > nI || r2 < 1 || r2 > nI) return;
  // The second row must be read before it is overwritten. With right sides 5 and 2, x = 3 and y =
  // 0, the first becomes 11 and the second 0.
  RHS[r1] += x * RHS[r2];
  RHS[r2] = y;
}

double MasterMatrix::rhs_value(int v, int c) const {
  const int r = row_of(v, c);
  // An unmapped unknown reads as 0.0 instead of indexing RHS with a row below 1.
  return r > 0 ? RHS[r] : 0.0;
}

RowOwner MasterMatrix::row_owner(int r) const {
  // Valid rows run from 1 to nT, so global and constraint rows are accepted as well as mesh rows.
  if (r < 1 || r > nT) index_error(r, nT, "MasterMatrix::row_owner", "rows");
  return {row_variable[r], row_coefficient[r]};
}
