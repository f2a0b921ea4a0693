// The unstructured mesh of a sidewall face: its boundary is the nodes the 3D mesh already
// holds on the face's edges, and the 2D advancing front grows inside it in a plane fitted to
// the face (the mean of the face's gradients at the edge ends, seen square on), every new
// node pushed onto the face's surface.
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/FaceLoopEdges.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "problem/Evaluator.h"
#include "expr/Tree.h"
#include "expr/TreeVector.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront2d.h"
#include "problem/PDEData.h"

void DomainSpec::avg_normal(DPoint3& sum, Tree* gradient, const DPoint3& at, Evaluator& ev) {
  if (!gradient) return;
  ev.place_point(at);
  if (gradient->op == treeop::vector) {
    sum.x += ev.eval_root(gradient->left);
    ev.place_point(at);
    sum.y += ev.eval_root(gradient->right);
    ev.place_point(at);
    sum.z += ev.eval_root(gradient->extra);
  }
}

namespace {

// The second axis of the plane a face is meshed in: z made square to the normal. The front
// reads a point as (p.u, p.v) with u = v x n, which is the face seen along n only when v is
// square to n; with v = z kept on a tilted face (a turned wall) the face is seen along the
// horizontal part of n instead, and a wall turned past a quarter about a horizontal axis
// folds over itself there. A wall already square to z (every wall of a plain extrusion)
// keeps z itself; a face whose normal is nearly z takes the coordinate axis least along it.
DPoint3 second_axis_across(const DPoint3& normal) {
  const double len = DPoint::length(normal);
  if (!(len > 0) || !std::isfinite(len)) return DPoint3{0, 0, 1};
  const DPoint3 n{normal.x / len, normal.y / len, normal.z / len};
  if (std::fabs(n.z) <= 1e-9) return DPoint3{0, 0, 1};
  DPoint3 e{0, 0, 1};
  if (std::fabs(n.z) > 0.9) e = std::fabs(n.x) <= std::fabs(n.y) ? DPoint3{1, 0, 0} : DPoint3{0, 1, 0};
  const double along = DPoint::dot(e, n);
  const DPoint3 w{e.x - along * n.x, e.y - along * n.y, e.z - along * n.z};
  const double wl = DPoint::length(w);
  return DPoint3{w.x / wl, w.y / wl, w.z / wl};
}

}  // namespace

int DomainSpec::mesh_face(Face& F, CompMesh& mesh3, Evaluator& ev) {
  TRACE_ROUTINE("DomainSpec::mesh_face");
  if (!F.mesh || !problem) return 0;
  CompMesh& Mf = *F.mesh;
  Domain& D3 = *d3();
  auto owned = std::make_unique<NodeFront2d>(*problem, &Mf, &D3, maxfeature, aspect);
  NodeFront2d& front = *owned;
  Mf.cylaxis = static_cast<uint8_t>(problem->cylinder_axis);
  Mf.borders.Resize(1, 1);
  Mf.borderedges.Resize(1, 1);
  LDVector& B = Mf.borders[1];
  B.length = 0;
  front.region = 1;
  Mf.default_spacing = front.default_spacing = maxfeature;
  front.sheetreg = F.function;
  front.gradsheet = F.gradient;
  front.curvsheet = nullptr;
  NVector& controls = front.featureparams;
  controls.copy(F.fspaces);
  for (int r : F.regions)
    if (r >= 1 && r <= D3.regions->count) {
      const NVector& more = (*D3.regions)[r].spaces;
      for (int i = 1; i <= more.length; ++i) controls.push_unique(more[i]);
    }
  DPoint3 normal{0, 0, 0};
  for_face_loop_edges(F, D3, mesh3, [&](int se, const LVector& nodes) {
    for (int j = 1; j <= nodes.length; ++j) {
      const int q = face_node(Mf, mesh3, loop_node(nodes, se, j));
      B.put(q, Mf.nodescale[q]);
    }
    const Edge& E = (*D3.edges)[std::abs(se)];
    avg_normal(normal, F.gradient, (*D3.joints)[E.start].position, ev);
    avg_normal(normal, F.gradient, (*D3.joints)[E.end].position, ev);
  });
  if (B.length < 3) return 0;
  const DPoint3 second = second_axis_across(normal);
  front.set_mapping(normal, second);
  // The front keeps the face on the left of its segments: a loop that runs clockwise in the
  // fitted plane is seen from the other side.
  double twice_area = 0;
  for (int i = 1; i <= B.length; ++i) {
    const DPoint2 a = front.mapped_point(Mf.pos[B.keys[i]]);
    const DPoint2 b = front.mapped_point(Mf.pos[B.keys[i % B.length + 1]]);
    twice_area += a.x * b.y - a.y * b.x;
  }
  if (twice_area < 0) front.set_mapping(DPoint3{-normal.x, -normal.y, -normal.z}, second);
  const double fuzz = tolerances.fuzz;
  for (int i = 1; i < B.length; ++i) front.activate(B.keys[i], B.keys[i + 1], 0, fuzz);
  front.activate(B.keys[B.length], B.keys[1], 0, fuzz);
  for (int i = 1; i <= B.length; ++i) {
    const int q = B.keys[i];
    Mf.nodescale[q] = Mf.bspace_feature(Mf.pos[q], B, controls, &ev);
    B.values[i] = Mf.nodescale[q];
  }
  front.border_changed();
  int result = 0;
  if (front.bifurcate(&ev)) {
    front.front->resolve_nabors1();
    char label[40];
    snprintf(label, sizeof label, "FACE %d", F.number);
    Mf.bounding_box();
    result = front.growfront2(label, 1, &ev) ? 1 : 0;
  }
  Mf.resolve_nabors2();
  const std::string report = Mf.check_mesh("MESH_FACE", 9, 0);
  if (!report.empty())
    if (ThreadRecord* r = find_thread_record(-1); r && r->log_file)
      fprintf(r->log_file, "MESH_FACE\n%s\n", report.c_str());
  for (int c = 1; c <= Mf.ncells; ++c) Mf.cellreg[c] = 1;
  if (problem->settings.RELAX2) {
    treeVECTOR surfaces, gradients;
    surfaces.push(F.function);
    gradients.push(F.gradient);
    front.relax_hooks(1, surfaces, gradients, &ev);
    // The face owns its trees: the lists only lent them.
    surfaces.release(false);
    gradients.release(false);
  }
  owned.reset();
  // The front leaves the inner nodes of a curved face off it (on a quarter cylinder by up to
  // a tenth of the radius): once the front is gone every inner node is pushed onto the face.
  if (F.curved && F.function && F.gradient)
    for (int n = 1; n <= Mf.nnodes; ++n) {
      if (!Mf.node_live(n) || Mf.nodekind[n] != EntityKind::Interior) continue;
      DPoint3 p = Mf.pos[n];
      D3.push_to_surface(p, F.function, F.gradient, &ev, Mf.nodescale[n] > 0 ? Mf.nodescale[n] : maxfeature);
      Mf.pos[n] = p;
    }
  return result;
}
