// Links between the mesh entities and the small local-numbering helpers: node cell lists, the
// two-cell links of sides, the cell lists of legs, neighbour rows, vertex rows, and the
// lookups of local vertices, sides, faces and legs that meshing and refinement use everywhere.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "mesh/CoreMesh.h"

#include "eval/CellElement.h"
#include "geometry/DPoint.h"
#include "problem/FrontEnd.h"

using namespace mesh_tables;

namespace {
constexpr const char bad_nodecell[] = "BAD NODECELL";
constexpr const char bad_legcell[] = "BAD LEGCELL";
constexpr const char bad_neighbor_patch[] = "BAD NEIGHBOR PATCH";
constexpr const char bad_nodecell_patch[] = "Bad Nodecell Patch";

}  // namespace

// ---- Node cell lists.

void CoreMesh::new_nodecell(int node, int cell) {
  // The node is checked before the cell, so a bad node is an error even when the cell is 0. With a
  // good node, a zero or negative cell is ignored.
  if (node < 1 || node > nnodes) {
    log_line("NEW_NODECELL NODE %d CELL %d\n", node, cell);
    Exec_Error(bad_nodecell);
  }
  if (cell <= 0) return;
  LVector& list = nodecells[node];
  // A cell appears at most once in a node's list when added here, so linking the same pair again
  // does nothing.
  if (list.find(cell) != 0) return;
  list.push(cell);
  // The cell is kept even past the limit; crowded_node only records the latest node whose list
  // grew too long.
  if (list.length > nodecell_limit) crowded_node = node;
}

// The cells array counts from 0, unlike the LVector lists, which count from 1.
void CoreMesh::new_nodecells(int node, int count, const int* cells) {
  for (int i = 0; i < count; ++i) new_nodecell(node, cells[i]);
}

void CoreMesh::patch_nodecell(int node, int old_cell, int new_cell) {
  const int at = node >= 1 && node <= nnodes ? nodecells[node].find(old_cell) : 0;
  // A list that lacks the cell means the links are already broken: going on would renumber
  // a mesh whose node lists disagree with its cells.
  if (at == 0) Exec_Error(bad_nodecell_patch);
  // The new cell takes the old one's place, so the order of the list is unchanged. Searches such
  // as common_cell depend on that order.
  nodecells[node][at] = new_cell;
}

void CoreMesh::remove_nodecell(int node, int cell) {
  if (node >= 1 && node <= nnodes) nodecells[node].remove_ordered(cell);
}

void CoreMesh::copy_nodecells(LVector& list, int node) const { list.copy(nodecells[node]); }

void CoreMesh::add_nodecells(LVector& list, int node) const { list.push_unique_nonzero(nodecells[node]); }

void CoreMesh::set_nodecells(int node, const LVector& list) { nodecells[node].copy(list); }

void CoreMesh::print_nodecells(FILE* file, int node) const {
  fprintf(file, " NODECELLS:");
  const LVector& list = nodecells[node];
  for (int i = 1; i <= list.length; ++i) fprintf(file, "%6d", list[i]);
  fprintf(file, "\n");
}

// ---- Side links.

void CoreMesh::set_sidecell(int side, int c1, int c2) {
  if (side < 1 || side > nsides) return;
  sidecells(side, 1) = c1;
  sidecells(side, 2) = c2;
}

// Moves the first cell to the end and shifts the rest down: 4, 7, 9 becomes 7, 9, 4. Lists with
// fewer than two cells stay as they are.
void CoreMesh::rotate_nodecells(int node) {
  LVector& cells = nodecells[node];
  if (cells.length < 2) return;
  const int first = cells[1];
  for (int i = 1; i < cells.length; ++i) cells[i] = cells[i + 1];
  cells[cells.length] = first;
}

void CoreMesh::add_sidecell(int side, int cell) {
  if (side < 1 || side > nsides) return;
  // Besides stopping duplicates, this ends a call with cell 0 whenever a slot is free. If two
  // other cells already hold both slots, the link is left unchanged.
  if (sidecells(side, 1) == cell || sidecells(side, 2) == cell) return;
  if (sidecells(side, 1) == 0)
    sidecells(side, 1) = cell;
  else if (sidecells(side, 2) == 0)
    sidecells(side, 2) = cell;
}

// Swaps one cell of a side for another, or unlinks it when new_cell is 0, and returns how many
// cells the side still has. If old_cell is not linked, nothing is swapped but the count is still
// returned.
int CoreMesh::fix_sidecell(int side, int old_cell, int new_cell) {
  if (side < 1 || side > nsides) return 0;
  if (sidecells(side, 1) == old_cell)
    sidecells(side, 1) = new_cell;
  else if (sidecells(side, 2) == old_cell)
    sidecells(side, 2) = new_cell;
  // The first slot must be filled before the second, since side_endpoints looks only at the first.
  // Unlinking cell 5 from the pair 5, 8 gives 0, 8, which becomes 8, 0, and the result is 1.
  if (sidecells(side, 1) == 0) {
    sidecells(side, 1) = sidecells(side, 2);
    sidecells(side, 2) = 0;
  }
  return (sidecells(side, 1) > 0) + (sidecells(side, 2) > 0);
}

// Returns 0 both for a side without an id and for a cell, side or table that is not valid, so
// callers can ask without checking first.
int CoreMesh::side_bdid(int cell, int k) const {
  if (!validsides || cell < 1 || cell > sidix.I || k < 1 || k > sidix.J) return 0;
  const int s = sidix(cell, k);
  return s >= 1 && s <= nsides ? sbdid[s] : 0;
}

// Only the global side number is checked here, so cell and k must already be valid. The id belongs
// to the side, so both of its cells see the change.
void CoreMesh::set_side_bdid(int cell, int k, int bdid) {
  if (!validsides) return;
  const int s = sidix(cell, k);
  if (s < 1 || s > nsides) return;
  sbdid[s] = bdid;
  // The kind is the mesh dimension, 2 for a side in 2D. Setting the id to 0 leaves the old kind in
  // place.
  if (bdid > 0) sidekind[s] = static_cast<uint8_t>(dim);
}

// ---- Leg links.

void CoreMesh::add_legcell(int leg, int cell) {
  // The cell is tested before the leg, the reverse of new_nodecell, so a zero cell is ignored even
  // with a bad leg number.
  if (cell <= 0) return;
  if (leg < 1 || leg > nlegs) {
    log_line("ADD_LEGCELL LEG %d CELL %d\n", leg, cell);
    Exec_Error(bad_legcell);
  }
  legcells[leg].push_unique(cell);
}

void CoreMesh::remove_legcell(int leg, int cell) {
  if (leg >= 1 && leg <= nlegs) legcells[leg].remove_ordered(cell);
}

void CoreMesh::fix_legcell(int leg, int old_cell, int new_cell) {
  if (leg < 1 || leg > nlegs) return;
  LVector& list = legcells[leg];
  // A new cell of 0 means removal. Otherwise the old cell is replaced in place, and a list that
  // lacks it stays unchanged.
  if (new_cell != 0) {
    const int at = list.find(old_cell);
    if (at) list[at] = new_cell;
  } else {
    list.remove(old_cell);
  }
}

// The caller supplies the kind, where set_side_bdid derives it from the dimension. As there, an id
// of 0 does not reset the kind.
void CoreMesh::set_leg_bdid(int cell, int l, int kind, int bdid) {
  if (!validlegs) return;
  const int leg = legix(cell, l);
  if (leg < 1 || leg > nlegs) return;
  lbdid[leg] = bdid;
  if (bdid > 0) legkind[leg] = static_cast<uint8_t>(kind);
}

// ---- Neighbour rows.

void CoreMesh::set_nabors(int cell, int a, int b, int c, int d) {
  // Only positive values are written, so passing 0 keeps the neighbour already in that slot. Use
  // set_all_nabors to clear one.
  const int v[4] = {a, b, c, d};
  for (int k = 0; k < nvert && k < 4; ++k)
    if (v[k] > 0) nabor(cell, k + 1) = v[k];
}

// Writes zero and negative values as well, and skips just the slots that the dimension does not
// have.
void CoreMesh::set_all_nabors(int cell, int a, int b, int c, int d) {
  nabor(cell, 1) = a;
  nabor(cell, 2) = b;
  if (dim >= 2) nabor(cell, 3) = c;
  if (dim == 3) nabor(cell, 4) = d;
}

// Replaces the first match in the row. A negative cell selects the same row but negates both
// numbers: cell -7 from 3 to 5 turns -3 into -5 in row 7. A missing neighbour is passed over
// quietly, whereas patch_nabor treats it as an error.
void CoreMesh::replace_nabor(int cell, int old_cell, int new_cell) {
  const int row = cell > 0 ? cell : -cell;
  if (row < 1 || row > ncells) return;
  const int from = cell > 0 ? old_cell : -old_cell;
  const int to = cell > 0 ? new_cell : -new_cell;
  for (int k = 1; k <= nvert; ++k)
    if (nabor(row, k) == from) {
      nabor(row, k) = to;
      return;
    }
}

// Follows the sign rule of replace_nabor, but a bad row or a missing neighbour is logged with the
// row's contents and raised as an error. Use it where the link must exist.
void CoreMesh::patch_nabor(int cell, int old_cell, int new_cell) {
  const int row = cell > 0 ? cell : -cell;
  const int from = cell > 0 ? old_cell : -old_cell;
  const int to = cell > 0 ? new_cell : -new_cell;
  if (row >= 1 && row <= ncells)
    for (int k = 1; k <= nvert; ++k)
      if (nabor(row, k) == from) {
        nabor(row, k) = to;
        return;
      }
  char text[160];
  // snprintf returns the length the full text would need, so used can pass the buffer size. The
  // loop tests it before each further write, which keeps text + used inside the buffer. A logged
  // row looks like was(1,2,4).
  int used = snprintf(text, sizeof text, "FIX_NABOR cell %d  from %d to %d was(", cell, old_cell, new_cell);
  if (row >= 1 && row <= ncells)
    for (int k = 1; k <= nvert && used < static_cast<int>(sizeof text); ++k)
      used += snprintf(text + used, sizeof text - used, k == 1 ? "%d" : ",%d", nabor(row, k));
  log_line("%s)\n", text);
  Exec_Error(bad_neighbor_patch);
}

// ---- Vertex, side and leg rows.

int CoreMesh::replace_vertex(int cell, int old_node, int new_node) {
  // Only the cell's vertex row changes; the node cell lists of both nodes are left to the caller.
  // The result is the local vertex number, or 0 if the old node is not there.
  if (cell <= 0 || cell > ncells) return 0;
  for (int k = 1; k <= nvert; ++k)
    if (nodix(cell, k) == old_node) {
      nodix(cell, k) = new_node;
      return k;
    }
  return 0;
}

// Changes the cell's leg row and not legcells, which must be updated separately. Returns the local
// leg from 1 to 6, or 0 when nothing was replaced.
int CoreMesh::replace_leg(int cell, int old_leg, int new_leg) {
  if (cell <= 0 || cell > ncells || !validlegs) return 0;
  for (int l = 1; l <= 6; ++l)
    if (legix(cell, l) == old_leg) {
      legix(cell, l) = new_leg;
      return l;
    }
  return 0;
}

// A zero or negative node leaves that vertex unchanged, so one vertex can be set alone. The
// versions for three and four vertices build on this and keep the rule.
void CoreMesh::set_nodix2(int cell, int a, int b) {
  if (a > 0) nodix(cell, 1) = a;
  if (b > 0) nodix(cell, 2) = b;
}

void CoreMesh::set_nodix3(int cell, int a, int b, int c) {
  set_nodix2(cell, a, b);
  if (c > 0) nodix(cell, 3) = c;
}

void CoreMesh::set_nodix4(int cell, int a, int b, int c, int d) {
  set_nodix3(cell, a, b, c);
  if (d > 0) nodix(cell, 4) = d;
}

void CoreMesh::print_nodix(FILE* file, int cell, const char* title) const {
  fprintf(file, "  %s ", title ? title : "");
  for (int k = 1; k <= nvert; ++k) fprintf(file, "%6d", nodix(cell, k));
  fprintf(file, "\n");
}

// ---- Local index helpers.

int CoreMesh::vertex_index(int cell, int node) const {
  // Local numbers start at 1, so 0 can mean that the cell is out of range or does not hold the
  // node.
  if (cell <= 0 || cell > ncells) return 0;
  for (int k = 1; k <= nvert; ++k)
    if (nodix(cell, k) == node) return k;
  return 0;
}

int CoreMesh::nabor_index(int cell, int nabor_cell) const {
  if (cell <= 0 || cell > ncells) return 0;
  for (int k = 1; k <= nvert; ++k)
    if (nabor(cell, k) == nabor_cell) return k;
  return 0;
}

// Works because neighbour k and side k share the same slot: the neighbour lies across that side.
// Returns the global side number, or 0 if the cells do not touch or sides are not valid.
int CoreMesh::nabor_side(int cell, int nabor_cell) const {
  const int k = nabor_index(cell, nabor_cell);
  return k && validsides ? sidix(cell, k) : 0;
}

// The order of a and b matters: it must match the direction in side2, and the reversed pair gives
// 0. The result is the local side from 1 to 3.
int CoreMesh::side_of_nodes(int cell, int a, int b) const {
  if (cell <= 0 || cell > ncells) return 0;
  for (int k = 0; k < 3; ++k)
    if (nodix(cell, side2[k][0]) == a && nodix(cell, side2[k][1]) == b) return k + 1;
  return 0;
}

// Tries both directions, for callers that do not know which way the cell runs along the side.
int CoreMesh::side_of_pair(int cell, int a, int b) const {
  const int k = side_of_nodes(cell, a, b);
  return k ? k : side_of_nodes(cell, b, a);
}

// Gives the global side number, and keeps the direction rule of side_of_nodes.
int CoreMesh::side_between(int cell, int a, int b) const {
  const int k = side_of_nodes(cell, a, b);
  return k && validsides ? sidix(cell, k) : 0;
}

int CoreMesh::face_of_nodes(int cell, int a, int b, int c) const {
  if (cell <= 0 || cell > ncells) return 0;
  for (int k = 0; k < 4; ++k) {
    const int p = nodix(cell, face3[k][0]), q = nodix(cell, face3[k][1]), r = nodix(cell, face3[k][2]);
    // The three tests accept the rotations of one turning sense. A face stored as 5, 8, 9 matches
    // 8, 9, 5 and 9, 5, 8 but not 5, 9, 8.
    if ((p == a && q == b && r == c) || (q == a && r == b && p == c) || (r == a && p == b && q == c))
      return k + 1;
  }
  return 0;
}

// Swapping the last two nodes reverses the turning sense, so the two calls together accept all six
// orders.
int CoreMesh::face_of_nodes_either(int cell, int a, int b, int c) const {
  const int k = face_of_nodes(cell, a, b, c);
  return k ? k : face_of_nodes(cell, a, c, b);
}

int CoreMesh::face_between(int cell, int a, int b, int c) const {
  const int k = face_of_nodes(cell, a, b, c);
  return k && validsides ? sidix(cell, k) : 0;
}

int CoreMesh::leg_index(int cell, int leg) const {
  if (cell <= 0 || cell > ncells || !validlegs) return 0;
  for (int l = 1; l <= 6; ++l)
    if (legix(cell, l) == leg) return l;
  return 0;
}

int CoreMesh::side_at_points(int cell, const DPoint3& p, const DPoint3& q, double tolerance) const {
  if (cell <= 0 || cell > ncells) return 0;
  int at_p = 0, at_q = 0;
  for (int v = 1; v <= 3; ++v) {
    const DPoint3& x = pos[nodix(cell, v)];
    // One vertex can stand for only one of the two points, and the first vertex close enough to a
    // point is kept. The distance must be strictly below the tolerance.
    if (!at_p && DPoint::distance(x, p) < tolerance)
      at_p = v;
    else if (!at_q && DPoint::distance(x, q) < tolerance)
      at_q = v;
  }
  if (!at_p || !at_q) return 0;
  // Local vertex numbers add up to 6, so matches at 1 and 3 leave vertex 2 and give side 2.
  return 6 - at_p - at_q;  // the side opposite the remaining vertex
}

// ---- Nodes, legs and lengths of local entities.

void CoreMesh::side_nodes(LVector& list, int cell, int k) const {
  // The list ends up with one node per dimension, in the order of side2 or face3, so the direction
  // of the side is kept. k must be a valid side number, as it indexes the tables directly.
  if (dim == 1) {
    // A segment's side k is its vertex opposite vertex k.
    list.name = "snodes";
    list.resize(1, 1);
    list[1] = nodix(cell, 3 - k);
  } else if (dim == 2) {
    list.name = "snodes";
    list.resize(2, 2);
    list[1] = nodix(cell, side2[k - 1][0]);
    list[2] = nodix(cell, side2[k - 1][1]);
  } else if (dim == 3) {
    list.name = "snodes";
    list.resize(3, 3);
    for (int i = 0; i < 3; ++i) list[i + 1] = nodix(cell, face3[k - 1][i]);
  }
}

void CoreMesh::side_nodes2(int& a, int& b, int cell, int k) const {
  a = nodix(cell, side2[k - 1][0]);
  b = nodix(cell, side2[k - 1][1]);
}

void CoreMesh::face_nodes3(int& a, int& b, int& c, int cell, int k) const {
  a = nodix(cell, face3[k - 1][0]);
  b = nodix(cell, face3[k - 1][1]);
  c = nodix(cell, face3[k - 1][2]);
}

void CoreMesh::face_legs(LVector& list, int cell, int k) const {
  if (dim != 3) {
    list.length = 0;
    return;
  }
  list.name = "slegs";
  list.resize(3, 3);
  // The table must be qualified with its namespace, because inside the class the plain name means
  // this method.
  for (int i = 0; i < 3; ++i) list[i + 1] = legix(cell, mesh_tables::face_legs[k - 1][i]);
}

void CoreMesh::face_legs3(int& a, int& b, int& c, int cell, int k) const {
  a = legix(cell, mesh_tables::face_legs[k - 1][0]);
  b = legix(cell, mesh_tables::face_legs[k - 1][1]);
  c = legix(cell, mesh_tables::face_legs[k - 1][2]);
}

// Returns the local side number in the first linked cell, not the cell itself. On 0 the outputs a
// and b are not written, so check the result before using them.
int CoreMesh::side_endpoints(int& a, int& b, int side) const {
  if (side < 1 || side > nsides) return 0;
  const int cell = sidecells(side, 1);
  if (cell <= 0) return 0;
  int found = 0;
  for (int k = 1; k <= 3; ++k)
    if (sidix(cell, k) == side) found = k;
  if (found) side_nodes2(a, b, cell, found);
  return found;
}

int CoreMesh::side_cell_nodes(int side, int& a, int& b) const {
  if (side < 1 || side > nsides) return 0;
  // The second slot is tried when the first is empty. Unlike side_endpoints, this returns the cell
  // that supplied the nodes.
  const int cell = sidecells(side, 1) > 0 ? sidecells(side, 1) : sidecells(side, 2);
  if (cell <= 0) return 0;
  for (int k = 1; k <= 3; ++k)
    if (sidix(cell, k) == side) {
      side_nodes2(a, b, cell, k);
      return cell;
    }
  return 0;
}

void CoreMesh::leg_nodes(int& a, int& b, int cell, int l) const {
  a = nodix(cell, leg3[l - 1][0]);
  b = nodix(cell, leg3[l - 1][1]);
}

int CoreMesh::leg_endpoints(int& a, int& b, int leg) const {
  if (leg < 1 || leg > nlegs || legcells[leg].length == 0) return 0;
  // Any cell of the leg would give the same two nodes, so the first will do; their order follows
  // that cell's numbering. On 0, a and b are not written.
  const int cell = legcells[leg][1];
  const int l = leg_index(cell, leg);
  if (l) leg_nodes(a, b, cell, l);
  return l;
}

// This is the straight distance between the end nodes, even where the cell is warped.
double CoreMesh::side_length(int cell, int k) const {
  int a, b;
  side_nodes2(a, b, cell, k);
  return DPoint::distance(pos[a], pos[b]);
}

double CoreMesh::leg_length(int cell, int l) const {
  int a, b;
  leg_nodes(a, b, cell, l);
  return DPoint::distance(pos[a], pos[b]);
}

// One sixth of the triple product of the edges from a. With a at the origin and b, c, d at unit
// distance along x, y, z the result is 1/6; swapping b and c gives -1/6.
double CoreMesh::signed_volume(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& d) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
  return ((uy * vz - uz * vy) * wx + (uz * vx - ux * vz) * wy + (ux * vy - uy * vx) * wz) / 6;
}

// The sign follows the cell's vertex order, so a negative result marks a tetrahedron of the
// opposite orientation.
double CoreMesh::tet_measure(int cell) const {
  return signed_volume(pos[nodix(cell, 1)], pos[nodix(cell, 2)], pos[nodix(cell, 3)], pos[nodix(cell, 4)]);
}

int CoreMesh::side_mask(int k) const {
  switch (dim) {
    // A segment's side k sits at the vertex other than k: side 1 at vertex 2, side 2 at 1.
    case 1: return (k == 1 || k == 2) ? vertex_bit(3 - k) | side_bit(k) : 0;
    case 2: return vertex_bit(side2[k - 1][0]) | vertex_bit(side2[k - 1][1]) | side_bit(k);
    case 3: {
      // In 3D the mask joins the face's own bit with those of its three vertices and three legs.
      // Only the 1D case checks k; in 2D and 3D it must be valid.
      int m = side_bit(k);
      for (int i = 0; i < 3; ++i) m |= vertex_bit(face3[k - 1][i]) | leg_bit(mesh_tables::face_legs[k - 1][i]);
      return m;
    }
    default: return 0;
  }
}

int CoreMesh::leg_mask(int l) const {
  if (l < 1 || l > 6) return 0;
  return vertex_bit(leg3[l - 1][0]) | vertex_bit(leg3[l - 1][1]) | leg_bit(l);
}

void CoreMesh::bounding_box() {
  // The box starts inside out so that the first live node sets both corners. With no live nodes it
  // stays that way, with the low corner above the high one.
  bbox_lo = {1e300, 1e300, 1e300};
  bbox_hi = {-1e300, -1e300, -1e300};
  for (int n = 1; n <= nnodes; ++n) {
    if (!(nodeflags[n] & NodeFlag::LIVE)) continue;
    const DPoint3& p = pos[n];
    bbox_lo = {std::min(bbox_lo.x, p.x), std::min(bbox_lo.y, p.y), std::min(bbox_lo.z, p.z)};
    bbox_hi = {std::max(bbox_hi.x, p.x), std::max(bbox_hi.y, p.y), std::max(bbox_hi.z, p.z)};
  }
}

// ---- Cells shared by nodes.

int CoreMesh::common_cell(int a, int b) const {
  if (a <= 0 || b <= 0) return 0;
  const LVector &la = nodecells[a], &lb = nodecells[b];
  // The first match in a's list wins, so the answer can depend on the order of the lists when
  // several cells share both nodes.
  for (int i = 1; i <= la.length; ++i)
    if (lb.find(la[i])) return la[i];
  return 0;
}

// Searches from the end of a's list, where new_nodecell adds cells, so it prefers the shared cell
// linked last.
int CoreMesh::last_common_cell(int a, int b) const {
  if (a <= 0 || b <= 0) return 0;
  const LVector &la = nodecells[a], &lb = nodecells[b];
  for (int i = la.length; i >= 1; --i)
    for (int j = lb.length; j >= 1; --j)
      if (la[i] == lb[j]) return la[i];
  return 0;
}

int CoreMesh::common_cell3(int a, int b, int c) const {
  if (a <= 0 || b <= 0 || c <= 0) return 0;
  const LVector &la = nodecells[a], &lb = nodecells[b], &lc = nodecells[c];
  for (int i = 1; i <= la.length; ++i)
    if (lb.find(la[i]) && lc.find(la[i])) return la[i];
  return 0;
}

int CoreMesh::last_common_cell3(int a, int b, int c) const {
  if (a <= 0 || b <= 0 || c <= 0) return 0;
  const LVector &la = nodecells[a], &lb = nodecells[b], &lc = nodecells[c];
  for (int i = la.length; i >= 1; --i)
    if (lb.find(la[i]) && lc.find(la[i])) return la[i];
  return 0;
}

void CoreMesh::common_cells(LVector& list, int a, int b) const {
  // The output is emptied before the node lists are read, so it must not be one of the node cell
  // lists being compared.
  list.length = 0;
  if (a <= 0 || b <= 0) return;
  const LVector &la = nodecells[a], &lb = nodecells[b];
  for (int i = 1; i <= la.length; ++i)
    if (lb.find(la[i])) list.push_unique(la[i]);
}

// Returns the number of cells found. Lists 3, 5, 8 and 5, 8, 9 and 8, 5 give the cells 5 and 8,
// and the result 2.
int CoreMesh::common_cells3(LVector& list, int a, int b, int c) const {
  list.length = 0;
  if (a <= 0 || b <= 0 || c <= 0) return 0;
  const LVector &la = nodecells[a], &lb = nodecells[b], &lc = nodecells[c];
  for (int i = 1; i <= la.length; ++i)
    if (lb.find(la[i]) && lc.find(la[i])) list.push_unique(la[i]);
  return list.length;
}

// ---- Neighbourhoods.

void CoreMesh::node_nabors(LVector& list, int node) const {
  list.length = 0;
  const LVector& cells = nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (dim == 2) {
      // In 2D the two other vertices are taken through tri_rotation, relative to the node's own
      // position, and a listed cell that lacks the node is skipped.
      const int j = vertex_index(c, node);
      if (!j) continue;
      list.push_unique_nonzero(nodix(c, tri_rotation[1][j - 1]));
      list.push_unique_nonzero(nodix(c, tri_rotation[2][j - 1]));
    } else {
      for (int k = 1; k <= nvert; ++k)
        if (nodix(c, k) != node) list.push_unique_nonzero(nodix(c, k));
    }
  }
}

// Neighbours are collected here when none are passed in. A passed list must be a different object
// from the output, which is emptied before the neighbours are read.
void CoreMesh::node_sides(LVector& list, int node, const LVector* nabors) const {
  LVector own;
  if (!nabors) {
    node_nabors(own, node);
    nabors = &own;
  }
  list.length = 0;
  for (int i = 1; i <= nabors->length; ++i) {
    const int m = (*nabors)[i];
    // One shared cell is enough, because both cells of a side carry the same global side number.
    const int c = common_cell(node, m);
    if (!c) continue;
    // side_between accepts one direction only, and the cell may run along the side either way.
    int s = side_between(c, node, m);
    if (!s) s = side_between(c, m, node);
    list.push_unique_nonzero(s);
  }
}

void CoreMesh::node_sides2(LVector& list, int node) const {
  list.length = 0;
  if (dim != 2 || !validsides) return;
  // Side k lies opposite vertex k, so a vertex touches the two sides with the other numbers:
  // vertex 1 touches sides 2 and 3.
  static constexpr int touching[3][2] = {{2, 3}, {1, 3}, {1, 2}};
  const LVector& cells = nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    const int j = vertex_index(c, node);
    if (!j) continue;
    list.push_unique_nonzero(sidix(c, touching[j - 1][0]));
    list.push_unique_nonzero(sidix(c, touching[j - 1][1]));
  }
}

// The list is filled with all sides at the node and remains available to the caller. Passing the
// side just walked as excluded_side keeps a walk along the edge from turning back.
int CoreMesh::edge_side_at_node(int node, int edge, LVector& list, int excluded_side) const {
  node_sides2(list, node);
  for (int i = 1; i <= list.length; ++i) {
    const int s = list[i];
    if (s != excluded_side && sidekind[s] == EntityKind::Edge && sbdid[s] == edge) return s;
  }
  return 0;
}

void CoreMesh::node_faces3(LVector& faces, LVector& positions, int node) const {
  faces.length = 0;
  positions.length = 0;
  if (dim != 3) return;
  const LVector& cells = nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int j = vertex_index(cells[i], node);
    positions.push(j);
    // Zeros are stored too, so entry i of both lists belongs to cell i of the node's list. The
    // face taken is the one opposite the node.
    faces.push(j && validsides ? sidix(cells[i], j) : 0);
  }
}

int CoreMesh::load_node_element(CellElement& e, int node, int cell) {
  if (cell == 0) {
    int best_region = 0;
    const LVector& cells = nodecells[node];
    for (int i = 1; i <= cells.length; ++i)
      if (cell == 0 || cellreg[cells[i]] > best_region) {
        cell = cells[i];
        best_region = cellreg[cell];
      }
    if (cell == 0) return 0;
  }
  load_element(e, cell);
  const int j = vertex_index(cell, node);
  e.point.vertex = static_cast<uint8_t>(j);
  for (int i = 0; i < 5; ++i) e.point.lambda[i] = 0;
  // Full weight on the node's own vertex places the element point at the node. If the given cell
  // lacks the node, vertex and weights all stay 0.
  if (j) e.point.lambda[j] = 1;
  return cell;
}

// ---- Building cells.

int CoreMesh::make_cell(std::initializer_list<int> vertices, int region) {
  const int c = new_cell(region);
  int k = 0;
  // The vertex row is written first, in the given order, which fixes the cell's orientation; then
  // each node is linked to the cell.
  for (int v : vertices) nodix(c, ++k) = v;
  for (int v : vertices) new_nodecell(v, c);
  return c;
}

int CoreMesh::make_segment(int a, int b, int region) { return make_cell({a, b}, region); }

int CoreMesh::make_triangle(int a, int b, int c, int region) {
  const int t = make_cell({a, b, c}, region);
  const DPoint3 &p = pos[a], &q = pos[b], &r = pos[c];
  const double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
  const double vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
  const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  // The area is half the length of the cross product, so it is positive whichever way the vertices
  // run. Points (0, 0), (2, 0) and (0, 1) add 1.
  totalmeasure += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
  return t;
}

int CoreMesh::make_tet(int a, int b, int c, int d, int region) {
  const int t = make_cell({a, b, c, d}, region);
  // The signed volume is added, so the vertex order decides whether the total grows or shrinks.
  totalmeasure += signed_volume(pos[a], pos[b], pos[c], pos[d]);
  return t;
}

// Finds a side at the node that carries the given edge id, other than the excluded one, without
// building a list as edge_side_at_node does. Real sides start at 1, so an excluded_side of 0 rules
// out none.
int CoreMesh::next_boundary_side(int node, int edge, int excluded_side) const {
  if (!validsides || node < 1 || node > nnodes) return 0;
  const LVector& cells = nodecells[node];
  const int nv = dim + 1;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    const int j = vertex_index(c, node);
    if (j == 0) continue;
    // Side k lies opposite vertex k: every side but the one opposite the node holds it.
    for (int k = 1; k <= nv && k <= sidix.J; ++k) {
      if (k == j) continue;
      const int s = sidix(c, k);
      if (s >= 1 && s <= nsides && s != excluded_side && sidekind[s] == EntityKind::Edge && sbdid[s] == edge) return s;
    }
  }
  return 0;
}
