// The volume of one layer between its bottom and top sheet meshes: the emptiness test of the
// 3D mesh driver and the 3D front's measure of progress.
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "symbolic/Metric.h"

double DomainSpec::layer_volume(int k, Evaluator& ev) {
  TRACE_ROUTINE("DomainSpec::layer_volume");
  if (k < 1 || k >= sheetdomains.count || k > layerdomains.count) return 0;
  if (k + 1 >= static_cast<int>(sheetmeshes.size())) return 0;
  const CompMesh* top = sheetmeshes[static_cast<size_t>(k + 1)];
  if (!top) return 0;
  const Domain& L = layerdomains[k];
  const Domain& Qb = sheetdomains[k];
  const Domain& Qt = sheetdomains[k + 1];
  const Domain* D3 = d3();
  const Metric* metric = problem ? problem->metric : nullptr;
  double volume = 0;
  for (int c = 1; c <= top->ncells; ++c) {
    if (!top->cell_live(c)) continue;
    const DPoint3& a = top->pos[top->nodix(c, 1)];
    const DPoint3& b = top->pos[top->nodix(c, 2)];
    const DPoint3& d = top->pos[top->nodix(c, 3)];
    DPoint3 C{(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3};
    if (axial && metric) C = metric->from_cartesian(C);
    const int r = L.find_region(C);
    const int R = r >= 1 ? layer_brick(k, r) : 0;
    if (!D3 || !D3->regions || R < 1 || R > D3->regions->count || (*D3->regions)[R].kind != includereg) continue;
    if (axial) {
      // A revolved layer: the centroid's revolved-frame length times the angle between the
      // surfaces, a positive measure of the layer (not its volume).
      volume += std::sqrt(C.x * C.x + C.y * C.y + C.z * C.z) * (Qt.zmax - Qb.zmax);
      continue;
    }
    // The plan area: the thickness is measured vertically, so a sloping top cell counts by
    // its footprint.
    const double area = 0.5 * std::fabs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
    const double zt = sheet_height(Qt, top->cellreg[c], C.x, C.y, ev);
    const double zb = sheet_height(Qb, Qb.find_region(C), C.x, C.y, ev);
    volume += area * (zt - zb);
  }
  return volume;
}
