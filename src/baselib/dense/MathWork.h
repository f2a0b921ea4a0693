// Per-thread scratch of the dense solvers: work vectors, pivot lists and work matrices hung
// on the thread record, created on first use and kept between uses so that repeated solves
// of one size allocate nothing.
#pragma once

#include "dense/DMatrix.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "base/ThreadRecord.h"
#include "base/ThreadWorkRecord.h"

// The members, all empty and unbound until used. A routine that takes a member must not call
// another routine that uses the same member; the users below are disjoint.
struct MathWork {
  DVector work;               // free for callers
  DVector work2;              // free for callers
  LVector pivot_used;         // Invert
  LVector pivot_rows;         // Invert
  LVector pivot_columns;      // Invert
  DVector jacobi_diagonal;    // Jacobi: accumulated diagonal
  DVector jacobi_increments;  // Jacobi: diagonal increments
  DVector eigenvalues;        // InverseRoot
  DMatrix work_matrix;        // free for callers
  DMatrix eigenvectors;       // InverseRoot
  DMatrix matrix_copy;        // InverseRoot

  // Frees every member's storage (on the calling thread's tally): the three matrices, the
  // three scratch vectors, the pivot lists, then the two work vectors.
  void release();
};

// The thread-record work slot that holds a thread's MathWork (null until first use).
constexpr int math_work_slot = 0;
using MathWorkRecord = ThreadWorkRecord<MathWork, math_work_slot>;

// That thread's MathWork, created on first use.
MathWork& math_work(ThreadRecord* record);
// The calling thread's MathWork, created on first use.
MathWork& current_math_work();
// Releases every member, frees the record and nulls the thread's pointer; nothing when absent.
void release_math_work(ThreadRecord* record);
void release_current_math_work();
