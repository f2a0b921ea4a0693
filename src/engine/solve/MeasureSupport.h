// Small services the error measures share: the problem's mesh, a variable's basis order, the
// domain length scale, the collection of the measured equation groups, and an evaluator
// borrowed from the calling thread's pool for the length of a scope.
#pragma once

#include "problem/Evaluator.h"
#include "vector/NVector.h"

class CompMesh;
class PDEData;
class SolutionSet;

namespace measure_support {

// The problem's computational mesh; an internal error when it has none.
CompMesh& mesh_of(PDEData& p);
// The basis order of field variable v: the order selection's, else the record's, else the
// mesh's.
int variable_order(const PDEData& p, int v);
// The length scale L of the small-cell cutoff: the largest extent of the mesh's bounding box
// (1 when the mesh has no extent).
double length_scale(const PDEData& p);
// The active variable and equation lists become those of the groups of the set (null: the
// lists stay).
void collect_groups(PDEData& p, const NVector* groups);

// An evaluator of the calling thread bound to the mesh, the set and a time; released on
// every way out of the scope.
struct EvaluatorScope {
  Evaluator* evaluator;
  EvaluatorScope(const CompMesh& mesh, SolutionSet* set, double time);
  ~EvaluatorScope();
  EvaluatorScope(const EvaluatorScope&) = delete;
  EvaluatorScope& operator=(const EvaluatorScope&) = delete;
};

}  // namespace measure_support
