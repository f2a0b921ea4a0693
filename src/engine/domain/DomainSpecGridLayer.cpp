// One layer of the 3D mesh: its vertical edges, its sidewall face meshes (and the images of
// periodic ones), then the tetrahedra of every include region between the layer's sheets.
#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "problem/NotBuilt.h"

void DomainSpec::grid_layer(CompMesh& mesh3, int k, Evaluator& ev) {
  TRACE_ROUTINE("DomainSpec::grid_layer");
  if (k < 1 || k > layerdomains.count) return;
  grid_vedges(mesh3, k, ev);
  grid_layer_faces(mesh3, k, ev);
  const Domain& L = layerdomains[k];
  for (int r = 1; L.regions && r <= L.regions->count; ++r)
    if (fills(k, r)) NotBuilt::stop("The 3D layer mesher (the region step of grid_layer)");
}

int DomainSpec::layer_brick(int k, int r) const {
  if (k < 0 || k >= static_cast<int>(layeregmap.size())) return 0;
  const auto& row = layeregmap[static_cast<size_t>(k)];
  return r >= 0 && r < static_cast<int>(row.size()) ? row[static_cast<size_t>(r)] : 0;
}

bool DomainSpec::fills(int k, int r) const {
  if (k < 1 || k > layerdomains.count) return false;
  const Domain& L = layerdomains[k];
  if (!L.regions || r < 1 || r > L.regions->count) return false;
  const Region& R = (*L.regions)[r];
  // Void and pinched regions, and regions without a brick, have no volume to fill.
  return R.kind == includereg && !R.void_flag && layer_brick(k, r) >= 1;
}
