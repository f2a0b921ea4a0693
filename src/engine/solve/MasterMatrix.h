// The job's global linear system: one sparse matrix over every unknown of the current equation
// set, its right side and solution, the maps between unknowns and matrix rows, the partition
// of the rows into blocks, the row and column scales, and the two Krylov solvers. The
// coefficient mapping fills it, the assembly loads it by block selectors, and solve solves it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "base/Mutex.h"
#include "dense/DColMatrix.h"
#include "dense/DMatrix.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "text/BStringVector.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"
#include "solve/FSparseMatrix.h"
#include "solve/OrderedLoads.h"
#include "solve/RowLocks.h"

class ServiceThreadVector;

// Dense work of the condition-number and eigenvalue reports, alive only inside one solve.
struct SpectrumWork {
  DMatrix A;
  DVector real;
  DVector imaginary;
  LVector pivots;
};

// Owner of a matrix row: the variable and the mesh coefficient (for global and constraint rows
// the global or constraint number).
struct RowOwner {
  int variable = 0;
  int number = 0;
};

// The master matrix.
//
// Rows of the total matrix Tmx, 1-based, in the order they were mapped: interior rows
// 1..nI ("I": mesh unknowns without a value condition), boundary rows nI+1..nM ("B": mesh
// unknowns with one), global rows nM+1..nM+nG ("G") and constraint rows up to nT ("K").
// Within I and B the rows run coefficient by coefficient and, within a coefficient, in the
// order of the equation set. "M" in a selector means I and B, "*" every block.
//
// Calling order of one solve cycle: set_strategy; clear_maps, create_row_maps, map_block for
// every row, map_matrix; then per assembly reset_values, the matrix loads, reduce,
// scale_factors, apply_scaling, the right-side loads, reduce_rhs, scale_rhs, solve and
// unscale_solution.
//
// Concurrency: the loads may run on many assembly threads at once. Every write of a load into
// a row of Tmx holds that row's stripe of `row_locks`, so loads into different rows proceed
// together (a thread in a range of an ordered cell loop takes no stripe for the element
// blocks: each row it writes is its range's alone); the locked loads (load_submatrix,
// load_subvector, load_element, the right-side loads and combines) also take `lock`, which
// guards RHS and keeps their order among themselves. add_submatrix takes no `lock`: the cell loop's group flush calls it directly.
// Row combines, clears and everything else run on the job thread while no assembly is in
// progress.
class MasterMatrix {
public:
  // Block sizes are kept in 16 bits.
  static constexpr int largest_block = 65535;

  MasterMatrix();
  ~MasterMatrix();
  MasterMatrix(const MasterMatrix&) = delete;
  MasterMatrix& operator=(const MasterMatrix&) = delete;

  // The process-wide FALLBACK setting (off at start): master matrices made afterwards copy it.
  static bool fallback_setting();
  static void set_fallback_setting(bool on);

  // ---- Strategy, maps and blocks (MasterMatrix.cpp).

  // Stores the strategy (not owned) and copies method, preconditioner, direct, MKL, the two
  // direct limits and the variable names; Orthomin with "BlockInv" becomes Lanczos.
  void set_strategy(SolverStrategy& strategy);
  // Empties the maps, the counts and the rows of every matrix; clears bi_coupled,
  // boundary_eliminated and scaled.
  void clear_maps();
  // Sizes the row maps: one zeroed vector of `coefficients` entries for each of the `fields`
  // field variables, then one entry for each global and each constraint; global map of
  // `globals` and constraint map of `constraints` entries.
  void create_row_maps(int fields, int coefficients, int globals, int constraints);
  // Appends one row of block `letter` ('I', 'B', 'G' or 'K') for variable v and mesh
  // coefficient (or global or constraint number) n; returns its row. Another letter is a
  // parse error "Map Illegal Block %c".
  int map_block(char letter, int v, int n);
  // Sizes Tmx, RHS and U to the rows mapped, builds the block views, gives every constraint
  // row its diagonal and builds the blocks. Nothing without rows.
  void map_matrix();
  // Coefficient blocks: maximal runs of rows with one mesh coefficient, then one G and one K
  // block; merged under the strategy's lublocksize when it is positive.
  void make_blocks();
  void merge_blocks(int limit);
  // Start of an assembly: every stored value of Tmx, IB and BB becomes 0 (pattern kept);
  // clears bi_coupled, boundary_eliminated and scaled and the copied scale inputs. With a
  // team Tmx is cleared on it.
  void reset_values(ServiceThreadVector* team = nullptr);
  void clear_rhs() { RHS.fill(0.0); }

  // The row of (variable v, coefficient c), 0 when unmapped; the index error outside the maps.
  int row_of(int v, int c) const;
  int global_row(int g) const;
  int constraint_row(int k) const;

  // ---- Scaling (MasterMatrixScaling.cpp).

  // ls and rs from the field ranges U, the global ranges V (kept, not used), the equation
  // scales E and the SCALING selector s (two digits 0-4, left and right; negative: the
  // interior rows by equilibration).
  void scale_factors(const DVector& U, const DVector& V, const DVector& E, int s);
  // Balances the interior block by alternating row and column maxima; sets ls and rs of rows
  // 1..nI and leaves Tmx as it was. Returns nI.
  int LiuEquilibration();
  // a(i, j) := ls(i) a(i, j) rs(j); the stored zeros met are counted (zeros_scaled()). With
  // a team the rows are scaled on it.
  void apply_scaling(ServiceThreadVector* team = nullptr);
  // Undoes apply_scaling (a zero factor counts as a very large one).
  void remove_scaling();
  void scale_rhs() { RHS.mul(ls); }
  void unscale_rhs() { RHS.div(ls); }
  void unscale_solution() { U.mul(rs); }
  int zeros_scaled() const { return Tmx.zeros(); }
  // Passes of the last equilibration.
  int equilibration_passes() const { return equilibration_passes_; }

  // ---- Loads (MasterMatrixLoads.cpp). Selectors: character 1 the row block, character 2 the
  // column block (right sides: the sign), an optional character 3 the sign ('-' subtracts).

  // Locks, then add_submatrix.
  void load_submatrix(const char* selector, const LVector& L, const DMatrix& E, int vr, int vc);
  // The element matrix E over coefficient list L at the rows of vr and columns of vc; each
  // row is written under its stripe of row_locks (none inside an ordered range), without `lock`.
  void add_submatrix(const char* selector, const LVector& L, const DMatrix& E, int vr, int vc);
  // Columns whose coefficient in Lc is 0 (a cell's coefficients off the contact side it
  // faces) are dropped.
  void mixed_load_submatrix(const char* selector, const LVector& Lr, const LVector& Lc,
                            const DMatrix& E, int vr, int vc);
  // Couplings between the mesh unknowns of list L and one global or constraint.
  void load_subvector(const char* selector, const LVector& L, const DVector& x, int a, int b);
  // The row of (vr, c) against the columns of (vc, L(i)); x must be as long as L.
  void load_subvector(const char* selector, int c, const LVector& L, const DVector& x, int vr,
                      int vc);
  void load_element(const char* selector, int c, int a, int b, double x);
  // Folds the interior row of (w, c2) into that of (v, c1) with factor x; returns the moved
  // diagonal (0 and no change unless both rows are interior).
  double combine_rows(int c1, int c2, int v, double x);
  double combine_rows(int c1, int c2, int v, int w, double x);
  // The row of (v, c) becomes the single diagonal entry x; character 2 must be 'M' or '*'.
  void clear_row(const char* selector, int c, int v, double x);
  void load_rhs(const char* selector, const LVector& L, const DVector& x, int v);
  // The same cell-vector load into a worker's own right side (as long as RHS), without the
  // lock; the worker adds it to RHS once with combine_partial_rhs. A loop over many cells on
  // many threads takes the lock once per worker instead of once per cell.
  // A term of a team cell loop that a lower cell range also adds to waits in ordered_loads.
  void add_rhs(const char* selector, const LVector& L, const DVector& x, int v, DVector& target);
  void combine_partial_rhs(const DVector& part);
  // After a team cell loop: the terms its later ranges kept, added in range order to Tmx
  // (those with a column) and to RHS (column 0), on the team by row blocks.
  void add_kept_loads(ServiceThreadVector* team);
  void load_rhs(const char* selector, int a, int c, double x);
  // The clear form: one right-side entry becomes 0.
  void load_rhs(const char* selector, int a, int c);
  void combine_rhs(int c1, int c2, int v, double x, double y);
  void combine_rhs(int c1, int c2, int v, int w, double x, double y);
  // RHS at the row of (v, c), 0 when unmapped.
  double rhs_value(int v, int c) const;
  RowOwner row_owner(int r) const;

  // ---- Gathers, residual and reduction (MasterMatrixReduce.cpp).

  // A row-ordered copy of per-variable arrays, globals and constraints, and back.
  void gather(DVector& result, const DVector2& arrays, const DVector& globals,
              const DVector& constraints) const;
  void scatter(DVector2& arrays, DVector& globals, DVector& constraints, const DVector& v) const;
  void scatter_add(DVector2& arrays, DVector& globals, DVector& constraints,
                   const DVector& v) const;
  void scatter_axpy(DVector2& arrays, DVector& globals, DVector& constraints, const DVector& v,
                    double s) const;
  // scaled: RHS := RHS - Tmx U; otherwise RHS := (RHS - Tmx (U / rs)) / ls.
  void update_residual(bool scaled);
  // Symmetry tests and, when it keeps the answer, elimination of the boundary block; returns 1.
  // With a team the symmetry tests of large matrices run on it.
  int reduce(bool symmetrize, ServiceThreadVector* team = nullptr);
  // Solves the eliminated boundary block for the current (still unscaled) right side and
  // moves it into the interior right side; false (rI and rB as they were) when that solve
  // fails. Runs before scale_rhs.
  bool reduce_rhs();

  // ---- Solution (MasterMatrixSolve.cpp).

  // Solves Tmx U = RHS directly or iteratively; returns the solver's result (negative:
  // failure). dump: print the system first with `digits` digits.
  int solve(bool dump = false, int digits = 10);
  // Dense solve of M x = b; 0, or -3 on failure (a zero pivot goes through singular_trap).
  int solve_direct(FSparseMatrix& M, DVector& x, const DVector& b);
  // Names the row's variable and coefficient in a pause box; returns 0. The row is kept in
  // `singular_row` until the next solve.
  int singular_trap(int r);
  // The text that names row r's variable and coefficient: "Matrix is singular at row ...".
  void singular_text(int r, char* out, int size) const;
  // The name of the variable that owns row r ("" when none).
  const char* row_variable_name(int r) const;
  // The reciprocal condition number (and the condition number) to the debug file; returns
  // the reciprocal estimate, -1 when it could not be made.
  double show_condition(SpectrumWork& work, const char* title, bool preconditioned);
  // Every eigenvalue, ordered by modulus, to the debug file.
  void show_modes(SpectrumWork& work, const char* title, bool preconditioned);
  static void sort_modes(SpectrumWork& work);

  // ---- Debug dumps (MasterMatrixPrint.cpp).

  void print_matrix(FILE* file, const char* title, const char* selector) const;
  void print_rhs(FILE* file, const char* title, char selector) const;
  void print_solution(FILE* file, const char* title, char selector) const;
  void print_summary(FILE* file, const char* title) const;
  void print_row(FILE* file, int v, int c) const;
  void print_rows(FILE* file, int v, const LVector& L) const;

  // ---- The record.

  Mutex lock;  // held by every locked load and combine
  RowLocks row_locks;  // held per row by every write of a load into Tmx outside ordered ranges
  // The cell ranges of a team cell loop and the terms its later ranges keep (see the class).
  OrderedLoads ordered_loads;
  ThreadIndex owner_thread = -1;
  uint8_t bi_coupled = 0;          // a boundary row holds an entry in an interior column
  uint8_t show_modes_request = 0;  // DEBUG MXMODES: eigenvalues at each solve
  uint8_t show_condition_request = 0;  // DEBUG MXCOND: condition number at each solve
  uint8_t keep_boundary = 0;       // FULLBMATRIX: never eliminate the boundary block
  uint8_t coefficient_blocking = 1;
  uint8_t boundary_eliminated = 0;
  uint8_t scaled = 0;
  uint8_t labelled_dumps = 0;      // MATRIXLABELS
  uint8_t direct = 0;              // DIRECT
  uint8_t symmetrized = 0;
  uint8_t use_lapack = 1;          // MKL
  uint8_t direct_limit_warned = 0;
  uint8_t fallback = 0;            // FALLBACK at construction
  // Debug switches the caller copies in with the others: DEBUG MMX (or MATRICES), FFLUSH
  // and timing.
  uint8_t debug_matrices = 0;
  uint8_t flush_debug = 0;
  uint8_t timing = 0;
  int fallback_count = 0;
  int singular_row = 0;            // the row the last solve's singular trap named, else 0
  int direct_limit = 20000;        // DIRECTLIMIT, DIRECT_LIMIT
  int small_limit = 20;            // DIRECT_BLIMIT (50 once a strategy is set)
  int method = krylov_codes::undefined;
  int preconditioner = krylov_codes::undefined;
  double last_xnorm = 0;
  SolverStrategy* strategy = nullptr;  // the job's (not owned)
  SolverStrategy boundary_strategy;

  // Counts and offsets.
  int nI = 0, nB = 0, nG = 0, nK = 0, nM = 0, nT = 0;
  int offset_B = 0;  // nI
  int offset_G = 0;  // nI + nB
  int offset_K = 0;  // nI + nB + nG
  // Block bookkeeping: coefficient blocks opened up to row nI and over the mesh rows; index of
  // the G and K blocks; the merged interior blocks and the G and K blocks in the merged list.
  int interior_blocks = 0;
  int mesh_blocks = 0;
  int g_block = 0;
  int k_block = 0;
  int k_start = 0;
  int merged_interior = 0;
  int merged_g_block = 0;
  int merged_k_block = 0;

  FSparseMatrix Tmx;
  FSparseMatrix Tnonsym;  // the antisymmetric part of a symmetrized Tmx
  FSparseMatrix BB;
  FSparseMatrix IB;
  DColMatrix dense;  // column order: LAPACK's column-major view of the matrix
  LVector pivots;

  LVector2 VCRowmap;
  LVector global_map;
  LVector constraint_map;
  LVector row_coefficient;
  NVector row_variable;
  NVector block_sizes;
  NVector merged_sizes;

  SparseCG solver;
  SparseCG boundary_solver;

  DVector RHS, U;
  DVector rI, rB, rG, rK, rM;
  DVector uI, uB, uG, uK, uM;
  DVector work1, work2;
  DVector ls, rs;
  DVector range_u, range_v, scale_e;
  BStringVector Vnames;
  int progress_handle = 0;

private:
  // Scaling helpers.
  void interior_factors(const DVector& E, const DVector& lsI, const DVector& rsI);
  // Loads: one entry (dropped when its row or column is not mapped), and the element block
  // E over row list Lr and column list Lc with sign s, rows of the kinds `rows` selects.
  // A term of a team cell loop that a lower cell range also adds to waits in ordered_loads.
  void add_at(int r, int c, double v) {
    if (c >= 1 && ordered_loads.kept(r))
      ordered_loads.keep(r, c, v);
    else
      Tmx.add_element_checked(r, c, 0, v);
  }
  // add_at under the stripe of row r.
  void add_locked(int r, int c, double v) {
    RowLocks::Hold hold(row_locks, r);
    add_at(r, c, v);
  }
  // Sets bi_coupled; concurrent loads may set it at once.
  void mark_bi_coupled() { std::atomic_ref<uint8_t>(bi_coupled).store(1, std::memory_order_relaxed); }
  void add_block(char rows, const LVector& Lr, const LVector& Lc, const DMatrix& E, int vr,
                 int vc, double s, bool drop_unpaired = false);
  int check_variable(int v) const;
  // Text of the solver path choice and the iterative path itself.
  int solve_iterative();
  // The matrix the diagnostics read: Tmx, or its preconditioned copy in `copy`.
  const SparseMatrix* diagnostic_matrix(FSparseMatrix& copy, bool preconditioned);
  void debug_line(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void print_vector_parts(FILE* file, const DVector& v, const char* const names[4],
                          char selector) const;
  void attach_views();

  int equilibration_passes_ = 0;
};
