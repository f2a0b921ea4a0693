// One layer of the 3D mesh: its vertical edges, its sidewall face meshes (and the images of
// periodic ones), then the tetrahedra of every include region between the layer's sheets.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "problem/PDEData.h"

void DomainSpec::grid_layer(CompMesh& mesh3, int k, Evaluator& ev) {
  TRACE_ROUTINE("DomainSpec::grid_layer");
  if (k < 1 || k > layerdomains.count) return;
  grid_vedges(mesh3, k, ev);
  grid_layer_faces(mesh3, k, ev);
  const Domain& L = layerdomains[k];
  for (int r = 1; L.regions && r <= L.regions->count; ++r) {
    if (!fills(k, r)) continue;
    grid_layer_region(mesh3, k, r, ev);
    if (problem && problem->stop_code.load() > 0) return;
  }
  if (!problem) return;
  const std::string label = layer_label(k);
  DoPlot::status_mesh(*problem, &mesh3, 0, label.c_str(), 0, k, 0, 0, 0);
  if (layer_debug(mesh3) != 0 || problem->run_mode) problem->pause_quit(label.c_str(), 1);
}

int DomainSpec::top_surface(int k) const {
  // A revolution that turns the full circle closes on its first surface.
  constexpr double full_turn = 2 * 3.14159265358979323846;
  const size_t top = static_cast<size_t>(k);  // the angle of surface k + 1
  if (axial && top < axiangle.size() && axiangle[top] > 0.999 * full_turn) return 1;
  return k + 1;
}

std::string DomainSpec::layer_label(int k) const {
  char text[160];
  if (k >= 1 && k <= layernames.length() && layernames[k].length() > 0)
    snprintf(text, sizeof text, "Layer %d '%s'", k, layernames[k].c_str());
  else
    snprintf(text, sizeof text, "Layer %d  ", k);
  return text;
}

int DomainSpec::layer_debug(const CompMesh& mesh3) const {
  const int level = problem ? problem->getdbflag("DOMAIN") : 0;
  return std::max(level, static_cast<int>(mesh3.debug_compmesh));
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
