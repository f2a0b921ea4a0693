// The start of the subspace iteration: the first eigenvalue estimates and the starting
// vectors of the solution sets "eigu" (sines over the mesh's box, a constant, or random
// numbers at the nodes).
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "eval/VariableSetList.h"
#include "math/RANTABLE.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "solve/InitialVal.h"
#include "symbolic/Formulas.h"

namespace {

constexpr double half_pi = 1.5707963267948966;

struct Box {
  double lo[3] = {0, 0, 0};
  double extent[3] = {1, 1, 1};
};

Box node_box(const CompMesh& mesh) {
  Box b;
  double hi[3] = {0, 0, 0};
  bool first = true;
  for (int n = 1; n <= mesh.nnodes; ++n) {
    if (!(mesh.nodeflags[n] & NodeFlag::LIVE)) continue;
    const double x[3] = {mesh.pos[n].x, mesh.pos[n].y, mesh.pos[n].z};
    for (int k = 0; k < 3; ++k) {
      if (first || x[k] < b.lo[k]) b.lo[k] = x[k];
      if (first || x[k] > hi[k]) hi[k] = x[k];
    }
    first = false;
  }
  for (int k = 0; k < 3; ++k) b.extent[k] = hi[k] > b.lo[k] ? hi[k] - b.lo[k] : 1;
  return b;
}

double trig_value(const Box& b, const DPoint3& x, int j, int dimension) {
  const double at[3] = {x.x, x.y, x.z};
  double v = 1;
  for (int k = 0; k < std::max(1, std::min(dimension, 3)); ++k) v *= std::sin((at[k] - b.lo[k]) * j * half_pi / b.extent[k]);
  return v;
}

}  // namespace

void InitialVal::init_eigen(PDEData& p, Evaluator& E) {
  TRACE_ROUTINE("InitialVal::init_eigen");
  if (!p.eigu || !p.mesh) return;
  CompMesh& mesh = *p.mesh;
  const int m = std::min(p.working_subspace, p.eigu->count);
  const Tree* estimate = p.formulas && p.formulas->initial_lambda.length >= 1 ? p.formulas->initial_lambda[1] : nullptr;
  if (p.eigen_real.size() < static_cast<size_t>(m) + 1) p.eigen_real.resize(static_cast<size_t>(m) + 1, 0);
  if (p.eigen_imag.size() < static_cast<size_t>(m) + 1) p.eigen_imag.resize(static_cast<size_t>(m) + 1, 0);
  const int mode_before = p.current_mode;
  struct RestoreMode {
    PDEData& p;
    int mode;
    ~RestoreMode() { p.current_mode = mode; }
  } restore{p, mode_before};
  int fields = 0;
  for (int v = 1; v <= p.variables.count(); ++v) fields += p.variables[v].is_global ? 0 : 1;
  for (int j = 1; j <= m; ++j) {
    p.current_mode = j;
    p.eigen_real[static_cast<size_t>(j)] = estimate ? E.eval_root(estimate) : 1;
    p.eigen_imag[static_cast<size_t>(j)] = 0;
    SolutionSet& set = (*p.eigu)[j];
    if (set.nodal.length < fields) set.nodal.Resize(fields, fields);
    for (int v = 1; v <= fields; ++v) {
      set.nodal[v].resize(mesh.meshdof, -1);
      set.nodal[v].fill(0.0);
    }
  }
  // A start without its own content draws from the job's random table (seeded by
  // RANDOM_SEED), else from a table seeded with the seed, so a run repeats.
  RANTABLE local;
  local.seed(static_cast<uint32_t>(p.settings.RANDOM_SEED));
  RANTABLE& random = p.random && p.settings.random_seed_given ? *p.random : local;
  const Box box = node_box(mesh);
  const bool trig = p.settings.TRIGINIT != 0, one = p.settings.ONEINIT != 0;
  for (int v = 1; v <= fields; ++v)
    for (int j = 1; j <= m; ++j) {
      DVector& u = (*p.eigu)[j].nodal[v];
      for (int n = 1; n <= mesh.nnodes; ++n) {
        if (!(mesh.nodeflags[n] & NodeFlag::LIVE)) continue;
        const int a = mesh.nodecoflist.length >= 1 && n <= mesh.nodecoflist[1].length ? mesh.nodecoflist[1][n] : 0;
        if (a < 1 || a > u.length) continue;
        // ONEINIT keeps the constant in set 1 only: the same constant in every set would
        // make the subspace rank one and the reduced pencil singular. The other sets start
        // from the sines.
        if (trig || (one && j > 1)) u[a] = trig_value(box, mesh.pos[n], j, p.dimension);
        else if (one) u[a] = m;
        else u[a] = random.ranf();
      }
    }
}
