// Solution of the master matrix: the choice between a dense LAPACK solve and the Krylov
// solver, the fallback after a failed iterative solve, the report of a singular matrix, and
// the condition-number and eigenvalue diagnostics of small systems.
#include <cmath>
#include <cstdio>

#include <lapacke.h>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"
#include "solve/MasterMatrix.h"

namespace {

constexpr const char* direct_limit_text =
    "Problem size exceeds DIRECT_LIMIT. Using iterative solver.";
constexpr const char* error_title = "Error";
// Negative, so that callers testing for result < 0, such as reduce_rhs, see a failed dense solve
// just as they see a failed iterative one.
constexpr int failed_direct = -3;

int elapsed(uint32_t start) { return static_cast<int>(GlobalData::clock_ms() - start); }

}  // namespace

// Solves Tmx U = RHS on the matrix as it stands and returns a negative code on failure. The
// plain-matrix diagnostics run first because they need no preconditioner; those on the
// preconditioned matrix wait in solve_iterative until cg has run.
int MasterMatrix::solve(bool dump, int digits) {
  TRACE_ROUTINE("MasterMatrix::solve");
  // Cleared before the diagnostics, since show_condition and show_modes can also set it through
  // singular_trap.
  singular_row = 0;
  Tmx.set_digits(digits);
  if (dump) {
    if (FILE* file = trace_record->debug_file) {
      print_matrix(file, "Matrix", "**");
      print_rhs(file, "RHS", '*');
    }
  }
  if (show_modes_request || show_condition_request) {
    // One workspace serves both diagnostics. Each refills work.A from the matrix, because the
    // LAPACK routines overwrite it.
    SpectrumWork work;
    if (show_modes_request) show_modes(work, "Primary", false);
    if (show_condition_request) show_condition(work, "Primary", false);
  }
  bool direct_path;
  if (direct) {
    debug_line("Solve Direct size=%d Limit=%d\n", nT, direct_limit);
    // An oversize request goes to the iterative solver also in silent mode: the dense copy
    // alone would take nT^2 doubles.
    direct_path = nT <= direct_limit;
    const PDEData* job = Tmx.job();
    const bool silent = job && job->quiet;
    // The flag keeps the message to one per object. A quiet job leaves the flag unset and changes
    // path without a message.
    if (!direct_path && !silent && !direct_limit_warned) {
      direct_limit_warned = 1;
      Dialog::pause_quit(nullptr, error_title, direct_limit_text);
    }
  } else {
    // The two limits differ at the edge: a system of exactly direct_limit rows is still solved
    // dense on request, while one of exactly small_limit rows goes to the iterative solver.
    direct_path = nT < small_limit;
  }
  if (direct_path) {
    solver.record_direct_solve("Direct");
    return solve_direct(Tmx, U, RHS);
  }
  return solve_iterative();
}

// Runs cg with the current strategy, then tries up to two remedies: another Krylov method after a
// Lanczos failure, and a single preconditioner application if there is still no solution. A
// negative result means that U is at best an approximation.
int MasterMatrix::solve_iterative() {
  TRACE_ROUTINE("MasterMatrix::solve_iterative");
  namespace k = krylov_codes;
  if (!strategy) uncle("MasterMatrix: no solver strategy");
  // Clears what the previous solve left in U before it is handed to cg.
  U.fill(0.0);
  solver.set_strategy(*strategy);
  // A kept boundary block has no interior columns, so the transposed Krylov space of a right
  // side that vanishes on the interior rows (the first Newton step of a problem driven by its
  // boundary values) never leaves the boundary block: the bi-orthogonal methods break down
  // with a shadow copied from the residual. A random shadow reaches every row.
  if (!boundary_eliminated && nB > 0 && solver.RT() == 0) solver.set_RT(1);
  // The merged block layout is used just for the block-inverse preconditioner, and then only if
  // merged sizes were built. Otherwise the plain g_block, k_block and block_sizes apply.
  const bool merged = preconditioner == k::block_inv && merged_sizes.length > 0;
  if (merged)
    solver.set_blocks(merged_g_block, merged_k_block, offset_K, merged_sizes);
  else
    solver.set_blocks(g_block, k_block, offset_K, block_sizes);
  int result = solver.cg(U, RHS);
  debug_line("CG it=%d itlimit=%d Flag=%s Xnorm=%g\n", solver.iterations(), solver.Itlimit(),
             cg_status_name(solver.status()), solver.Xnorm());
  last_xnorm = solver.Xnorm();
  // Reaching the iteration limit is left out: U then stays as cg left it and the negative result
  // goes straight to the caller.
  if (result < 0 && fallback && solver.status() != cg_status::iteration_limit) {
    bool recovered = false;
    if (solver.method() == k::lanczos || solver.method() == k::lanczos2) {
      solver.set_method(k::vandenberg);
      // The second method gets four times the limit, so 500 iterations become 2000. Neither the
      // method nor the limit is put back in this function.
      solver.set_Itlimit(4 * solver.Itlimit());
      result = solver.cg(U, RHS);
      last_xnorm = solver.Xnorm();
      recovered = result >= 0;
    }
    if (!recovered) {
      ++fallback_count;
      // U = P^-1 RHS: one preconditioner application; the result stays negative.
      if (solver.preconditioner()) solver.apply_precon(U, nullptr, RHS);
    }
  }
  // Read back after the solve, so that a switch made by the fallback shows in method.
  method = solver.method();
  if (show_modes_request || show_condition_request) {
    SpectrumWork work;
    if (show_modes_request) show_modes(work, "Preconditioned", true);
    if (show_condition_request) show_condition(work, "Preconditioned", true);
  }
  return result;
}

// Solves M x = b through a dense copy, leaving M unchanged. It serves both the total matrix and
// the boundary block that reduce_rhs passes, so sizes come from M and not from nT. An empty matrix
// returns 0.
int MasterMatrix::solve_direct(FSparseMatrix& M, DVector& x, const DVector& b) {
  TRACE_ROUTINE("MasterMatrix::solve_direct");
  const uint32_t start = GlobalData::clock_ms();
  const int n = M.nrows();
  // Both solvers work in place: x enters as the right side and leaves as the solution, while b
  // keeps its values.
  x.copy(b);
  if (n <= 0) return 0;
  if (b.length != n) length_error(b.length, n, "MasterMatrix::solve_direct");
  const int handle = M.progress_start("Solve Direct", n);
  M.to_dense(dense, 0);
  if (timing) debug_line("Timing: Explode Tmx time=%d ms\n", elapsed(start));
  const uint32_t solve_start = GlobalData::clock_ms();
  // A zero pivot of the boundary block names its row in the total matrix.
  const int row_offset = &M == &BB ? nI : 0;
  int result = 0;
  if (use_lapack) {
    pivots.resize(n, -1);
    // The vectors count from 1, so LAPACK is given data + 1. The factors overwrite dense, which is
    // why it is refilled on each call.
    const int info = LAPACKE_dgesv_work(LAPACK_COL_MAJOR, n, 1, dense.elements(), n,
                                        pivots.data + 1, x.data + 1, n);
    if (info != 0) {
      debug_line("DGESV RETURNS %d\n", info);
      // A positive info is the index of an exactly zero pivot, and x then still holds the right
      // side. A negative one marks an illegal argument, which fails the solve but names no
      // singular row.
      if (info > 0) singular_trap(row_offset + info);
      result = failed_direct;
    }
  } else {
    const int zero_pivot = dense.factor_solve(x, pivots);
    if (zero_pivot != 0) {
      singular_trap(row_offset + zero_pivot);
      result = failed_direct;
    }
  }
  if (timing) debug_line("Timing: Solve Direct Tmx time=%d ms\n", elapsed(solve_start));
  M.progress_end(handle);
  return result;
}

// Both lookups are range checked and 0 stands for no variable, so a row without one can still be
// reported. The pointer refers to text held in Vnames and must not outlive a change to it.
const char* MasterMatrix::row_variable_name(int r) const {
  const int v = r >= 1 && r <= row_variable.length ? row_variable[r] : 0;
  return v >= 1 && v <= Vnames.length() ? Vnames[v].c_str() : "";
}

// Row 7 holding coefficient 31 of variable U reads "Matrix is singular at row 7 (U.31)". Rows past
// the coefficient table, such as global rows, get no number.
void MasterMatrix::singular_text(int r, char* out, int size) const {
  const char* name = row_variable_name(r);
  if (r >= 1 && r <= row_coefficient.length)
    snprintf(out, static_cast<size_t>(size), "Matrix is singular at row %d (%s.%d): \n", r, name,
             row_coefficient[r]);
  else
    snprintf(out, static_cast<size_t>(size), "Matrix is singular at row %d (%s): \n", r, name);
}

// Records the row and reports it. It does not mark the solve as failed: the return value is 0, and
// solve_direct sets its own failure code.
int MasterMatrix::singular_trap(int r) {
  TRACE_ROUTINE("MasterMatrix::singular_trap");
  singular_row = r;
  char message[256];
  singular_text(r, message, sizeof message);
  if (FILE* file = trace_record->debug_file) {
    // Large enough for the marker line plus the longest message, 255 characters.
    char title[300];
    snprintf(title, sizeof title, ">>>>>>>>>>>>>>>> ERROR\n%s", message);
    print_matrix(file, title, "**");
  }
  Dialog::pause_quit(nullptr, error_title, message);
  return 0;
}

// Returns either the member Tmx or the caller's copy, so copy must live as long as the result is
// used. Null means that there is no preconditioned matrix to show.
const SparseMatrix* MasterMatrix::diagnostic_matrix(FSparseMatrix& copy, bool preconditioned) {
  if (!preconditioned) return &Tmx;
  if (!solver.preconditioner() || !solver.bundle_precon(copy)) return nullptr;
  return &copy;
}

// Returns the reciprocal condition number, 0 if the factorization failed, or -1 if there is no
// matrix to examine.
double MasterMatrix::show_condition(SpectrumWork& work, const char* title, bool preconditioned) {
  TRACE_ROUTINE("MasterMatrix::show_condition");
  FSparseMatrix copy;  // no job: the copy reports nothing
  const SparseMatrix* A = diagnostic_matrix(copy, preconditioned);
  if (!A || A->nrows() == 0) return -1;
  const int n = A->nrows();
  A->to_dense(work.A, 0);
  work.pivots.resize(n, -1);
  // One-norm: the largest column sum of magnitudes (column j is stored row j).
  double anorm = 0;
  // The norm has to be taken before dgetrf replaces the matrix by its factors, as dgecon needs the
  // norm of the original. Column sums of 3 and 5 give 5.
  for (int j = 1; j <= n; ++j) {
    double sum = 0;
    for (int i = 1; i <= n; ++i) sum += std::fabs(work.A(j, i));
    anorm = std::max(anorm, sum);
  }
  const int info = LAPACKE_dgetrf(LAPACK_COL_MAJOR, n, n, work.A.elements(), n,
                                  work.pivots.data + 1);
  double rcond = 0;
  if (info != 0) {
    debug_line("DGETRF returns Ierr=%d\n", info);
    if (info > 0) singular_trap(info);
  }
  if (info == 0) LAPACKE_dgecon(LAPACK_COL_MAJOR, 'O', n, work.A.elements(), n, anorm, &rcond);
  debug_line("%s Reciprocal condition number = %g  ", title, rcond);
  // The test avoids a division by zero for a singular matrix; an rcond of 1e-8 prints as 1e+08.
  if (rcond > 0)
    debug_line("%s Condition number = %g\n", title, 1 / rcond);
  else
    debug_line("\n");
  return rcond;
}

void MasterMatrix::show_modes(SpectrumWork& work, const char* title, bool preconditioned) {
  TRACE_ROUTINE("MasterMatrix::show_modes");
  debug_line("SHOW_MODES %s\n", title);
  FSparseMatrix copy;
  const SparseMatrix* A = diagnostic_matrix(copy, preconditioned);
  if (!A || A->nrows() == 0) return;
  const int n = A->nrows();
  A->to_dense(work.A, 0);
  work.real.resize(n, -1);
  work.imaginary.resize(n, -1);
  // Eigenvalues alone are asked for, hence the null eigenvector arrays with leading dimension 1.
  const int info = LAPACKE_dgeev(LAPACK_COL_MAJOR, 'N', 'N', n, work.A.elements(), n,
                                 work.real.data + 1, work.imaginary.data + 1, nullptr, 1,
                                 nullptr, 1);
  if (info != 0) debug_line("DGEEV returns Ierr=%d\n", info);
  sort_modes(work);
  if (FILE* file = trace_record->debug_file) {
    work.real.print(file, "LambdaR", 10, 10);
    work.imaginary.print(file, "LambdaI", 10, 10);
    if (flush_debug) fflush(file);
  }
  if (info > 0) singular_trap(info);
}

// Sorts by ascending modulus, exchanging real and imaginary parts together so that each eigenvalue
// stays whole: 3+4i (modulus 5) comes after -2 (modulus 2). The cost grows with the square of the
// count or worse, which suits small systems.
void MasterMatrix::sort_modes(SpectrumWork& work) {
  DVector& re = work.real;
  DVector& im = work.imaginary;
  auto modulus = [&](int i) { return std::hypot(re[i], im[i]); };
  for (int p = 1; p <= re.length; ++p)
    for (int q = p + 1; q <= re.length; ++q)
      if (modulus(q) < modulus(p)) {
        std::swap(re[p], re[q]);
        std::swap(im[p], im[q]);
      }
}
