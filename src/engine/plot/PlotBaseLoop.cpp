// The plot mesh of a line plot ON a boundary path: the cells along the path are marked and
// copied into a sub-mesh, the sub-mesh is refined until its path sides are short enough, and
// the path is walked edge by edge through it, one chain of plot segments per edge, with the
// distance travelled as abscissa.
#include <cmath>
#include <memory>
#include <vector>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "eval/CellElement.h"
#include "problem/Evaluator.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "mesh/BasisDescriptor.h"
#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotBaseMarks.h"
#include "plot/PlotMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"

using plotbase::fit_clear;

namespace {

bool holds(const NVector& list, int value) {
  for (int i = 1; i <= list.length; ++i)
    if (list[i] == value) return true;
  return false;
}

// Path edges carry a sign, negative when the path runs from the edge's end joint to its start
// joint; the sign is dropped for the lookup. Gives null for 0 or a number beyond the table, so the
// result must be tested.
const Edge* edge_of(const Domain* d, int e) {
  e = std::abs(e);
  return d && d->edges && e >= 1 && e <= d->edges->count ? &(*d->edges)[e] : nullptr;
}

// Whether domain edge e belongs to the loop: by the edge's own loop list or the loop's edges.
bool edge_in_loop(const Domain* d, int e, int loop) {
  const Edge* edge = edge_of(d, e);
  if (!edge) return false;
  if (edge->bloops.find(loop) > 0) return true;
  if (d->loops && loop >= 1 && loop <= d->loops->count) {
    const LVector& list = (*d->loops)[loop].edges;
    // The loop's list is signed, so both signs have to be looked for.
    return list.find(std::abs(e)) > 0 || list.find(-std::abs(e)) > 0;
  }
  return false;
}

// The base region of a region number (itself without a region table).
int base_region(const Domain* d, int r) {
  if (d && d->regions && r >= 1 && r <= d->regions->count) return (*d->regions)[r].base_region;
  return r;
}

double distance(const DPoint3& a, const DPoint3& b) { return DPoint::distance(a, b); }

// Nodes of side k of a triangle (side k lies opposite vertex k: nodes k+1, k+2 cyclically).
void tri_side(const CoreMesh& m, int cell, int k, int& a, int& b) {
  // Side 2 gives nodes 3 and 1, side 3 gives nodes 1 and 2: the sides run round the triangle in
  // its own node order, never sorted. The direction test in map_loop_cells depends on that order.
  a = m.nodix(cell, k % 3 + 1);
  b = m.nodix(cell, (k + 1) % 3 + 1);
}

// Local vertices at the ends of the six legs, each pair once: the first three lie in the face
// opposite vertex 4, the last three meet at vertex 4.
constexpr int tet_legs[6][2] = {{2, 3}, {3, 1}, {1, 2}, {4, 1}, {4, 2}, {4, 3}};

}  // namespace

// Rebuilds pmesh from the marks up and returns its node count, or 0 with pmesh left null when the
// sub-mesh has no nodes.
int PlotBase::trace_loop(CoreMesh& mesh, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::trace_loop");
  // Cleared at once, because map_loop_cells can raise an error and pmesh must not then point at a
  // deleted mesh.
  delete pmesh;
  pmesh = nullptr;
  refmesh = &mesh;
  if (mesh.problem) pdelink = mesh.problem;
  if (mesh.dim >= 2) axistag = 0;
  // Has to come before h is worked out, since it sums the path length eleng that h divides.
  map_loop_cells(mesh);
  std::unique_ptr<PlotMesh> sub(copy_pmesh(mesh, false));
  if (sub->nnodes == 0) return 0;
  sub->source_mesh = &mesh;
  const int p = mesh.basis ? std::max(1, static_cast<int>(mesh.basis->Ord)) : 1;
  // No resolution asked (npointx 0): one plot segment per path side.
  const double h = npointx > 0 ? eleng / npointx : 0;
  // The bound before linearize is wider by the basis order: with p = 3 and h = 0.1, path sides are
  // first brought down to 0.3, and the second call splits those still longer than 0.1.
  if (h > 0) refine_loop(*sub, p * h);
  if (mesh.basis) sub->linearize(*mesh.basis);
  if (h > 0) refine_loop(*sub, h);
  loop_mesh(*sub, mesh);
  // The evaluator's element must not be left on the sub-mesh that goes now.
  if (eval && eval->cell && eval->cell->mesh == sub.get() && mesh.ncells > 0) {
    // Takes the first live cell; the search stops at ncells, so the index stays within the mesh
    // whatever the flags say.
    int c = 1;
    while (c < mesh.ncells && !mesh.cell_live(c)) ++c;
    mesh.load_element(*eval->cell, c);
  }
  return pmesh ? pmesh->nnodes : 0;
}

// Fills the marks, the signed path edges, the normal's side and eleng in one sweep, and returns
// the number of marked cells. Finding none is an error, not a result of 0.
int PlotBase::map_loop_cells(const CoreMesh& mesh) {
  TRACE_ROUTINE("PlotBase::map_loop_cells");
  fit_clear(cellmark, mesh.ncells);
  fit_clear(nodemark, mesh.nnodes);
  fit_clear(sidemark, mesh.nsides);
  fit_clear(legmark, mesh.nlegs);
  const Domain* d = mesh.domain;
  pathedges.length = 0;
  rightnormal = 1;
  static const LVector none;
  // A loop number outside the table gives an empty list; in 2D and 3D no cell can then be marked,
  // and the routine ends in the error at its bottom.
  const LVector& list = d && d->loops && onloop >= 1 && onloop <= d->loops->count ? (*d->loops)[onloop].edges : none;
  if (list.length > 0) {
    const int a = list[1];
    if (const Edge* e = edge_of(d, a)) {
      // The normal is to point out of the domain. If edge 5 has no region on its left and is
      // travelled forwards, outside lies to the left and rightnormal becomes 0; travelled as -5,
      // outside lies to the right and it becomes 1.
      if (e->left_region == 0) rightnormal = a < 0;
      if (e->right_region == 0) rightnormal = a > 0;
    }
  }
  for (int i = 1; i <= list.length; ++i) {
    const int a = list[i];
    if (OnRegion.length == 0 || mesh.dim == 1) {
      pathedges.push(a);
      continue;
    }
    const Edge* e = edge_of(d, a);
    if (!e) continue;
    if (mesh.dim == 2) {
      // The left region is tried first, so an edge between two selected regions is listed once.
      // Travelled backwards, an edge has its left region on the right hand, so rightnormal is
      // cleared to turn the normal away from the selected region; the branch below mirrors this.
      if (e->left_region > 0 && holds(OnRegion, base_region(d, e->left_region))) {
        pathedges.push(a);
        if (a < 0) rightnormal = 0;
      } else if (e->right_region > 0 && holds(OnRegion, base_region(d, e->right_region))) {
        pathedges.push(a);
        if (a > 0) rightnormal = 0;
      }
    } else {
      for (int k = 1; k <= e->regions.length; ++k)
        if (holds(OnRegion, base_region(d, e->regions[k]))) pathedges.push(a);
    }
  }
  auto on_path = [&](int e) { return e != 0 && (pathedges.find(e) > 0 || pathedges.find(-e) > 0); };
  eleng = 0;
  int marked = 0;
  auto mark_cell = [&](int c, int nv, int nsides, int nlegs) {
    cellmark.set(c);
    ++marked;
    for (int k = 1; k <= nv; ++k) nodemark.set(mesh.nodix(c, k));
    if (mesh.validsides)
      for (int k = 1; k <= nsides && k <= mesh.sidix.J; ++k)
        if (mesh.sidix(c, k) > 0) sidemark.set(mesh.sidix(c, k));
    if (mesh.validlegs)
      for (int k = 1; k <= nlegs && k <= mesh.legix.J; ++k)
        if (mesh.legix(c, k) > 0) legmark.set(mesh.legix(c, k));
  };
  for (int i = 1; i <= mesh.ncells; ++i) {
    if (mesh.dim == 1) {
      if (i <= mesh.cellflags.length && region_selected(mesh, i)) {
        mark_cell(i, 2, 0, 0);
        eleng += distance(mesh.pos[mesh.nodix(i, 1)], mesh.pos[mesh.nodix(i, 2)]);
      }
      continue;
    }
    if (pdelink && (i & (mesh.dim == 2 ? 4095 : 255)) == 0) pdelink->tick();
    if (!mesh.cell_live(i) || !region_selected(mesh, i)) continue;
    if (mesh.dim == 2) {
      // A cell in a corner of the path can have two path sides: it is marked and counted once,
      // while both lengths go into eleng.
      bool taken = false;
      for (int k = 1; k <= 3; ++k) {
        const int e = mesh.side_bdid(i, k);
        if (e <= 0 || !edge_in_loop(d, e, onloop)) continue;
        int a = 0, b = 0;
        tri_side(mesh, i, k, a, b);
        const Edge* edge = edge_of(d, e);
        const bool inside_one =
            edge && edge->regions.length == 1 && edge->regions[1] == mesh.cellreg[i];
        if (OnRegion.length == 0 && !inside_one) {
          // A side between two regions belongs to the cell on the side the path travels.
          double dot = 0;
          if (edge && edge->joints) {
            const DPoint3& js = (*edge->joints)[edge->start].position;
            const DPoint3& je = (*edge->joints)[edge->end].position;
            const DPoint3 &pa = mesh.pos[a], &pb = mesh.pos[b];
            // Compares the side's node order with the edge's direction. Take an edge running from
            // x = 0 to x = 1 between two triangles numbered counterclockwise: the upper one's side
            // runs along it (dot > 0), the lower one's against it (dot < 0). Path edge +e takes
            // the upper cell and -e the lower, so the side is not counted twice.
            dot = (pb.x - pa.x) * (je.x - js.x) + (pb.y - pa.y) * (je.y - js.y);
          }
          if (!((pathedges.find(e) > 0 && dot > 0) || (pathedges.find(-e) > 0 && dot < 0))) continue;
        } else if (!on_path(e)) {
          continue;
        }
        if (!taken) mark_cell(i, 3, 3, 0);
        taken = true;
        eleng += mesh.side_length(i, k);
      }
      continue;
    }
    // Tetrahedra: a leg along a path edge, or a node on one (an edge node of a listed edge,
    // a joint node of a joint at which a path edge ends).
    bool taken = false;
    for (int l = 0; l < 6 && !taken; ++l) {
      const int e = mesh.common_edge(mesh.nodix(i, tet_legs[l][0]), mesh.nodix(i, tet_legs[l][1]));
      taken = on_path(e);
    }
    for (int k = 1; k <= 4 && !taken; ++k) {
      const int n = mesh.nodix(i, k);
      const int kind = mesh.nodekind[n], id = mesh.nbdid[n];
      if (kind == EntityKind::Edge) {
        taken = pathedges.find(id) > 0;
      } else if (kind == EntityKind::Joint && d && d->joints && id >= 1 && id <= d->joints->count) {
        const Joint& j = (*d->joints)[id];
        for (int m = 1; m <= pathedges.length && !taken; ++m) taken = j.has_edge(std::abs(pathedges[m])) != 0;
      }
    }
    if (!taken) continue;
    mark_cell(i, 4, 4, 6);
    eleng += distance(mesh.pos[mesh.nodix(i, 3)], mesh.pos[mesh.nodix(i, 4)]);
  }
  if (pdelink) pdelink->tick();
  if (marked == 0) {
    const Edge* first = pathedges.length > 0 ? edge_of(d, pathedges[1]) : nullptr;
    // Reported at the first path edge's own position where there is one, else at the plot's.
    Parse_Error(first ? first->where : plotwhere, no_path_cells);
  }
  return marked;
}

// Sweeps the cells until a pass splits none. If each split halves a side, a path side of 1.0 with
// bound 0.3 goes to 0.5, then 0.25, and the third pass ends the loop. A bound that is zero,
// negative or not a number leaves the mesh as it is.
void PlotBase::refine_loop(PlotMesh& S, double bound) {
  TRACE_ROUTINE("PlotBase::refine_loop");
  if (!(bound > 0)) return;
  const Domain* d = S.domain;
  // A result of 0 means that the cell has no side on the loop, and the sweep below deletes such a
  // cell.
  auto path_length = [&](int c) {
    if (S.dim == 1) return distance(S.pos[S.nodix(c, 1)], S.pos[S.nodix(c, 2)]);
    double length = 0;
    const int count = S.dim == 2 ? 3 : 6;
    for (int k = 1; k <= count; ++k) {
      int a = 0, b = 0;
      if (S.dim == 2)
        tri_side(S, c, k, a, b);
      else
        a = S.nodix(c, tet_legs[k - 1][0]), b = S.nodix(c, tet_legs[k - 1][1]);
      const int e = S.common_edge(a, b);
      if (e > 0 && edge_in_loop(d, e, onloop)) length = distance(S.pos[a], S.pos[b]);
    }
    return length;
  };
  bool deleted = false;
  // Each pass at least halves the longest path side; the cap only guards a split that keeps
  // failing to shorten one.
  for (int pass = 0; pass < 200 && S.ncells > 0; ++pass) {
    int splits = 0;
    // Fixed before the sweep, so cells that a split adds beyond this number wait for the next
    // pass.
    const int cells = S.ncells;
    for (int c = 1; c <= cells; ++c) {
      if (pdelink && (c & 4095) == 0) pdelink->tick();
      if (!S.cell_live(c)) continue;
      const double length = path_length(c);
      if (length > bound) {
        if (CoreRefine::split_cell(S, c) > 0) ++splits;
      } else if (length == 0) {
        S.expunge(c);
        deleted = true;
      }
    }
    if (splits == 0) break;
  }
  if (deleted) S.mesh_compress(23, 0);
}

// Each path edge becomes a chain of its own, found by stepping from node to node in S, while D
// runs on through all of them. S is only read, and what build_lineout_data needs later is copied
// into P.
void PlotBase::loop_mesh(PlotMesh& S, const CoreMesh& mesh) {
  TRACE_ROUTINE("PlotBase::loop_mesh");
  delete pmesh;
  pmesh = nullptr;
  pmesh = new PlotMesh(pdelink, 1, mesh.domain);
  PlotMesh& P = *pmesh;
  P.source_mesh = &mesh;
  P.refdim = mesh.dim;
  const Domain* d = mesh.domain;
  std::vector<char> visited(static_cast<size_t>(S.nnodes) + 1, 0);
  pathmarks.length = 0;
  axismarks.length = 0;
  // An inverted box holds nothing, so the first point taken in sets all four bounds.
  fitbox = DRect2{1e300, 1e300, -1e300, -1e300};
  // The computational node of every joint, found in one pass.
  const int njoints = d && d->joints ? d->joints->count : 0;
  std::vector<int> joint_node(static_cast<size_t>(njoints) + 1, 0);
  for (int n = 1; n <= mesh.nnodes; ++n)
    if (mesh.nodekind[n] == EntityKind::Joint && mesh.nbdid[n] >= 1 && mesh.nbdid[n] <= njoints)
      joint_node[static_cast<size_t>(mesh.nbdid[n])] = n;
  // A joint without a mesh node falls back on its position in the domain.
  auto joint_point = [&](int j) {
    const int n = j >= 1 && j <= njoints ? joint_node[static_cast<size_t>(j)] : 0;
    if (n) return mesh.pos[n];
    return j >= 1 && j <= njoints ? (*d->joints)[j].position : DPoint3{};
  };
  double D = 0;
  int previous_end = 0;
  LVector nabors;
  for (int i = 1; i <= pathedges.length; ++i) {
    const int e = pathedges[i], edge = std::abs(e);
    const Edge* E = edge_of(d, e);
    if (!E) continue;
    const int js = e > 0 ? E->start : E->end, je = e > 0 ? E->end : E->start;
    const bool gap = previous_end != 0 && previous_end != js;
    // A break in the path still takes up room on the axis: if one edge ends at D = 2 and the next
    // starts 0.5 away, its first node lies at 2.5, with no segment between.
    if (gap) D += distance(joint_point(previous_end), joint_point(js));
    previous_end = je;
    // The sub-mesh node nearest the start joint's node.
    const DPoint3 start_point = joint_point(js);
    int start = 0;
    double best = 1e300;
    for (int n = 1; n <= S.nnodes; ++n) {
      // Nodes that no cell holds any more cannot start a walk, however near they lie.
      if (S.nodecells[n].length == 0) continue;
      const double r = distance(S.pos[n], start_point);
      if (r < best) best = r, start = n;
    }
    if (start == 0) continue;
    // The joint gets a new node even where the path runs on, at the same D as the last node of the
    // chain before. Each is evaluated in its own cell, so a corner keeps two values, with the
    // tangent and normal of either edge.
    int last = P.new_node(DPoint3{D, 0, 0}, S.nbdid[start]);
    P.refpos[last] = S.refpos[start];
    P.nodekind[last] = S.nodekind[start];
    visited[static_cast<size_t>(start)] = 1;
    if (i == 1 || gap) {
      pathmarks.push(last);
      axismarks.push(last);
    }
    int current = start, previous_cell = 0, cells = 0;
    for (;;) {
      S.node_nabors(nabors, current);
      if (nabors.length == 0) break;
      int next = 0, other = 0;
      bool closing = false;
      // Visited nodes are barred, which keeps the walk going forwards. The start is let in again
      // only after two segments: on a circle with nodes s, a, b, the step from a back to s is
      // refused, a leads to b, and b then closes the ring at s.
      for (int k = 1; k <= nabors.length && next == 0; ++k) {
        const int n = nabors[k];
        const bool ours = (S.nodekind[n] == EntityKind::Edge && S.nbdid[n] == edge) ||
                          (S.nodekind[n] == EntityKind::Joint && S.nbdid[n] == je);
        if (!visited[static_cast<size_t>(n)]) {
          if (ours) next = n;
          else other = n;
        } else if (ours && n == start && cells >= 2 && S.nodekind[n] == EntityKind::Joint) {
          // An edge closed on itself (a circle) ends where it began.
          next = n;
          closing = true;
        }
      }
      // In 1D an unvisited neighbour will do even if it is not tagged with this edge.
      if (next == 0 && S.dim == 1) next = other;
      if (next == 0) break;
      visited[static_cast<size_t>(next)] = 1;
      const int sc = S.common_cell(current, next);
      D += distance(S.pos[current], S.pos[next]);
      const int r = P.new_node(DPoint3{D, 0, 0}, S.nbdid[next]);
      P.refpos[r] = S.refpos[next];
      P.nodekind[r] = S.nodekind[next];
      const int c = P.make_segment(last, r, sc > 0 ? S.cellreg[sc] : 0);
      if (sc > 0) {
        P.cellmat[c] = S.cellmat[sc];
        // The number of the cell in the computational mesh, not in S, which trace_loop destroys;
        // build_lineout_data loads its element by it.
        P.refcell[c] = S.refcell[sc];
      }
      P.nabor(c, 1) = 0;
      // Neighbour 1 is the segment ahead and neighbour 2 the one behind; 0 marks an end of the
      // chain, which the pen codes below rely on.
      P.nabor(c, 2) = previous_cell;
      if (previous_cell > 0) P.nabor(previous_cell, 1) = c;
      // Notes which side of the computational cell lies on the path, so that build_lineout_data
      // can find the cell across a jump.
      if (mesh.dim == 2 && P.refcell[c] > 0)
        for (int j = 1; j <= 3; ++j)
          if (mesh.side_bdid(P.refcell[c], j) == edge) P.refside[c] = static_cast<uint8_t>(j);
      boxer1(P.refpos[r], D);
      previous_cell = c;
      last = r;
      ++cells;
      if (closing) break;
      current = next;
    }
    pathmarks.push(last);
    axismarks.push(last);
    // The first start is opened again because the last edge of a closed loop ends there; left
    // visited, it would cut off that edge's final segment.
    if (i == 1) visited[static_cast<size_t>(start)] = 0;
  }
  // Pen codes: 2 on a chain's first node, 1 inside, 3 on its last, 0 on a node without a segment.
  // A chain of three segments gets 2, 1, 1, 3. Chains share no nodes, so one cannot overwrite
  // another's codes.
  P.linemark.resize(P.nnodes, P.nnodes);
  for (int n = 1; n <= P.nnodes; ++n) P.linemark[n] = 0;
  for (int c = 1; c <= P.ncells; ++c) {
    if (!P.cell_live(c)) continue;
    if (P.nabor(c, 2) == 0) P.linemark[P.nodix(c, 1)] = 2;
    P.linemark[P.nodix(c, 2)] = P.nabor(c, 1) ? 1 : 3;
  }
}
