// Per-thread scratch records: creation on first use and release.
#include "MathWork.h"

#include <memory>

#include "ThreadTable.h"

// Keeps one set of scratch matrices and vectors per thread record, created on first request and
// returned again by later ones. Releasing it empties the slot, so the next request builds a new
// set.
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

MathWork& math_work(ThreadRecord* record) {
  // A reference, so the assignment below stores into the record itself.
  void*& slot = record->work[math_work_slot];
  if (!slot) slot = std::make_unique<MathWork>().release();
  return *static_cast<MathWork*>(slot);
}

MathWork& current_math_work() { return math_work(find_thread_record(-1)); }

void release_math_work(ThreadRecord* record) {
  void*& slot = record->work[math_work_slot];
  if (!slot) return;
  std::unique_ptr<MathWork> work(static_cast<MathWork*>(slot));
  // The slot is emptied first; the unique_ptr then deletes the object on return, which ends
  // references from math_work.
  slot = nullptr;
  work->release();
}

void release_current_math_work() { release_math_work(find_thread_record(-1)); }
