// The smoothed initial values of a time run (SELECT SMOOTHINIT): every ordinary field
// variable is replaced by its fit with a smoothing of length SMOOTHDIST, which takes the
// sharp edges off a discontinuous start that the first steps could not resolve.
#include <cmath>
#include <cstdio>

#include "base/BString.h"
#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "solve/InitialVal.h"

namespace {

// 0.1 sqrt(cells / S), S the sum over the cells of 1 / l^2 for the distances l between
// consecutive nodes of each cell's node list; 0 when S is 0 (no smoothing then).
double smoothing_distance(const PDEData& p) {
  const CompMesh& mesh = *p.mesh;
  const int d = p.dimension;
  double S = 0;
  int cells = 0;
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    ++cells;
    for (int i = 1; i <= d && i + 1 <= mesh.nodix.J; ++i) {
      const DPoint3 &a = mesh.pos[mesh.nodix(c, i)], &b = mesh.pos[mesh.nodix(c, i + 1)];
      const double l2 = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
      if (l2 > 0) S += 1 / l2;
    }
  }
  return S > 0 ? 0.1 * std::sqrt(cells / S) : 0;
}

// Frees a tree made here on every way out.
struct TreeScope {
  Tree* t;
  ~TreeScope() { Free_Tree(&t); }
};

}  // namespace

void InitialVal::smoothinit(PDEData& p, Evaluator& E) {
  TRACE_ROUTINE("InitialVal::smoothinit");
  if (!p.time_dependent || !p.settings.SMOOTHINIT || !p.mesh) return;
  SelectorSettings& s = p.settings;
  if (s.SMOOTHDIST < 0) s.SMOOTHDIST = smoothing_distance(p);
  char line[96];
  BString value;
  format_significant(value, p.DIGITS, true, false, s.SMOOTHDIST);
  snprintf(line, sizeof line, smoothdist_text, value.c_str());
  p.log_elapsed_time(line);
  if (s.SMOOTHDIST <= 0) return;
  TreeScope distance{new Tree(treeop::varble, 1)};
  Tree::make_constant(distance.t, s.SMOOTHDIST);
  SolutionSet& u = *E.solution;
  for (int v = 1; v <= p.variable_count; ++v) {
    if (p.variables[v].moved_coordinate != 0) continue;
    TreeScope value{new Tree(treeop::varble, v)};
    Fit::fit_matrix(p, 0, distance.t, v, p.dimension > 1);
    Fit::fit_field(p, u.nodal[v], 0, {value.t}, v, true);
  }
}
