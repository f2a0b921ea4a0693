// The plot mesh's construction, the core mesh slots that keep its reference arrays in step,
// its printed columns and its element loading.
#include "plot/PlotMesh.h"

#include <algorithm>

#include "base/BString.h"
#include "base/TeamSpread.h"
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "problem/PDEData.h"

// Keeps the arrays that tie a plot mesh to its source sized and filled as the core mesh changes.
// Each override lets CoreMesh do its work first, because the counts, limits and new numbers it
// leaves behind drive what follows. Growth and creation go through the two fit helpers, compaction
// only shortens the arrays, and the split hooks pass a parent's source cell on to its pieces. The
// rest maps element coefficients to nodes, finds boundary ids shared by nodes and prints the
// reference columns.
PlotMesh::PlotMesh(PDEData* owner, int d, Domain* source_domain) : CoreMesh(owner) {
  TRACE_ROUTINE("PlotMesh::PlotMesh");
  refpos.name = "refpos";
  refcell.name = "refcell";
  refside.name = "refside";
  linemark.name = "linemark";
  kmap.name = "kmap";
  rmap.name = "rmap";
  domain = source_domain;
  dokmap = false;
  set_dim_order(d, 1, 1);
  meshkind = 2;
}

PlotMesh::~PlotMesh() {
  rmap.release();
  kmap.release();
  linemark.release();
}

// ---- Keeping the reference arrays at the cell and node counts.

namespace {
// Length n and at least capacity cap, touched only when it differs.
template <class V>
void fit(V& v, int n, int cap, ServiceThreadVector* team) {
  // The capacity test catches a core array that gained headroom at an unchanged length, so the
  // reference arrays ask for the same room.
  if (v.length != n || v.limit() < cap) v.resize_spread(n, cap, TeamSpread(team));
}
}  // namespace

void PlotMesh::fit_cell_refs() {
  fit(refcell, ncells, celllimit, grow_team);
  fit(refside, ncells, celllimit, grow_team);
}

void PlotMesh::fit_node_refs() {
  fit(refpos, nnodes, nodelimit, grow_team);
  // While dokmap is off, kmap and rmap are left unsized, so code that indexes them must test the
  // flag first.
  if (dokmap) {
    fit(kmap, nnodes, nodelimit, grow_team);
    fit(rmap, nnodes, nodelimit, grow_team);
  }
}

void PlotMesh::more_cells(int n, int capacity) {
  ++growths;
  CoreMesh::more_cells(n, capacity);
  fit_cell_refs();
}

void PlotMesh::more_sides(int n, int capacity) {
  // Sides and legs have no reference arrays, so only the growth count is added.
  ++growths;
  CoreMesh::more_sides(n, capacity);
}

void PlotMesh::more_legs(int n, int capacity) {
  ++growths;
  CoreMesh::more_legs(n, capacity);
}

int PlotMesh::new_cell(int region) {
  const int c = CoreMesh::new_cell(region);
  fit_cell_refs();
  // Zero means no source cell and no source side until a caller or a split hook fills them in.
  refcell[c] = 0;
  refside[c] = 0;
  return c;
}

void PlotMesh::copy_cell(int to, int from) {
  CoreMesh::copy_cell(to, from);
  refcell[to] = refcell[from];
  refside[to] = refside[from];
}

void PlotMesh::more_nodes(int n, int capacity) {
  ++growths;
  CoreMesh::more_nodes(n, capacity);
  fit_node_refs();
}

int PlotMesh::new_node(const DPoint3& p, int bdid) {
  const int n = CoreMesh::new_node(p, bdid);
  // Only the size is settled here; refpos[n] is left for whoever places the node, as the split
  // hooks below do from pos.
  fit_node_refs();
  return n;
}

void PlotMesh::copy_node(int to, int from) {
  CoreMesh::copy_node(to, from);
  refpos[to] = refpos[from];
  if (dokmap) {
    kmap[to] = kmap[from];
    rmap[to] = rmap[from];
  }
}

void PlotMesh::after_linearize(const LMatrix& kcells) {
  for (int i = 1; i <= kcells.I; ++i)
    for (int j = 1; j <= kcells.J; ++j) {
      const int c = kcells(i, j);
      if (c <= 0) continue;
      // With kcells(3, 2) = 17, cell 17 takes the source cell and side of cell 3. Sub-cell numbers
      // must lie beyond the parent rows, or a later row would pass on an overwritten entry.
      refcell[c] = refcell[i];
      refside[c] = refside[i];
      for (int k = 1; k <= nvert; ++k) {
        const int node = nodix(c, k);
        if (node > 0) refpos[node] = pos[node];
      }
    }
}

void PlotMesh::after_split1(int cell, int newcell, int) {
  refcell[newcell] = refcell[cell];
  refside[newcell] = refside[cell];
  // Relies on the split having put the new node at the second corner of the shortened cell.
  const int node = nodix(cell, 2);
  if (node > 0) refpos[node] = pos[node];
}

void PlotMesh::fix_split2(int a, int ra, int b, int, int db, int d) {
  if (d > 0) refcell[d] = refcell[a], refside[d] = refside[a];
  if (b > 0 && db > 0) refcell[db] = refcell[b], refside[db] = refside[b];
  // The new node took the place of the split side's second end in a.
  const int node = nodix(a, (ra + 1) % 3 + 1);
  // The corner index above turns ra = 1, 2, 3 into 3, 1, 2.
  if (node > 0) refpos[node] = pos[node];
}

void PlotMesh::fix_split3(int u, const int*, const int*, int, int L, int, int) {
  refcell[L] = refcell[u];
  refside[L] = refside[u];
  const int node = nodix(L, 2);
  if (node > 0) refpos[node] = pos[node];
}

int PlotMesh::cell_compress(int mask, int flag) {
  const int moved = CoreMesh::cell_compress(mask, flag);
  // The lengths are cut after the core pass, when ncells is already the surviving count.
  refcell.length = refside.length = ncells;
  return moved;
}

int PlotMesh::node_compress(int mask, int flag) {
  const int moved = CoreMesh::node_compress(mask, flag);
  refpos.length = nnodes;
  if (dokmap) kmap.length = rmap.length = nnodes;
  return moved;
}

void PlotMesh::load_element(CellElement& e, int cell) {
  // Attaching is skipped when the element already belongs to this mesh, so a loop over cells pays
  // for it once.
  if (e.mesh != this) e.attach_mesh(*this);
  CoreMesh::load_element(e, cell);
  // Every value of a plot mesh lives at a node: one coefficient per vertex.
  e.ecofix.copy(e.enodix);
  e.cslices_source = nullptr;
  e.tslice_source = nullptr;
}

void PlotMesh::pause_quit(const char* message, int code) {
  // Without a problem the message is dropped and control returns to the caller.
  if (problem) problem->pause_quit(message, code);
}

// ---- Boundary ids shared by nodes.

int PlotMesh::side_bdid_of_nodes(int first, int second) const {
  if (nodekind[first] == EntityKind::Interior || nodekind[second] == EntityKind::Interior)
    return 0;
  // Judged from the nodes alone: ids 4 and 4 give 4, ids 4 and 7 give 0. The side itself is not
  // looked up.
  return nbdid[first] == nbdid[second] ? nbdid[first] : 0;
}

int PlotMesh::face_bdid_of_nodes(int first, int second, int third) const {
  if (nodekind[third] == EntityKind::Interior) return 0;
  const int id = side_bdid_of_nodes(first, second);
  return id != 0 && nbdid[third] == id ? id : 0;
}

// ---- Reports.

void PlotMesh::mesh_summary(FILE* file, const char* title) {
  CoreMesh::mesh_summary(file, title);
  fprintf(file, "REFPOS[%d] REFCELL[%d] DOKMAP=%d KMAP[%d] RMAP[%d]\n", refpos.length,
          refcell.length, dokmap ? 1 : 0, kmap.length, rmap.length);
}

void PlotMesh::print_cell_extra(FILE* file, int cell, int* width) {
  // Cell 0 asks for the heading instead of a row.
  if (cell == 0) {
    fputs("| RefC.S ", file);
    if (width) *width += 9;
    return;
  }
  const int rc = cell <= refcell.length ? refcell[cell] : 0;
  const int rs = cell <= refside.length ? refside[cell] : 0;
  fprintf(file, " | %3d.%1d", rc, rs);
}

int PlotMesh::print_node_extra(FILE* file, int node, int* width) {
  if (node == 0) {
    // Heading and rows must agree in width: with refdim = 2, w is 22, the 13-character title gets
    // 11 blanks, and both forms return 24.
    const int w = 11 * std::max(refdim, 1);
    fputs("|   Ref Pos  ", file);
    if (w > 11) fprintf(file, "%*s", w - 11, " ");
    if (width) *width += w + 2;
    return w + 2;
  }
  const DPoint3 p = node <= refpos.length ? refpos[node] : DPoint3{};
  BString text;
  text.set_real(p.x);
  fprintf(file, "| %10s ", text.c_str());
  if (refdim >= 2) {
    text.set_real(p.y);
    fprintf(file, "%10s ", text.c_str());
  }
  if (refdim >= 3) {
    text.set_real(p.z);
    fprintf(file, "%10s ", text.c_str());
  }
  return refdim >= 3 ? 35 : refdim >= 2 ? 24 : 13;
}
