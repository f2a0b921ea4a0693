// An evaluator borrowed from a thread's pool for the life of a scope: taken, bound to a mesh
// and a solution at a time, and given back when the scope ends on any path, so that an
// error leaves the pool as it was. Declare several in borrowing order: they are returned
// innermost first, as the pool requires.
#pragma once

#include "mesh/CoreMesh.h"
#include "problem/Evaluator.h"

class BorrowedEvaluator {
public:
  BorrowedEvaluator(int thread_index, const CoreMesh& mesh, SolutionSet* set, double at_time)
      : e_(Evaluator::get_mesh_evaluator(mesh, set, thread_index, at_time)) {}
  ~BorrowedEvaluator() { Evaluator::release_evaluator(e_); }
  BorrowedEvaluator(const BorrowedEvaluator&) = delete;
  BorrowedEvaluator& operator=(const BorrowedEvaluator&) = delete;

  Evaluator& operator*() const { return *e_; }
  Evaluator* operator->() const { return e_; }
  Evaluator* get() const { return e_; }

private:
  Evaluator* e_;
};
