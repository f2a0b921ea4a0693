// The thickness of a layer at its top sheet's nodes, tested before the layer is filled: a
// top surface that dips below the bottom one inside a region (where no sidewall sample sees
// it) would leave a shell turned inside out there.
#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"

void DomainSpec::check_thickness(int k, Evaluator& evaluator) {
  TRACE_ROUTINE("DomainSpec::check_thickness");
  if (axial || k < 1 || k >= sheetdomains.count || k > layerdomains.count) return;
  if (k + 1 >= static_cast<int>(sheetmeshes.size()) || !sheetmeshes[static_cast<size_t>(k + 1)]) return;
  const CompMesh& top = *sheetmeshes[static_cast<size_t>(k + 1)];
  const Domain& Qb = sheetdomains[k];
  const Domain& Qt = sheetdomains[k + 1];
  const Domain& L = layerdomains[k];
  const double fuzz = tolerances.fuzz;
  for (int i = 1; i <= top.nnodes; ++i) {
    if (!top.node_live(i) || top.nodekind[i] != EntityKind::Interior) continue;
    const DPoint3& p = top.pos[i];
    const int rb = Qb.find_region(p.x, p.y);
    if (rb <= 0) continue;
    const int lr = L.find_region(p.x, p.y);
    if (lr <= 0 || !L.regions || (*L.regions)[lr].kind == pinchedreg) continue;
    const double thickness =
        sheet_height(Qt, top.nbdid[i], p.x, p.y, evaluator) - sheet_height(Qb, rb, p.x, p.y, evaluator);
    if (thickness < -fuzz) layer_crossing(k, DPoint2{p.x, p.y}, are_crossed);
  }
}
