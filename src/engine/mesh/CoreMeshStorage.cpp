// Entity storage of the mesh: growth by increments, appending, finding and deleting entities,
// slot copies, compaction with its renumbering maps, and the summary of the arrays.
#include <algorithm>
#include <cmath>

#include "base/RTException.h"
#include "base/TeamSpread.h"
#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "mesh/CoreMesh.h"

namespace {

// Capacity for `wanted` entities: whole increments; past 32 increments the increment doubles,
// so that growth turns geometric for large meshes.
int grown_capacity(int capacity, int& increment, int wanted) {
  // With an increment of 100, a request for 250 gives a capacity of 300. The product is taken in
  // 64 bits so that the limit test sees the true value instead of an overflowed one.
  if (capacity < wanted) {
    const int64_t c = static_cast<int64_t>(increment) * ((static_cast<int64_t>(wanted) + increment - 1) / increment);
    if (c > INT32_MAX / 2) trap("Mesh capacity exceeded");
    capacity = static_cast<int>(c);
  }
  // The increment belongs to the caller and keeps its new value: an increment of 100 becomes 200
  // once the capacity passes 3200.
  if (32LL * increment < capacity) increment *= 2;
  return capacity;
}

// The growing resizes, kept out of line so that the appends' checks below stay inline; the
// storage they grow is filled on the spread's team.
template <class V>
[[gnu::noinline]] void resize_vector(V& v, int n, int capacity, const TeamSpread& spread) {
  // Containers without a resize_spread member take the plain resize; the choice is made at compile
  // time.
  if constexpr (requires { v.resize_spread(n, capacity, spread); })
    v.resize_spread(n, capacity, spread);
  else
    v.resize(n, capacity);
}
template <class M>
[[gnu::noinline]] void resize_matrix(M& m, int n, int columns, int capacity, const TeamSpread& spread) {
  m.Resize_spread(n, columns, capacity, spread);
}

// Within its limit a resize only moves the length. An append meets that case every time, so
// it is taken here without the call; the state is the one the resize leaves.
template <class V>
[[gnu::always_inline]] inline void fit(V& v, const char* name, int n, int capacity, const TeamSpread& spread) {
  v.name = name;
  // Three cases: nothing to change, only the length to move, or a real resize. Views and vectors
  // without storage go to the real resize.
  if (v.length == n && v.limit() >= capacity) return;
  if (n >= 0 && !v.is_view() && v.limit() > 0 && v.limit() >= std::max(n, capacity))
    v.length = n;
  else
    resize_vector(v, n, capacity, spread);
}
template <class V>
[[gnu::always_inline]] inline void fit_nested(V& v, const char* name, int n, int capacity) {
  // Nested vectors have no shortcut for a changed length: that goes through Resize, which also
  // handles the inner lists.
  v.name = name;
  if (v.length != n || v.limit() < capacity) v.Resize(n, capacity);
}
// Within its block a resize of the same column count only moves the row count, and the row
// limit it sets (the block's rows, Lim / J) is the one held; an append takes that step here.
template <class M>
[[gnu::always_inline]] inline void fit_matrix(M& m, const char* name, int n, int columns, int capacity,
                                              const TeamSpread& spread) {
  m.name = name;
  // Nothing to do when the row count, column count and capacity already fit.
  if (m.I == n && m.J == columns && m.capacity() >= capacity) return;
  // Ilim holds the row limit plus one above its four low bits. The test below accepts the shortcut
  // only if those bits are zero and rows equals lim / J: with lim = 10 and J = 4, rows must be 2,
  // as 8 <= 10 < 12.
  const int64_t rows = (m.Ilim >> 4) - 1, lim = m.Lim, J = columns;
  if (n >= 0 && J > 0 && m.J == columns && lim > 0 && (m.Ilim & 15) == 0 && rows * J <= lim &&
      lim < (rows + 1) * J && J * std::max(n, capacity) <= lim) {
    m.I = n;
    return;
  }
  resize_matrix(m, n, columns, capacity, spread);
}

}  // namespace

// ---- Growth.

void CoreMesh::size_cell_arrays() {
  // Brings every cell array to ncells rows and room for celllimit. Optional arrays are sized only
  // while their flag is set, so a flag switched on later takes effect at the next call. New rows
  // are not given values here; the code that appends must do that.
  const TeamSpread spread(grow_team);
  const int n = ncells, cap = celllimit;
  fit_matrix(nodix, "nodix", n, nvert, cap, spread);
  fit_matrix(nabor, "nabor", n, nvert, cap, spread);
  fit(cellflags, "cellflags", n, cap, spread);
  fit(cellreg, "cellreg", n, cap, spread);
  fit(cellmat, "cellmat", n, cap, spread);
  if (validsides) fit_matrix(sidix, "sidix", n, nvert, cap, spread);
  if (keeptags) fit_matrix(sbdid_tags, "sbdid_tags", n, nvert, cap, spread);
  // The leg table has six columns whatever nvert is, unlike the tables above.
  if (validlegs) fit_matrix(legix, "legix", n, 6, cap, spread);
  if (keephistory) fit_nested(cell_history, "cell_history", n, cap);
}

void CoreMesh::size_node_arrays() {
  // Counterpart of size_cell_arrays for nodes: nnodes and nodelimit must be up to date before the
  // call.
  const TeamSpread spread(grow_team);
  const int n = nnodes, cap = nodelimit;
  fit(pos, "pos", n, cap, spread);
  fit(nodeflags, "nodeflags", n, cap, spread);
  fit(nodekind, "nodekind", n, cap, spread);
  fit(nbdid, "nbdid", n, cap, spread);
  fit_nested(nodecells, "nodecells", n, cap);
  if (keepscale) fit(nodescale, "nodescale", n, cap, spread);
  if (keepimages) fit(nodeimage, "nodeimage", n, cap, spread);
  if (keephistory) fit_nested(node_history, "node_history", n, cap);
}

void CoreMesh::size_side_arrays() {
  const TeamSpread spread(grow_team);
  const int n = nsides, cap = sidelimit;
  fit_matrix(sidecells, "sidecells", n, 2, cap, spread);
  fit(sideflags, "sideflags", n, cap, spread);
  fit(sidekind, "sidekind", n, cap, spread);
  fit(sbdid, "sbdid", n, cap, spread);
  // The one bulge array is indexed by side in 2D and by leg in 3D, so size_leg_arrays sizes it in
  // the other case.
  if (dim == 2 && curved) fit(bulge, "bulge", n, cap, spread);
  if (validsiderefs) fit(srefnode, "srefnode", n, cap, spread);
}

void CoreMesh::size_leg_arrays() {
  // Counterpart for legs, driven by nlegs and leglimit.
  const TeamSpread spread(grow_team);
  const int n = nlegs, cap = leglimit;
  fit_nested(legcells, "legcells", n, cap);
  fit(legflags, "legflags", n, cap, spread);
  fit(legkind, "legkind", n, cap, spread);
  fit(lbdid, "lbdid", n, cap, spread);
  if (dim == 3 && curved) fit(bulge, "bulge", n, cap, spread);
  if (validlegrefs) fit(lrefnode, "lrefnode", n, cap, spread);
  if (keepdrawleg) fit(drawleg, "drawleg", n, cap, spread);
}

// The count and the capacity can be raised but not lowered here: a smaller n leaves ncells as it
// is. The limit must be settled before the arrays are sized, as size_cell_arrays reads it. The
// node, side and leg versions work the same way.
void CoreMesh::more_cells(int n, int capacity) {
  TRACE_ROUTINE("CoreMesh::more_cells");
  ncells = std::max(ncells, n);
  celllimit = grown_capacity(celllimit, cellinc, std::max(ncells, capacity));
  size_cell_arrays();
}

void CoreMesh::more_nodes(int n, int capacity) {
  TRACE_ROUTINE("CoreMesh::more_nodes");
  nnodes = std::max(nnodes, n);
  nodelimit = grown_capacity(nodelimit, nodeinc, std::max(nnodes, capacity));
  size_node_arrays();
}

void CoreMesh::more_sides(int n, int capacity) {
  TRACE_ROUTINE("CoreMesh::more_sides");
  nsides = std::max(nsides, n);
  sidelimit = grown_capacity(sidelimit, sideinc, std::max(nsides, capacity));
  size_side_arrays();
}

void CoreMesh::more_legs(int n, int capacity) {
  TRACE_ROUTINE("CoreMesh::more_legs");
  nlegs = std::max(nlegs, n);
  leglimit = grown_capacity(leglimit, leginc, std::max(nlegs, capacity));
  size_leg_arrays();
}

// ---- Appending.

int CoreMesh::new_cell(int region) {
  // Raises the count first, then makes room, then sets the new row. When the limit is passed, the
  // request is at least half as much again, so repeated appends seldom reallocate: a limit of 1000
  // with an increment of 100 asks for 1500.
  ++ncells;
  if (ncells > celllimit)
    more_cells(ncells, celllimit + std::max(cellinc, celllimit / 2));
  else
    size_cell_arrays();
  // The slot may hold values of an earlier entity, so links and flags are reset. nodix and cellmat
  // are not written here; the caller has to fill them.
  const int c = ncells;
  for (int k = 1; k <= nvert; ++k) nabor(c, k) = 0;
  if (validsides)
    for (int k = 1; k <= nvert; ++k) sidix(c, k) = 0;
  if (keeptags)
    for (int k = 1; k <= nvert; ++k) sbdid_tags(c, k) = 0;
  if (validlegs)
    for (int l = 1; l <= 6; ++l) legix(c, l) = 0;
  cellflags[c] = CellFlag::LIVE;
  cellreg[c] = region;
  if (keephistory) cell_history[c].length = 0;
  return c;
}

// The node starts as Interior whatever bdid is; make_kind_node sets the kind afterwards.
int CoreMesh::new_node(const DPoint3& p, int bdid) {
  ++nnodes;
  if (nnodes > nodelimit)
    more_nodes(nnodes, nodelimit + std::max(nodeinc, nodelimit / 2));
  else
    size_node_arrays();
  set_new_node(nnodes, p, bdid);
  return nnodes;
}

// Kept apart from new_node so that slots reserved in bulk can be filled too. The slot must already
// lie within the arrays, since nothing is resized here.
void CoreMesh::set_new_node(int n, const DPoint3& p, int bdid) {
  pos[n] = p;
  nodecells[n].length = 0;
  nodeflags[n] = NodeFlag::LIVE;
  nodekind[n] = EntityKind::Interior;
  nbdid[n] = bdid;
  if (keepimages) nodeimage[n] = 0;
  if (keephistory) node_history[n].length = 0;
}

// Reserves count slots in one step without giving them values or a LIVE flag. Their numbers run
// from the old ncells + 1 to the new ncells. The same holds for append_nodes and append_sides.
void CoreMesh::append_cells(int count) {
  ncells += count;
  if (ncells > celllimit)
    more_cells(ncells, ncells);
  else
    size_cell_arrays();
}

void CoreMesh::append_nodes(int count) {
  nnodes += count;
  if (nnodes > nodelimit)
    more_nodes(nnodes, nnodes);
  else
    size_node_arrays();
}

// c1 and c2 are the cells on the two sides, with 0 for none; they are stored in the order given.
int CoreMesh::new_side(int c1, int c2) {
  ++nsides;
  if (nsides > sidelimit)
    more_sides(nsides, sidelimit + std::max(sideinc, sidelimit / 2));
  else
    size_side_arrays();
  set_new_side(nsides, c1, c2);
  return nsides;
}

// Expects an existing slot, as set_new_node does. The optional fields are written under the same
// flags that size them in size_side_arrays, so the two conditions must stay in step.
void CoreMesh::set_new_side(int s, int c1, int c2) {
  sidecells(s, 1) = c1;
  sidecells(s, 2) = c2;
  sideflags[s] = SideFlag::LIVE;
  sidekind[s] = EntityKind::Interior;
  sbdid[s] = 0;
  if (dim == 2 && curved) bulge[s] = DPoint3{};
  if (validsiderefs) srefnode[s] = 0;
}

void CoreMesh::append_sides(int count) {
  nsides += count;
  if (nsides > sidelimit)
    more_sides(nsides, nsides);
  else
    size_side_arrays();
}

// Unlike a side, a leg can belong to many cells, so it keeps a list instead of two columns.
int CoreMesh::new_leg(int c1, int c2) {
  ++nlegs;
  if (nlegs > leglimit)
    more_legs(nlegs, leglimit + std::max(leginc, leglimit / 2));
  else
    size_leg_arrays();
  const int l = nlegs;
  LVector& cells = legcells[l];
  cells.length = 0;
  // Cell numbers that are not positive are left out, and the same cell given twice is listed once.
  if (c1 > 0) cells.push_unique(c1);
  if (c2 > 0) cells.push_unique(c2);
  legflags[l] = LegFlag::LIVE;
  legkind[l] = EntityKind::Interior;
  lbdid[l] = 0;
  if (dim == 3 && curved) bulge[l] = DPoint3{};
  if (validlegrefs) lrefnode[l] = 0;
  // The slot's bit may be left over from an earlier leg, so it is cleared explicitly.
  if (keepdrawleg) drawleg.clear(l);
  return l;
}

// ---- Finding or making a node.

int CoreMesh::make_node(const DPoint3& p, int count, double tolerance) {
  // Returns the first live node within the tolerance on each axis, or appends a new one. A count
  // of 0 searches all nodes; another count limits the search to the first ones, so a later node at
  // the same place is not found. The search is linear in count.
  if (count == 0) count = nnodes;
  count = std::min(count, nnodes);
  for (int n = 1; n <= count; ++n) {
    // A deleted node is never handed out again.
    if (!(nodeflags[n] & NodeFlag::LIVE)) continue;
    const DPoint3& q = pos[n];
    // The comparison is strict and made per axis, so it tests a box, not a sphere, and a tolerance
    // of 0 matches nothing.
    if (std::fabs(q.x - p.x) < tolerance && std::fabs(q.y - p.y) < tolerance &&
        std::fabs(q.z - p.z) < tolerance)
      return n;
  }
  return new_node(p, 0);
}

// Like make_node, but a match must also have the same kind and boundary id, and the tolerance is
// given per axis by box. Nodes of different boundary entities at one place therefore stay
// separate.
int CoreMesh::make_kind_node(const DPoint3& p, int kind, int bdid, const DPoint3& box, int count) {
  if (count == 0) count = nnodes;
  count = std::min(count, nnodes);
  for (int n = 1; n <= count; ++n) {
    if (!(nodeflags[n] & NodeFlag::LIVE) || nodekind[n] != kind || nbdid[n] != bdid) continue;
    const DPoint3& q = pos[n];
    if (std::fabs(q.x - p.x) < box.x && std::fabs(q.y - p.y) < box.y && std::fabs(q.z - p.z) < box.z)
      return n;
  }
  const int n = new_node(p, bdid);
  // This has to follow new_node, which marks the node as Interior.
  nodekind[n] = static_cast<uint8_t>(kind);
  return n;
}

int CoreMesh::make_joint_node(const DPoint3& p, int bdid, const DPoint3& box, int count) {
  return make_kind_node(p, EntityKind::Joint, bdid, box, count);
}
int CoreMesh::make_edge_node(const DPoint3& p, int bdid, const DPoint3& box, int count) {
  return make_kind_node(p, EntityKind::Edge, bdid, box, count);
}
int CoreMesh::make_face_node(const DPoint3& p, int bdid, const DPoint3& box, int count) {
  return make_kind_node(p, EntityKind::Face, bdid, box, count);
}

// ---- Deleting.

void CoreMesh::delete_node(int node) {
  // Only takes the LIVE flag away. The slot, its data and all references to its number stay until
  // node_compress renumbers. Numbers out of range are ignored.
  if (node < 1 || node > nnodes) return;
  ++deadnodes;
  nodeflags[node] &= static_cast<uint8_t>(~NodeFlag::LIVE);
}

void CoreMesh::delete_side(int side) {
  // The side keeps its slot and cells until side_compress.
  if (side < 1 || side > nsides) return;
  ++deadsides;
  sideflags[side] &= static_cast<uint8_t>(~SideFlag::LIVE);
}

void CoreMesh::delete_leg(int leg) {
  if (leg < 1 || leg > nlegs) return;
  ++deadlegs;
  legflags[leg] &= static_cast<uint8_t>(~LegFlag::LIVE);
}

// Cuts the cell out of its neighbours, sides and legs and clears its row. It does not touch the
// nodecells lists: expunge and cell_compress take the cell out of those before they call it,
// because nodix is zeroed here.
void CoreMesh::delete_cell(int cell) {
  if (cell < 1 || cell > ncells) return;
  ++deadcells;
  for (int k = 1; k <= nvert; ++k) {
    nodix(cell, k) = 0;
    // A positive neighbour has its link back to this cell cleared too, so no live cell keeps
    // pointing at the dead one through it.
    const int e = nabor(cell, k);
    if (e > 0 && e <= ncells) {
      for (int m = 1; m <= nvert; ++m)
        if (nabor(e, m) == cell) {
          nabor(e, m) = 0;
          break;
        }
      nabor(cell, k) = 0;
    }
  }
  cellreg[cell] = 0;
  cellmat[cell] = 0;
  cellflags[cell] = 0;
  // The cell is replaced by 0 in each of its sides. A side left without cells is not deleted here,
  // while expunge does that.
  if (validsides)
    for (int k = 1; k <= nvert; ++k) fix_sidecell(sidix(cell, k), cell, 0);
  if (validlegs && dim == 3)
    for (int l = 1; l <= 6; ++l) {
      const int leg = legix(cell, l);
      if (leg > 0) fix_legcell(leg, cell, 0);
    }
}

// Deletes a cell together with the nodes, sides and legs that belonged to no other cell.
void CoreMesh::expunge(int cell) {
  TRACE_ROUTINE("CoreMesh::expunge");
  if (cell < 1 || cell > ncells) return;
  for (int k = 1; k <= nvert; ++k) {
    const int node = nodix(cell, k);
    if (node < 1 || node > nnodes) continue;
    LVector& list = nodecells[node];
    // The earlier length tells a list emptied now from one that was empty already; only the first
    // case deletes the node. The legs below use the same test.
    const int before = list.length;
    list.remove_ordered(cell);
    if (before > 0 && list.length == 0) delete_node(node);
  }
  if (validsides)
    for (int k = 1; k <= nvert; ++k) {
      const int side = sidix(cell, k);
      if (side < 1 || side > nsides) continue;
      // A result of 0 means that no cell is left on either side.
      if (fix_sidecell(side, cell, 0) == 0) delete_side(side);
    }
  if (dim == 3 && validlegs)
    for (int l = 1; l <= 6; ++l) {
      const int leg = legix(cell, l);
      if (leg < 1 || leg > nlegs) continue;
      LVector& list = legcells[leg];
      const int before = list.length;
      list.remove_ordered(cell);
      if (before > 0 && list.length == 0) delete_leg(leg);
    }
  // Must come last: the loops above need the node numbers that delete_cell clears.
  delete_cell(cell);
}

// Deletes the cells, sides and legs numbered above the given counts, for instance to go back to
// counts taken earlier. Nodes are left alone, and the slots stay in the arrays until a
// compression.
void CoreMesh::prune_mesh(int nc, int ns, int nl) {
  TRACE_ROUTINE("CoreMesh::prune_mesh");
  // Only live slots: a slot already dead is not counted as a death again.
  for (int c = ncells; c > nc; --c)
    if (cellflags[c] & CellFlag::LIVE) delete_cell(c);
  for (int s = nsides; s > ns; --s)
    if (sideflags[s] & SideFlag::LIVE) delete_side(s);
  for (int l = nlegs; l > nl; --l)
    if (legflags[l] & LegFlag::LIVE) delete_leg(l);
}

// ---- Slot copies.

void CoreMesh::copy_cell(int d, int s) {
  // Overwrites slot d with slot s, including links that still carry the old numbers; the
  // compactions renumber them afterwards. The source row keeps its values, so the caller must
  // retire it.
  cellflags[d] = cellflags[s];
  cellreg[d] = cellreg[s];
  cellmat[d] = cellmat[s];
  for (int k = 1; k <= nvert; ++k) {
    nabor(d, k) = nabor(s, k);
    nodix(d, k) = nodix(s, k);
  }
  if (validsides)
    for (int k = 1; k <= nvert; ++k) sidix(d, k) = sidix(s, k);
  if (keeptags)
    for (int k = 1; k <= nvert; ++k) sbdid_tags(d, k) = sbdid_tags(s, k);
  if (validlegs)
    for (int l = 1; l <= 6; ++l) legix(d, l) = legix(s, l);
  if (keephistory && s <= cell_history.length && d <= cell_history.length)
    cell_history[d].copy(cell_history[s]);
}

// Node history is not copied here; node_compress does it together with recording the old number.
void CoreMesh::copy_node(int d, int s) {
  pos[d] = pos[s];
  nodeflags[d] = nodeflags[s];
  nodekind[d] = nodekind[s];
  nbdid[d] = nbdid[s];
  // The list moves: the destination takes the source's storage, the source is left empty.
  nodecells[d].swap_header(nodecells[s]);
  // After the swap the source holds the destination's former list, which must not be taken for its
  // own.
  nodecells[s].length = 0;
  if (keepscale && s <= nodescale.length) nodescale[d] = nodescale[s];
  if (keepimages && s <= nodeimage.length) nodeimage[d] = nodeimage[s];
}

void CoreMesh::copy_side(int d, int s) {
  sideflags[d] = sideflags[s];
  sidecells(d, 1) = sidecells(s, 1);
  sidecells(d, 2) = sidecells(s, 2);
  // The source is emptied so that the old slot no longer names any cells.
  sidecells(s, 1) = sidecells(s, 2) = 0;
  sidekind[d] = sidekind[s];
  sbdid[d] = sbdid[s];
  if (dim == 2 && curved && s <= bulge.length) {
    bulge[d] = bulge[s];
    bulge[s] = DPoint3{};
  }
  if (dim == 2 && validsiderefs && s <= srefnode.length) {
    srefnode[d] = srefnode[s];
    srefnode[s] = 0;
  }
}

void CoreMesh::copy_leg(int d, int s) {
  legflags[d] = legflags[s];
  // Swapping the headers moves the cell list without copying its entries.
  legcells[d].swap_header(legcells[s]);
  legcells[s].length = 0;
  legkind[d] = legkind[s];
  lbdid[d] = lbdid[s];
  if (curved && s <= bulge.length) {
    bulge[d] = bulge[s];
    bulge[s] = DPoint3{};
    // The leg pairs move only along with the bulges, and only when a cylinder axis is set.
    if (cylaxis && s <= legpair.length) {
      legpair[d] = legpair[s];
      legpair[s] = DPoint2{};
    }
  }
  if (validlegrefs && s <= lrefnode.length) {
    lrefnode[d] = lrefnode[s];
    lrefnode[s] = 0;
  }
  if (keepdrawleg && s <= drawleg.length) {
    drawleg.assign(d, drawleg.test(s));
    drawleg.clear(s);
  }
}

// ---- Compaction.

namespace {
void size_map(LVector& map, int n) {
  if (map.length != n) map.resize(n, n);
}
// The walk shared by the compactions: each live slot j gets the next number (and is moved
// down when that is below j), each dead slot maps to 0 and is dropped. Returns 1 when any slot
// moved; `count` becomes the number of survivors.
template <class Live, class Move, class Drop>
int walk_slots(int old, LVector& map, int& count, Live live, Move move, Drop drop) {
  // With slots live, dead, live, live the map becomes 1, 0, 2, 3 and count 3; slots 3 and 4 move
  // to 2 and 3. Going upwards is what makes this work in place: the target lies below the source,
  // and its old content has been moved or dropped already.
  size_map(map, old);
  int i = 0, moved = 0;
  for (int j = 1; j <= old; ++j) {
    if (live(j)) {
      map[j] = ++i;
      if (i < j) {
        move(i, j);
        moved = 1;
      }
    } else {
      map[j] = 0;
      drop(j);
    }
  }
  count = i;
  return moved;
}
// New number of an old one; entries outside the map (corrupt references) become 0.
inline int mapped(const LVector& map, int x) { return x >= 1 && x <= map.length ? map[x] : 0; }
}  // namespace

int CoreMesh::node_compress(int, int) {
  TRACE_ROUTINE("CoreMesh::node_compress");
  // History is recorded only if the problem asks for it and the lists exist.
  const bool history = problem && problem->history && node_history.length > 0;
  int i = 0;
  const int moved = walk_slots(
      nnodes, noderemap, i, [&](int j) { return (nodeflags[j] & NodeFlag::LIVE) != 0; },
      [&](int to, int from) {
        copy_node(to, from);
        if (history && from <= node_history.length) {
          node_history[to].copy(node_history[from]);
          // The old number is appended, so the list shows the numbers the node had before, oldest
          // first.
          node_history[to].push(from);
        }
      },
      [&](int j) { delete_node(j); });
  nnodes = i;
  // The lengths shrink while nodelimit and the storage stay, so later appends can reuse the room.
  pos.length = nodeflags.length = nodekind.length = nbdid.length = i;
  nodecells.length = i;
  // Runs over all cell slots, dead ones included, because cells are not compacted yet. A reference
  // to a dropped node becomes 0.
  for (int c = 1; c <= ncells; ++c)
    for (int k = 1; k <= nvert; ++k)
      if (nodix(c, k) > 0) nodix(c, k) = mapped(noderemap, nodix(c, k));
  if (validsides)
    for (int s = 1; s <= srefnode.length; ++s) srefnode[s] = mapped(noderemap, srefnode[s]);
  if (validlegs)
    for (int l = 1; l <= lrefnode.length; ++l) lrefnode[l] = mapped(noderemap, lrefnode[l]);
  return moved;
}

int CoreMesh::cell_compress(int, int) {
  TRACE_ROUTINE("CoreMesh::cell_compress");
  // ncells must keep its old value during the walk, because delete_cell checks its argument and
  // the neighbours against it.
  const int old = ncells;
  const bool history = problem && problem->history && cell_history.length > 0;
  int i = 0;
  const int moved = walk_slots(
      old, cellremap, i, [&](int j) { return (cellflags[j] & CellFlag::LIVE) != 0; },
      [&](int to, int from) {
        copy_cell(to, from);
        if (history && from <= cell_history.length) {
          // With keephistory set, copy_cell has already copied the list; copying here covers the
          // other case.
          if (!keephistory) cell_history[to].copy(cell_history[from]);
          cell_history[to].push(from);
        }
        for (int k = 1; k <= nvert; ++k) {
          const int node = nodix(to, k);
          // The nodes' cell lists follow each move at once; the links in nabor, sides and legs
          // wait for the map to be complete.
          if (node > 0) patch_nodecell(node, from, to);
        }
      },
      [&](int j) {
        // The cell must leave the node lists first, as delete_cell zeroes the nodix entries read
        // here.
        for (int k = 1; k <= nvert; ++k) {
          const int node = nodix(j, k);
          if (node > 0 && node <= nnodes) nodecells[node].remove_ordered(j);
        }
        delete_cell(j);
      });
  // Slots above the new count may still hold LIVE copies of cells that moved down.
  for (int j = i + 1; j <= old; ++j) cellflags[j] &= static_cast<uint16_t>(~CellFlag::LIVE);
  ncells = i;
  nodix.I = nabor.I = i;
  cellflags.length = cellmat.length = cellreg.length = i;
  if (keeptags) sbdid_tags.I = i;
  // Needs the finished map and the new ncells, since it walks the surviving rows.
  renumber_cells_in_links();
  if (validsides) sidix.I = i;
  if (validlegs) legix.I = i;
  return moved;
}

// Shortcut for when the dead cells are exactly the first ones: the rest shift down by dead. With 5
// cells and dead = 2, cells 3, 4, 5 become 1, 2, 3. The cells after the first dead ones are not
// tested for LIVE, and the nodecells lists are not renumbered here.
int CoreMesh::drop_leading_cells(int dead) {
  TRACE_ROUTINE("CoreMesh::drop_leading_cells");
  const int old = ncells, live = old - dead;
  size_map(cellremap, old);
  for (int j = 1; j <= dead; ++j) {
    cellremap[j] = 0;
    delete_cell(j);
  }
  for (int j = dead + 1; j <= old; ++j) {
    cellremap[j] = j - dead;
    // With dead = 0 each cell would be copied onto itself, so the copy is skipped.
    if (dead > 0) copy_cell(j - dead, j);
  }
  for (int j = live + 1; j <= old; ++j) cellflags[j] &= static_cast<uint16_t>(~CellFlag::LIVE);
  ncells = live;
  nodix.I = nabor.I = live;
  cellflags.length = cellmat.length = cellreg.length = live;
  if (keeptags) sbdid_tags.I = live;
  renumber_cells_in_links();
  if (validsides) sidix.I = live;
  if (validlegs) legix.I = live;
  return dead > 0 && live > 0 ? 1 : 0;
}

// A negative link keeps its sign: if cell 7 becomes 5, a link of -7 becomes -5. A link to a
// dropped cell becomes 0.
void CoreMesh::renumber_cell_links(int c) {
  for (int k = 1; k <= nvert; ++k) {
    const int e = nabor(c, k);
    if (e > 0) nabor(c, k) = mapped(cellremap, e);
    else if (e < 0) nabor(c, k) = -mapped(cellremap, -e);
  }
}

// Returns true when neither cell survived, so that the caller can delete the side. A single
// survivor moves to the first column: cells (5, 8) with 5 dropped and 8 renumbered to 6 become (6,
// 0).
bool CoreMesh::renumber_side_cells(int s) {
  int a = sidecells(s, 1), b = sidecells(s, 2);
  // A periodic side names its image cell negated: that number moves with the cells too.
  auto renumber = [this](int c) { return c > 0 ? mapped(cellremap, c) : c < 0 ? -mapped(cellremap, -c) : 0; };
  a = renumber(a);
  b = renumber(b);
  if (a == 0) {
    a = b;
    b = 0;
  }
  sidecells(s, 1) = a;
  sidecells(s, 2) = b;
  return a == 0;
}

// Applies cellremap to everything that names cells, apart from the nodes' lists. It must run once
// per map, since a second pass would translate numbers that are already new.
void CoreMesh::renumber_cells_in_links() {
  for (int c = 1; c <= ncells; ++c) renumber_cell_links(c);
  deadcells = 0;
  finder.release();
  if (validsides)
    for (int s = 1; s <= nsides; ++s)
      if ((sideflags[s] & SideFlag::LIVE) && renumber_side_cells(s)) delete_side(s);
  if (validlegs)
    for (int l = 1; l <= nlegs; ++l) {
      if (!(legflags[l] & LegFlag::LIVE)) continue;
      LVector& list = legcells[l];
      // The list is filtered in place, which works because kept does not overtake t. Cells (4, 7,
      // 9) with 7 dropped and 9 renumbered to 8 become (4, 8).
      int kept = 0;
      for (int t = 1; t <= list.length; ++t) {
        const int c = mapped(cellremap, list[t]);
        if (c != 0) list[++kept] = c;
      }
      list.length = kept;
      if (kept == 0) delete_leg(l);
    }
}

// Closes the gaps among the sides and then translates the side numbers held by the cells through
// sideremap.
int CoreMesh::side_compress(int, int) {
  TRACE_ROUTINE("CoreMesh::side_compress");
  int i = 0;
  const int moved = walk_slots(
      nsides, sideremap, i, [&](int j) { return (sideflags[j] & SideFlag::LIVE) != 0; },
      [&](int to, int from) { copy_side(to, from); }, [&](int j) { delete_side(j); });
  nsides = i;
  sidecells.I = i;
  sideflags.length = sidekind.length = sbdid.length = i;
  // The optional arrays may be shorter than the side count, so min keeps this from lengthening
  // them.
  if (dim == 2 && curved) bulge.length = std::min(bulge.length, i);
  if (validsiderefs) srefnode.length = std::min(srefnode.length, i);
  if (validsides) {
    // The loop below reads rows up to ncells, so the table must have that many first.
    if (sidix.I != ncells) fit_matrix(sidix, "sidix", ncells, nvert, celllimit, TeamSpread(grow_team));
    for (int c = 1; c <= ncells; ++c)
      for (int k = 1; k <= nvert; ++k)
        if (sidix(c, k) > 0) sidix(c, k) = mapped(sideremap, sidix(c, k));
  }
  return moved;
}

int CoreMesh::leg_compress(int, int) {
  TRACE_ROUTINE("CoreMesh::leg_compress");
  // Without legs the map, the arrays and the legix entries are left as they are.
  if (nlegs == 0) return 0;
  int i = 0;
  const int moved = walk_slots(
      nlegs, legremap, i, [&](int j) { return (legflags[j] & LegFlag::LIVE) != 0; },
      [&](int to, int from) { copy_leg(to, from); }, [&](int j) { delete_leg(j); });
  nlegs = i;
  legflags.length = legkind.length = lbdid.length = i;
  legcells.length = i;
  if (dim == 3 && curved) bulge.length = std::min(bulge.length, i);
  if (validlegrefs) lrefnode.length = std::min(lrefnode.length, i);
  if (keepdrawleg) drawleg.length = std::min(drawleg.length, i);
  if (validlegs) {
    if (legix.I != ncells) fit_matrix(legix, "legix", ncells, 6, celllimit, TeamSpread(grow_team));
    for (int c = 1; c <= ncells; ++c)
      for (int l = 1; l <= 6; ++l)
        if (legix(c, l) > 0) legix(c, l) = mapped(legremap, legix(c, l));
  }
  return moved;
}

// The order matters. Cells are compacted before sides and legs because renumbering them deletes
// the sides and legs that lost their last cell, and those slots are then closed in the same call.
// The result is nonzero if any slot moved; dropping slots at the end alone does not count.
int CoreMesh::mesh_compress(int mask, int flag) {
  TRACE_ROUTINE("CoreMesh::mesh_compress");
  int moved = node_compress(mask, flag);
  moved |= cell_compress(mask, flag);
  if (validsides) moved |= side_compress(mask, flag);
  if (validlegs) moved |= leg_compress(mask, flag);
  // The tabulated conditions and the active map belong to the problem's computational mesh:
  // plot meshes, compressed by the plot workers at the same time, leave the record alone.
  const CoreMesh* computational = problem ? problem->mesh : nullptr;
  // A problem that has no mesh set yet is treated as if this were its computational mesh.
  if (problem && (!computational || computational == this)) {
    problem->bc_tabulated = 0;
    problem->active_mapped = 0;
  }
  return moved;
}

// ---- Summary.

void CoreMesh::mesh_summary(FILE* file, const char* title) {
  // A mesh without a basis prints the name of basis 0.
  const BasisDescriptor& g = gbasis ? *gbasis : basis_descriptor(0);
  fprintf(file, " %s  MESH_SUMMARY(%p)   g%s(%dd) validsides=%d validlegs=%d validsiderefs=%d validlegrefs=%d\n",
          title ? title : "", static_cast<const void*>(this), g.name, dim, validsides, validlegs,
          validsiderefs, validlegrefs);
  fprintf(file, " CELLS=%d NODES=%d SIDES=%d LEGS=%d\n", ncells, nnodes, nsides, nlegs);
  // From here on the arrays' headers are printed, so lengths and limits can be compared with the
  // counts above.
  nodix.PrintHeader(file, "NODIX", "\n");
  nabor.PrintHeader(file, "NABOR", "\n");
  cellflags.print_header(file, "CELLFLAGS", "\n");
  cellreg.print_header(file, "CELLREG", "\n");
  cellmat.print_header(file, "CELLMAT", "\n");
  splitnode.print_header(file, "SPLITNODE", "\n");
  sidix.PrintHeader(file, "SIDIX", "\n");
  legix.PrintHeader(file, "LEGIX", "\n");
  pos.print_header(file, "POS", "\n");
  nodeflags.print_header(file, "NODEFLAGS", "\n");
  nodekind.print_header(file, "NODEKIND", "\n");
  nbdid.print_header(file, "NBDID", "\n");
  nodecells.print_header(file, "NODECELLS", "\n");
  sidecells.PrintHeader(file, "SIDECELLS", "\n");
  sideflags.print_header(file, "SIDEFLAGS", "\n");
  sidekind.print_header(file, "SIDEKIND", "\n");
  sbdid.print_header(file, "SBDID", "\n");
  legcells.print_header(file, "LEGCELLS", "\n");
  legflags.print_header(file, "LEGFLAGS", "\n");
  legkind.print_header(file, "LEGKIND", "\n");
  lbdid.print_header(file, "LBDID", "\n");
  srefnode.print_header(file, "SREFNODE", "\n");
  lrefnode.print_header(file, "LREFNODE", "\n");
  bulge.print_header(file, "BULGE", "\n");
}
