// The growable work storage of one evaluator: argument frames of user-function calls, the
// values of SUM indices and common subexpressions, scratch vectors. Kept apart from the
// evaluator's declaration so that the lower folders that call the evaluator need not see
// the vector families. Everything grows on demand and keeps its capacity while it lives.
#pragma once

#include <deque>

#include "dense/DMatrixV.h"
#include "geometry/DPoint3Vector.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/LVector.h"

struct EvaluatorStore {
  DVector2 arg_frames;      // argument values per active call depth
  DVector else_values;      // ELSE values of a basis-array IF
  DVector2 work_vectors;    // scratch vectors, the first work_vectors_used in use
  int work_vectors_used = 0;
  DVector cse_values;       // single-valued common subexpressions by number
  DVector sum_values;       // SUM index values by number
  DPoint3Vector work_points;  // vector-valued common subexpressions by number
  DVector2 ba_vectors;      // array-valued common subexpressions by number
  DVector slice_work;       // one variable's coefficient slice of the cell
  DMatrixV work_matrices;   // scratch matrices of the Jacobian forms, the first used in use
  int work_matrices_used = 0;
  // Work vectors and pivot lists of the array and matrix values, the first ..._used in use.
  // Deques, so that a vector held while a nested value takes another never moves.
  std::deque<DVector> array_vectors;
  int array_vectors_used = 0;
  std::deque<LVector> pivot_vectors;
  int pivot_vectors_used = 0;

  EvaluatorStore() = default;
  EvaluatorStore(const EvaluatorStore&) = delete;
  EvaluatorStore& operator=(const EvaluatorStore&) = delete;
  ~EvaluatorStore() { work_matrices.release_all(true); }
};
