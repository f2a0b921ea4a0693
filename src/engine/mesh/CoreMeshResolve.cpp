// Side and leg tables built from scratch, neighbour resolution in 1D, 2D and 3D, the ordering
// of a node's cells around it, and the two node-merging operations of refinement.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "mesh/CoreMesh.h"
#include "refine/CoreRefine.h"
#include "problem/FrontEnd.h"

using namespace mesh_tables;

namespace {
constexpr const char bad_1d_nabors[] = "Bad 1D Nabors";
constexpr const char neighbor_failure[] = "Neighbor Failure";
}  // namespace

// Sides are numbered in rising cell order. A face takes a new number unless its neighbour is a
// lower-numbered cell that links back, in which case it shares that cell's number. It relies on
// the neighbour links, so they must be resolved first.
void CoreMesh::build_side_lists(bool keep_references) {
  TRACE_ROUTINE("CoreMesh::build_side_lists");
  nsides = 0;
  sidix.name = "sidix";
  sidix.Resize(ncells, nvert, celllimit);
  sidix.Fill(0);
  if (keep_references) srefnode.length = 0;
  validsides = 1;
  validsiderefs = keep_references;
  // Count the sides first, so that the side arrays grow once instead of increment by increment.
  int wanted = 0;
  for (int i = 1; i <= ncells; ++i) {
    if (!(cellflags[i] & CellFlag::LIVE)) continue;
    for (int k = 1; k <= nvert; ++k) {
      const int e = nabor(i, k);
      // Uses the same test as the numbering loop below, so both agree on the total. Two triangles
      // sharing one side count 3 for the first and 2 for the second, 5 in all.
      wanted += !(e > 0 && e < i && nabor_index(e, i));
    }
  }
  if (wanted > sidelimit) more_sides(0, wanted);
  for (int i = 1; i <= ncells; ++i) {
    if (!(cellflags[i] & CellFlag::LIVE)) continue;
    for (int k = 1; k <= nvert; ++k) {
      const int e = nabor(i, k);
      const int back = e > 0 && e < i ? nabor_index(e, i) : 0;
      if (back) {
        // Cell e comes before i, so its row of sidix is already filled in.
        const int s = sidix(e, back);
        sidix(i, k) = s;
        add_sidecell(s, i);
      } else {
        // A boundary, an image link or a later neighbour: a side record of this face alone.
        const int s = new_side(i, 0);
        sidix(i, k) = s;
        if (keep_references) {
          // Face k lies opposite vertex k, so in 1D the reference node is the other vertex: 2 for
          // face 1, 1 for face 2. In 2D and 3D it is the first node in the table row of the face.
          const int v = dim == 1 ? 3 - k : dim == 2 ? side2[k - 1][0] : face3[k - 1][0];
          srefnode[s] = nodix(i, v);
        }
      }
    }
    infer_sbdid(i);
  }
}

// A leg has no neighbour link to follow, so one already numbered is found through the cell lists
// of its two end nodes. Those lists must therefore be up to date.
void CoreMesh::build_leg_lists(bool keep_references) {
  TRACE_ROUTINE("CoreMesh::build_leg_lists");
  nlegs = 0;
  legix.name = "legix";
  legix.Resize(ncells, 6, celllimit);
  legix.Fill(0);
  validlegs = 1;
  lrefnode.length = 0;
  validlegrefs = keep_references;
  // A tetrahedral mesh has about 7/6 legs per cell; room for that at once saves most regrowth.
  const int64_t guess = static_cast<int64_t>(ncells) * 7 / 6 + 64;
  // The product is taken in 64 bits because ncells * 7 would overflow an int above some 306
  // million cells. 600 cells give 700 + 64 = 764.
  if (guess > leglimit && guess < INT32_MAX / 2) more_legs(0, static_cast<int>(guess));
  for (int j = 1; j <= ncells; ++j) {
    if (!(cellflags[j] & CellFlag::LIVE)) continue;
    if (curveall) cellflags[j] |= CellFlag::WARPED;
    for (int i = 1; i <= 6; ++i) {
      int a, b;
      leg_nodes(a, b, j, i);
      // Both nodes index nodecells just below, so a bad vertex has to be caught here.
      if (a < 1 || a > nnodes || b < 1 || b > nnodes) trap("Cell vertex out of range");
      int leg = 0;
      const LVector &la = nodecells[a], &lb = nodecells[b];
      for (int t = 1; t <= la.length && !leg; ++t) {
        const int h = la[t];
        // Only a live cell numbered before j has its legs in legix, and it holds this leg only if
        // it is in the lists of both a and b.
        if (h <= 0 || h >= j || !(cellflags[h] & CellFlag::LIVE) || !lb.find(h)) continue;
        for (int l = 1; l <= 6; ++l) {
          int p, q;
          leg_nodes(p, q, h, l);
          // Two cells may run along the same leg in opposite directions, so either order matches.
          if ((p == a && q == b) || (p == b && q == a)) {
            leg = legix(h, l);
            break;
          }
        }
      }
      if (leg > 0) {
        legix(j, i) = leg;
        add_legcell(leg, j);
      } else {
        leg = new_leg(j, 0);
        legix(j, i) = leg;
        if (keep_references) lrefnode[leg] = a;
      }
    }
    CoreRefine::fix_bflag3(*this, j);
  }
}

// Links cells through the node they share. With cells 1 = (1,2) and 2 = (2,3), node 2 is vertex 2
// of the first and vertex 1 of the second, giving nabor(1,1) = 2 and nabor(2,2) = 1. Two cells
// that meet with the same vertex place are an error. End nodes have one cell, and the link there
// stays 0.
void CoreMesh::resolve_nabors1() {
  TRACE_ROUTINE("CoreMesh::resolve_nabors1");
  nabor.Fill(0);
  for (int i = 1; i <= nnodes; ++i) {
    if (!(nodeflags[i] & NodeFlag::LIVE) || nodecells[i].length < 2) continue;
    const int b = nodecells[i][1], c = nodecells[i][2];
    if (b < 1 || b > ncells || c < 1 || c > ncells) continue;
    if (nodix(b, 1) == i && nodix(c, 2) == i) {
      nabor(b, 2) = c;
      nabor(c, 1) = b;
    } else if (nodix(b, 2) == i && nodix(c, 1) == i) {
      nabor(b, 1) = c;
      nabor(c, 2) = b;
    } else {
      log_line("Bad 1D Nabors (%d,%d)\n", b, c);
      FILE* log = find_thread_record(-1)->log_file;
      if (log) print_mesh(log, "BAD 1D NABORS", 0);
      Exec_Error(bad_1d_nabors);
    }
  }
  resolved = 1;
}

// Compares each pair of cells around the node and links those that share a side run in opposite
// directions, which requires the cells to be oriented alike. Only matches are written: a side
// without a partner keeps its old link, so a full rebuild zeroes nabor beforehand.
void CoreMesh::naborize2(int node) {
  if (node < 1 || node > nnodes || !(nodeflags[node] & NodeFlag::LIVE)) return;
  const LVector& cells = nodecells[node];
  for (int x = 1; x <= cells.length; ++x) {
    const int p = cells[x];
    if (p < 1 || p > ncells) continue;
    for (int y = x + 1; y <= cells.length; ++y) {
      const int q = cells[y];
      if (q < 1 || q > ncells) continue;
      for (int k = 0; k < 3; ++k) {
        const int s1 = nodix(p, side2[k][0]), s2 = nodix(p, side2[k][1]);
        for (int l = 0; l < 3; ++l)
          if (nodix(q, side2[l][0]) == s2 && nodix(q, side2[l][1]) == s1) {
            nabor(p, k + 1) = q;
            nabor(q, l + 1) = p;
          }
      }
    }
  }
}

// Returns the number of sides left without a neighbour, 4 for two triangles sharing one side.
int CoreMesh::resolve_nabors2() {
  TRACE_ROUTINE("CoreMesh::resolve_nabors2");
  bool dropped = false;
  for (int c = 1; c <= ncells; ++c) {
    if (!(cellflags[c] & CellFlag::LIVE)) continue;
    const int a = nodix(c, 1), b = nodix(c, 2), d = nodix(c, 3);
    // A triangle with a repeated node has no area and would give false side matches, so it goes
    // before the links are built.
    if (a == b || b == d || a == d) {
      cellflags[c] &= static_cast<uint16_t>(~CellFlag::LIVE);
      dropped = true;
    }
  }
  if (dropped) cell_compress(0, 0);
  nabor.Fill(0);
  for (int n = 1; n <= nnodes; ++n)
    if (nodecells[n].length > 0) naborize2(n);
  int boundary = 0;
  for (int c = 1; c <= ncells; ++c)
    for (int k = 1; k <= nvert; ++k)
      if (nabor(c, k) == 0) ++boundary;
  resolved = 1;
  return boundary;
}

// Finds the cells holding the three nodes of each face. Two mean a neighbour, and the link is
// written on both cells; one means a boundary face, set to 0; more than two cannot be a valid
// mesh.
void CoreMesh::naborize3_cell(int a, LVector& work) {
  for (int i = 1; i <= 4; ++i) {
    int p, q, r;
    face_nodes3(p, q, r, a, i);
    const int n = common_cells3(work, p, q, r);
    bool failed = false;
    if (n == 2) {
      if (work[1] != a && work[2] != a) {
        failed = true;
      } else {
        const int d = work[1] == a ? work[2] : work[1];
        // The neighbour sees the shared face from its other side, hence the reversed node order.
        const int j = face_of_nodes(d, p, r, q);
        if (!j) {
          failed = true;
        } else {
          nabor(a, i) = d;
          nabor(d, j) = a;
        }
      }
    } else if (n == 1) {
      if (work[1] != a)
        failed = true;
      else
        nabor(a, i) = 0;
    } else if (n > 2) {
      char text[96];
      snprintf(text, sizeof text, "Too Many Neighbors for (%d,%d,%d)", p, q, r);
      log_line("%s\n", text);
      pause_quit(text, 0);
    }
    if (failed) Exec_Error(neighbor_failure);
  }
}

void CoreMesh::naborize3_node(int node) {
  // The destructor hands the work list back on an exception as well as on a normal return.
  struct Work {
    CoreMesh& mesh;
    LVector& list;
    ~Work() { mesh.give_work(list); }
  } work{*this, take_work()};
  const LVector& cells = nodecells[node];
  for (int i = 1; i <= cells.length; ++i) naborize3_cell(cells[i], work.list);
}

void CoreMesh::resolve_nabors3(int region) {
  TRACE_ROUTINE("CoreMesh::resolve_nabors3");
  struct Work {
    CoreMesh& mesh;
    LVector& list;
    ~Work() { mesh.give_work(list); }
  } work{*this, take_work()};
  for (int c = 1; c <= ncells; ++c)
    if ((cellflags[c] & CellFlag::LIVE) && (region == 0 || cellreg[c] == region)) naborize3_cell(c, work.list);
  // A pass over one region leaves the other cells' links as they were, so it does not mark the
  // mesh resolved.
  if (region == 0) resolved = 1;
}

// Walks from cell to cell around the node and rewrites its list in that order. Returns the link
// beyond the last cell: the ring's first cell if it closes, 0 at a boundary. An empty list gives
// 0, and -1 means no order was found and the list is unchanged.
int CoreMesh::order_nodecells(int node) {
  LVector& list = nodecells[node];
  const int n = list.length;
  if (n == 0) return 0;
  orderlcells.name = "orderlcells";
  orderlcells.resize(n, n);
  // An open fan can be walked in full only from its first cell, so each one is tried. If the walk
  // runs 9, 5, 7 and the list is (5,9,7), starting at 5 stops after 7, while starting at 9 places
  // all three.
  for (int first = 1; first <= n; ++first) {
    int start = list[first], cur = start, placed = 0;
    bool ok = true;
    for (;;) {
      orderlcells[++placed] = cur;
      if (placed == n) break;
      const int j = vertex_index(cur, node);
      int next = j ? nabor(cur, next_side2[j - 1]) : 0;
      if (next <= 0) {
        ok = false;
        break;
      }
      if (next == start) {
        // A separate ring of cells around the node: go on from a cell not yet placed.
        next = 0;
        for (int t = 1; t <= n && !next; ++t) {
          bool seen = false;
          for (int u = 1; u <= placed; ++u) seen = seen || orderlcells[u] == list[t];
          if (!seen) next = list[t];
        }
        start = next;
      } else {
        bool listed = list.find(next) != 0, seen = false;
        for (int u = 1; u <= placed; ++u) seen = seen || orderlcells[u] == next;
        if (!listed || seen) {
          ok = false;
          break;
        }
      }
      cur = next;
    }
    if (!ok) continue;
    const int last = orderlcells[n];
    const int j = vertex_index(last, node);
    list.copy(orderlcells);
    return j ? nabor(last, next_side2[j - 1]) : 0;
  }
  return -1;
}

// Merges node r into k across the side shared by cells a and b, either of which may be 0. An empty
// cells list is gathered here; on return it holds the cells around k without a and b.
void CoreMesh::collapse_side(int k, int r, int a, int b, LVector& cells) {
  TRACE_ROUTINE("CoreMesh::collapse_side");
  const int at_a = a > 0 ? nabor_index(a, b) : 0;
  const int at_b = b > 0 ? nabor_index(b, a) : 0;
  if (cells.length == 0) {
    cells.push_unique_nonzero(nodecells[k]);
    cells.push_unique_nonzero(nodecells[r]);
  }
  cells.remove_ordered(a);
  cells.remove_ordered(b);
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    for (int v = 1; v <= nvert; ++v) {
      if (nodix(c, v) == r) nodix(c, v) = k;
      // Read after the renaming, so a former r counts as k, whose list is replaced as a whole
      // below.
      const int node = nodix(c, v);
      if (node != k && node > 0) {
        nodecells[node].remove_ordered(a);
        nodecells[node].remove_ordered(b);
      }
    }
  }
  nodecells[k].copy(cells);
  auto retire = [&](int cell, int at) {
    if (cell <= 0 || at == 0) return;
    // With the side gone, the cell's other two sides coincide, so the neighbours across them
    // become each other's. For at = 1 these are sides 2 and 3.
    const int e = nabor(cell, at % 3 + 1), f = nabor(cell, (at + 1) % 3 + 1);
    if (e > 0) replace_nabor(e, cell, f);
    if (f > 0) replace_nabor(f, cell, e);
    cellflags[cell] &= static_cast<uint16_t>(~CellFlag::LIVE);
  };
  retire(a, at_a);
  retire(b, at_b);
  delete_node(r);
}

// Unlike collapse_side, this handles any number of cells holding both nodes and rebuilds links by
// search. A caller that passes a filled cells list must fill common too, since common is computed
// only when cells is empty.
int CoreMesh::merge_nodes(int k, int r, LVector& cells, LVector& common) {
  TRACE_ROUTINE("CoreMesh::merge_nodes");
  if (cells.length == 0) {
    cells.push_unique_nonzero(nodecells[k]);
    cells.push_unique_nonzero(nodecells[r]);
    common_cells(common, k, r);
    for (int i = 1; i <= common.length; ++i) cells.remove_ordered(common[i]);
  }
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    for (int v = 1; v <= nvert; ++v) {
      if (nodix(c, v) == r) nodix(c, v) = k;
      const int node = nodix(c, v);
      if (node != k && node > 0)
        for (int t = 1; t <= common.length; ++t) nodecells[node].remove_ordered(common[t]);
    }
  }
  // The cells that held both nodes are degenerate now: retire them before the neighbours
  // around the kept node are rebuilt, so that no live cell is left without its node links.
  for (int t = 1; t <= common.length; ++t) {
    const int c = common[t];
    if (c < 1 || c > ncells || !(cellflags[c] & CellFlag::LIVE)) continue;
    for (int v = 1; v <= nvert; ++v) {
      const int node = nodix(c, v);
      if (node > 0 && node <= nnodes) nodecells[node].remove_ordered(c);
    }
    delete_cell(c);
  }
  nodecells[k].copy(cells);
  if (dim == 2)
    naborize2(k);
  else if (dim == 3)
    naborize3_node(k);
  delete_node(r);
  return k;
}

// The pairing is stored in both directions. Pairing 3 with 8 and then 3 with 5 leaves 8 pointing
// at 3, but is_image_pair checks both ways and so rejects (3,8).
void CoreMesh::set_image_pair(int a, int b) {
  if (a < 1 || a > nnodes || b < 1 || b > nnodes) return;
  if (nodeimage.length < nnodes) {
    nodeimage.name = "nodeimage";
    nodeimage.resize(nnodes, nodelimit);
    keepimages = 1;
  }
  nodeimage[a] = b;
  nodeimage[b] = a;
}

int CoreMesh::is_image_pair(int a, int b) const {
  // Nodes added since the table was last sized lie beyond its length and count as unpaired.
  if (!keepimages || a < 1 || b < 1 || a > nodeimage.length || b > nodeimage.length) return 0;
  return nodeimage[a] == b && nodeimage[b] == a ? 1 : 0;
}
