// Node-block sparse matrix: rows of ascending (column, value) pairs, one row per scalar
// equation, grouped by mesh node. Assembly loads into it from many threads; the Krylov
// solvers, preconditioners and factorisations read it and multiply with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "vector/DVector.h"
#include "vector/LDVector.h"
#include "vector/LLVector.h"
#include "vector/LVector.h"
#include "base/Mutex.h"

class BStringVector;
class DBandMatrix;
class DMatrix;
class DMatrixV;
class DTensor3;
class DVectorPool;
class LevelSchedule;
class PackedTriangles;
class TeamTriangles;
class LVector2;
class LVectorV;
class NMatrix;
class NVector;
class OrderedRows;
class ServiceThreadVector;

// Result of SparseMatrix::bandwidth: the largest distance of a stored column above and below
// the diagonal.
struct SparseBandwidth {
  int upper = 0;
  int lower = 0;
};

// The sparse matrix of the engine.
//
// Row invariants, kept by every operation and relied on by all of them: within a row the
// columns are positive and strictly ascending, each stored once; a stored entry may hold 0.0
// (the pattern is what is stored). Row 0 exists and stays empty. Rows nrows+1..capacity may
// still hold entries of an earlier, larger size; they are not read while beyond nrows and
// reappear as they were when nrows rises again.
//
// Indices are 1-based. Element operations take a search hint (a position in the row at or
// before the column's place); 0 searches the whole row and is what every caller passes.
//
// Two pieces of bookkeeping make column access and products safe against a changed pattern:
//  - the column cross index (cross_index) is marked invalid by every operation that inserts or
//    removes pairs, re-sizes rows or changes nrows, and the column operations rebuild it when
//    it is invalid; a walk also checks every (row, position) entry it writes through;
//  - an upper bound of the stored columns is kept up to date on every insertion, so that the
//    products can refuse a vector shorter than the columns the rows actually hold ("VECTOR
//    LENGTH ERROR") without scanning the matrix on every call.
//
// Concurrency: only load_submatrix locks (the matrix mutex, for one element matrix). Other
// writers that may run at the same time must be serialised by the caller. Several threads
// may read at once, and may change values in disjoint row ranges at once, as long as nobody
// re-sizes the table or inserts into a row another thread reads; the parallel kernels rely
// on this.
class SparseMatrix {
public:
  static constexpr int default_digits = 10;
  // The team forms (products, copies, sums, scalings) run serially on the calling thread when
  // the matrix has fewer rows than this: a dispatch costs a few microseconds while the
  // workers still spin from their last job, but 50-150 us once they sleep, about the time of
  // a serial product of a 5-point matrix of 10000-20000 rows. Inside a solve the workers
  // still spin between passes, so an iteration on a team of 8 already pays from about 10000
  // rows (an ILU-preconditioned iteration on an 18,762-row quadratic system: 0.9 ms against
  // 1.5 ms serially). Only the summation order of the transposed product depends on it;
  // every other result is the same either way.
  static constexpr int default_parallel_rows = 10000;

  // ---- Construction, sizing and release.

  // An empty matrix: no rows, no columns, no row table, 10 print digits.
  SparseMatrix();
  // construct1: a table of max(rows, capacity)+1 empty rows.
  SparseMatrix(int rows, int columns, int capacity = 0);
  SparseMatrix(const SparseMatrix&) = delete;
  SparseMatrix& operator=(const SparseMatrix&) = delete;
  // Frees everything; never raises (a corrupt row is logged and freed).
  virtual ~SparseMatrix();

  // Re-initialisation in place: construct makes the matrix empty (as release, with the work
  // members and print digits reset); construct1 sizes a fresh table; construct2 takes another
  // matrix's nrows, ncols and capacity with all rows empty (no contents are copied).
  void construct();
  void construct1(int rows, int columns, int capacity = 0);
  void construct2(const SparseMatrix& other);

  // Sets nrows and ncols; the table grows to max(rows, capacity) rows when that exceeds the
  // capacity (row arrays are handed over, not copied; the cross index is dropped). Rows keep
  // their contents. capacity -1 asks for no reserve.
  void resize1(int rows, int columns, int capacity = -1);
  // Frees every row's arrays, the row table and the cross index; nrows and capacity become 0.
  // ncols, the print digits and the work members stay.
  void release();
  // resize1 to other's shape, then rows 1..other.nrows whose length differs from other's, or
  // whose limit is below it, are re-sized to other's length and limit. Pairs below the old
  // length stay; pairs beyond it are unspecified (zero) until the caller writes them.
  void shape_like(const SparseMatrix& other);
  // shape_like, then every row takes other's columns with all values 0.0.
  void pattern_like(const SparseMatrix& other);
  // The same with the rows sized and their pairs copied on the team.
  void pattern_like(const SparseMatrix& other, ServiceThreadVector* team);
  // pattern_like in parts that other work may run beside: begin, then rows first..last for
  // disjoint ranges covering 1..other.nrows (from any threads, each returning the highest
  // column of its rows), then end with the highest of those.
  void pattern_like_begin(const SparseMatrix& other);
  int pattern_like_rows(const SparseMatrix& other, int first, int last);
  void pattern_like_end(const SparseMatrix& other, int highest_column);
  // resize1 (n, n, -1) and row i = {(i, 1.0)}.
  void identity(int n);
  // Every row 1..nrows gets length 0; storage stays.
  void clear();
  // Every stored value of rows 1..nrows becomes x; a row is cut before its first column
  // above ncols.
  void fill(double x);
  // fill on the team (serial without one): the same rows, values and cuts.
  void fillthread(double x, ServiceThreadVector* team);
  void set_digits(int n) { digits_ = n; }

  // ---- Shape and bookkeeping.

  int nrows() const { return nrows_; }
  int ncols() const { return ncols_; }
  int capacity() const { return capacity_; }
  int digits() const { return digits_; }
  bool has_table() const { return rows_ != nullptr; }
  // Stored pairs counted by the last full row scaling, and the zeros met by it.
  int entries() const { return entries_; }
  int zeros() const { return zeros_; }
  // Stored pairs of rows 1..nrows.
  int64_t stored_pairs() const;
  bool cross_valid() const { return cross_valid_.load(std::memory_order_relaxed); }
  int cross_size() const { return cross_size_; }
  // The cross list of column c: (row, position) pairs, rows ascending. The index must be
  // valid (cross_index); a column beyond the index has no list and raises the index error.
  const LLVector& cross_list(int c) const;

  // Row i (0..capacity; the index error outside). Read-only: the row invariants are the
  // matrix's to keep.
  const LDVector& row(int i) const;
  // Row i for a caller that edits pairs directly (the factorisations). The cross index and
  // the column bound are dropped, since the caller may change the pattern; a caller must keep
  // the row invariants.
  LDVector& edit_row(int i);

  // ---- In-order rows for a solve. Rows grown pair by pair lie scattered over the heap, and
  // a product over them waits on memory row after row; rows laid out in order still carry a
  // header and two allocations each, which a product streams beside the pairs (about 60% more
  // bytes than the pairs for rows of a dozen pairs). While an OrderedScope is open on a matrix
  // of at least parallel_rows rows that is scattered, or that is solved on a team of two or
  // more workers while copies_for_teams is on, the products (mv, mv_rows, mvthread, the
  // solver's fused products) and row() read an in-order copy instead: two contiguous arrays
  // of 12 bytes a pair, with offsets per row. Its columns are laid out once per pattern and
  // kept for the next scope, its values are copied whenever a scope opens, and it is freed
  // with the matrix (release). The copy holds the same rows bitwise, so every result is the
  // same. The matrix must not change while the scope is open: a pattern change ends the
  // copy's use at once; a value change would not be seen.
  class OrderedScope {
  public:
    OrderedScope(SparseMatrix& A, ServiceThreadVector* team);
    ~OrderedScope();
    OrderedScope(const OrderedScope&) = delete;
    OrderedScope& operator=(const OrderedScope&) = delete;

  private:
    SparseMatrix& matrix_;
    bool opened_ = false;
  };
  // Whether the products read the in-order copy now.
  bool ordered_in_use() const { return ordered_active_.load(std::memory_order_relaxed); }
  // The in-order copy while the products read it, else null.
  const OrderedRows* ordered_copy() const { return ordered_in_use() ? ordered_.get() : nullptr; }
  // Whether scopes copy rows already in order for solves on a team (on by default: the team's
  // products then stream 12 bytes a pair, for as much memory again as the pairs take).
  // Returns the previous setting.
  static bool set_copies_for_teams(bool on);
  static bool copies_for_teams() { return copies_for_teams_.load(std::memory_order_relaxed); }
  // How many times the copy's columns were laid out (0: never made).
  int ordered_layouts() const;

  // ---- Element access.

  // The stored value, 0.0 for a row outside 1..nrows or a column not stored.
  double get_element(int row, int column) const;
  // Position of the column in the row (and its value); 0 and 0.0 when not stored or the row
  // lies outside 1..nrows.
  int find_element(int row, int column, double& value) const;
  // Nothing (0) for a row or column below 1; "BAD MATRIX MAP ROW" for a row above nrows.
  // Replaces a stored value, else inserts in column order. Returns the position.
  int set_element(int row, int column, int hint, double value);
  // "BAD MATRIX MAP ROW" for a row outside 1..nrows. Adds to a stored value, else inserts
  // (column, value) in order (a zero too: that is how patterns are built). Returns the
  // position. A column below 1 raises the index error.
  int add_element(int row, int column, int hint, double value);
  // 0 for a row or column below 1, else add_element.
  int add_element_checked(int row, int column, int hint, double value);
  // For row and column at least 1: "BAD MATRIX MAP ROW" above nrows; multiplies a stored
  // value by x and returns its position (and the new value); never inserts; 0 when absent.
  int scale_element(int row, int column, int hint, double x);
  int scale_element(int row, int column, int hint, double x, double& value);

  // ---- Row edits (equation reduction and constraints).

  // Folds row r2 into row r1 with factor x and returns r2's diagonal value (0.0 and no change
  // when max(r1, r2) > nrows): r2's diagonal is added to (r1, r1), every other non-zero pair
  // (c, v) adds v*x to (r1, c) and becomes 0.0 in r2; finally (r2, r1) = -x * diagonal.
  // r1 below 1 only zeroes r2's off-diagonal values.
  double merge_row(int r1, int r2, double x);
  // For each row 1..n whose first column is at most n: the values of columns 1..n become 0.0
  // except the diagonal, which receives their sum (of magnitudes with absolute); a row
  // without its diagonal among them loses that sum.
  void lump_rows(int n, bool absolute);
  // Deletes column r from every row 1..nrows, then row r = {(r, value)}. Nothing for r
  // outside 1..nrows.
  void constrain_row(int r, double value);
  // Row r = {(r, value)}; nothing for r outside 1..nrows.
  void set_diagonal_row(int r, double value);
  // Rows 1..n (at most nrows) become {(i, a_ii)}, 0.0 when the diagonal is not stored.
  void keep_diagonal(int n);
  // Every value of row r changes sign (sign bit flipped: zero becomes -0.0); nothing for r
  // outside 1..nrows.
  void negate_row(int r);
  void negate();

  // ---- Assembly loads.

  // Under the matrix mutex: for i, j over the index list L, with row R[L[i]] and column
  // C[L[j]] both positive, add_element(row, column, 0, E(i, j)); zeros are added too.
  void load_submatrix(const LVector& L, const DMatrix& E, const LVector& R, const LVector& C);
  // Under the matrix mutex: for each i over the row list and j over the column list, when
  // E(i, j) is not 0.0 and both global indices are positive: add_element.
  void load_submatrix(const LVector& row_list, const LVector& column_list, const DMatrix& E);
  // Adds V[i] to the stored entry (row, M[i]) for i = 1..length of V. Every entry must exist:
  // the first missing one writes its diagnostic to the thread's log and raises "MISSING
  // ELEMENT in Load_Mapped_Row" before anything is added. Nothing is inserted or allocated.
  void Load_Mapped_Row(int row, const LVector& M, const DVector& V);
  // Adds B(i, j) to the stored entry (M[i], M[j]); the same rules, raising "MISSING ELEMENT
  // in Load_Mapped_Block" before anything is added.
  void Load_Mapped_Block(const LVector& M, const DMatrix& B);
  // For every pair (j, v) of block row i: set_element (map[a][i], map[b][j], 0, v). The range
  // errors ("BLOCK ROW RANGE", "BLOCK COLUMN RANGE", "NODE ROW RANGE", "NODE COLUMN RANGE",
  // "BAD MATRIX MAP ROW") are all checked before any value changes.
  void set_node_block(const LVector2& map, int a, int b, const SparseMatrix& block);
  // As set_node_block with add_element, skipping pairs whose global row or column is not
  // positive.
  void add_node_block(const LVector2& map, int a, int b, const SparseMatrix& block);
  // Builds the full pattern (values 0.0) of a node-block system from the node adjacency A
  // (row i lists the node rows coupled with node row i, itself included): node row i is
  // node O[i] (i when O is empty) with S[i] = Q[node] equations; its rows are consecutive,
  // global row g of local equation j is recorded as T[K(node, j)][node] = g, every row holds
  // the blocks of its adjacency in order and reserves room for extra more columns, and
  // extra empty rows follow. tick is called after every 4096th node row. "BAD MATRIX MAP"
  // for an adjacency column outside 1..n; "COUNT MISMATCH" when a row comes out with a
  // pair count other than its computed length (an adjacency row that is not ascending).
  void build_node_pattern(LVector2& T, NVector& S, const SparseMatrix& A, const LVector& O,
                          const NMatrix& K, const NVector& Q, int extra);

  // ---- Hooks: progress and interruption of long matrix algorithms. All do nothing here; the
  // solver stages' matrix overrides them.
  virtual int progress_start(const char* label, int total);
  virtual void progress_update(int handle, int done);
  virtual void progress_end(int handle);
  virtual void show_convergence(double value);
  virtual void tick();
  virtual bool stop_requested();

  // ---- Error raisers (category 1).
  [[noreturn]] static void bad_matrix();
  [[noreturn]] static void bad_matrix_map();
  [[noreturn]] static void bad_matrix_data_row();
  [[noreturn]] static void bad_matrix_map_row();
  [[noreturn]] static void matrix_size_mismatch();
  // "The Linear System Solver has encountered\n a Singular Diagonal Block at Node Row %d
  // (%d-%d).\nAn equation has collapsed to 0=0\n" with the rows before+1..before+size.
  [[noreturn]] static void singular_block(int node_row, int before, int size);
  // Writes "VECTOR LENGTH ERROR %d :: %d\n" (given, expected) to the thread's log and raises
  // "VECTOR LENGTH ERROR".
  [[noreturn]] static void vector_length_error(int given, int expected);

  // ---- Products (SparseMatrixProducts.cpp). Row sums are accumulated in 80-bit extended
  // precision and rounded once; scatter products work in double.

  // y resized to nrows; nothing more for no rows; "VECTOR LENGTH ERROR" unless x's length is
  // ncols; y_i = row i . x.
  void mv(DVector& y, const DVector& x) const;
  // y_i = row i . x for rows first..last: no resizing, no checks (the kernel of mv).
  void mv_rows(DVector& y, const DVector& x, int first, int last) const;
  // mv on the worker team (serial without a team, with one worker or below the row
  // threshold); bitwise equal to mv. A failure prints x ("S") and y ("D") into the calling
  // thread's log and is raised again.
  void mvthread(DVector& y, const DVector& x, ServiceThreadVector* team) const;
  // y_i = sum over stored j != i of a_ij x_j (rows first..last; last <= 0: all rows, with y
  // resized and x checked; first <= 0 means 1).
  void mv_offdiag(DVector& y, const DVector& x, int first, int last) const;
  // The same with y_i = w * (row i . x) over all stored columns.
  void mv_scaled(DVector& y, const DVector& x, int first, int last, double w) const;
  // y resized to nrows when its length differs; x's length must be ncols; y_i += row i . x
  // (mv_addw: += w * row i . x; mv_sub: -= row i . x).
  void mv_add(DVector& y, const DVector& x) const;
  void mv_addw(DVector& y, const DVector& x, double w) const;
  void mv_sub(DVector& y, const DVector& x) const;

  // y resized to ncols; "VECTOR LENGTH ERROR" unless x's length is nrows; y = A^T x.
  void mtv(DVector& y, const DVector& x) const;
  // y = 0, then y_j += a x_i for rows first..last and their stored (j, a).
  void mtv_rows(DVector& y, const DVector& x, int first, int last) const;
  // mtv on the worker team: worker 1 scatters into y, every other worker into a vector of
  // the pool, and the partial vectors are added into y in worker order.
  void mtvthread(DVector& y, const DVector& x, ServiceThreadVector* team, DVectorPool& pool) const;
  // y = 0, then y_j += a w x_i for rows first..last (last <= 0: all rows, y resized to ncols,
  // x checked against nrows).
  void mtv_scaled(DVector& y, const DVector& x, int first, int last, double w) const;
  // y resized to ncols when its length differs (no zeroing); x's length must be nrows;
  // y_j += a x_i (mtv_addw: += w a x_i; mtv_sub: -= a x_i).
  void mtv_add(DVector& y, const DVector& x) const;
  void mtv_addw(DVector& y, const DVector& x, double w) const;
  void mtv_sub(DVector& y, const DVector& x) const;

  // |A x| / |b|; "VECTOR LENGTH ERROR" unless both lengths are nrows.
  double check_mv(const DVector& b, const DVector& x) const;
  // |A^T x| / |b| with the same checks.
  double check_mtv(const DVector& b, const DVector& x) const;

  // Triangular solves with a factor held in one matrix: row i holds its lower part, then at
  // the first position whose column is at least i the reciprocal pivot d_i, then its upper
  // part. forward_solve: y_i = d_i (b_i - sum of the lower pairs times y); rows without pairs
  // leave y_i; a row without a pair at or after its diagonal raises "BAD MATRIX DATA ROW".
  // b must hold at least nrows elements ("VECTOR LENGTH ERROR").
  void forward_solve(DVector& y, const DVector& b) const;
  // i = nrows..1: d_i at the first of positions 1..length-1 whose column is at least i, else
  // at the last position; y_i = d_i (r_i - sum of the pairs after it times y). r may be y.
  // Rows without pairs leave y_i as it is.
  void backward_solve(DVector& y, const DVector& r) const;
  // "VECTOR LENGTH ERROR" unless b's length is nrows; forward_solve (y, b), backward_solve
  // (y, y).
  void lu_solve(DVector& y, const DVector& b) const;

  // ---- Incomplete factorisations and triangular solves (SparseMatrixFactor.cpp).
  // A factor is a matrix of its own with the pattern of the factored one. Symmetric factor
  // (A ~ L L^T): row i holds L_ij at columns j < i, 1/L_ii at its diagonal and L_ji at
  // columns j > i, the layout forward_solve, backward_solve and lu_solve read. LU factor
  // (A ~ L U): row i holds the unit lower multipliers L_ij at j < i and U_ij at j >= i; the
  // pivots U_ii also go to a separate vector d. Sums are accumulated in 80-bit extended
  // precision. Factorisations and solves are single-threaded and use the work members, so a
  // factor serves one solve at a time. Square matrices only: a factorisation of a matrix
  // storing a column above its row count raises "MATRIX SIZE MISMATCH", a solve on one
  // raises "VECTOR LENGTH ERROR".

  // Sum over the columns c < limit stored in both rows of a_ic a_jc, in extended precision.
  // Row i must store column limit: otherwise "NO ROWDOT ELEMENT, LISTI=%d, COL=%d, LIM=%d\n"
  // (the position reached in row i, the column there or 0 past the row's end, the limit) goes
  // to the thread's log and "NO ROWDOT ELEMENT" is raised.
  long double rowdot(int i, int j, int limit) const;
  // Incomplete Cholesky factor of A in A's pattern with the diagonal boosted by 1 percent
  // (pivot m_i = 1.01 a_ii - sum of L_ik^2); the mirror of every lower pair is made present in
  // the upper part (inserted as 0.0 when A lacks it: L has no entry there). A negative pivot
  // is accepted as 1/sqrt(|m|) at rows above negative_pivot_row (0: no row). False for an
  // empty row, a zero or non-finite pivot, a refused negative pivot or a stop request during
  // the transpose pass (factor_stopped() then tells). Progress "Factoring", then "Transpose";
  // the progress is always ended. A row without its diagonal gets no pivot (later rows read a
  // zero reciprocal pivot for it).
  bool icholesky_of(const SparseMatrix& A, int negative_pivot_row);
  // The same on this matrix's own values, in place.
  bool icholesky(int negative_pivot_row);
  // Whether the last factorisation was cut short by a stop request (rather than failing on
  // its values).
  bool factor_stopped() const { return factor_stopped_; }
  // Incomplete LU factor of A in A's own pattern (no fill), d = the pivots. The current column
  // of U is kept whole in work: a value dropped from the pattern is not stored but still
  // enters the later rows of its column. There is no failure result: a zero pivot gives
  // non-finite values in d and the factor, so the caller must check d (every d_i finite and
  // non-zero) before using the factor. Progress "Factoring".
  void ilu_factor_of(const SparseMatrix& A, DVector& d);
  // The same on this matrix's own values, in place.
  void ilu_factor(DVector& d);
  // y = U^-1 L^-1 b with this LU factor and its pivots; fills diag_pos. "VECTOR LENGTH ERROR"
  // unless b and d have nrows elements; y is resized to nrows and may be b.
  void ilu_solve(DVector& y, const DVector& d, const DVector& b);
  // y = L^-T U^-T b (a solve with A^T); the same checks.
  void ilu_solve_transposed(DVector& y, const DVector& d, const DVector& b);
  // The same solves on the worker team by level schedules of this factor (SparseMatrixTeamSolves.cpp),
  // built after the factorisation (LevelSchedule::build: lower forward, upper backward).
  // Each pass falls back to the serial form when its schedule does not serve the team (the
  // LU solve needs both). The rows are solved by the serial kernels, so results are bitwise
  // the serial ones; the same checks and errors (a bad row is raised after the pass); the
  // LU solve ticks once per pass.
  void forward_solve(DVector& y, const DVector& b, const LevelSchedule& lower,
                     ServiceThreadVector* team) const;
  void backward_solve(DVector& y, const DVector& r, const LevelSchedule& upper,
                      ServiceThreadVector* team) const;
  void lu_solve(DVector& y, const DVector& b, const LevelSchedule& lower,
                const LevelSchedule& upper, ServiceThreadVector* team) const;
  void ilu_solve(DVector& y, const DVector& d, const DVector& b, const LevelSchedule& lower,
                 const LevelSchedule& upper, ServiceThreadVector* team);
  // The transposed LU solve on the team, by the transposed schedules of this factor
  // (LevelSchedule::build_transposed: upper forward, lower backward); bitwise the serial one.
  void ilu_solve_transposed(DVector& y, const DVector& d, const DVector& b,
                            const LevelSchedule& upper_columns, const LevelSchedule& lower_columns,
                            ServiceThreadVector* team);
  // The same serial solves over a packed copy of this factor's triangles (PackedTriangles,
  // packed after the factorisation in the matching form; SparseMatrixPackedSolves.cpp):
  // the same checks, errors and ticks, bitwise the same results. Without a copy that serves
  // this factor they are the solves above.
  void forward_solve(DVector& y, const DVector& b, const PackedTriangles& packed) const;
  void backward_solve(DVector& y, const DVector& r, const PackedTriangles& packed) const;
  void ilu_solve(DVector& y, const DVector& d, const DVector& b, const PackedTriangles& packed);
  // The symmetric factor's forward and backward solves by patches on the team (TeamTriangles,
  // built after the factorisation): the same checks and errors, bitwise the same results;
  // the serial solves above when the patches do not serve the team.
  void forward_solve(DVector& y, const DVector& b, const TeamTriangles& patches,
                     ServiceThreadVector* team) const;
  void backward_solve(DVector& y, const DVector& r, const TeamTriangles& patches,
                      ServiceThreadVector* team) const;
  // icholesky_of with the rows factored on the team where the lower schedule of A's pattern
  // (built into lower, for the team's size) serves it: rows of one level at once, each by the
  // serial row rule, so the factor is bitwise the serial one; a failure is found again by
  // the serial factorisation, so its state is the serial one too. lower is left as the
  // forward schedule of the factor (rebuilt when the transpose pass inserted mirrors).
  bool icholesky_of(const SparseMatrix& A, int negative_pivot_row, LevelSchedule& lower,
                    ServiceThreadVector* team);
  // The same with the patches of the factor for a team of the given size built too (as
  // TeamTriangles::build(factor, workers, team) builds them): where they serve the team, the
  // rows are factored by their forward pass (bitwise the serial factor again) and lower is
  // left empty; else the factor and lower are those of the form above. pattern_mirrored:
  // the caller knows that every pair above A's diagonal has its mirror stored, which the
  // patches' layout of A's pattern then takes without a test of its own.
  bool icholesky_of(const SparseMatrix& A, int negative_pivot_row, LevelSchedule& lower,
                    TeamTriangles& patches, int workers, ServiceThreadVector* team,
                    bool pattern_mirrored = false);
  // icholesky_of(A, negative_pivot_row) with the rows factored on the team group by group:
  // the phases one after another, the groups of a phase side by side, the rows of a group in
  // order; group g of phase p holds rows [starts[p][g], starts[p][g + 1]). The caller knows
  // that a row's lower pairs read only rows before it in its own group or rows of earlier
  // phases, and that the groups cover 1..nrows in order. Bitwise the serial factor; a
  // failing row is found again by the serial factorisation, so its state is the serial one.
  // A may be this matrix (factored in place, as icholesky): a failure on the team then leaves
  // rows partly factored, and only the false return is to be relied on.
  bool icholesky_grouped(const SparseMatrix& A, int negative_pivot_row,
                         const std::vector<int32_t>* starts, int phases, ServiceThreadVector* team);
  // diag_pos_i = position of the diagonal of row i; "No Diagonal Element" (an internal error)
  // when a row lacks it.
  void find_diagonals();
  // y = M^-1 b for the symmetric Gauss-Seidel matrix M = (D + L) D^-1 (D + U) of this matrix
  // (D, L, U its diagonal, strictly lower and strictly upper parts); fills diag_pos. Every
  // diagonal must be stored ("No Diagonal Element"); "VECTOR LENGTH ERROR" unless b has nrows
  // elements; y is resized to nrows.
  void sgs_solve(DVector& y, const DVector& b);
  // y = M^-T b for the same M; uses diag_pos (found again when it does not match).
  void sgs_solve_transposed(DVector& y, const DVector& b);
  // The block form: T holds nb slices of bs x bs, slice k the inverse of the k-th diagonal
  // block (rows (k-1) bs + 1 .. k bs), and M = (D_B + L_B) D_B^-1 (D_B + U_B) with the block
  // diagonal D_B. "MATRIX SIZE MISMATCH" unless nb bs = nrows and the slices are square.
  void bsgs_solve(DVector& y, const DTensor3& T, const DVector& b);
  // The transposed block form is not available: after the same checks it raises "bsgs_solvet
  // not implemented" (an internal error).
  void bsgs_solvet(DVector& y, const DTensor3& T, const DVector& b);

private:
  // The factorisations on the values of source (A, or this matrix itself), which has this
  // matrix's pattern.
  bool icholesky_from(const SparseMatrix& source, int negative_pivot_row);
  // The rows of A's pattern (already this matrix's) factored on the team by lower, which
  // serves it, then the transpose pass (icholesky_of's team form).
  bool icholesky_scheduled(const SparseMatrix& A, int negative_pivot_row, LevelSchedule& lower,
                           ServiceThreadVector* team);
  // Row i of the Cholesky rows pass (pivot holds the rows' pivot positions, 0 for none),
  // refusing negative pivots at rows up to last_refused: false when the row is empty or its
  // pivot is refused. ascending: every row's columns strictly ascend (rows_ascend), so that
  // the sums with the rows above look row i's columns up in a table instead of merging the
  // two rows (the same products in the same order).
  bool cholesky_row(int i, const SparseMatrix& source, int last_refused, int32_t* pivot,
                    bool ascending = false);
  // cholesky_row's pairs of row i, sum(c) giving row i's sum with row c below column c.
  template <class Sum>
  bool cholesky_row_terms(int i, const LDVector& ai, int last_refused, int32_t* pivot, const Sum& sum);
  // The transpose pass of the Cholesky factor, with its progress; false on a stop request.
  bool cholesky_transpose(const int32_t* pivot);
  // The same on the team (one stop poll at its end); false when a mirror is missing (before
  // any stop poll; nothing to undo, the serial pass writes every upper value again). stopped
  // tells a stop request apart.
  // mirrored: the rows pass has already written every upper value (cholesky_mirror_row), and
  // only the progress and the stop poll remain.
  bool cholesky_transpose_team(const int32_t* pivot, ServiceThreadVector* team, bool& stopped,
                               bool mirrored = false);
  // The transpose pass's part of row i, for a rows pass that runs it right after row i: each
  // lower pair's value L_ic goes to the mirror (c, i) in row c above, which holds L^T's value
  // there. Returns the mirrors written less row i's upper pairs. Every row's columns must
  // ascend (rows_ascend): each lower pair then has one mirror at most, and the sum over all
  // rows is 0 exactly when every upper pair received its value (else the transpose pass is
  // to be run). The rows pass never reads an upper value, and row i runs after the rows it
  // reads, so the writes meet no reader.
  int cholesky_mirror_row(int i);
  // Whether the columns of every row 1..nrows strictly ascend from 1 on (rows on the team).
  bool rows_ascend(ServiceThreadVector* team) const;
  void ilu_from(const SparseMatrix& source, DVector& d);
  // diag_pos valid for every row (found again when it is not); "No Diagonal Element".
  void ensure_diagonals();
  // The checks of the LU solves (y not d, b and d of nrows elements, columns within the
  // rows); y sized to nrows unless it is b.
  void prepare_lu_solve(DVector& y, const DVector& d, const DVector& b, const char* where) const;
  // Refuses a factorisation of a matrix storing a column above its row count.
  void check_square_pattern() const;
  bool factor_stopped_ = false;
  // Extended precision column sums of the transposed solves.
  std::vector<long double> column_sums_;

public:

  // This matrix becomes A B over rows first..last of A (sized A.nrows x B.ncols, every row
  // emptied); only non-zero sums are stored. Logs "MM(%d,%d)\n".
  void MM(const SparseMatrix& A, const SparseMatrix& B, int first, int last);
  void mm(const SparseMatrix& A, const SparseMatrix& B);
  void mmthread(const SparseMatrix& A, const SparseMatrix& B, ServiceThreadVector* team);
  // D = this matrix times the dense B over rows 1..min(B.I, nrows); D re-sized to B's shape
  // and row capacity when they differ; other rows of D stay. "MATRIX SIZE MISMATCH" when a
  // stored column exceeds B's rows.
  void mm_dense(DMatrix& D, const DMatrix& B) const;
  // This matrix gets A's nrows and ncols, rows emptied, and a stored 0.0 at (i, j) for every
  // row i of A and row j of B that share a column. "MATRIX SIZE MISMATCH" when a row of A holds
  // a column above B.nrows or a row of B a column above A.nrows.
  void pattern_abt(const SparseMatrix& A, const SparseMatrix& B);
  // pattern_abt, then every stored (i, j) = row i of A . row j of B.
  void abt(const SparseMatrix& A, const SparseMatrix& B);
  // (i, j) stored for every pair of rows of A that share a column, holding A(i, j) when
  // with_values is set, else 0.0.
  void pattern_aat(const SparseMatrix& A, bool with_values);
  // pattern_aat (A, false), then (i, j) = row i of A . row j of A.
  void aat(const SparseMatrix& A);

  // Sparse rows and sparse vectors (v: ascending (index, value) pairs). The merges add v's
  // pairs beyond the row's last column at its end.
  void row_add(int row, const LDVector& v);
  void row_addw(int row, const LDVector& v, double w);
  void row_sub(int row, const LDVector& v);
  void row_subw(int row, const LDVector& v, double w);
  // row_subw, but a new pair is inserted only when its magnitude exceeds tolerance, and a
  // stored pair whose new value has magnitude at most tolerance is removed.
  void row_subw_drop(int row, const LDVector& v, double w, double tolerance);
  // Sum of squares of the row's values.
  double row_norm2(int row) const;
  // Sum of products over the columns the row and v share, up to column limit (limit <= 0:
  // all).
  double row_dot(int row, const LDVector& v, int limit) const;
  // Sum of a_j x_j over the row's columns up to limit (limit <= 0: all); a column beyond x
  // raises "VECTOR LENGTH ERROR".
  double row_dot_dense(int row, const DVector& x, int limit) const;
  // out = {(i, s)}: s = row i . v over columns up to nrows, kept when |s| > tolerance.
  void mv_sparse(LDVector& out, const LDVector& v, double tolerance) const;
  // Appends the same pairs for rows first..last to out after emptying it.
  void mv_sparse_rows(LDVector& out, const LDVector& v, int first, int last,
                      double tolerance) const;
  // mv_sparse on the worker team: every worker collects its chunk's pairs apart and the
  // chunks are joined in row order.
  void mv_sparse_thread(LDVector& out, const LDVector& v, double tolerance,
                        ServiceThreadVector* team) const;
  // y_i = row i . v over columns up to nrows, rows first..last (y must hold them); the
  // second form sizes y to nrows and covers all rows.
  void mv_sparse_dense(DVector& y, const LDVector& v, int first, int last) const;
  void mv_sparse_dense(DVector& y, const LDVector& v) const;

  // ---- Transformations, scaling and conversions (SparseMatrixTransforms.cpp). A row range
  // (first, last): first <= 0 means 1; last <= 0 means all rows, and then the operation also
  // sizes and checks.

  // Rows first..last become copies of B's rows (last <= 0: resize1 to B's shape first).
  void copy_rows(const SparseMatrix& B, int first, int last);
  void copythread(const SparseMatrix& B, ServiceThreadVector* team);
  // The same with every value times w.
  void copyw_rows(const SparseMatrix& B, int first, int last, double w);
  void copywthread(const SparseMatrix& B, ServiceThreadVector* team, double w);
  // A(i, c) += B(i, c), inserting in order where A lacks the column. last <= 0: all rows,
  // and different row counts log "ADD SparseMatrix DEST.LENGTH=%d SRC.LENGTH=%d\n" and raise
  // "MATRIX SIZE MISMATCH". An explicit range must lie within both matrices.
  void add_rows(const SparseMatrix& B, int first, int last);
  void addthread(const SparseMatrix& B, ServiceThreadVector* team);
  void addw_rows(const SparseMatrix& B, int first, int last, double w);
  void addwthread(const SparseMatrix& B, ServiceThreadVector* team, double w);
  void sub_rows(const SparseMatrix& B, int first, int last);
  // A := B - A over the range.
  void rsub_rows(const SparseMatrix& B, int first, int last);

  // Full form (first_row <= 0): every stored value of row i times v_i, except stored 0.0,
  // which is counted in zeros and left alone; entries counts every pair. Range form: rows
  // first..last (0: nrows), columns [first_column (0: 1), last_column (0: nrows)].
  void rowscale(const DVector& v, int first_row, int last_row, int first_column, int last_column);
  void rowscale_inverse(const DVector& v, int first_row, int last_row, int first_column,
                        int last_column);
  void rowscalethread(const DVector& v, ServiceThreadVector* team);
  // Values of one row with column in [first (at least 1), last (0: nrows)] times x (divide:
  // over x).
  void scale_row_range(int row, int first_column, int last_column, double x);
  void divide_row_range(int row, int first_column, int last_column, double x);
  // Direct form (first_row <= 0): a_ij *= v_j over every row. Cross-index form: the pairs of
  // columns [first_column (0: 1), last_column (0: nrows)] whose row lies in first..last (0:
  // nrows); the index is built when not valid.
  void columnscale(const DVector& v, int first_row, int last_row, int first_column,
                   int last_column);
  void columnscale_inverse(const DVector& v, int first_row, int last_row, int first_column,
                           int last_column);
  void columnscalethread(const DVector& v, ServiceThreadVector* team);
  // rowscale (v = left) and then columnscale (v = right), both full forms, in one pass over
  // the rows on the team (serial without one): the same values bit for bit, the same
  // entries and zeros counts.
  void scalethread(const DVector& left, const DVector& right, ServiceThreadVector* team);
  // The pairs of one column with row in [first (at least 1), last (0: nrows)] times x.
  void scale_column_range(int column, int first_row, int last_row, double x);
  void divide_column_range(int column, int first_row, int last_row, double x);
  // Builds the column cross index over rows 1..nrows, sized by the larger of the capacity,
  // ncols and the largest stored column.
  void cross_index();

  // The largest row sum of magnitudes; 0.0 for no rows.
  double norm_inf() const;
  // Largest magnitude in the row over columns [first (at least 1), last (0: nrows)];
  // selector must be 0 ("BAD NORM SELECTOR").
  double row_max_abs(int row, int selector, int first_column, int last_column) const;
  // The same down a column through the cross index (built when not valid).
  double col_max_abs(int column, int selector, int first_row, int last_row);
  SparseBandwidth bandwidth() const;

  // A := B^T, sized B.ncols (or B's largest stored column when larger) x B.nrows, each row
  // sized exactly before it is filled.
  void transpose(const SparseMatrix& B);
  // The same built row by row with a cursor per row of B (rows times columns).
  void transpose_scan(const SparseMatrix& B);
  // For a matrix holding its lower triangle and diagonal: every (i, j, v) with j < i is
  // appended as (j, i, v), giving the full symmetric matrix.
  void mirror_lower();
  // For each row i and pair (r, x) with r <= i: x' = (A(r, i) + x)/2 replaces x and is set
  // at (r, i).
  void symmetrize();
  // B takes A's pattern; A := (A + A^T)/2 and B := (A - A^T)/2 on that pattern (B's diagonal
  // 0.0). A pair whose mirror is not stored is split against 0.0, so A + B keeps the old A.
  void split_symmetric(SparseMatrix& B);

  // D = nrows x nrows with a_ic at D(c, i) (column order); flags 0: all pairs, else 4 lower,
  // 2 diagonal, 1 upper. "MATRIX SIZE MISMATCH" when a stored column exceeds nrows.
  void to_dense(DMatrix& D, int flags) const;
  // The same with a_ic at D(i, c).
  void to_dense_rows(DMatrix& D, int flags) const;
  // y sized nrows: y_i = a_ii, 0.0 where not stored.
  void diagonal(DVector& y) const;
  // K = the (rows x columns) block at (first_row, first_column).
  void extract_block(SparseMatrix& K, int first_row, int first_column, int rows, int columns) const;
  void extract_dense_block(DMatrix& D, int first_row, int first_column, int rows,
                           int columns) const;
  // extract_block that also removes the copied pairs from this matrix.
  void cut_block(SparseMatrix& K, int first_row, int first_column, int rows, int columns);
  // The same with the rows cut in chunks on the team (serially without one or for few rows):
  // the same K and the same rows left.
  void cut_block(SparseMatrix& K, int first_row, int first_column, int rows, int columns,
                 ServiceThreadVector* team);
  // Compressed rows: non-zero values and their columns, row starts 1-based with a closing
  // start.
  void to_csr(DVector& values, LVector& columns, LVector& row_starts) const;
  // On an empty matrix: sized (starts - 1) square, entries appended row by row. Row starts
  // that are not ascending within 1..values+1, or a row whose columns are not positive and
  // ascending, raise "BAD MATRIX DATA ROW" before anything changes.
  void from_csr(const DVector& values, const LVector& columns, const LVector& row_starts);
  // Keeps only pairs whose magnitude exceeds tolerance.
  void drop_small(double tolerance);
  // Per row, s = sum of (w_m a)^2 over pairs whose mapped index m = map[column] lies in
  // 1..w's length; a pair is kept when its m lies outside that range or |w_m a| > sqrt(s)
  // tolerance.
  void drop_relative(const NVector& map, const DVector& w, double tolerance);
  // Rows 1..nrows emptied, then B's pairs of magnitude above tolerance appended; this matrix
  // must hold at least B's rows ("MATRIX SIZE MISMATCH").
  void copy_dropped(const SparseMatrix& B, double tolerance);
  // y sized nrows: y_i = a_i,column; true when any of them is not 0.0.
  bool get_column(DVector& y, int column) const;
  // set_element (i, column, 0, x_i) for every x_i that is not 0.0.
  void set_column(const DVector& x, int column);

  // ---- Builders of the solver's preconditioners (SparseMatrixPrecon.cpp). Block k of a
  // block-size vector covers rows and columns s+1..s+n_k, s the sum of the earlier sizes;
  // sizes of 0 are skipped.

  // "DInv": d_i = 1/a_ii; 1/RMS of the row's stored values when |a_ii| <= 1e-9 RMS (or the
  // diagonal is not stored); 1 for a row without pairs. Symmetric: sqrt(|d_i|). false at the
  // first row whose stored values are all 0.0 (later rows keep 0).
  bool inverse_diagonal(DVector& d, bool symmetric) const;
  // d_j = sum over the stored a_ij of a_ij^2, columns 1..nrows.
  void column_sumsq(DVector& d) const;
  // "AtA": d_j = 1/|column j| (1 for an empty column), its square root when symmetric.
  void inverse_column_norms(DVector& d, bool symmetric) const;
  // "BInv": F takes this matrix's shape and row i of each block the dense row of that
  // block's inverse (symmetric: inverse square root), every column of the block stored. The
  // coupling block (index into the sizes, 0 for none) first has its diagonal block replaced
  // by E^T F E, E the block above it, an approximation of its Schur complement. false when a
  // block is singular (F then holds the blocks done so far, and the progress stays open).
  bool diag_bip(SparseMatrix& F, const NVector& sizes, bool symmetric, int coupling_block);
  // The same with every block of one size and no progress reports; "Size Mismatch" unless
  // the rows are a multiple of the size.
  bool diag_bip(SparseMatrix& F, int block_size, bool symmetric, int coupling_block);
  // "BlockInv": one LAPACK LU factorisation per block (factors in a DMatrix, pivot rows in
  // an LVector, both made on first use); a singular block is replaced by the identity. The
  // coupling block is accepted and not used.
  void diag_bipLU(DMatrixV& factors, LVectorV& pivots, const NVector& sizes, int coupling_block);
  // "BLU": band = the pairs within bandwidth/2 diagonals of the main one, as a band matrix
  // of order nrows with lower = upper = bandwidth/2.
  void banding(DBandMatrix& band, int bandwidth);
  // M = the block-diagonal part of this matrix with full blocks: rows of each block hold
  // every column of the block, zeros included.
  void extract_block_diagonal(SparseMatrix& M, const NVector& sizes) const;

  // ---- Prints and maps (SparseMatrixPrint.cpp). A dot counter, owned by the caller and
  // shared by consecutive row dumps, keeps runs of empty rows on few lines.

  void print_row_range(FILE* file, int row, int first_column, int column_count, int& dots) const;
  void print_rows(FILE* file, int first_row, int first_column, int row_count, int column_count,
                  const char* title) const;
  void print_row(FILE* file, int row, int& dots) const;
  void print(FILE* file, const char* title) const;
  // Rows and columns named by variable (names[variable_map[g]]) and node (node_numbers[g]
  // where g lies within them).
  void print_row_named_range(FILE* file, int row, int first_column, int column_count,
                             const NVector& variable_map, const LVector& node_numbers,
                             const BStringVector& names, int& dots) const;
  void print_rows_named(FILE* file, int first_row, int first_column, int row_count,
                        int column_count, const NVector& variable_map, const LVector& node_numbers,
                        const BStringVector& names, const char* title) const;
  void print_row_named(FILE* file, int row, const NVector& variable_map,
                       const LVector& node_numbers, const BStringVector& names, int& dots) const;
  void print_named(FILE* file, const NVector& variable_map, const LVector& node_numbers,
                   const BStringVector& names, const char* title) const;
  void print_dense(FILE* file, int first_column, int last_column, const char* title) const;
  void print_columns(FILE* file, const char* title) const;
  void print_pattern_map(FILE* file, const char* title) const;
  void print_block_map(FILE* file, const char* title, const NVector& sizes) const;
  void print_band_map(FILE* file, const char* title) const;
  void print_fill(FILE* file, const char* title) const;
  void print_node_blocks(FILE* file, const LVector2& node_map, const char* title) const;

  // Work members filled by the sparse factorisations: a work vector, per-row search
  // positions and per-row diagonal positions (32-bit, so dense rows cannot overflow them).
  DVector work;
  LVector cursor;
  LVector diag_pos;

  // Row count below which the team forms run serially (default_parallel_rows); shared by
  // every matrix. Returns the previous value.
  static int set_parallel_rows(int rows);
  static int parallel_rows() { return parallel_rows_.load(std::memory_order_relaxed); }

private:
  // The row table grows to hold rows 1..c (c above the capacity).
  void grow_table(int c);
  void free_table() noexcept;
  void free_cross() noexcept;
  // Bookkeeping of pattern changes: the cross index no longer matches; columns up to c may
  // now be stored.
  // fill's work on rows first..last; true when a row was cut.
  bool fill_rows(double x, int first, int last);
  void pattern_changed() {
    cross_valid_.store(false, std::memory_order_relaxed);
    ordered_active_.store(false, std::memory_order_relaxed);
  }
  // The rows the products read: the in-order copy while a scope uses it, else the table.
  const LDVector* product_rows() const;
  void note_column(int c) {
    if (c > column_bound_.load(std::memory_order_relaxed)) raise_column_bound(c);
  }
  void raise_column_bound(int c);
  // The column bound is unknown (rows became visible or were edited outside).
  void forget_column_bound();
  // Raises "VECTOR LENGTH ERROR" when a row 1..nrows stores a column above limit (the bound
  // is made exact by a scan first when it exceeds limit).
  void check_columns_within(int limit, int given) const;
  // Whether every column stored in rows 1..nrows is at most limit.
  bool columns_within(int limit) const;
  int exact_column_bound() const;
  // Merges the sparse vector v into row r (sparse_rows::merge) and keeps the bookkeeping.
  template <class Both, class Only, class Keep>
  void merge_into_row(int r, const LDVector& v, Both both, Only only, Keep keep);

  // Inserts (column, value) into row r in order, or adds/replaces; returns the position.
  int insert_or_add(int r, int column, double value);
  int insert_or_set(int r, int column, double value);
  // Appends a pair known to be above the row's last column.
  void append_pair(int r, int column, double value);

  // Cross index valid and matching, built when not.
  void ensure_cross();
  // Multiplies the pairs of cross list j whose row lies in first..last by x.
  void scale_cross_pairs(int j, int first, int last, double x);

  // The sums: different row counts log "<tag> SparseMatrix DEST.LENGTH=%d SRC.LENGTH=%d\n"
  // and raise "MATRIX SIZE MISMATCH"; an explicit row range must lie within both matrices.
  void check_same_rows(const SparseMatrix& B, const char* tag) const;
  void check_row_range(const SparseMatrix& B, int first, int last) const;
  // merge (row of this matrix, row of B) over the range, with the checks of the sums.
  template <class Merge>
  void merge_rows(const SparseMatrix& B, int first, int last, const char* tag, Merge merge);

  mutable Mutex mutex_;
  int digits_ = default_digits;
  int nrows_ = 0;
  int ncols_ = 0;
  int capacity_ = 0;
  LDVector* rows_ = nullptr;   // capacity_+1 rows; null without a table
  LLVector* cross_ = nullptr;  // cross_size_+1 lists; null without an index
  int cross_size_ = 0;
  std::atomic<bool> cross_valid_{false};
  // Every column stored in rows 1..nrows is at most this (exact after a scan, else an upper
  // bound); INT32_MAX when unknown. Raising nrows makes it unknown.
  mutable std::atomic<int32_t> column_bound_{0};
  int entries_ = 0;
  int zeros_ = 0;
  std::unique_ptr<OrderedRows> ordered_;  // the in-order copy; null until a scope makes it
  std::atomic<bool> ordered_active_{false};

  static std::atomic<int> parallel_rows_;
  static std::atomic<bool> copies_for_teams_;
};
