// The triangle front operations of the front mesh: compaction that carries the face tags,
// planes and node box keys, removal of coinciding opposite faces, merging of nodes that stand
// for one parent node, the connected parts of the front and the node box grid with its checks.
#include <algorithm>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "meshgen/FrontMesh.h"

namespace {
// Keeps the front's parallel tables, indexed from 1 by node or cell number, in step while faces
// vanish, nodes merge and numbers change. Removal works on flags and incidence lists first:
// merge_parents rewires faces onto one node and hands it to check_facing_cells, and the gaps in
// the numbering stay until front_compress3 closes them. build_boxes must run before
// check_node_boxes has anything to compare; the two share the box lists and a three-byte key per
// node. build_chains leaves the front as it is and fills two output lists.
FILE* thread_log() { return find_thread_record(-1)->log_file; }
}  // namespace

// Gives 0 without a grid or for a number outside the table. Box coordinates start at 1, so 0 is no
// real box and check_node_boxes treats it as an invalid key.
int FrontMesh::node_key(int n) const {
  if (!boxed || n < 1 || 3 * n > nodeboxloc.length) return 0;
  return BoxGrid::pack(nodeboxloc[3 * n - 2], nodeboxloc[3 * n - 1], nodeboxloc[3 * n]);
}

// Stores the lowest byte first: key 66306 = 2 + 3*256 + 1*65536 is kept as 2, 3, 1. A number
// outside the table is dropped silently, so the table has to be sized before keys are set.
void FrontMesh::set_node_key(int n, int key) {
  if (n < 1 || 3 * n > nodeboxloc.length) return;
  nodeboxloc[3 * n - 2] = static_cast<uint8_t>(key & 255);
  nodeboxloc[3 * n - 1] = static_cast<uint8_t>((key >> 8) & 255);
  nodeboxloc[3 * n] = static_cast<uint8_t>((key >> 16) & 255);
}

int FrontMesh::front_compress3() {
  TRACE_ROUTINE("FrontMesh::front_compress3");
  // Face numbers change: the taco queue is rebuilt by the next build_tacos.
  tacoqueue.clear();
  tacoqueue_ready = false;
  // The loops below run over the old numbers, so both counts are saved before the compressions
  // change them.
  const int oldcells = ncells;
  const int oldnodes = nnodes;
  const int moved_nodes = node_compress(0, 1);
  const int moved_cells = cell_compress(0, 1);
  // Old cell j went to e = cellremap[j]; every move is downward, so walking up is safe.
  auto new_cell = [this](int j) { return j <= cellremap.length ? cellremap[j] : j; };
  auto new_node = [this](int j) { return j <= noderemap.length ? noderemap[j] : j; };
  for (int j = 1; j <= oldcells && j <= facetag.length; ++j) {
    const int e = new_cell(j);
    // With cell 2 of 4 gone, 3 goes to 2 and then 4 to 3; slot 3 has been read and cleared before
    // tag 4 lands in it.
    if (e > 0 && e < j) {
      facetag[e] = facetag[j];
      facetag[j] = 0;
    }
  }
  // Cut to the new size only now: earlier, tags still waiting under high old numbers would be
  // lost.
  if (facetag.length != ncells) facetag.resize(ncells, std::max(ncells, celllimit));
  if (boxed) {
    for (int j = 1; j <= oldnodes && 3 * j <= nodeboxloc.length; ++j) {
      const int e = new_node(j);
      if (e > 0 && e < j) set_node_key(e, node_key(j));
    }
    // The box lists name nodes by number, so they take the same map as the keys; otherwise the two
    // would disagree.
    boxgrid.renumber(noderemap);
  }
  node_resize();
  for (int n = 1; n <= nnodes; ++n) node_nabors(nearset[n], n);
  // Slot 0 is unused, so a size of 1 means no planes. facenormal is indexed under faceplane's
  // bound and must be at least as long.
  if (faceplane.size() > 1) {
    for (int j = 1; j <= oldcells && j < static_cast<int>(faceplane.size()); ++j) {
      const int e = new_cell(j);
      if (e > 0 && e < j) {
        faceplane[static_cast<size_t>(e)] = faceplane[static_cast<size_t>(j)];
        facenormal[static_cast<size_t>(e)] = facenormal[static_cast<size_t>(j)];
      }
    }
  }
  cell_resize();
  return moved_nodes | moved_cells;
}

bool FrontMesh::check_facing_cells(int node, const LVector& tags) {
  TRACE_ROUTINE("FrontMesh::check_facing_cells");
  if (node < 1 || node > nnodes) return false;
  auto tag = [&tags](int c) { return c >= 1 && c <= tags.length ? tags[c] : 0; };
  bool removed = false;
  bool restart = true;
  // A removal edits the list being scanned, so the scan starts over after each one. It ends
  // because every restart has taken two faces out of the list.
  while (restart) {
    restart = false;
    const LVector& cells = nodecells[node];
    for (int x = 1; x <= cells.length && !restart; ++x) {
      const int c1 = cells[x];
      if (c1 < 1 || c1 > ncells) continue;
      const int v1 = nodix(c1, 1), v2 = nodix(c1, 2), v3 = nodix(c1, 3);
      for (int y = x + 1; y <= cells.length; ++y) {
        const int c2 = cells[y];
        if (c2 < 1 || c2 > ncells || c2 == c1) continue;
        const int w[3] = {nodix(c2, 1), nodix(c2, 2), nodix(c2, 3)};
        bool facing = false;
        // Faces oppose each other when c2 runs through the corners of c1 backwards, from any
        // starting corner: (5,8,9) and (9,8,5) match at r = 2, while (8,9,5) has the same sense
        // and does not.
        for (int r = 0; r < 3 && !facing; ++r)
          facing = w[r] == v1 && w[(r + 1) % 3] == v3 && w[(r + 2) % 3] == v2;
        if (!facing) continue;
        for (const int v : {v1, v2, v3}) remove_nodecell(v, c1);
        for (const int v : w) remove_nodecell(v, c2);
        cellflags[c1] &= ~CellFlag::LIVE;
        cellflags[c2] &= ~CellFlag::LIVE;
        // Only after both faces have left the lists does an empty list mean that no face uses the
        // node.
        for (const int v : {v1, v2, v3})
          if (v >= 1 && v <= nnodes && nodecells[v].length == 0) kill_node(v);
        for (const int v : {v1, v2, v3}) naborize2(v);
        const int t1 = tag(c1), t2 = tag(c2);
        // Pairs are kept once and in order: (3,7) and (7,3) are two entries.
        bool known = false;
        for (int i = 1; i <= removedpairs.length && !known; ++i)
          known = removedpairs.keys[i] == t1 && removedpairs.values[i] == t2;
        if (!known) removedpairs.push(t1, t2);
        removed = true;
        restart = true;
        break;
      }
    }
  }
  return removed;
}

void FrontMesh::merge_parents() {
  TRACE_ROUTINE("FrontMesh::merge_parents");
  LVector moved;
  for (int i = 1; i < nnodes; ++i) {
    if (!node_live(i) || i > parent.length) continue;
    // A node without a parent stands for nothing and is never merged.
    if (parent[i] <= 0) continue;
    int j = i + 1;
    while (j <= nnodes && j <= parent.length && parent[j] != parent[i]) ++j;
    if (j > nnodes || j > parent.length) continue;
    moved.length = 0;
    copy_nodecells(moved, j);
    for (int x = 1; x <= moved.length; ++x) {
      replace_vertex(moved[x], j, i);
      new_nodecell(i, moved[x]);
    }
    nodecells[j].length = 0;
    kill_node(j);
    // Joining the two nodes can give two faces of opposite sense the same three corners; they
    // cancel here, which may kill node i as well.
    check_facing_cells(i, facetag);
  }
}

// Floods each connected part breadth first from its lowest unvisited live node. The return value
// is the number of live nodes; the number of parts is the length of the two output lists.
int FrontMesh::build_chains(LVector2& nodechains, LVector2& cellchains) {
  TRACE_ROUTINE("FrontMesh::build_chains");
  std::vector<char> visited(static_cast<size_t>(nnodes) + 1, 0);
  // The chain a node or cell was last pushed on: no duplicates within one chain.
  std::vector<int> nodestamp(static_cast<size_t>(nnodes) + 1, 0);
  std::vector<int> cellstamp(static_cast<size_t>(ncells) + 1, 0);
  nodechains.Resize(0, nnodes);
  cellchains.Resize(0, nnodes);
  LVector nabors;
  int live = 0, k = 0;
  for (int i = 1; i <= nnodes; ++i) {
    if (!node_live(i)) continue;
    ++live;
    if (!visited[static_cast<size_t>(i)]) {
      ++k;
      nodechains.Resize(k, nnodes);
      cellchains.Resize(k, nnodes);
      LVector& nodes = nodechains[k];
      LVector& cells = cellchains[k];
      nodes.length = 0;
      cells.length = 0;
      nodes.push(i);
      nodestamp[static_cast<size_t>(i)] = k;
      // Repeated sweeps over the growing list meet the nodes in the order of one pass.
      for (int p = 1; p <= nodes.length; ++p) {
        const int x = nodes[p];
        // visited holds across all chains, nodestamp only for chain k. A node expanded in an
        // earlier chain can thus be listed again here without being expanded, and the overlap test
        // below reports it.
        if (visited[static_cast<size_t>(x)]) continue;
        visited[static_cast<size_t>(x)] = 1;
        nabors.length = 0;
        node_nabors(nabors, x);
        for (int q = 1; q <= nabors.length; ++q) {
          const int y = nabors[q];
          if (y < 1 || y > nnodes || nodestamp[static_cast<size_t>(y)] == k) continue;
          nodestamp[static_cast<size_t>(y)] = k;
          nodes.push(y);
        }
        const LVector& own = nodecells[x];
        for (int q = 1; q <= own.length; ++q) {
          const int c = own[q];
          if (c < 1 || c > ncells || cellstamp[static_cast<size_t>(c)] == k) continue;
          cellstamp[static_cast<size_t>(c)] = k;
          cells.push(c);
        }
      }
    }
    if (i % 4096 == 0) test_interrupt();
  }
  // A sound front never shares a node or a face between two of its parts.
  auto overlaps = [](const LVector2& chains, int count, const char* line) {
    bool any = false;
    std::vector<int> first(static_cast<size_t>(count) + 1, 0);
    for (int a = 1; a <= chains.length; ++a) {
      const LVector& list = chains[a];
      for (int t = 1; t <= list.length; ++t) {
        const int x = list[t];
        if (x < 1 || x > count) continue;
        // owner is the first chain that held x. A node met in chain 1 and again in chain 3 is
        // logged; a repeat within one chain is not.
        int& owner = first[static_cast<size_t>(x)];
        if (owner == 0) {
          owner = a;
        } else if (owner != a) {
          if (FILE* log = thread_log()) fprintf(log, line, x, owner, a);
          any = true;
        }
      }
    }
    return any;
  };
  if (overlaps(nodechains, nnodes, "NODE %d IS IN CHAINS %d AND %d\n")) pause_quit("NODESET OVERLAP!", 0);
  if (overlaps(cellchains, ncells, "CELL %d IS IN CHAINS %d AND %d\n")) pause_quit("CELLSET OVERLAP!", 0);
  return live;
}

void FrontMesh::build_boxes(const DRect3& box, int reach, double boxsize) {
  TRACE_ROUTINE("FrontMesh::build_boxes");
  boxed = 1;
  boxgrid.setup(box, reach, boxsize);
  nodeboxloc.resize(3 * nnodes, 3 * std::max(nnodes, nodelimit));
  for (int n = 1; n <= nnodes; ++n) set_node_key(n, boxgrid.add(n, pos[n]));
}

// Works in two passes whose order matters: the first corrects the keys of live nodes from their
// positions, the second moves list entries to the box their key names.
void FrontMesh::check_node_boxes() {
  TRACE_ROUTINE("FrontMesh::check_node_boxes");
  if (!boxed || boxgrid.nx == 0) return;
  FILE* log = thread_log();
  auto valid = [this](int key) {
    const int i = key & 255, j = (key >> 8) & 255, k = (key >> 16) & 255;
    return i >= 1 && i <= boxgrid.nx && j >= 1 && j <= boxgrid.ny && k >= 1 && k <= boxgrid.nz;
  };
  for (int n = 1; n <= nnodes && 3 * n <= nodeboxloc.length; ++n) {
    if (!node_live(n)) continue;
    const int computed = boxgrid.key_of(pos[n]);
    const int stored = node_key(n);
    if (computed == stored) continue;
    if (log) {
      BoxGrid::print_keys(log, "nodeboxloc", nodeboxloc);
      fprintf(log, "NODE %d BOXID MISMATCH\n(%d,%d,%d)(%d,%d,%d)", n, computed & 255, (computed >> 8) & 255,
              (computed >> 16) & 255, stored & 255, (stored >> 8) & 255, (stored >> 16) & 255);
    }
    set_node_key(n, computed);
  }
  for (int k = 1; k <= boxgrid.nz; ++k)
    for (int j = 1; j <= boxgrid.ny; ++j)
      for (int i = 1; i <= boxgrid.nx; ++i) {
        LVector& list = boxgrid.box(i, j, k);
        const int here = BoxGrid::pack(i, j, k);
        int t = 1;
        while (t <= list.length) {
          const int n = list[t];
          int stored = node_key(n);
          if (n < 1 || n > nnodes || stored == here) {
            ++t;
            continue;
          }
          // The first pass skips dead nodes, so a listed one can still carry an invalid key; it is
          // computed from the position before it picks a box.
          if (!valid(stored)) {
            stored = boxgrid.key_of(pos[n]);
            set_node_key(n, stored);
            if (stored == here) {
              ++t;
              continue;
            }
          }
          if (log)
            fprintf(log, "NODE %d IS IN WRONG BOX! (%d,%d,%d)::(%d,%d,%d)", n, i, j, k, stored & 255,
                    (stored >> 8) & 255, (stored >> 16) & 255);
          LVector& target = boxgrid.box_of_key(stored);
          if (target.find(n) == 0) target.push(n);
          // The entries after t shift down one place; t now holds the next entry.
          for (int u = t; u < list.length; ++u) list[u] = list[u + 1];
          --list.length;
        }
      }
}
