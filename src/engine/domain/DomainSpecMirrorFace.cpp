// The mesh of a periodic image sidewall: a copy of its master face's mesh, every node sent
// through the map's transform and pushed onto the image face, with the partners' joint and
// edge numbers as boundary ids, and the cells turned round when both faces are referenced
// from the same side (unless the map mirrors them already).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Face.h"
#include "domain/Periodic.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

double dist3(const DPoint3& a, const DPoint3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The largest distance from node i to its neighbour nodes.
double reach(const CompMesh& M, int i) {
  LVector around;
  M.node_nabors(around, i);
  double r = 0;
  for (int k = 1; k <= around.length; ++k) r = std::max(r, dist3(M.pos[i], M.pos[around[k]]));
  return r;
}

}  // namespace

void DomainSpec::mirror_face_mesh(Face& F, Domain& domain3, CompMesh& /*mesh3*/, Evaluator& ev) {
  TRACE_ROUTINE("DomainSpec::mirror_face_mesh");
  if (!F.mesh || F.pimage < 1 || F.pimage > domain3.faces->count) return;
  Face& P = (*domain3.faces)[F.pimage];
  const Periodic* T = domain3.maps.find(P.pmaster);
  if (!P.mesh || !T) Exec_Error(no_master_mesh);
  CompMesh& Mf = *F.mesh;
  const CompMesh& Mp = *P.mesh;
  Mf.copy_mesh(Mp, 0);
  const double gridlock = domain3.tolerances.gridlock;
  for (int i = 1; i <= Mf.nnodes; ++i) {
    DPoint3 q;
    T->warp_to.apply(q, Mp.pos[i]);
    DPoint3 p = q;
    domain3.push_to_surface(p, F.function, F.gradient, &ev, Mp.nodescale[i]);
    const double moved = dist3(p, q);
    // The image face is not where the map sends the master: the map and the faces disagree,
    // a geometry error of the script's periodic statement.
    if (moved > gridlock && moved > 1e-4 * reach(Mp, i)) {
      if (T->pmap) Parse_Error(T->pmap, periodic_faces_mismatch);
      Parse_Error(periodic_faces_mismatch);
    }
    Mf.pos[i] = p;
    if (Mf.nodekind[i] == EntityKind::Joint)
      Mf.nbdid[i] = T->partner_joint(Mp.nbdid[i]);
    else if (Mf.nodekind[i] == EntityKind::Edge)
      Mf.nbdid[i] = T->partner_edge(Mp.nbdid[i]);
  }
  // A map that mirrors turns the copied cells round by itself.
  const bool same_side = domain3.get_face_reference(P.number) * domain3.get_face_reference(F.number) > 0;
  if (same_side != T->mirrors()) {
    for (int c = 1; c <= Mf.ncells; ++c) {
      std::swap(Mf.nodix(c, 2), Mf.nodix(c, 3));
      std::swap(Mf.nabor(c, 2), Mf.nabor(c, 3));
    }
  }
  Mf.check_mesh("PERIODIC FACE", 9, 0);
  if (problem) problem->tick();
}

void DomainSpec::grid_layer_faces(CompMesh& mesh3, int k, Evaluator& ev) {
  TRACE_ROUTINE("DomainSpec::grid_layer_faces");
  Domain& D3 = *d3();
  if (k < 1 || k >= static_cast<int>(edgefacemap.size())) return;
  const auto& row = edgefacemap[static_cast<size_t>(k)];
  const bool regular = problem && problem->settings.REGULAR_MESH;
  auto new_mesh = [&](Face& F) {
    F.mesh = std::make_unique<CompMesh>(problem, mesh3.keepscale, mesh3.imaging);
    F.mesh->set_dim_order(2, 1, 1);
    // A sidewall stands in 3D space: its cells are measured there, not in plan.
    F.mesh->maxdim = 3;
  };
  for (size_t i = 1; i < row.size(); ++i) {
    const int f = row[i];
    if (f < 1 || f > D3.faces->count) continue;
    Face& F = (*D3.faces)[f];
    if (!F.alive || F.pimage != 0) continue;
    new_mesh(F);
    if (regular)
      table_face(F, mesh3, k);
    else
      mesh_face(F, mesh3, ev);
  }
  if (D3.maps.count == 0) return;
  for (size_t i = 1; i < row.size(); ++i) {
    const int f = row[i];
    if (f < 1 || f > D3.faces->count) continue;
    Face& F = (*D3.faces)[f];
    if (!F.alive || F.pimage <= 0) continue;
    new_mesh(F);
    mirror_face_mesh(F, D3, mesh3, ev);
    mesh3.imaging = 1;
  }
}
