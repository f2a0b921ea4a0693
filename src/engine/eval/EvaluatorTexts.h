// Texts and small scope guards shared by the evaluator's source files (scalar, vector and
// operator evaluation); the evaluator's own internal header.
#pragma once

#include "dense/DMatrix.h"
#include "eval/EvaluatorStore.h"
#include "geometry/DPoint3Vector.h"
#include "problem/Evaluator.h"
#include "vector/DVector.h"

namespace eval_texts {
inline constexpr const char* normal = "NORMAL must be Evaluated on a Boundary.";
inline constexpr const char* tangential = "TANGENTIAL must be Evaluated on a Boundary.";
inline constexpr const char* illegal_cse_index = "Illegal common subexpression index";
inline constexpr const char* illegal_cse_reference = "Illegal common subexpression reference";
inline constexpr const char* discontinuity =
    "WARNING: A discontinuity has been detected in computing a Jacobian Matrix.\nThis can cause instability or slow "
    "execution.\n";
}  // namespace eval_texts

// Keeps the evaluator's current node pointing at the node being evaluated while a routine
// runs, and puts the caller's back.
struct CurrentNode {
  Evaluator& e;
  const Tree* saved;
  CurrentNode(Evaluator& ev, const Tree* node) : e(ev), saved(ev.current) { ev.current = node; }
  ~CurrentNode() { e.current = saved; }
  CurrentNode(const CurrentNode&) = delete;
  CurrentNode& operator=(const CurrentNode&) = delete;
};

// The one discontinuity test of every IF form checked while Jacobians are built: the
// magnitudes of the two branches differ by more than 0.001 of their sum.
inline bool branches_differ(double then_magnitude, double else_magnitude) {
  const double d = then_magnitude - else_magnitude;
  return (d < 0 ? -d : d) > 0.001 * (then_magnitude + else_magnitude);
}

// Grows a store indexed by number to hold entry k (capacity rounded up to a multiple of
// step), new entries zero.
template <class V>
void grow_store(V& v, int k, int step) {
  if (v.length >= k) return;
  const int old = v.length;
  v.resize(k, (k + step - 1) / step * step);
  for (int i = old + 1; i <= k; ++i) v[i] = {};
}

// One slot of the evaluator's work-vector stack, taken for the guard's lifetime. The stack's
// headers move when it grows, so routines that hold slots across nested calls make room first
// (Evaluator::reserve_work).
struct Evaluator::WorkVector {
  Evaluator& e;
  DVector& v;
  explicit WorkVector(Evaluator& ev) : e(ev), v(take(ev)) {}
  ~WorkVector() { --e.store->work_vectors_used; }
  static DVector& take(Evaluator& ev) {
    const int n = ev.store->work_vectors_used + 1;
    if (ev.store->work_vectors.length < n) ev.store->work_vectors.Resize(n, 0);
    ev.store->work_vectors_used = n;
    return ev.store->work_vectors[n];
  }
};

// One matrix of the evaluator's work-matrix stack (the matrices themselves never move).
struct WorkMatrix {
  EvaluatorStore& s;
  DMatrix& m;
  explicit WorkMatrix(EvaluatorStore& store) : s(store), m(take(store)) {}
  ~WorkMatrix() { --s.work_matrices_used; }
  WorkMatrix(const WorkMatrix&) = delete;
  WorkMatrix& operator=(const WorkMatrix&) = delete;
  static DMatrix& take(EvaluatorStore& store) {
    const int n = store.work_matrices_used + 1;
    if (store.work_matrices.limit() < n) store.work_matrices.extend(n);
    if (store.work_matrices.length < n) store.work_matrices.length = n;
    store.work_matrices_used = n;
    return *store.work_matrices.slot(n);
  }
};
