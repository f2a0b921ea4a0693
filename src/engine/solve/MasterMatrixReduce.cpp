// After assembly: the symmetry tests, the elimination of the boundary block when it keeps the
// answer (a boundary block with no couplings into interior columns is solved apart and moved
// to the interior right side), the residual of a solved system, and the gathers and scatters
// between row-ordered vectors and per-variable arrays.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/GlobalData.h"
#include "base/ServiceThreadVector.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "solve/MasterMatrix.h"
#include "sparse/SparseMatrixAnalysis.h"
#include "sparse/SparseRows.h"

namespace {

constexpr double symmetry_tolerance = 1e-6;

struct SymmetryTask {
  const SparseMatrix* A;
  int first, last;
  std::atomic<bool> failed{false};
};

// Row blocks per worker of the team symmetry tests: the threads take the blocks as they come,
// so that one the system deschedules holds up only its block. Each block's test keeps a
// lookup cursor per row of the matrix, so the blocks are not made smaller than this needs.
constexpr int symmetry_blocks_per_worker = 2;

// Rows and columns first..first+count-1 symmetric; an empty range is. On a team of more than
// one worker, large ranges are tested in row blocks at once (the rows are only read).
bool symmetric(const SparseMatrix& A, int first, int count, ServiceThreadVector* team) {
  if (count <= 0) return true;
  const int n = A.nrows();
  const int f = first <= 0 ? 1 : first;
  const int last = std::min(n, f + count - 1);
  if (!team || team->count() <= 1 || last < SparseMatrix::parallel_rows())
    return sparse_analysis::check_symmetry(A, first, count, symmetry_tolerance);
  SymmetryTask task;
  task.A = &A;
  task.first = f;
  task.last = last;
  team->shared_service(
      [](void* data, int from, int to, int, ThreadIndex) {
        auto& t = *static_cast<SymmetryTask*>(data);
        if (from <= to && !t.failed.load(std::memory_order_relaxed) &&
            !sparse_analysis::check_symmetry_rows(*t.A, t.first, t.last - t.first + 1, symmetry_tolerance,
                                                  from, to, &t.failed))
          t.failed.store(true, std::memory_order_relaxed);
      },
      &task, last, "MasterMatrix::symmetric", 1, team->count() * symmetry_blocks_per_worker);
  return !task.failed.load();
}

// The interior block 1..n tested twice in one pass over its rows: as the matrix stands (each
// row's tolerance from its whole row) and as it will stand once the boundary columns
// n+1.. are cut out of the interior rows (the tolerance from the row's columns up to n, and
// a mirror row without such columns counting as empty). Each test is the one
// check_symmetry makes on that matrix, entry for entry: the sums of squares are the same
// extended-precision sums in the same order, and the entries compared are the same.
struct PairedSymmetryTask {
  const SparseMatrix* A = nullptr;
  int n = 0;
  std::atomic<bool> whole_failed{false};
  std::atomic<bool> cut_failed{false};
};

void paired_rows(void* data, int from, int to, int, ThreadIndex) {
  auto& t = *static_cast<PairedSymmetryTask*>(data);
  const SparseMatrix& A = *t.A;
  const int n = t.n;
  bool cut_ok = true;
  // Each mirror is looked up from where the last lookup in its row ended (the rows are read
  // in ascending order and their columns ascend); cursor[c] is one past that position, 0
  // before the first lookup in row c, which searches the row.
  std::vector<int32_t> cursor(static_cast<size_t>(n) + 1, 0);
  for (int i = from; i <= to; ++i) {
    if ((i & 1023) == 0 && t.whole_failed.load(std::memory_order_relaxed)) break;
    const LDVector& row = A.row(i);
    long double whole = 0, cut = 0;
    for (int p = 1; p <= row.length; ++p) {
      const long double square = static_cast<long double>(row.values[p]) * row.values[p];
      whole += square;
      if (row.keys[p] <= n) cut += square;
    }
    const double whole_tol = symmetry_tolerance * std::sqrt(static_cast<double>(whole));
    const double cut_tol = symmetry_tolerance * std::sqrt(static_cast<double>(cut));
    for (int p = 1; p <= row.length; ++p) {
      const int c = row.keys[p];
      if (c > n) continue;
      const double a = row.values[p];
      const LDVector& mirror = A.row(c);
      if (mirror.length == 0) {
        t.whole_failed.store(true, std::memory_order_relaxed);
        return;
      }
      const int q = sparse_rows::resume_at_least(mirror, i, cursor[static_cast<size_t>(c)]);
      const bool found = q <= mirror.length && mirror.keys[q] == i;
      const double d = found ? std::fabs(a - mirror.values[q]) : std::fabs(a);
      if (d > whole_tol) {
        t.whole_failed.store(true, std::memory_order_relaxed);
        return;
      }
      if (cut_ok && (mirror.keys[1] > n || d > cut_tol)) cut_ok = false;
    }
  }
  if (!cut_ok) t.cut_failed.store(true, std::memory_order_relaxed);
}

// Whether the interior block is symmetric now; cut_symmetric: whether it is once the boundary
// columns are cut out (meaningful only when it is now).
bool paired_symmetric(const SparseMatrix& A, int n, ServiceThreadVector* team, bool& cut_symmetric) {
  cut_symmetric = true;
  const int last = std::min(n, A.nrows());
  if (last <= 0) return true;
  PairedSymmetryTask task;
  task.A = &A;
  task.n = last;
  const int blocks = team ? std::min(team->count() * symmetry_blocks_per_worker, ServiceThreadVector::max_shared_chunks) : 0;
  ServiceThreadVector::run_shared(team, paired_rows, &task, last, "MasterMatrix::paired_symmetric",
                                  std::max(1, SparseMatrix::parallel_rows() / 2), blocks);
  cut_symmetric = !task.cut_failed.load();
  return !task.whole_failed.load();
}

int elapsed(uint32_t start) { return static_cast<int>(GlobalData::clock_ms() - start); }

}  // namespace

void MasterMatrix::gather(DVector& result, const DVector2& arrays, const DVector& globals,
                          const DVector& constraints) const {
  TRACE_ROUTINE("MasterMatrix::gather");
  result.resize(nT, -1);
  for (int r = 1; r <= nM; ++r) {
    const int v = row_variable[r], c = row_coefficient[r];
    if (v < 1 || v > arrays.length) index_error(v, arrays.length, "MasterMatrix::gather", "arrays");
    const DVector& a = arrays[v];
    if (c < 1 || c > a.length) index_error(c, a.length, "MasterMatrix::gather", "array");
    result[r] = a[c];
  }
  if (globals.length < nG) length_error(globals.length, nG, "MasterMatrix::gather");
  if (constraints.length < nK) length_error(constraints.length, nK, "MasterMatrix::gather");
  for (int g = 1; g <= nG; ++g) result[nM + g] = globals[g];
  for (int k = 1; k <= nK; ++k) result[offset_K + k] = constraints[k];
}

namespace {

// Walks the rows of v into the arrays, globals and constraints by put(target, value).
template <class Put>
void distribute(const MasterMatrix& m, DVector2& arrays, DVector& globals, DVector& constraints,
                const DVector& v, Put put) {
  if (v.length < m.nT) length_error(v.length, m.nT, "MasterMatrix::scatter");
  for (int r = 1; r <= m.nM; ++r) {
    const int var = m.row_variable[r], c = m.row_coefficient[r];
    if (var < 1 || var > arrays.length)
      index_error(var, arrays.length, "MasterMatrix::scatter", "arrays");
    DVector& a = arrays[var];
    if (c < 1 || c > a.length) index_error(c, a.length, "MasterMatrix::scatter", "array");
    put(a[c], v[r]);
  }
  if (globals.length < m.nG) globals.resize(m.nG, -1);
  if (constraints.length < m.nK) constraints.resize(m.nK, -1);
  for (int g = 1; g <= m.nG; ++g) put(globals[g], v[m.nM + g]);
  for (int k = 1; k <= m.nK; ++k) put(constraints[k], v[m.offset_K + k]);
}

}  // namespace

void MasterMatrix::scatter(DVector2& arrays, DVector& globals, DVector& constraints,
                           const DVector& v) const {
  TRACE_ROUTINE("MasterMatrix::scatter");
  for (int i = 1; i <= arrays.length; ++i) arrays[i].fill(0.0);
  globals.resize(nG, -1);
  constraints.resize(nK, -1);
  distribute(*this, arrays, globals, constraints, v, [](double& t, double x) { t = x; });
}

void MasterMatrix::scatter_add(DVector2& arrays, DVector& globals, DVector& constraints,
                               const DVector& v) const {
  TRACE_ROUTINE("MasterMatrix::scatter_add");
  distribute(*this, arrays, globals, constraints, v, [](double& t, double x) { t += x; });
}

void MasterMatrix::scatter_axpy(DVector2& arrays, DVector& globals, DVector& constraints,
                                const DVector& v, double s) const {
  TRACE_ROUTINE("MasterMatrix::scatter_axpy");
  distribute(*this, arrays, globals, constraints, v, [s](double& t, double x) { t += s * x; });
}

void MasterMatrix::update_residual(bool scaled_form) {
  TRACE_ROUTINE("MasterMatrix::update_residual");
  if (nT <= 0) return;
  if (scaled_form) {
    Tmx.mv_sub(RHS, U);  // RHS = RHS - T U
    return;
  }
  work1.copy(U);
  work1.div(rs);  // w = U / rs
  Tmx.mv_sub(RHS, work1);
  RHS.div(ls);
}

int MasterMatrix::reduce(bool symmetrize, ServiceThreadVector* team) {
  TRACE_ROUTINE("MasterMatrix::reduce");
  const uint32_t start = GlobalData::clock_ms();
  symmetrized = 0;
  // Whether the boundary block will be eliminated is known before the interior test except
  // for its outcome; when it may be, the interior is tested for the cut matrix in the same
  // pass.
  const bool may_eliminate = !bi_coupled && !keep_boundary && nB != 0 && nG == 0 && nK == 0;
  bool cut_symmetric = false;
  bool sym = may_eliminate ? paired_symmetric(Tmx, nI, team, cut_symmetric) : symmetric(Tmx, 1, nI, team);
  const int rest = nB + nG;  // rows nI+1 .. nI+nB+nG
  if (!sym || bi_coupled) {
    if (nG > 0 || keep_boundary) sym = sym && symmetric(Tmx, nI + 1, rest, team);
  } else if (keep_boundary) {
    sym = sym && symmetric(Tmx, nI + 1, rest, team);
  } else if (nB == 0 || nG != 0 || nK != 0) {
    if (nG > 0) sym = sym && symmetric(Tmx, nI + 1, rest, team);
  } else {
    boundary_eliminated = 1;
    Tmx.cut_block(IB, 1, nI + 1, nI, nB, team);
    if (timing) debug_line("Timing: extract IB %d\n", elapsed(start));
    Tmx.cut_block(BB, nI + 1, nI + 1, nB, nB);
    if (timing) debug_line("Timing: extract BB %d\n", elapsed(start));
    boundary_solver.set_matrix(BB, "BBmx");
    boundary_strategy = SolverStrategy(strategy ? strategy->Work : nullptr,
                                       strategy ? strategy->Bv : nullptr);
    boundary_solver.set_strategy(boundary_strategy);
    boundary_solver.set_symmetric(symmetric(BB, 1, nB, team));
    for (int r = nI + 1; r <= nM; ++r) Tmx.set_diagonal_row(r, 1.0);
    if (timing) debug_line("Timing: clear rowcol %d\n", elapsed(start));
    const bool interior_symmetric = cut_symmetric;
    if (symmetrize && !interior_symmetric) {
      symmetrized = 1;
      Tmx.split_symmetric(Tnonsym);
      sym = true;
    } else {
      sym = interior_symmetric;
    }
  }
  solver.set_symmetric(sym);
  return 1;
}

bool MasterMatrix::reduce_rhs() {
  TRACE_ROUTINE("MasterMatrix::reduce_rhs");
  if (nB == 0 || !boundary_eliminated) return true;
  // The elimination works on the unscaled right side, before scale_rhs: IB and BB were cut
  // out of T before the scaling and hold unscaled values, so uB = BB^-1 rB and rI - IB uB
  // are the unscaled boundary values and interior right side, which the scaling then treats
  // like any other row. (Eliminating on a scaled right side would mix the row scales of the
  // interior with those of the boundary; an equation of negative scale has ls of opposite
  // signs on the two and its interior would come out negated.)
  DVector b(nB), x(nB);
  for (int i = 1; i <= nB; ++i) b[i] = rB[i];
  const int result = nB < small_limit ? solve_direct(BB, x, b) : boundary_solver.cg(x, b);
  if (result < 0) return false;
  if (nI > 0) IB.mv_sub(rI, x);  // rI = rI - IB uB
  for (int i = 1; i <= nB; ++i) rB[i] = x[i];
  return true;
}
