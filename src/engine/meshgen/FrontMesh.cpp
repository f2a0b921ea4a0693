// The front mesh record: construction from the job's settings, the per-node and per-cell
// members kept in step with the counts, the parent column of the report, and the segment
// operations of a 2D front (removal, null segments, compaction).
#include "meshgen/FrontMesh.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "meshgen/FrontIndex.h"
#include "problem/PDEData.h"

// Works without a problem: the settings then fall back to 0.5 and no debug output, and
// test_interrupt and pause_quit do nothing.
FrontMesh::FrontMesh(PDEData* problem, int boxed_, int parentcheck_, double maxangle_, double minangle_)
    : CoreMesh(problem) {
  tacolink.name = "BMatrix";
  nearcells.name = "nearcells";
  nearcells.Resize(2, 2);
  owner_thread = current_thread_index(-1);
  excluderange = problem ? problem->EXCLUDERANGE : 0.5;
  hitlimit = 1.0;
  maxangle = maxangle_;
  minangle = minangle_;
  boxed = static_cast<uint8_t>(boxed_);
  parentcheck = static_cast<uint8_t>(parentcheck_);
  dbg_frontmesh = problem ? problem->FRONTMESH : 0;
  meshkind = 3;
  // The three hooks start out as the front's own methods. They take the front as an argument and
  // capture nothing, so a caller can replace them one at a time.
  face_hits = [](FrontMesh& f, int face, const DPoint3& D, double s) { f.find_hits_k(face, D, s); };
  taco_closer = [](FrontMesh& f, int n1, int n2, int n3, int n4) { return f.simple_taco(n1, n2, n3, n4); };
  leg_splitter = [](FrontMesh& f, int n1, int n2, int n3, int n4) { return f.split_crossed_leg(n1, n2, n3, n4); };
}

FrontMesh::~FrontMesh() = default;

int FrontMesh::print_node_extra(FILE* file, int node, int* width) {
  if (node == 0) {
    fprintf(file, "| Parent ");
    if (width) *width += 9;
  } else {
    // Two characters plus seven digits match the nine of the heading, so the column lines up. Only
    // the heading adds to width.
    fprintf(file, "| %7d", node <= parent.length ? parent[node] : 0);
  }
  return 9;
}

void FrontMesh::more_nodes(int n, int capacity) {
  CoreMesh::more_nodes(n, capacity);
  parent.name = "parent";
  parent.resize(nnodes, nodelimit);
}

int FrontMesh::new_node(const DPoint3& p, int bdid) {
  const int n = CoreMesh::new_node(p, bdid);
  // The base call may already have sized the list through more_nodes, so it is resized only when
  // the lengths still differ.
  if (parent.length != nnodes) parent.resize(nnodes, std::max(nodelimit, nnodes));
  parent[n] = 0;
  ++livenodes;
  return n;
}

void FrontMesh::copy_node(int to, int from) {
  CoreMesh::copy_node(to, from);
  if (from <= parent.length && to <= parent.length) parent[to] = parent[from];
}

void FrontMesh::test_interrupt() {
  if (problem) problem->test_interrupt(owner_thread);
}

void FrontMesh::pause_quit(const char* message, int code) {
  if (problem) problem->pause_quit(message, code);
}

namespace {
// Gives a vector n entries (capacity at least limit) when its length or capacity differs.
template <class V>
void fit(V& v, const char* name, int n, int limit) {
  if (name) v.name = name;
  if (v.length != n || v.limit() < limit) v.resize(n, std::max(n, limit));
}
}  // namespace

void FrontMesh::node_resize() {
  TRACE_ROUTINE("FrontMesh::node_resize");
  fit(parent, "parent", nnodes, nodelimit);
  fit(protodir, "protodir", nnodes, nodelimit);
  fit(protopos, "protopos", nnodes, nodelimit);
  fit(protoscale, "protoscale", nnodes, nodelimit);
  nearset.name = "nearset";
  // Holds one list per node, so it is sized directly instead of through fit.
  nearset.Resize(nnodes, std::max(nnodes, nodelimit));
  fit(solidang, "solidang", nnodes, nodelimit);
  fit(linkable, "linkable", nnodes, nodelimit);
  if (boxed) fit(nodeboxloc, nullptr, 3 * nnodes, 3 * nodelimit);
}

void FrontMesh::cell_resize() {
  TRACE_ROUTINE("FrontMesh::cell_resize");
  // One entry more than the cells because entry 0 is unused: 10 cells need 11 entries. Reserving
  // for celllimit first lets later cells be added without moving the planes.
  if (static_cast<int>(faceplane.size()) != ncells + 1) {
    faceplane.reserve(static_cast<size_t>(std::max(ncells, celllimit)) + 1);
    faceplane.resize(static_cast<size_t>(ncells) + 1);
  }
  // Takes its size from faceplane, so it must follow that resize.
  if (facenormal.size() != faceplane.size()) {
    facenormal.reserve(faceplane.capacity());
    facenormal.resize(faceplane.size());
  }
  fit(facetag, nullptr, ncells, celllimit);
  if (tacoangle.I != ncells || tacoangle.J != nvert) tacoangle.Resize(ncells, nvert, std::max(ncells, celllimit));
  if (tacolink.I != ncells || tacolink.J != nvert) tacolink.Resize(ncells, nvert, std::max(ncells, celllimit));
}

int FrontMesh::new_frontcell() {
  TRACE_ROUTINE("FrontMesh::new_frontcell");
  return new_cell(0);
}

int FrontMesh::front_compress2() {
  TRACE_ROUTINE("FrontMesh::front_compress2");
  const int moved_nodes = node_compress(0, 1);
  const int moved_cells = cell_compress(0, 1);
  // The bins hold node and segment numbers, which the compaction changes. Rebuilding also empties
  // the vertex queue, so vertices still to be worked on must be queued again.
  if (index && index->ready()) index->rebuild(*this);
  return moved_nodes | moved_cells;
}

// With segments 4 (7 to 8), 5 (8 to 9) and 6 (9 to 10), removing 5 makes 4 run from 7 to 9, links
// 4 and 6 as neighbours and kills node 8.
void FrontMesh::remove(int a) {
  TRACE_ROUTINE("FrontMesh::remove");
  if (a < 1 || a > ncells) return;
  const int p = nodix(a, 1), q = nodix(a, 2);
  const int b = nabor(a, 1), d = nabor(a, 2);
  if (d >= 1 && d <= ncells) {
    nodix(d, 2) = q;
    nabor(d, 1) = b;
  }
  if (q >= 1 && q <= nnodes) {
    LVector& cells = nodecells[q];
    cells.length = 0;
    // A missing neighbour is entered as it stands, so readers of the list must check the number,
    // as null_check does.
    cells.push(d);
    cells.push(b);
  }
  if (b >= 1 && b <= ncells) nabor(b, 2) = d;
  kill_node(p);
  cellflags[a] &= ~CellFlag::LIVE;
  // Comes last because the index bins by present state: a must be dead and d must have its new end
  // node. Segment b keeps both nodes and needs no new bins.
  if (index) {
    index->segment_moved(a);
    if (d >= 1 && d <= ncells) index->segment_moved(d);
  }
}

void FrontMesh::kill_node(int n) {
  // The LIVE test lets a repeated call pass without lowering the count twice.
  if (n < 1 || n > nnodes || !(nodeflags[n] & NodeFlag::LIVE)) return;
  nodeflags[n] &= ~NodeFlag::LIVE;
  --livenodes;
}

void FrontMesh::null_check(int n1, int n2, int n3, int n4, int n5, int n6) {
  TRACE_ROUTINE("FrontMesh::null_check");
  for (const int c : {n1, n2, n3, n4, n5, n6}) {
    // Liveness is tested at each turn, since a removal for an earlier node may have killed this
    // one.
    if (c <= 0 || !node_live(c)) continue;
    const LVector& cells = nodecells[c];
    if (cells.length == 0) {
      kill_node(c);
      continue;
    }
    int in = 0, out = 0;
    for (int i = 1; i <= cells.length; ++i) {
      const int s = cells[i];
      if (s < 1 || s > ncells) continue;
      if (nodix(s, 2) == c) in = s;
      if (nodix(s, 1) == c) out = s;
    }
    if (!in || !out) continue;
    const int h = nodix(in, 1), l = nodix(out, 2);
    // The two sides of a periodic or contact seam stand for one place on purpose.
    if (is_image_pair(h, l)) continue;
    // A node beyond the parent list gets its own negated number, so two different such nodes never
    // match.
    auto par = [this](int n) { return n >= 1 && n <= parent.length ? parent[n] : -n; };
    // The front runs out and straight back, as in g, h, c, l with h and l on one parent. Removing
    // in leaves g to c, and removing out then leaves g to l, so h and c die and l stays.
    if (par(h) == par(l)) {
      remove(in);
      remove(out);
    } else {
      // At most one of these two tests holds, since both together would make the parents of h and
      // l equal.
      if (par(h) == par(c)) remove(in);
      if (par(l) == par(c)) remove(out);
    }
  }
}
