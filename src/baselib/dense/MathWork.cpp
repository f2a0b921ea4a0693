// Per-thread scratch records: creation on first use and release.
#include "dense/MathWork.h"

#include "base/ThreadTable.h"

// Empties the members but leaves the record itself in place, so they can be filled again.
void MathWork::release() {
  work_matrix.Release();
  eigenvectors.Release();
  matrix_copy.Release();
  jacobi_diagonal.release();
  jacobi_increments.release();
  eigenvalues.release();
  pivot_used.release();
  pivot_rows.release();
  pivot_columns.release();
  work.release();
  work2.release();
}

MathWork& math_work(ThreadRecord* record) { return MathWorkRecord::get(record); }

MathWork& current_math_work() { return math_work(find_thread_record(-1)); }

void release_math_work(ThreadRecord* record) { MathWorkRecord::release(record); }

// The record itself is freed too, so a reference obtained earlier from current_math_work must not
// be used afterwards.
void release_current_math_work() { release_math_work(find_thread_record(-1)); }
