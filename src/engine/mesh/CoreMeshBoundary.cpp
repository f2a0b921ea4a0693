// Boundary identifiers of mesh entities and the save tables with which the 3D refinement steps
// keep what the faces and legs of a cavity carried (side numbers, face tags, neighbours across
// the outer faces, leg numbers) while they delete and rebuild its cells.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "mesh/CoreMesh.h"

using namespace mesh_tables;

namespace {

// Rows in use of a save table are 1..I; a full table doubles its capacity.
int append_row(LMatrix& table, int columns, const char* name) {
  const int n = table.I + 1;
  if (table.J != columns || n > table.capacity()) {
    table.name = name;
    table.Resize(n, columns, std::max(8, 2 * table.capacity()));
  } else {
    table.I = n;
  }
  return n;
}

void reset_table(LMatrix& table, int columns, const char* name, int rows) {
  table.name = name;
  table.Resize(0, columns, std::max(8, rows));
}

bool same_face(const LMatrix& t, int row, int a, int b, int c) {
  const int p = t(row, 1), q = t(row, 2), r = t(row, 3);
  return (p == a && q == b && r == c) || (q == a && r == b && p == c) || (r == a && p == b && q == c);
}

}  // namespace

int CoreMesh::common_edge(int a, int b) const {
  if (a < 1 || b < 1 || a > nnodes || b > nnodes) return 0;
  if (domain) return domain->common_feature(nodekind[a], nbdid[a], nodekind[b], nbdid[b]);
  if (nodekind[a] == EntityKind::Edge && nodekind[b] == EntityKind::Edge && nbdid[a] == nbdid[b]) return nbdid[a];
  return 0;
}

int CoreMesh::common_face(int a, int b) const {
  if (!domain || a < 1 || b < 1 || a > nnodes || b > nnodes) return 0;
  return domain->common_feature3(nodekind[a], nbdid[a], nodekind[b], nbdid[b]);
}

namespace {

bool boundary_kind(int kind) { return kind >= EntityKind::Joint && kind <= EntityKind::Face; }

// The faces a boundary node lies on: its own face, those adjoining its edge or meeting at its
// joint; null for a number the domain does not hold.
const LVector* node_faces(const CoreMesh& m, int n, LVector& own) {
  const Domain& d = *m.domain;
  const int id = m.nbdid[n];
  switch (m.nodekind[n]) {
    case EntityKind::Joint:
      return d.joints && id >= 1 && id <= d.joints->count ? &(*d.joints)[id].faces : nullptr;
    case EntityKind::Edge:
      return d.edges && id >= 1 && id <= d.edges->count ? &(*d.edges)[id].faces : nullptr;
    default:
      own.length = 0;
      own.push(id);
      return &own;
  }
}

bool face_bounds_region(const Domain& d, int f, int r) {
  if (!d.faces || f < 1 || f > d.faces->count) return false;
  const Face& face = (*d.faces)[f];
  return face.regions[0] == r || face.regions[1] == r;
}

const LVector* region_faces(const Domain& d, int r) {
  return d.regions && r >= 1 && r <= d.regions->count ? &(*d.regions)[r].faces : nullptr;
}

}  // namespace

int CoreMesh::common_face3(int a, int b, int c, int cell) {
  TRACE_ROUTINE("CoreMesh::common_face3");
  if (!domain) return 0;
  for (int n : {a, b, c})
    if (n < 1 || n > nnodes || !boundary_kind(nodekind[n])) return 0;
  const Domain& d = *domain;
  const int region = cell >= 1 && cell <= ncells ? cellreg[cell] : 0;
  // A face between two cells of one region lies on no domain face that parts two regions (or
  // a region from the outside), even when its three nodes all lie on one: a domain face of
  // several planes (a whole box given as one group) holds nodes of different planes.
  bool inner = false;
  // Across a region interface the faces the two regions share decide, when there is one.
  if (region) {
    const int f = face_of_nodes_either(cell, a, b, c);
    const int other = f ? nabor(cell, f) : 0;
    inner = other > 0 && other <= ncells && cellreg[other] == region;
    if (other > 0 && other <= ncells && cellreg[other] != region) {
      const LVector* mine = region_faces(d, region);
      const LVector* theirs = region_faces(d, cellreg[other]);
      int found = 0, count = 0;
      for (int i = 1; mine && theirs && i <= mine->length; ++i) {
        const int g = std::abs((*mine)[i]);
        if (g == found || !(theirs->find(g) || theirs->find(-g))) continue;
        bool seen = false;
        for (int t = 1; t < i && !seen; ++t) seen = std::abs((*mine)[t]) == g;
        if (seen) continue;
        found = g;
        ++count;
      }
      if (count == 1) return found;
    }
  }
  // The faces every one of the three nodes lies on.
  LVector candidates, own;
  bool first = true;
  for (int n : {a, b, c}) {
    const LVector* faces = node_faces(*this, n, own);
    if (!faces) return 0;
    if (first) {
      for (int i = 1; i <= faces->length; ++i)
        if ((*faces)[i] > 0 && !candidates.find((*faces)[i])) candidates.push((*faces)[i]);
      first = false;
      continue;
    }
    if (nodekind[n] == EntityKind::Face && !candidates.find(nbdid[n])) return 0;
    int kept = 0;
    for (int i = 1; i <= candidates.length; ++i)
      if (faces->find(candidates[i])) candidates[++kept] = candidates[i];
    candidates.length = kept;
  }
  int kept = 0;
  for (int i = 1; i <= candidates.length; ++i)
    if ((!region || face_bounds_region(d, candidates[i], region)) && (!inner || face_within_region(candidates[i])))
      candidates[++kept] = candidates[i];
  candidates.length = kept;
  if (kept == 0) return 0;
  if (kept == 1) return candidates[1];
  // Several faces remain; without a layered description that could tell them apart by the
  // surface region of a point, the choice is ambiguous.
  log_line("Ambiguous Common_Face (%d,%d,%d)", a, b, c);
  return -1;
}

bool CoreMesh::face_within_region(int f) const {
  if (!domain || !domain->faces || f < 1 || f > domain->faces->count) return false;
  const Face& face = (*domain->faces)[f];
  return face.regions[0] == face.regions[1];
}

bool CoreMesh::node_on_face(int n, int f) const {
  if (!domain || n < 1 || n > nnodes || f < 1 || !boundary_kind(nodekind[n])) return false;
  LVector own;
  const LVector* faces = node_faces(*this, n, own);
  return faces && faces->find(f) > 0;
}

int CoreMesh::common_face_of_nodes(const LVector& nodes) const {
  if (!domain || nodes.length == 0) return 0;
  int candidate = 0;
  for (int i = 1; i <= nodes.length; ++i) {
    const int n = nodes[i];
    if (n < 1 || n > nnodes || !boundary_kind(nodekind[n])) return 0;
    if (nodekind[n] == EntityKind::Face) candidate = nbdid[n];
  }
  if (candidate < 1) return 0;
  LVector own;
  for (int i = 1; i <= nodes.length; ++i) {
    const int n = nodes[i];
    if (nodekind[n] == EntityKind::Face) {
      if (nbdid[n] != candidate) return 0;
      continue;
    }
    const LVector* faces = node_faces(*this, n, own);
    if (!faces || !faces->find(candidate)) return 0;
  }
  return candidate;
}

namespace {

// The distance from p to the edge's curve: exact for lines and circles, along the sampled
// polyline otherwise; a negative value when the edge offers neither.
double distance_to_curve(const Edge& e, const DPoint3& p) {
  auto dist = [](const DPoint3& u, const DPoint3& v) { return std::hypot(u.x - v.x, u.y - v.y); };
  if (e.joints && (e.type == line_edge || (e.type == arc_edge && !e.arc.tilted && e.arc.radii.x == e.arc.radii.y)))
    return dist(p, e.point_at_length(e.length_at(p)));
  if (e.sample_pos.length < 2) return -1;
  double best = 1e300;
  for (int i = 2; i <= e.sample_pos.length; ++i) {
    const DPoint3 &u = e.sample_pos[i - 1], &v = e.sample_pos[i];
    const double dx = v.x - u.x, dy = v.y - u.y, d2 = dx * dx + dy * dy;
    const double t = d2 > 0 ? std::clamp(((p.x - u.x) * dx + (p.y - u.y) * dy) / d2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(p.x - u.x - t * dx, p.y - u.y - t * dy));
  }
  return best;
}

// A side whose midpoint lies this close to a curve, relative to its length, runs along it. A
// true side of an arc drawn at 25 degrees per side sags by 0.055 of its length; a chord that
// skips one node of such an arc sags by 0.11.
constexpr double on_curve_fraction = 0.08;

}  // namespace

void CoreMesh::shared_edges(int a, int b, LVector& shared) const {
  shared.length = 0;
  const Domain* d = domain;
  if (d && d->edges && d->joints && nodekind[a] == EntityKind::Joint && nodekind[b] == EntityKind::Joint &&
      nbdid[a] >= 1 && nbdid[a] <= d->joints->count) {
    const LVector& list = (*d->joints)[nbdid[a]].edges;
    const int j1 = nbdid[a], j2 = nbdid[b];
    // Every edge is looked at while the joint's own edge list has not been filled.
    const int n = list.length > 0 ? list.length : d->edges->count;
    for (int i = 1; i <= n; ++i) {
      const int e = list.length > 0 ? std::abs(list[i]) : i;
      if (e < 1 || e > d->edges->count || shared.find(e)) continue;
      const Edge& r = (*d->edges)[e];
      if (r.alive() && ((r.start == j1 && r.end == j2) || (r.start == j2 && r.end == j1))) shared.push(e);
    }
    if (shared.length > 1) std::sort(&shared[1], &shared[1] + shared.length);
  } else if (const int e = common_edge(a, b); e > 0) {
    shared.push(e);
  }
}

bool CoreMesh::side_on_edge(int cell, int k, int a, int b, int e) const {
  if (!domain || !domain->edges) return common_edge(a, b) == e;
  LVector shared;
  shared_edges(a, b, shared);
  if (!shared.find(e)) return false;
  // A side with a cell of the same region on its far side lies inside the region: it runs
  // along the edge only when its midpoint lies on the curve (a feature edge); otherwise it is a
  // chord of a region bounded by one curve, or of two edges joining the same two joints.
  const int other = nabor(cell, k);
  if (other <= 0 || other > ncells || cellreg[other] != cellreg[cell]) return true;
  const DPoint3 mid{0.5 * (pos[a].x + pos[b].x), 0.5 * (pos[a].y + pos[b].y), 0.5 * (pos[a].z + pos[b].z)};
  const double length = std::hypot(pos[a].x - pos[b].x, pos[a].y - pos[b].y);
  const double gap = distance_to_curve((*domain->edges)[e], mid);
  return gap < 0 || gap <= on_curve_fraction * length;
}

int CoreMesh::side_edge(int cell, int k, int a, int b) const {
  if (!domain || !domain->edges) return common_edge(a, b);
  LVector shared;
  shared_edges(a, b, shared);
  for (int i = 1; i <= shared.length; ++i)
    if (side_on_edge(cell, k, a, b, shared[i])) return shared[i];
  return 0;
}

void CoreMesh::infer_sbdid(int cell) {
  if (!domain || cell < 1 || cell > ncells || !validsides) return;
  if (dim == 1) {
    for (int v = 2; v >= 1; --v) {
      const int n = nodix(cell, v);
      if (n < 1 || n > nnodes || nodekind[n] != EntityKind::Joint) continue;
      const int s = sidix(cell, 3 - v);
      if (s < 1 || s > nsides) continue;
      sidekind[s] = EntityKind::Joint;
      sbdid[s] = nbdid[n];
      cellflags[cell] |= CellFlag::BOUNDING;
    }
    return;
  }
  const bool higher = order > 1 && gbasis && gbasis->Ord > 1;
  if (dim == 2) {
    for (int k = 1; k <= 3; ++k) {
      int a, b;
      side_nodes2(a, b, cell, k);
      const int s = sidix(cell, k);
      if (a < 1 || b < 1 || a > nnodes || b > nnodes || s < 1 || s > nsides) continue;
      const int e = side_edge(cell, k, a, b);
      if (e <= 0) continue;
      sidekind[s] = EntityKind::Edge;
      sbdid[s] = e;
      const int other = nabor(cell, k);
      const bool has_other = other > 0 && other <= ncells;
      cellflags[cell] |= CellFlag::BOUNDING;
      if (has_other) cellflags[other] |= CellFlag::BOUNDING;
      const bool edge_curved = domain->edges && e <= domain->edges->count && ((*domain->edges)[e].flags & edge_curve);
      if ((curveall || (curved && edge_curved)) && higher) {
        sideflags[s] |= SideFlag::WARPED;
        cellflags[cell] |= CellFlag::WARPED;
        if (has_other) cellflags[other] |= CellFlag::WARPED;
      }
    }
    return;
  }
  for (int f = 1; f <= 4; ++f) {
    const int s = sidix(cell, f);
    if (s < 1 || s > nsides) continue;
    if (sbdid_tags.I >= cell) sbdid[s] = sbdid_tags(cell, f);
    const int id = sbdid[s];
    if (id <= 0) continue;
    cellflags[cell] |= CellFlag::BOUNDING;
    sidekind[s] = EntityKind::Face;
    const bool face_curved = domain->faces && id <= domain->faces->count && (*domain->faces)[id].curved;
    if ((curveall || (curved && gbasis && gbasis->Ord > 1)) && order > 1 && face_curved) {
      sideflags[s] |= SideFlag::WARPED;
      cellflags[cell] |= CellFlag::WARPED;
    }
  }
}

void CoreMesh::reset_face_saves(int cells) { reset_table(sbdidsave, 6, "sbdidsave", 4 * cells); }
void CoreMesh::reset_leg_saves(int cells) { reset_table(lbdidsave, 4, "lbdidsave", 6 * cells); }

int CoreMesh::find_saved_face(int a, int b, int c) const {
  for (int i = 1; i <= sbdidsave.I; ++i)
    if (same_face(sbdidsave, i, a, b, c)) return i;
  return 0;
}

int CoreMesh::find_saved_leg(int a, int b) const {
  for (int i = 1; i <= lbdidsave.I; ++i) {
    const int p = lbdidsave(i, 1), q = lbdidsave(i, 2);
    if ((p == a && q == b) || (p == b && q == a)) return i;
  }
  return 0;
}

int CoreMesh::save_face(int a, int b, int c, int side, int nabor_cell, int mark) {
  if (find_saved_face(a, b, c)) return 0;
  const int n = append_row(sbdidsave, 6, "sbdidsave");
  const int values[6] = {a, b, c, side, nabor_cell, mark};
  for (int j = 0; j < 6; ++j) sbdidsave(n, j + 1) = values[j];
  return n;
}

int CoreMesh::save_leg(int a, int b, int leg, int mark) {
  if (find_saved_leg(a, b)) return 0;
  const int n = append_row(lbdidsave, 4, "lbdidsave");
  const int values[4] = {a, b, leg, mark};
  for (int j = 0; j < 4; ++j) lbdidsave(n, j + 1) = values[j];
  return n;
}

namespace {
// Saves face f of cell c (side number and neighbour) and leg l of cell c.
void save_cell_face(CoreMesh& m, int c, int f) {
  int p, q, r;
  m.face_nodes3(p, q, r, c, f);
  m.save_face(p, q, r, m.validsides ? m.sidix(c, f) : 0, m.nabor(c, f), 0);
}
void save_cell_leg(CoreMesh& m, int c, int l) {
  int a, b;
  m.leg_nodes(a, b, c, l);
  m.save_leg(a, b, m.legix(c, l), 0);
}
}  // namespace

void CoreMesh::save_face_bdids(int cell, int face) {
  if (cell < 1 || cell > ncells || face < 1 || face > 4) return;
  save_cell_face(*this, cell, face);
  if (validlegs)
    for (int t = 0; t < 3; ++t) save_cell_leg(*this, cell, mesh_tables::face_legs[face - 1][t]);
}

void CoreMesh::save_cavity_bdids(const LVector& cells) {
  TRACE_ROUTINE("CoreMesh::save_cavity_bdids");
  reset_face_saves(cells.length);
  if (!keeptags) reset_leg_saves(cells.length);
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (c < 1 || c > ncells) continue;
    for (int f = 1; f <= 4; ++f) save_cell_face(*this, c, f);
    if (validlegs)
      for (int l = 1; l <= 6; ++l) save_cell_leg(*this, c, l);
  }
}

void CoreMesh::save_cell_faces(const LVector& cells) {
  TRACE_ROUTINE("CoreMesh::save_cell_faces");
  reset_face_saves(cells.length);
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (c < 1 || c > ncells) continue;
    for (int f = 1; f <= 4; ++f) {
      const int e = nabor(c, f);
      if (e != 0 && cells.find(e)) continue;  // an inner face of the group
      int p, q, r;
      face_nodes3(p, q, r, c, f);
      const int n = append_row(sbdidsave, 6, "sbdidsave");
      const int values[6] = {p, q, r, sbdid_tags.I >= c ? sbdid_tags(c, f) : 0, e, 0};
      for (int j = 0; j < 6; ++j) sbdidsave(n, j + 1) = values[j];
    }
  }
}

void CoreMesh::restore_cell_tags(const LVector& cells) {
  TRACE_ROUTINE("CoreMesh::restore_cell_tags");
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (c < 1 || c > ncells) continue;
    for (int f = 1; f <= 4; ++f) {
      if (sbdid_tags.I >= c) sbdid_tags(c, f) = 0;
      int p, q, r;
      face_nodes3(p, q, r, c, f);
      const int row = find_saved_face(p, q, r);
      if (!row) continue;
      if (sbdid_tags.I >= c) sbdid_tags(c, f) = static_cast<uint16_t>(sbdidsave(row, 4));
      const int other = sbdidsave(row, 5);
      nabor(c, f) = other;
      if (other > 0 && other <= ncells) {
        const int back = face_of_nodes(other, p, r, q);
        if (back)
          nabor(other, back) = c;
        else
          trapnabor(other, c, "restored face without its reverse");
      }
    }
  }
}

void CoreMesh::restore_side_links(const LVector& cells, LVector* marks) {
  TRACE_ROUTINE("CoreMesh::restore_side_links");
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (c < 1 || c > ncells) continue;
    for (int f = 1; f <= 4; ++f) {
      int p, q, r;
      face_nodes3(p, q, r, c, f);
      const int row = find_saved_face(p, q, r);
      if (!row) continue;
      const int s = sbdidsave(row, 4), other = sbdidsave(row, 5);
      if (validsides) sidix(c, f) = s;
      nabor(c, f) = other;
      if (s >= 1 && s <= nsides) {
        if (sideflags[s] & SideFlag::WARPED) cellflags[c] |= CellFlag::WARPED;
        set_sidecell(s, c, other);
      }
      if (sbdidsave(row, 6) > 0 && marks && i <= marks->length) (*marks)[i] |= side_bit(f);
      if (other >= 1 && other <= ncells) {
        const int back = face_of_nodes(other, p, r, q);
        if (back)
          nabor(other, back) = c;
        else
          trapnabor(other, c, "restored face without its reverse");
      }
    }
    if (!validlegs) continue;
    for (int l = 1; l <= 6; ++l) {
      int a, b;
      leg_nodes(a, b, c, l);
      const int row = find_saved_leg(a, b);
      if (!row) continue;
      const int leg = lbdidsave(row, 3);
      legix(c, l) = leg;
      if (leg >= 1 && leg <= nlegs) {
        add_legcell(leg, c);
        if (legflags[leg] & LegFlag::WARPED) cellflags[c] |= CellFlag::WARPED;
      }
      if (lbdidsave(row, 4) > 0 && marks && i <= marks->length) (*marks)[i] |= leg_bit(l);
    }
  }
}
