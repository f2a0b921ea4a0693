// Boundary identifiers of mesh entities and the save tables with which the 3D refinement steps
// keep what the faces and legs of a cavity carried (side numbers, face tags, neighbours across
// the outer faces, leg numbers) while they delete and rebuild its cells.
#include <algorithm>

#include "base/TraceGuard.h"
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
  // The domain records are not part of the engine yet: the nodes' own identifiers decide.
  if (nodekind[a] == EntityKind::Edge && nodekind[b] == EntityKind::Edge && nbdid[a] == nbdid[b]) return nbdid[a];
  return 0;
}

// Face features come from the domain records alone; until they are part of the engine no
// mesh has a domain, and these give "none".
int CoreMesh::common_face(int, int) const { return 0; }
int CoreMesh::common_face3(int, int, int, int) { return 0; }
int CoreMesh::common_face_of_nodes(const LVector&) const { return 0; }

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
