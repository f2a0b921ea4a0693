// Column matrix: a general square matrix stored by columns (stored row j is matrix column j),
// with the column-oriented LU factorisation and solve whose long column updates use a worker team.
#pragma once

#include <cstdint>
#include <cstdio>

#include "dense/DMatrix.h"

class DVector;
class LVector;
class ServiceThreadVector;

// Matrix element (i, j) is the stored element (j, i); the order n is the number of stored
// rows, which must equal the stored columns. `team` is borrowed, never owned.
class DColMatrix : public DMatrix {
public:
  ServiceThreadVector* team = nullptr;

  // Empty storage, no team; also sets the process-wide minimum thread length back to its
  // initial 100.
  DColMatrix();

  void set_team(ServiceThreadVector* workers) { team = workers; }
  // Matrix element (i, j).
  double& element(int i, int j) { return (*this)(j, i); }
  double element(int i, int j) const { return (*this)(j, i); }

  // y[i] += a x[i] for i = 1 .. count (1-based arrays). With a team of more than one worker
  // the range is split over the team ("DColMatrix::daxpy"); otherwise a serial loop. Nothing
  // is done when count <= 0 or a is 0.
  static void daxpy(int count, const double* x, double* y, ServiceThreadVector* team, double a);

  // In-place LU factorisation with partial pivoting by columns; ipvt (resized to n) receives
  // the pivot rows. Returns 0, or the index k of the last zero pivot (that column is left
  // unreduced). An elimination step whose column updates are longer than the minimum thread
  // length runs them on `team` (when it has more than one worker) in one service, each worker
  // updating its slice of rows in every column; the factors equal the serial ones bit for bit.
  // A matrix that is not square raises "MATRIX DIMENSION ERROR".
  int factor(LVector& ipvt);
  // b = A^-1 b from the factors and pivots of factor. b and ipvt must have length n, else
  // "SIZE MISMATCH".
  void solve(DVector& b, const LVector& ipvt) const;
  // factor, then solve when it returned 0; returns factor's result. b is checked before the
  // matrix is touched and is left as it was when the matrix is singular.
  int factor_solve(DVector& b, LVector& ipvt);
  // The title and a line break, then the matrix (i, j) in column blocks of per_block: a head
  // line of column numbers, an '=' rule, and one line "%6d|" + elements per row.
  void print(FILE* file, const char* title, int digits, int per_block) const;

  // The process-wide minimum thread length: factor sends a column update to the team only
  // when it is longer than this. Initially 100; the "MINTHREAD" selector sets it.
  static int32_t min_thread_length();
  static void set_min_thread_length(int32_t length);

private:
  void check_square() const;
};
