// What 3D reconnection knows before it changes anything: the per-region lists of domain-face
// nodes with their spacing limits, each tetrahedron's measures and its nodes' target
// spacings, and the five evaluators that say whether an operation may touch an entity and how
// much it is wanted (a priority above 1 makes a candidate).
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "geometry/DGeom.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "refine/ReconnectTags.h"

using namespace reconnect;

namespace {

// Start of running minima, as a single-precision value.
constexpr double running_start = static_cast<double>(1e37f);
// Volume of the regular tetrahedron of unit edge.
constexpr double unit_tet_volume = 0.11785;

// Entity numbers run from 1. A null domain, a missing list or a number outside the list gives
// null, so callers test the pointer. Numbers that carry a sign must go through abs first, as the
// callers below do.
const Face* face_of(const Domain* d, int f) {
  return d && d->faces && f >= 1 && f <= d->faces->count ? &(*d->faces)[f] : nullptr;
}
const Edge* edge_of(const Domain* d, int e) {
  return d && d->edges && e >= 1 && e <= d->edges->count ? &(*d->edges)[e] : nullptr;
}
const Joint* joint_of(const Domain* d, int j) {
  return d && d->joints && j >= 1 && j <= d->joints->count ? &(*d->joints)[j] : nullptr;
}
// A region the domain does not list stands as its own material, so two unlisted regions with
// different numbers count as different materials.
int material_of(const Domain* d, int r) {
  return d && d->regions && r >= 1 && r <= d->regions->count ? (*d->regions)[r].material : r;
}

// Whether a domain face lies between two regions of different materials.
bool between_materials(const Domain* d, const Face* f) {
  // A face with no region on one side (number 0 or less) is not between materials, whatever lies
  // on the other side.
  return f && f->regions[0] > 0 && f->regions[1] > 0 && material_of(d, f->regions[0]) != material_of(d, f->regions[1]);
}

// Whether the region's flag of a per-region byte list is on (an absent entry is off).
bool region_on(const LVector& flags, int region) {
  return region >= 1 && region <= flags.length && flags[region] != 0;
}

// Whether the node's cells hold more than one material: the test of a boundary node whose
// domain face is not known.
bool mixed_materials(const CompMesh& m, int node) {
  const LVector& cells = m.nodecells[node];
  // The first cell is the reference, so a node with no cell or just one gives false.
  for (int i = 2; i <= cells.length; ++i)
    if (m.cellmat[cells[i]] != m.cellmat[cells[1]]) return true;
  return false;
}

double scale_of(const CompMesh& m, int n) { return n <= m.nodescale.length ? m.nodescale[n] : m.default_spacing; }

// Whether face k of the cell is a border face: outside the mesh, or against a cell of another
// region.
bool border_face(const CompMesh& m, int cell, int k) {
  const int n = m.nabor(cell, k);
  // A negative neighbour entry is neither case, so such a face does not count as border.
  return n == 0 || (n > 0 && m.cellreg[n] != m.cellreg[cell]);
}

// Whether the border faces of the node's cells that hold every node of `ends` (one node: the
// faces at it; two: the faces on their leg) lie in one plane. A domain face given as one group
// of triangles over several planes (a whole box, say) has its creases inside the face: a node or
// leg there is a face entity, yet moving or re-triangulating it would cut the crease off.
bool flat_border(const CompMesh& m, int node, int other) {
  // 1 - cos x is about x * x / 2, so 1e-9 allows an angle of about 4.5e-5 radians.
  constexpr double tolerance = 1e-9;  // 1 - cos of the largest angle between the planes
  const LVector& cells = m.nodecells[node];
  DPoint3 first{};
  bool have = false;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    for (int k = 1; k <= 4; ++k) {
      // Face k is the one opposite vertex k, so it holds the node unless the node is vertex k
      // itself. The same goes for the other end of a leg, but that node may be missing from the
      // cell altogether, which the scan below finds out.
      if (m.nodix(c, k) == node || (other > 0 && m.nodix(c, k) == other) || !border_face(m, c, k)) continue;
      if (other > 0) {
        bool holds = false;
        for (int j = 1; j <= 4; ++j) holds = holds || (j != k && m.nodix(c, j) == other);
        if (!holds) continue;
      }
      int a = 0, b = 0, d = 0;
      m.face_nodes3(a, b, d, c, k);
      DPoint3 normal = DPoint::cross(m.pos[b] - m.pos[a], m.pos[d] - m.pos[a]);
      const double size = DPoint::length(normal);
      // A border face without area has no normal to compare. The answer is then false, which makes
      // the evaluators refuse the node or leg.
      if (!(size > 0)) return false;
      normal = DPoint3{normal.x / size, normal.y / size, normal.z / size};
      if (!have) {
        first = normal;
        // The absolute value lets normals of opposite sense match, since the winding of a face
        // differs from cell to cell. All the faces compared share the node, so parallel normals
        // mean one plane. With no border face at all the result is true.
        have = true;
      } else if (1 - std::fabs(DPoint::dot(first, normal)) > tolerance) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// Takes the unit normals of the four faces, all pointing outward, and turns the angle between each
// pair into the dihedral angle, pi - acos(n1.n2). In a regular tetrahedron n1.n2 = -1/3, which
// gives 1.231 radians. A face without area makes the result 0, the worst value.
double CompMesh::least_dihedral(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& d) {
  const DPoint3 p[4] = {a, b, c, d};
  DPoint3 n[4];
  for (int k = 0; k < 4; ++k) {
    const DPoint3 &u = p[(k + 1) % 4], &v = p[(k + 2) % 4], &w = p[(k + 3) % 4];
    DPoint3 x = DPoint::cross(v - u, w - u);
    const double l = DPoint::length(x);
    if (!(l > 0)) return 0;
    // The normal is turned away from the vertex opposite its face, so the order in which the four
    // points are given does not matter.
    n[k] = ((DPoint::dot(x, p[k] - u) > 0 ? -1.0 : 1.0) / l) * x;
  }
  double least = M_PI;
  // Six pairs, one for each edge. The clamp keeps rounding just past 1 or -1 from making acos
  // return NaN.
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) least = std::min(least, M_PI - std::acos(std::clamp(DPoint::dot(n[i], n[j]), -1.0, 1.0)));
  return least;
}

double CompMesh::smallest_dihedral_angle() const {
  // No tetrahedron has a least dihedral angle above 1.231 radians, so pi/2 comes back just when
  // the mesh has no live cell.
  double least = M_PI / 2;
  for (int c = 1; c <= ncells; ++c)
    if (cell_live(c))
      least = std::min(least, least_dihedral(pos[nodix(c, 1)], pos[nodix(c, 2)], pos[nodix(c, 3)], pos[nodix(c, 4)]));
  return least;
}

// A joint counts as curved as soon as one face or edge it lists is curved. An entity that cannot
// be found in the domain counts as not curved.
bool CompMesh::on_curved_boundary(int node) const {
  const int kind = nodekind[node];
  if (kind == EntityKind::Face) {
    const Face* f = face_of(domain, nbdid[node]);
    return f && f->curved;
  }
  if (kind == EntityKind::Edge) {
    const Edge* e = edge_of(domain, nbdid[node]);
    return e && (e->flags & edge_curve);
  }
  if (kind == EntityKind::Joint) {
    const Joint* j = joint_of(domain, nbdid[node]);
    if (!j) return false;
    for (int i = 1; i <= j->faces.length; ++i)
      if (const Face* f = face_of(domain, std::abs(j->faces[i])); f && f->curved) return true;
    for (int i = 1; i <= j->edges.length; ++i)
      if (const Edge* e = edge_of(domain, std::abs(j->edges[i])); e && (e->flags & edge_curve)) return true;
  }
  return false;
}

// Works face by face: the legs of a domain face give its nodes and lower their limits, then those
// nodes are added to the list of every region that has the face. Without domain faces or valid
// legs the lists come out empty, but they are still marked ready.
void CompMesh::border_spacing3(Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine_3d::border_spacing3");
  const int regions = domain && domain->regions ? domain->regions->count : 0;
  LDVector2 lists;
  lists.resize_all(regions, 0);
  if (domain && domain->faces && validlegs) {
    build_fleglist();
    build_enodelist();
    build_fnodelist();
    DVector limit;
    limit.resize(nnodes, std::max(nnodes, 1));
    // The limits are not reset between faces. A node on two faces of a region is therefore listed
    // twice, and the later entry is never the larger one.
    for (int n = 1; n <= nnodes; ++n) limit[n] = running_start;
    BitVector marked;
    marked.resize(nnodes, std::max(nnodes, 1));
    const double scale = problem && problem->settings.BULGESCALE > 0 ? problem->settings.BULGESCALE : 0.1;
    const double tolerance = domain->tolerances.fuzz;
    for (int f = 1; f <= domain->faces->count && f <= fleglist.length; ++f) {
      marked.clear_all();
      const LVector& legs = fleglist[f];
      for (int i = 1; i <= legs.length; ++i) {
        const int l = legs[i];
        int a = 0, b = 0;
        if (!leg_live(l) || !leg_endpoints(a, b, l) || a <= 0 || b <= 0) continue;
        double sa = border_feature(a, evaluator), sb = border_feature(b, evaluator);
        const DPoint3 d = pos[b] - pos[a];
        const double L = DPoint::length(d);
        if ((legflags[l] & LegFlag::WARPED) && l <= bulge.length && L > 0) {
          // The cross product with the leg's unit direction keeps just the part of the bulge
          // square to the leg; sliding along the leg does not bend it.
          const double g = DPoint::length(DPoint::cross((1.0 / L) * d, bulge[l]));
          if (g > tolerance) {
            // The spacing limit shrinks as the leg bends more. With L = 2 and scale = 0.1, g = 0.1
            // gives h = 2 and g = 0.2 gives h = 1. The tolerance test above keeps an almost
            // straight leg from dividing by nearly nothing.
            const double h = L * L * (scale * 0.5) / g;
            sa = std::min(sa, h);
            sb = std::min(sb, h);
          }
        }
        limit[a] = std::min(limit[a], sa);
        limit[b] = std::min(limit[b], sb);
        marked.set(a);
        marked.set(b);
      }
      for (int r = 1; r <= regions; ++r) {
        const LVector& faces = (*domain->regions)[r].faces;
        bool holds = false;
        for (int k = 1; k <= faces.length && !holds; ++k) holds = std::abs(faces[k]) == f;
        if (!holds) continue;
        for (int n = marked.next(0, 0); n > 0; n = marked.next(n, 0)) lists[r].push(n, limit[n]);
      }
    }
  }
  borders.resize_all(regions, 0);
  for (int r = 1; r <= regions; ++r) borders[r].copy(lists[r]);
  for (int r = 1; r <= regions; ++r) build_border_boxes(r);
  borders_ready = 1;
}

// Does nothing in a region where all five operations are off, so the cell's entry in spheres is
// then not computed here and must not be relied on.
void CompMesh::get_cell_reconnect_data_3d(int cell, Evaluator* evaluator) {
  if (!problem || !problem->reconnect || !cell_live(cell)) return;
  const PDEData& p = *problem;
  const int r = cellreg[cell];
  if (!region_on(p.splitlegs, r) && !region_on(p.swaplegs, r) && !region_on(p.purgenodes, r) &&
      !region_on(p.insertnodes, r) && !region_on(p.recenternodes, r))
    return;
  if (spheres.length() < ncells) spheres.resize(ncells, std::max(ncells, celllimit), "spheres");
  const int v[4] = {nodix(cell, 1), nodix(cell, 2), nodix(cell, 3), nodix(cell, 4)};
  TetraMeasure& t = spheres[cell];
  t.compute(pos[v[0]], pos[v[1]], pos[v[2]], pos[v[3]]);
  for (int n : v) update_nodescale(n, evaluator);
  if (p.settings.cell_scale_given) {
    // The edge of the regular tetrahedron with the cell's volume: a volume of 0.9428 is 8 unit
    // tetrahedra, so d = 2.
    const double d = std::cbrt(std::fabs(t.volume) / unit_tet_volume);
    const double e = cell <= measure.length ? measure[cell] : 0;
    // A cell whose error is above the limit asks for a smaller spacing: with xerrlim = 0.01, an
    // error of 0.04, d = 2 and CELLSCALE = 1, s = 0.5. A cell with no measure has e = 0, and the
    // floor of 1e-37 then makes s so large that the minimum below keeps the old spacing. This must
    // follow update_nodescale, whose result it tightens.
    const double s = p.xerrlim / std::max(1e-37, e) * d * p.settings.CELLSCALE;
    for (int n : v)
      if (n <= nodescale.length) nodescale[n] = std::min(nodescale[n], s);
  }
}

void CompMesh::get_reconnect_data_3d(Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine_3d::get_reconnect_data_3d");
  relinking = 1;
  spheres.resize(ncells, std::max(ncells, celllimit), "spheres");
  for (int c = 1; c <= ncells; ++c)
    if (cell_live(c)) get_cell_reconnect_data_3d(c, evaluator);
}

// Cells without an entry in spheres are passed over, so an empty list gives 0 for both the ratio
// and the longest edge.
double CompMesh::get_max_ratio(const LVector& cells, double& longest) const {
  longest = 0;
  double result = 0;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (c < 1 || c > spheres.length()) continue;
    const TetraMeasure& t = spheres[c];
    for (int l = 1; l <= 6; ++l) longest = std::max(longest, t.edge[l]);
    result = std::max(result, t.ratio);
  }
  return result;
}

// Compares the leg's length with the mean target spacing of its ends. The priority is written just
// when RECONNECTOK is returned, here and in the other evaluators, so callers must look at the code
// first.
int CompMesh::evaluate_splitleg(double& priority, int leg) {
  if (!leg_live(leg)) return DEADLEG;
  const LVector& cells = legcells[leg];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!region_on(problem->splitlegs, cellreg[c])) return FLAGOFF;
    if (!cell_live(c)) trapdeadcell("leg", leg, c);
  }
  int a = 0, b = 0;
  leg_endpoints(a, b, leg);
  double p = DPoint::distance(pos[a], pos[b]) / (0.5 * (scale_of(*this, a) + scale_of(*this, b)));
  if (legflags[leg] & LegFlag::WARPED) p *= 1.2;
  // With a trigger of 1 a straight leg becomes a candidate beyond twice its mean spacing: length 3
  // against spacings 1 and 2 gives p = 2 and priority 1, while the same leg warped gives 1.2.
  priority = p * 0.5 * problem->settings.SPLITTRIGGER;
  return RECONNECTOK;
}

int CompMesh::evaluate_swapleg(double& priority, int leg) {
  if (!leg_live(leg)) return DEADLEG;
  int a = 0, b = 0;
  leg_endpoints(a, b, leg);
  const LVector& cells = legcells[leg];
  switch (legkind[leg]) {
    case EntityKind::Edge:
      if (legflags[leg] & 0x3E) return BCBOUNDARY;
      for (int i = 2; i <= cells.length; ++i)
        if (cellmat[cells[i]] != cellmat[cells[1]]) return MATERIALBOUNDARY;
      break;
    case EntityKind::Face:
      // Flatness comes first because a swap would take the leg away, and with it any crease it
      // carries. Materials are then judged by the domain face, or by the leg's cells when that
      // face is not known.
      if (!flat_border(*this, a, b)) return NOTFLAT;
      if (const Face* f = face_of(domain, lbdid[leg])) {
        if (between_materials(domain, f)) return MATERIALBOUNDARY;
      } else {
        for (int i = 2; i <= cells.length; ++i)
          if (cellmat[cells[i]] != cellmat[cells[1]]) return MATERIALBOUNDARY;
      }
      break;
    case EntityKind::Interior: break;
    default: return BADBOUNDARY;
  }
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!region_on(problem->swaplegs, cellreg[c])) return FLAGOFF;
    if (!cell_live(c)) trapdeadcell("leg", leg, c);
  }
  LVector near1, near2;
  node_nabors(near1, a);
  node_nabors(near2, b);
  int count = 0;
  double S = 0, hmin = running_start;
  for (int i = 1; i <= near1.length; ++i) {
    const int r = near1[i];
    // Only nodes joined to both ends count. They supply the mean spacing m and the nearest
    // distance to the leg, hmin.
    if (r == a || r == b || !near2.find(r)) continue;
    ++count;
    S += scale_of(*this, r);
    hmin = std::min(hmin, DGeom::segment_distance(pos[r], pos[a], pos[b]));
  }
  // Without a common neighbour the leg has no ring to judge it by.
  if (count == 0) return NOTINTERIOR;
  const double J = leg_jacobian_ratio(a, b, leg);
  const double len = DPoint::distance(pos[a], pos[b]), m = S / count;
  // The worst of three signs decides: distortion, a neighbour close to the leg, and a leg long for
  // its surroundings. With J = 1, len = 4, hmin = 0.5, m = 1 and a trigger of 1 they are 0.625, 2
  // and 2, so the priority is 2 / 1.25 = 1.6.
  priority = std::max(J / 1.6, std::max(0.25 * len / hmin, 0.5 * len / m)) / 1.25 * problem->settings.SWAPTRIGGER;
  return RECONNECTOK;
}

int CompMesh::evaluate_insert_3dnode(double& priority, int cell) {
  if (!cell_live(cell)) return DEADCELL;
  for (int k = 1; k <= 4; ++k) {
    const int n = nabor(cell, k);
    if (n <= 0) continue;
    if (!region_on(problem->insertnodes, cellreg[n])) return FLAGOFF;
    if (!cell_live(n)) trapdeadcell("cell", cell, n);
  }
  double m = 0;
  for (int k = 1; k <= 4; ++k) m += scale_of(*this, nodix(cell, k));
  m /= 4;
  const double J = (cellflags[cell] & CellFlag::WARPED) ? jacobian_ratio(cell) : 1;
  // The priority needs the cell's measures, so a cell beyond the end of the table is refused as if
  // it were dead.
  if (cell > spheres.length()) return DEADCELL;
  const TetraMeasure& t = spheres[cell];
  const double lmax = t.edge[t.longest > 0 ? t.longest : 1];
  // With lmax = 3, m = 1, ratio = 12, J = 1 and a trigger of 1, the largest term is 3 and the
  // priority 1.5. The J = 1 of a straight cell gives just 0.5 by itself.
  priority = std::max({lmax / m, t.ratio / 10, J}) * 0.5 * problem->settings.INSERTTRIGGER;
  return RECONNECTOK;
}

int CompMesh::evaluate_purge_3dnode(double& priority, int node) {
  if (!node_live(node)) return DEADNODE;
  switch (nodekind[node]) {
    case EntityKind::Interior: break;
    case EntityKind::Face: {
      const Face* f = face_of(domain, nbdid[node]);
      if ((f && f->curved) || !flat_border(*this, node, 0)) return NOTFLAT;
      if (f ? between_materials(domain, f) : mixed_materials(*this, node)) return NOTINTERIOR;
      break;
    }
    case EntityKind::Edge: {
      const Edge* e = edge_of(domain, nbdid[node]);
      // An edge not found in the domain is judged by the materials of the node's cells; a known
      // one by the faces that meet at it, any curved one of which refuses the purge.
      bool materials = !e && mixed_materials(*this, node);
      for (int i = 1; e && i <= e->faces.length; ++i) {
        const Face* f = face_of(domain, std::abs(e->faces[i]));
        if (f && f->curved) return NOTFLAT;
        materials = materials || between_materials(domain, f);
      }
      if (materials) return NOTINTERIOR;
      break;
    }
    default: return NOTINTERIOR;
  }
  const LVector& cells = nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!region_on(problem->purgenodes, cellreg[c])) return FLAGOFF;
    if (!cell_live(c)) trapdeadcell("node", node, c);
  }
  double hmin = running_start, J = 0;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    const int k = vertex_index(c, node);
    int x = 0, y = 0, z = 0;
    // The face opposite the node: its distance d tells how flat the cell is at this node, and the
    // smallest over all cells becomes hmin.
    face_nodes3(x, y, z, c, k);
    DFacePlane plane;
    plane.set(pos[x], pos[y], pos[z]);
    DPoint3 foot;
    double d = plane.nearest_point(foot, pos[node], true, true);
    const int s = validsides ? sidix(c, k) : 0;
    if (s >= 1 && s <= nsides && (sideflags[s] & SideFlag::WARPED)) {
      double bmax = 0;
      for (int l : mesh_tables::face_legs[k - 1]) {
        const int leg = legix(c, l);
        if (leg >= 1 && leg <= bulge.length) bmax = std::max(bmax, DPoint::length(bulge[leg]));
      }
      // A curved face may come nearer to the node by up to its largest leg bulge. The floor of a
      // tenth keeps the distance positive: d = 1 and bmax = 0.95 give 0.1, not 0.05.
      d = std::max(d - bmax, 0.1 * d);
      const double jc = nodal_jacobian(c, 0);
      for (int v = 1; v <= 4; ++v)
        if (v != k) J = std::max(J, jc / nodal_jacobian(c, v));
    }
    hmin = std::min(hmin, d);
  }
  // With a trigger of 1 and no distortion, the node is a candidate once an opposite face is nearer
  // than a third of its spacing: spacing 3 and hmin 0.5 give 2.
  priority = std::max(0.5 * J, scale_of(*this, node) / hmin / 3) * problem->settings.PURGETRIGGER;
  return RECONNECTOK;
}

int CompMesh::evaluate_recenter_3dnode(double& priority, int node) {
  if (!node_live(node)) return DEADNODE;
  switch (nodekind[node]) {
    case EntityKind::Joint: return NOTINTERIOR;
    case EntityKind::Edge:
      // A node on a straight edge may still be recentred; on a curved edge it is refused, as on a
      // curved or creased face below.
      if (const Edge* e = edge_of(domain, nbdid[node]); e && (e->flags & edge_curve)) return NOTFLAT;
      break;
    case EntityKind::Face:
      if (const Face* f = face_of(domain, nbdid[node]); f && f->curved) return NOTFLAT;
      if (!flat_border(*this, node, 0)) return NOTFLAT;
      break;
    default: break;
  }
  const LVector& cells = nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!region_on(problem->recenternodes, cellreg[c])) return FLAGOFF;
    if (!cell_live(c)) trapdeadcell("node", node, c);
  }
  // This fills the member snodes, so whatever it held before the call is lost.
  node_nabors(snodes, node);
  if (snodes.length > 15) return BUSYCELL;
  double qmax = 0, qmin = running_start;
  for (int i = 1; i <= snodes.length; ++i) {
    const int r = snodes[i];
    const double q = DPoint::distance(pos[node], pos[r]) / scale_of(*this, r);
    qmax = std::max(qmax, q);
    qmin = std::min(qmin, q);
  }
  // Measures how unevenly the neighbours lie, each distance taken in units of that neighbour's
  // spacing. Distances of 4 and 1 give 1.33, times the trigger-free factor of 1, while a perfectly
  // even ring gives 1/3. A node without neighbours gets 0, which never makes a candidate.
  priority = snodes.length > 0 ? qmax / qmin / 3 : 0;
  return RECONNECTOK;
}
