// What mesh reconnection keeps per cell and per region between its operations: the boundary
// spacing lists of the regions, each cell's triangle measures now and one time step ahead,
// its target area, the nodes' target spacings, and the smallest angle a call starts from.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "refine/ReconnectTags.h"

namespace reconnect {

// The position in the table is the tag's number, so the order must follow the tag values: 0 gives
// RECONNECTOK and 3 gives MATERIALBOUNDARY. A number outside 0 to 21 gets the fallback text.
const char* tag_name(int tag) {
  static const char* const names[22] = {
      "RECONNECTOK", "FLAGOFF",    "NOTINTERIOR", "MATERIALBOUNDARY", "BUSYCELL",     "BUSYLEG",
      "DEADCELL",    "DEADNODE",   "DEADSIDE",    "DEADLEG",          "NOTFLAT",      "BCBOUNDARY",
      "CONCAVE",     "WORSERATIO", "WORSELENGTH", "INVERTED",         "BADCUTUP",     "BADRECONNECT",
      "BADBOUNDARY", "BADDIVV",    "LOOPING",     "BLOCKED"};
  return tag >= 0 && tag <= 21 ? names[tag] : "ILLEGAL RejectionTag";
}

// Indexed by the code itself, from BLOCKED at 0 to RECENTER at 5.
const char* code_name(int code) {
  static const char* const names[6] = {"BLOCKED", "SWAP", "SPLIT", "INSERT", "PURGE", "RECENTER"};
  return code >= 0 && code <= 5 ? names[code] : "ILLEGAL";
}

}  // namespace reconnect

namespace {

// The spacing controls of a list appended to another.
void append_controls(NVector& to, const NVector& from) {
  for (int i = 1; i <= from.length; ++i) to.push(from[i]);
}

// Numbers start at 1. A missing domain, a missing table or a number out of range gives null, so
// callers need just one test.
const Region* region_of(const Domain* d, int r) {
  return d && d->regions && r >= 1 && r <= d->regions->count ? &(*d->regions)[r] : nullptr;
}

const Edge* edge_of(const Domain* d, int e) {
  return d && d->edges && e >= 1 && e <= d->edges->count ? &(*d->edges)[e] : nullptr;
}

// The smallest corner angle of the plane triangle a b c (0 for a degenerate one).
double smallest_angle(const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  auto corner = [](const DPoint3& p, const DPoint3& q, const DPoint3& r) {
    const double ux = q.x - p.x, uy = q.y - p.y, vx = r.x - p.x, vy = r.y - p.y;
    // The cross and dot products go to atan2 without normalising, which gives an angle from 0 to
    // pi and 0 when both vanish. The triangle (0,0), (1,0), (0,1) has corners pi/2, pi/4 and pi/4,
    // so the result is pi/4.
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
  };
  return std::min({corner(a, b, c), corner(b, c, a), corner(c, a, b)});
}

}  // namespace

double CompMesh::smallest_cell_angle() const {
  // No triangle has a smallest angle above pi/3, so this start value cannot hide a cell; it is
  // also the answer for a mesh without live cells.
  double least = M_PI / 3;
  for (int c = 1; c <= ncells; ++c)
    if (cell_live(c)) least = std::min(least, smallest_angle(pos[nodix(c, 1)], pos[nodix(c, 2)], pos[nodix(c, 3)]));
  return least;
}

// Finds a spacing limit for each node on the domain's edges and files it under the regions on
// either side. Without edges or valid sides the regions still get empty lists and trees, so
// update_nodescale can look them up.
void CompMesh::border_spacing2(Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine_2d::border_spacing2");
  const int regions = domain && domain->regions ? domain->regions->count : 0;
  LDVector2 lists;
  lists.resize_all(regions, 0);
  if (domain && domain->edges && validsides) {
    build_enodelist();
    build_esidelist(0);
    DVector limit;
    limit.resize(nnodes, nnodes);
    // A large start value lets the first side decide. The limits carry over from edge to edge, so
    // a node shared by several edges holds the smallest value met so far.
    for (int n = 1; n <= nnodes; ++n) limit[n] = 1e37;
    const double scale = problem && problem->settings.BULGESCALE > 0 ? problem->settings.BULGESCALE : 0.1;
    const double tolerance = domain->tolerances.fuzz;
    LVector nodes;
    for (int e = 1; e <= esidelist.length && e <= domain->edges->count; ++e) {
      nodes.length = 0;
      const LVector& sides = esidelist[e];
      for (int i = 1; i <= sides.length; ++i) {
        const int s = sides[i];
        int A = 0, B = 0;
        if (!side_live(s) || !side_endpoints(A, B, s) || A <= 0 || B <= 0) continue;
        double gA = border_feature(A, evaluator), gB = border_feature(B, evaluator);
        const DPoint3 d = pos[B] - pos[A];
        const double L2 = DPoint::dot(d, d);
        if ((sideflags[s] & SideFlag::WARPED) && s <= bulge.length) {
          const double L = std::sqrt(L2);
          const DPoint3 t = L > 0 ? d / L : d;
          // Only the part of the bulge across the chord counts as curvature; a shift along it
          // drops out of the cross product. A side of zero length gives D = 0 and is skipped.
          const double D = DPoint::length(DPoint::cross(t, bulge[s]));
          if (D > tolerance) {
            // The limit falls as the bulge deepens: with L2 = 1, scale = 0.1 and D = 0.05 it is 1,
            // and with D = 0.1 it is 0.5.
            const double c = L2 * scale * 0.5 / D;
            gA = std::min(gA, c);
            gB = std::min(gB, c);
          }
        }
        limit[A] = std::min(limit[A], gA);
        limit[B] = std::min(limit[B], gB);
        nodes.push_unique(A);
        nodes.push_unique(B);
      }
      std::sort(&nodes[1], &nodes[1] + nodes.length);
      const Edge& edge = (*domain->edges)[e];
      for (int r : {edge.left_region, edge.right_region}) {
        // An edge on the outside of the domain may have no valid region on one side, which is
        // passed over.
        if (r < 1 || r > regions) continue;
        for (int i = 1; i <= nodes.length; ++i) lists[r].set(nodes[i], limit[nodes[i]]);
      }
    }
  }
  borders.resize_all(regions, 0);
  for (int r = 1; r <= regions; ++r) borders[r].copy(lists[r]);
  borders_ready = 1;
  // One entry more than there are regions, so that a region's number can be used as the index;
  // entry 0 stays unused.
  border_trees.resize(static_cast<size_t>(regions) + 1);
  // Built over borders rather than the local lists, because update_nodescale pairs each tree with
  // the list stored there.
  for (int r = 1; r <= regions; ++r) border_trees[r].build(borders[r], pos);
}

// Takes the spacing from the region of the node's first cell, then for a node that is not interior
// lowers it to the least over the regions of all its cells, with the controls of its edge or faces
// added. Does nothing for a dead node or one without cells, so the first cell can be read below.
void CompMesh::update_nodescale(int node, Evaluator* evaluator) {
  if (!problem || !problem->reconnect || !node_live(node) || nodecells[node].length == 0) return;
  static const LDVector no_border;
  auto border = [this](int r) -> const LDVector& { return r >= 1 && r <= borders.length ? borders[r] : no_border; };
  // The tree of a region's list when it was built over that same list.
  auto tree = [this](int r) -> const BorderTree* {
    // A list whose length has changed since the tree was built gets no tree, so stale entries are
    // not searched.
    return r >= 1 && r < static_cast<int>(border_trees.size()) && r <= borders.length &&
                   border_trees[r].size() == borders[r].length
               ? &border_trees[r]
               : nullptr;
  };
  const int r = cellreg[nodecells[node][1]];
  NVector controls;
  if (const Region* g = region_of(domain, r)) controls.copy(g->spaces);
  double s = bspace_feature(pos[node], border(r), controls, evaluator, nullptr, tree(r));
  const int kind = nodekind[node];
  if (kind == EntityKind::Edge) {
    if (const Edge* e = edge_of(domain, nbdid[node])) {
      append_controls(controls, e->spaces);
      if (dim == 3 && domain->faces)
        for (int i = 1; i <= e->faces.length; ++i) {
          // The edge's face numbers may carry a sign, which plays no part in the lookup.
          const int f = std::abs(e->faces[i]);
          if (f >= 1 && f <= domain->faces->count) append_controls(controls, (*domain->faces)[f].fspaces);
        }
    }
  } else if (kind == EntityKind::Face && domain && domain->faces) {
    const int f = nbdid[node];
    if (f >= 1 && f <= domain->faces->count) append_controls(controls, (*domain->faces)[f].fspaces);
  }
  if (kind != EntityKind::Interior) {
    const LVector& cells = nodecells[node];
    NVector more;
    for (int i = 1; i <= cells.length; ++i) {
      const int q = cellreg[cells[i]];
      // Started afresh for each cell, so that the controls of one region do not leak into the
      // next.
      more.copy(controls);
      if (const Region* g = region_of(domain, q)) append_controls(more, g->spaces);
      s = std::min(s, bspace_feature(pos[node], border(q), more, evaluator, nullptr, tree(q)));
    }
  }
  if (nodescale.length < nnodes) {
    const int old = nodescale.length;
    nodescale.resize(nnodes, std::max(nnodes, nodelimit));
    // Entries gained by growing are given the default, as other nodes may be read before their own
    // update.
    for (int n = old + 1; n <= nnodes; ++n) nodescale[n] = default_spacing;
  }
  nodescale[node] = s;
}

// The spacings of the corners are refreshed before refarea is formed from them. Safe to call for a
// cell made since the last full pass, because the arrays grow on demand.
void CompMesh::get_cell_reconnect_data_2d(int cell, Evaluator* evaluator) {
  if (!problem || !problem->reconnect || !cell_live(cell)) return;
  const int r = cellreg[cell];
  if (r < 1 || r > problem->anyreconnect.length || !problem->anyreconnect[r]) return;
  if (circles.length() < ncells || xcircles.length() < ncells || refarea.length < ncells) {
    relinking = 1;
    const int c = std::max(ncells, celllimit);
    circles.resize(ncells, c, "circles");
    xcircles.resize(ncells, c, "xcircles");
    const int old = refarea.length;
    refarea.resize(ncells, c);
    for (int i = old + 1; i <= ncells; ++i) refarea[i] = 0;
  }
  const int v[3] = {nodix(cell, 1), nodix(cell, 2), nodix(cell, 3)};
  auto plane = [](const DPoint3& p) { return DPoint2{p.x, p.y}; };
  circles[cell].compute(plane(pos[v[0]]), plane(pos[v[1]]), plane(pos[v[2]]));
  double sum = 0;
  for (int n : v) {
    update_nodescale(n, evaluator);
    const double s = n <= nodescale.length ? nodescale[n] : default_spacing;
    sum += s * s;
  }
  // Half the mean square of the corner spacings: spacings 1, 1 and 2 give 6 / 3 * 0.5 = 1.
  refarea[cell] = sum / 3 * 0.5;
  // One time step ahead; absent velocities count as zero.
  const double dt = problem->dt_next;
  DPoint2 ahead[3];
  for (int i = 0; i < 3; ++i) {
    DPoint3 p = pos[v[i]];
    // A node beyond the end of nodevel has no velocity yet and stays where it is.
    if (moving && v[i] <= nodevel.length) p = p + dt * nodevel[v[i]];
    ahead[i] = plane(p);
  }
  xcircles[cell].compute(ahead[0], ahead[1], ahead[2]);
  if (problem->settings.cell_scale_given) {
    const double E = std::fabs(circles[cell].area) / 0.21650635;
    const double m = cell <= measure.length ? measure[cell] : 0;
    // A measure above xerrlim asks for a smaller spacing: with sqrt(E) and CELLSCALE both 1, a
    // measure of twice xerrlim gives F = 0.5. The floor avoids a division by zero for a cell
    // without a measure, and the minimum below means that F can lower a spacing but not raise it.
    const double F = problem->xerrlim / std::max(1e-37, m) * std::sqrt(E) * problem->settings.CELLSCALE;
    for (int n : v)
      if (n <= nodescale.length) nodescale[n] = std::min(nodescale[n], F);
  }
}

void CompMesh::get_reconnect_data_2d(Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine_2d::get_reconnect_data_2d");
  relinking = 1;
  const int c = std::max(ncells, celllimit);
  // Sized for all cells up front, so the per-cell calls below do not have to grow the arrays.
  circles.resize(ncells, c, "circles");
  xcircles.resize(ncells, c, "xcircles");
  const int old = refarea.length;
  refarea.resize(ncells, c);
  for (int i = old + 1; i <= ncells; ++i) refarea[i] = 0;
  for (int cell = 1; cell <= ncells; ++cell)
    if (cell_live(cell)) get_cell_reconnect_data_2d(cell, evaluator);
}

// Returns 0, meaning nothing relinked, unless the mesh is 2D, has imaging and its sides are valid.
int CompMesh::relink_periodics2() { return dim == 2 && imaging && validsides ? reconnect_2d_periodics() : 0; }
