// The 3D mesh driver of a layered domain: every extrusion surface meshed as a sheet in its own
// plan coordinates, the sheets made to agree with each other (spacings, shared edges,
// pinch-outs, proximity), their nodes copied into the problem's 3D mesh, and every layer
// filled between its two sheets, and the filled mesh completed.
#include <algorithm>
#include <memory>

#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "domain/Face.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// NGRID as the script selected it, else the record's preset.
int grid_density(const PDEData& p, const Domain& d) {
  return p.settings.NGRID > 0 ? p.settings.NGRID : d.selectors.NGRID;
}

// The mesh's axis byte for the problem's axis character ('x' 1, 'y' 2, none 0).
uint8_t axis_byte(char axis) { return axis == 'x' ? 1 : axis == 'y' ? 2 : 0; }

// Whether any layer keeps a region to fill once the pinch-outs are made.
bool any_layer_region(const DomainSpec& spec) {
  for (int k = 1; k <= spec.layerdomains.count; ++k) {
    const Domain& L = spec.layerdomains[k];
    for (int r = 1; L.regions && r <= L.regions->count; ++r)
      if (spec.fills(k, r)) return true;
  }
  return false;
}

}  // namespace

void DomainSpec::release_sheet_meshes() {
  sheetmeshes.clear();
  sheetmesh_store.clear();
}

void DomainSpec::make_sheet_meshes(const CompMesh& mesh3) {
  TRACE_ROUTINE("DomainSpec::make_sheet_meshes");
  release_sheet_meshes();
  const int S = sheetdomains.count;
  sheetmesh_store.resize(static_cast<size_t>(S) + 1);
  sheetmeshes.assign(static_cast<size_t>(S) + 1, nullptr);
  for (int s = 1; s <= S; ++s) {
    auto M = std::make_unique<CompMesh>(problem, mesh3.keepscale, mesh3.imaging);
    M->cylaxis = axial;
    M->set_basis(2, 1, 1);
    M->maxdim = 3;
    Domain& Q = sheetdomains[s];
    // The boundary layout's heights: minus the region's surface function at (x, y, 0).
    Q.sheet = [this, &Q](int region, double x, double y) {
      Evaluator* ev = problem ? problem->evaluator : nullptr;
      if (!ev || region < 1 || region > Q.sheetreg.length || !Q.sheetreg[region]) return 0.0;
      ev->place_point({x, y, 0});
      return ev->eval(Q.sheetreg[region]);
    };
    // The extrusion surfaces are explicit in z (z minus a height), so the surface function at
    // a point is its height difference and its z-derivative is 1.
    M->sheet_root = [&Q](int region, const DPoint3& p, double& value, double& dz) {
      value = p.z + Q.sheet_value(region, p.x, p.y);
      dz = 1;
    };
    M->surface_mesh = [this](int surface) -> const CompMesh* {
      return surface >= 1 && surface < static_cast<int>(sheetmeshes.size()) ? sheetmeshes[static_cast<size_t>(surface)]
                                                                              : nullptr;
    };
    sheetmeshes[static_cast<size_t>(s)] = M.get();
    sheetmesh_store[static_cast<size_t>(s)] = std::move(M);
  }
}

int DomainSpec::newmesh3() {
  TRACE_ROUTINE("DomainSpec::newmesh3");
  mesh_sheets3();
  CompMesh& mesh3 = *problem->mesh;
  Evaluator& ev = *problem->evaluator;
  for (int k = 1; k < sheetdomains.count; ++k) grid_layer(mesh3, k, ev);
  // A stop request leaves the layers unfilled: no mesh is made of them.
  if (problem->stop_code.load() > 0) return 0;
  complete_mesh3(mesh3, ev);
  return 1;
}

void DomainSpec::mesh_sheets3() {
  TRACE_ROUTINE("DomainSpec::mesh_sheets3");
  if (!problem || !problem->evaluator || !problem->mesh || !d3()) Exec_Error("No 3D mesh to build");
  PDEData& p = *problem;
  Evaluator& ev = *p.evaluator;
  CompMesh& mesh3 = *p.mesh;
  Domain& D3 = *d3();
  const int S = sheetdomains.count;
  const int ngrid = grid_density(p, *this);

  // Which regions of every surface are meshed, and the surfaces' feature sizes.
  regioncount.assign(static_cast<size_t>(S) + 1, 0);
  for (int s = 1; s <= S; ++s) {
    regioncount[static_cast<size_t>(s)] = surface_density(s);
    sheetdomains[s].build_features(ngrid, &ev, s);
  }
  // The spacings of neighbouring surfaces' edges, exchanged upwards, then downwards.
  for (int s = 1; s < S; ++s) mix_edge_scale(s);
  for (int s = S - 1; s >= 1; --s) mix_edge_scale(s);
  if (p.settings.REGULAR_MESH) table_sheets(ev);

  // The sheet meshes, bound to their domains, with their joint and edge nodes.
  make_sheet_meshes(mesh3);
  for (int s = 1; s <= S; ++s) {
    surface_domain(s);
    if (regioncount[static_cast<size_t>(s)] == 0) continue;
    Domain& Q = sheetdomains[s];
    CompMesh& M = *sheetmeshes[static_cast<size_t>(s)];
    Q.sample_edges();
    M.default_spacing = Q.default_spacing;
    M.assign_joint_nodes();
    M.grid_edges(s, &ev);
  }
  if (!axial) {
    for (int s = 1; s < S; ++s) align_edges(s, true);
    for (int s = S - 1; s >= 1; --s) align_edges(s, false);
  }
  // The Domain Review command stops here for the user before any surface is meshed.
  if (p.domain_review) p.pause_quit("DomainSpec", 1);

  // The surface meshes.
  for (int s = 1; s <= S; ++s) {
    if (regioncount[static_cast<size_t>(s)] == 0) continue;
    sheetmeshes[static_cast<size_t>(s)]->grid_surface(s, &ev);
    if (align_mesh && s == 1 && mesh3.gorder > 1) broken_sheets(ev);
    tolerances.bounds.include_box(sheetdomains[s].tolerances.bounds);
  }
  mesh3.cylaxis = axis_byte(p.cylinder_axis);
  if (axial) {
    for (int s = 1; s <= S; ++s) rotate_surface_nodes(*sheetmeshes[static_cast<size_t>(s)]);
    rotate_sheetfuns(D3);
  }

  // Emptiness: the layers must hold some volume.
  mesh3.meshtarget = 0;
  if (S >= 2)
    for (int k = 1; k < S; ++k) mesh3.meshtarget += layer_volume(k, ev);
  if (S < 2 || !(mesh3.meshtarget > 0)) Parse_Error(domain_empty);

  for (int k = 1; k < S; ++k) check_pinchouts(k, ev);
  for (int k = S - 1; k >= 1; --k) check_pinchouts(k, ev);
  // Layers that are pinched out everywhere leave nothing to fill.
  if (!any_layer_region(*this)) Parse_Error(domain_empty);

  if (p.settings.PROXIMITY && !align_mesh && !axial) {
    proximity(S, ev, p.GROW3D);
    for (int s = 1; s < S; ++s) align_edges(s);
    for (int s = S - 1; s >= 1; --s) align_edges(s);
  }

  // Crossed surfaces leave no volume to fill, with or without the proximity passes.
  for (int k = 1; k < S; ++k) check_thickness(k, ev);

  // The sheet nodes into the 3D mesh, every edge's nodes in order along it.
  if (mesh3.jnodelist.length < D3.joints->count) mesh3.jnodelist.Resize(D3.joints->count, D3.joints->count);
  if (mesh3.enodelist.length < D3.edges->count) mesh3.enodelist.Resize(D3.edges->count, D3.edges->count);
  for (int s = 1; s <= S; ++s) {
    if (regioncount[static_cast<size_t>(s)] == 0) continue;
    copy_surface_nodes(mesh3, s);
    p.tick();
  }
  mesh3.order_bnodes(mesh3.enodelist);

  // D3 takes the bounds and tolerances the sheets widened; the feature size follows them.
  D3.tolerances = tolerances;
  if (ngrid > 0) {
    maxfeature = tolerances.bounds.largest / ngrid;
    D3.maxfeature = maxfeature;
  }
  // The layer fronts start from the 3D domain's spacing: its extent over the grid density.
  if (D3.maxfeature > 0) D3.default_spacing = D3.maxfeature;
  if (!(D3.second_spacing > 0)) D3.second_spacing = D3.default_spacing;

  // A bounding shell and a box grid per 3D region; the mesh is built by fronts.
  const int regions3 = D3.regions ? D3.regions->count : 0;
  mesh3.borders.Resize(regions3, std::max(regions3, 1));
  mesh3.boxgrids.resize(regions3, std::max(regions3, 1));
  mesh3.keeptags = 1;
}
