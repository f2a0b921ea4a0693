// Per-thread complex scratch record: its release and the per-thread access.
#include "dense/ComplexMathWork.h"

#include "base/ThreadTable.h"

// Empties the members but not the record itself; ThreadWorkRecord::release calls this after
// nulling the slot, then deletes the record.
void ComplexMathWork::release() {
  work_matrix.Release();
  work_matrix2.Release();
  work_matrix3.Release();
  work.release();
  work2.release();
  work3.release();
  index.release();
  index2.release();
  index3.release();
}

ComplexMathWork& complex_math_work(ThreadRecord* record) {
  return ComplexMathWorkRecord::get(record);
}

// A caller the thread table does not know gets the main thread's scratch, because the lookup falls
// back to that record.
ComplexMathWork& current_complex_math_work() {
  return complex_math_work(find_thread_record(-1));
}

// References obtained earlier dangle after this; the next complex_math_work call builds a new,
// empty record.
void release_complex_math_work(ThreadRecord* record) { ComplexMathWorkRecord::release(record); }

void release_current_complex_math_work() { release_complex_math_work(find_thread_record(-1)); }
