// The smoothing of a freshly meshed domain: relaxation of the node positions, then rounds of
// subdivision of oversized triangles and diagonal swaps, each followed by relaxation, with
// the interior node spacings refreshed from the border before every round.
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront2d.h"
#include "problem/PDEData.h"

int NodeFront2d::relax_hooks(int kind, const treeVECTOR& surfaces, const treeVECTOR& gradients,
                             Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::relax_hooks");
  CompMesh& m = *target;
  m.hookrelax = 1;
  // Regions aligned with the previous sheet of a layered domain keep their copied cells;
  // plane domains have none.
  const LVector skip;
  auto stopped = [&] { return job.stop_code.load() > 0; };
  auto relax = [&] { m.run_relaxation(kind, m.nodescale, surfaces, gradients, evaluator, 0.01, skip); };
  relax();
  int passes = 5, total = 0;
  for (;;) {
    for (int n = 1; n <= m.nnodes; ++n) {
      if (!m.node_live(n) || m.nodekind[n] != EntityKind::Interior) continue;
      region = m.nbdid[n] >= 1 ? m.nbdid[n] : 1;
      if (domain && domain->regions && region <= domain->regions->count)
        featureparams.copy((*domain->regions)[region].spaces);
      double s = 0;
      if (fspace_feature2(s, m.pos[n], evaluator)) m.nodescale[n] = s;
    }
    if (!domain) break;
    const int changed = m.scan_legs2(skip);
    total += changed;
    if (changed < 1) break;
    relax();
    if (stopped()) break;
    if (--passes == 0) break;
  }
  if (stopped()) {
    m.hookrelax = 0;
    return 0;
  }
  if (total > 0) m.mesh_compress(319, 0);
  m.hookrelax = 0;
  return total;
}

int NodeFront2d::relax_hooks(int kind, Evaluator* evaluator) {
  if (!domain) {
    const treeVECTOR none;
    return relax_hooks(kind, none, none, evaluator);
  }
  return relax_hooks(kind, domain->sheetreg, domain->gradsheet, evaluator);
}
