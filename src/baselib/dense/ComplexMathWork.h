// Per-thread scratch of the complex dense code: index lists, complex work vectors and complex
// work matrices hung on the thread record, created on first use and kept between uses.
#pragma once

#include "dense/DComplexMatrix.h"
#include "vector/DComplexVector.h"
#include "vector/LVector.h"
#include "base/ThreadRecord.h"
#include "base/ThreadWorkRecord.h"

// The members, all empty and unbound until used, all free for callers. A routine that takes a
// member must not call another routine that uses the same member.
struct ComplexMathWork {
  LVector index;
  LVector index2;
  LVector index3;
  DComplexVector work;
  DComplexVector work2;
  DComplexVector work3;
  DComplexMatrix work_matrix;
  DComplexMatrix work_matrix2;
  DComplexMatrix work_matrix3;

  // Frees every member's storage (on the calling thread's tally): the three matrices, the
  // three vectors, then the three index lists.
  void release();
};

// The thread-record work slot that holds a thread's ComplexMathWork (null until first use).
constexpr int complex_math_work_slot = 2;
using ComplexMathWorkRecord = ThreadWorkRecord<ComplexMathWork, complex_math_work_slot>;

// That thread's ComplexMathWork, created on first use.
ComplexMathWork& complex_math_work(ThreadRecord* record);
// The calling thread's ComplexMathWork, created on first use.
ComplexMathWork& current_complex_math_work();
// Releases every member, frees the record and nulls the thread's pointer; nothing when absent.
void release_complex_math_work(ThreadRecord* record);
void release_current_complex_math_work();
