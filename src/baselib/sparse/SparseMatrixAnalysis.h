// Analyses of a sparse matrix beside its factorisations: the symmetry test that decides the
// Krylov solver's method, the row sum of squares, two symbolic fill-in builders for
// incomplete factorisations of higher level, and a power iteration for the dominant
// eigenvalue of A or the largest singular value through A^T A.
#pragma once

#include <atomic>

class DVector;
class DVectorPool;
class RANTABLE;
class ServiceThreadVector;
class SparseMatrix;

namespace sparse_analysis {

// Sum of a_ic^2 over the stored pairs of row i with c below limit (0: all), extended.
double row_sumsq(const SparseMatrix& A, int row, int limit);

// True when rows and columns first..first+count-1 (first 0: 1; count 0: to the last row) are
// symmetric within the tolerance: every pair (c, a) of a row i, apart from pairs with both c
// and i below first and columns beyond the last row, has its mirror a_ci within t |row i|,
// or no stored mirror and |a| within that bound. An empty mirror row fails the test. One pass
// with a cursor per row; nothing is built.
bool check_symmetry(const SparseMatrix& A, int first, int count, double tolerance);
// The same test restricted to the pairs of rows from..to (clipped to the tested range), so
// that blocks of rows can be tested on different threads (the matrix is only read); false
// also as soon as *stop is seen set (checked every 1024 rows), when stop is given.
bool check_symmetry_rows(const SparseMatrix& A, int first, int count, double tolerance, int from,
                         int to, const std::atomic<bool>* stop = nullptr);
// check_symmetry with the rows tested in chunks on the team (when it has two or more workers
// and the matrix at least SparseMatrix::parallel_rows rows; else on the caller): the same
// answer, a chunk stopping once another has found a pair that fails. With mirrored given, a
// test of the whole matrix answering true also says whether every pair off the diagonal
// (within the rows) found its mirror stored, the pattern symmetric (on rows whose columns
// ascend, which the test assumes). *mirrored is false whenever the test did not find that.
bool check_symmetry_team(const SparseMatrix& A, int first, int count, double tolerance,
                         ServiceThreadVector* team, bool* mirrored = nullptr);

// out becomes A's pattern widened by envelope fill: (i, j) is added (as 0.0) when some row k
// between A's first column of row i and i already holds column j; A's own entries keep their
// values. Quadratic in the row envelope: for small or banded systems. Reports progress
// through out's hooks ("Matrix Fill-in").
void fill_in(SparseMatrix& out, const SparseMatrix& A);

// out becomes A's pattern plus the fill of level at most limit (the level of a fill entry
// being one more than the larger of the two levels that create it; A's entries have level
// 0), values of A and 0.0 for fill. Reports progress through out's hooks.
void fill_in_levels(SparseMatrix& out, const SparseMatrix& A, int limit);

// Power iteration for the dominant eigenvalue of A (ata: the largest singular value, signed
// by q . r of the last step). The start vector is p_i = a ranf + b (a != 0; table null: the
// process's own table) or (b, -b, b, ...). At most 100 steps, until the estimate changes by
// at most |d| tolerance. When s is given it receives (A p) / p element-wise (ata: the square
// roots of (A^T A p) / p). Vectors come from the pool. An error inside the iteration writes
// "CAUGHT EXCEPTION IN BIG_EIGEN. RETURN R1=%g\n" to the thread's log and returns the last
// estimate.
double big_eigen(SparseMatrix& A, DVectorPool& pool, RANTABLE* table, bool ata, DVector* s,
                 double a, double b, double tolerance);

}  // namespace sparse_analysis
