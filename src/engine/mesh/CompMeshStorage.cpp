// The computational mesh's entity slots: every growth, creation, deletion, copy and compaction
// of a cell, node, side or leg keeps the coefficient lists, measures, split lists, images and
// relinking data in step with the core arrays; the coefficient compaction closes the gaps of
// killed coefficients.
#include <algorithm>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// The growing resize, kept out of line so that the appends' checks below stay inline.
template <class V>
[[gnu::noinline]] void resize_entries(V& v, int n, int capacity) {
  v.resize(n, std::max(n, capacity));
}

// A per-entity vector at length n with room for capacity; entries newly exposed are zeroed,
// so that no stale number of an earlier compaction reappears. Within the limit the resize
// would only move the length: an append takes that step here.
template <class V, class T>
[[gnu::always_inline]] inline void fit_entries(V& v, const char* name, int n, int capacity, T zero) {
  // Four cases arise: no change, a move of the length inside existing storage, a growing resize,
  // and a shrink that keeps the storage. With length 5, limit 8, n 6 and capacity 8 only the
  // length moves, and then entry 6 is zeroed.
  v.name = name;
  const int old = v.length;
  if (v.length != n || v.limit() < capacity) {
    // Views and vectors without storage fail this test and go through resize_entries, since only
    // storage the vector owns may be re-exposed by moving the length.
    if (n >= 0 && !v.is_view() && v.limit() > 0 && v.limit() >= std::max(n, capacity))
      v.length = n;
    else
      resize_entries(v, n, capacity);
  }
  if (n == old + 1)
    v[n] = zero;  // an append's one entry, stored without a call
  else
    for (int i = old + 1; i <= n; ++i) v[i] = zero;
}

// Coefficient lists hold one vector per slot s, indexed by entity. The zero written to new entries
// means that the entity has no coefficient in that slot yet.
inline void fit_list(LVector2& list, int n, int capacity) {
  for (int s = 1; s <= list.length; ++s) fit_entries(list[s], list.name, n, capacity, 0);
}

void fit_bits(BitVector& b, const char* name, int n, int capacity) {
  b.name = name;
  const int old = b.length;
  if (b.length != n || b.limit() < capacity) b.resize(n, std::max(n, capacity));
  for (int i = old + 1; i <= n; ++i) b.clear(i);
}

template <class R>
void fit_records(R& r, const char* name, int n, int capacity) {
  const int old = r.length();
  r.resize(n, std::max(n, capacity), name);
  for (int i = old + 1; i <= n; ++i) r[i] = {};
}

// Moves entry `from` of every slot vector to `to`; the source entry becomes 0 so that a
// coefficient is never referenced twice, and the coefficient names its new carrier.
void move_entries(LVector2& list, LVector& carriers, int to, int from) {
  for (int s = 1; s <= list.length; ++s) {
    LVector& v = list[s];
    // The to == from test matters: without it the store of 0 below would wipe the entity's only
    // reference to its coefficient. Slots too short for either entity are skipped.
    if (to < 1 || from < 1 || to > v.length || from > v.length || to == from) continue;
    const int c = v[from];
    v[to] = c;
    v[from] = 0;
    // The carrier is renamed only while it still names `from`. A coefficient marked dead by a
    // value of 0 or less keeps that mark, which mesh_compress relies on to find the gaps.
    if (c >= 1 && c <= carriers.length && carriers[c] == from) carriers[c] = to;
  }
}

void set_lengths(LVector2& list, int n) {
  // The limit bounds the new length, so a vector is never made longer than its storage: with limit
  // 8 and n 10 the length becomes 8.
  for (int s = 1; s <= list.length; ++s) list[s].length = std::min(list[s].limit(), n);
}

// An x outside the map gives 0, the same answer as a removed entity, so callers need a single test
// for both.
int mapped(const LVector& map, int x) { return x >= 1 && x <= map.length ? map[x] : 0; }

}  // namespace

// ---- Cells.

void CompMesh::more_cells(int n, int capacity) {
  // The core step comes first because fit_cell_arrays takes its length and capacity from ncells
  // and celllimit. The node, side and leg versions below depend on the same order.
  CoreMesh::more_cells(n, capacity);
  fit_cell_arrays();
}

void CompMesh::fit_cell_arrays() {
  const int c = ncells, cap = celllimit;
  fit_entries(measure, "measure", c, cap, 0.0);
  // Each row of splitnode is a vector of its own. A newly exposed row only has its length set to
  // 0, so the cell starts with an empty split list whatever the row held before.
  if (splitnode.length != c || splitnode.limit() < cap) {
    const int old = splitnode.length;
    splitnode.name = "splitnode";
    splitnode.Resize(c, cap);
    for (int i = old + 1; i <= c; ++i) splitnode[i].length = 0;
  }
  fit_list(cellcoflist, c, cap);
  // These arrays follow the cells only while relinking is on. When it is switched on later, the
  // next fit starts from their old lengths and clears everything beyond them.
  if (relinking) {
    fit_bits(revalcells, "revalcells", c, cap);
    fit_bits(relinkedcells, "relinkedcells", c, cap);
    if (dim == 2) {
      fit_entries(refarea, "refarea", c, cap, 0.0);
      fit_records(circles, "circles", c, cap);
      fit_records(xcircles, "xcircles", c, cap);
    }
    if (dim == 3) fit_records(spheres, "spheres", c, cap);
  }
}

int CompMesh::new_cell(int region) {
  const int c = CoreMesh::new_cell(region);
  // The fit must precede the writes below, since entry c of the measure, split list and slot
  // vectors may not exist until it has run.
  fit_cell_arrays();
  measure[c] = 0;
  splitnode[c].length = 0;
  // Each slot gets a fresh coefficient that records c as its carrier, so the slot vector and
  // ucofindex refer to each other from the start.
  for (int s = 1; s <= cellcoflist.length; ++s) cellcoflist[s][c] = new_coeff(basis_cell, s, c);
  return c;
}

void CompMesh::delete_cell(int cell) {
  CoreMesh::delete_cell(cell);
  if (cell < 1) return;
  // The split list gives its storage back at once, although the cell's number stays occupied until
  // a compaction. The coefficients are killed here too, but their places in the solution vectors
  // close only in mesh_compress.
  if (cell <= splitnode.length && splitnode[cell].holds_storage()) splitnode[cell].release();
  for (int s = 1; s <= cellcoflist.length; ++s)
    if (cell <= cellcoflist[s].length) kill_coeff(cellcoflist[s][cell]);
}

void CompMesh::copy_cell(int to, int from) {
  CoreMesh::copy_cell(to, from);
  if (from <= measure.length && to <= measure.length) measure[to] = measure[from];
  if (from <= splitnode.length && to <= splitnode.length && to != from) {
    NVector& d = splitnode[to];
    const NVector& s = splitnode[from];
    // The target's storage is replaced only when it is too small for the source's list. The
    // entries are copied one by one, so the source keeps its own list.
    if (d.limit() < s.length) d.resize(s.length, s.length);
    d.length = s.length;
    for (int i = 1; i <= s.length; ++i) d[i] = s[i];
  }
  // Unlike the measure and split list, coefficients are moved and not duplicated: afterwards
  // `from` has none, and its values belong to `to`.
  move_entries(cellcoflist, ucofindex, to, from);
  if (!relinking) return;
  if (dim == 2) {
    if (from <= refarea.length && to <= refarea.length) {
      refarea[to] = refarea[from];
      // The reference area moves with the cell, so the vacated source reads 0. The test keeps a
      // copy onto itself from erasing the value.
      if (to != from) refarea[from] = 0;
    }
    if (from <= circles.length() && to <= circles.length()) circles[to] = circles[from];
    if (from <= xcircles.length() && to <= xcircles.length()) xcircles[to] = xcircles[from];
  }
  if (dim == 3 && from <= spheres.length() && to <= spheres.length()) spheres[to] = spheres[from];
}

// ---- Nodes.

void CompMesh::more_nodes(int n, int capacity) {
  CoreMesh::more_nodes(n, capacity);
  fit_node_arrays();
}

void CompMesh::fit_node_arrays() {
  const int c = nnodes, cap = nodelimit;
  // Node velocities are kept only for a moving mesh, and new nodes start at rest until something
  // sets them.
  if (moving) fit_entries(nodevel, "nodevel", c, cap, DPoint3{});
  fit_list(nodecoflist, c, cap);
  if (relinking) {
    fit_bits(revalnodes, "revalnodes", c, cap);
    fit_bits(relinkednodes, "relinkednodes", c, cap);
  }
}

int CompMesh::new_node(const DPoint3& p, int bdid) {
  const int n = CoreMesh::new_node(p, bdid);
  fit_node_arrays();
  for (int s = 1; s <= nodecoflist.length; ++s) nodecoflist[s][n] = new_coeff(basis_node, s, n);
  return n;
}

void CompMesh::delete_node(int node) {
  CoreMesh::delete_node(node);
  for (int s = 1; s <= nodecoflist.length; ++s)
    if (node >= 1 && node <= nodecoflist[s].length) kill_coeff(nodecoflist[s][node]);
}

void CompMesh::copy_node(int to, int from) {
  CoreMesh::copy_node(to, from);
  if (moving && from <= nodevel.length && to <= nodevel.length) nodevel[to] = nodevel[from];
  move_entries(nodecoflist, ucofindex, to, from);
}

// ---- Sides.

void CompMesh::more_sides(int n, int capacity) {
  CoreMesh::more_sides(n, capacity);
  fit_side_arrays();
}

void CompMesh::fit_side_arrays() {
  if (imaging) fit_entries(sideimage, "sideimage", nsides, sidelimit, 0);
  fit_list(sidecoflist, nsides, sidelimit);
}

int CompMesh::new_side(int c1, int c2) {
  const int s = CoreMesh::new_side(c1, c2);
  fit_side_arrays();
  if (imaging) sideimage[s] = 0;
  for (int k = 1; k <= sidecoflist.length; ++k) sidecoflist[k][s] = new_coeff(basis_side, k, s);
  return s;
}

void CompMesh::delete_side(int side) {
  CoreMesh::delete_side(side);
  // Only this side's own entry is cleared. A partner that still names this side must be unlinked
  // or deleted as well before the next compaction, because side_compress raises an error when an
  // image maps to 0.
  if (side >= 1 && side <= sideimage.length) sideimage[side] = 0;  // a dead side has no image
  for (int k = 1; k <= sidecoflist.length; ++k)
    if (side >= 1 && side <= sidecoflist[k].length) kill_coeff(sidecoflist[k][side]);
}

void CompMesh::copy_side(int to, int from) {
  CoreMesh::copy_side(to, from);
  move_entries(sidecoflist, ucofindex, to, from);
  // The copied image is still an old side number. side_compress translates it through sideremap
  // once all sides have their final places.
  if (imaging && from <= sideimage.length && to <= sideimage.length) sideimage[to] = sideimage[from];
}

// ---- Legs.

void CompMesh::more_legs(int n, int capacity) {
  CoreMesh::more_legs(n, capacity);
  fit_leg_arrays();
}

void CompMesh::fit_leg_arrays() {
  fit_list(legcoflist, nlegs, leglimit);
  if (dim == 3 && relinking) {
    fit_bits(revallinks, "revallinks", nlegs, leglimit);
    fit_bits(relinkedlegs, "relinkedlegs", nlegs, leglimit);
  }
}

int CompMesh::new_leg(int c1, int c2) {
  const int l = CoreMesh::new_leg(c1, c2);
  fit_leg_arrays();
  for (int k = 1; k <= legcoflist.length; ++k) legcoflist[k][l] = new_coeff(basis_leg, k, l);
  return l;
}

void CompMesh::delete_leg(int leg) {
  CoreMesh::delete_leg(leg);
  for (int k = 1; k <= legcoflist.length; ++k)
    if (leg >= 1 && leg <= legcoflist[k].length) kill_coeff(legcoflist[k][leg]);
}

void CompMesh::copy_leg(int to, int from) {
  CoreMesh::copy_leg(to, from);
  move_entries(legcoflist, ucofindex, to, from);
}

// ---- Compaction.

int CompMesh::cell_compress(int mask, int flag) {
  const int moved = CoreMesh::cell_compress(mask, flag);
  // Rows beyond the new cell count must release their storage before the length drops, because the
  // loops over splitnode stop at its length and would no longer reach them.
  for (int c = ncells + 1; c <= splitnode.length; ++c)
    if (splitnode[c].holds_storage()) splitnode[c].release();
  if (splitnode.length > ncells) splitnode.length = ncells;
  measure.length = std::min(measure.length, ncells);
  set_lengths(cellcoflist, ncells);
  if (relinking && circles.length() > ncells) circles.resize(ncells, 0, "circles");
  if (relinking && xcircles.length() > ncells) xcircles.resize(ncells, 0, "xcircles");
  if (relinking) refarea.length = std::min(refarea.length, ncells);
  return moved;
}

int CompMesh::node_compress(int mask, int flag) {
  const int moved = CoreMesh::node_compress(mask, flag);
  if (moving) nodevel.length = std::min(nodevel.length, nnodes);
  for (int j = 1; j <= jnodelist.length; ++j) {
    LVector& list = jnodelist[j];
    // A removed joint node leaves 0 in its place, so the positions in the list do not shift.
    // Entries that are already 0 or negative are left as they are.
    for (int i = 1; i <= list.length; ++i)
      if (list[i] > 0) list[i] = mapped(noderemap, list[i]);
  }
  for (LVector2* lists : {&enodelist, &fnodelist})
    for (int e = 1; e <= lists->length; ++e) {
      LVector& list = (*lists)[e];
      for (int i = 1; i <= list.length; ++i) list[i] = mapped(noderemap, list[i]);
    }
  set_lengths(nodecoflist, nnodes);
  // The border lists name nodes: survivors take their new numbers, removed nodes go.
  for (int r = 1; r <= borders.length; ++r) {
    LDVector& b = borders[r];
    // The pairs are closed up in place; kept never passes i, so no unread pair is overwritten.
    // With keys 4, 7, 9 and new numbers 3, 0, 6 the result is keys 3, 6 with the first and third
    // values.
    int kept = 0;
    for (int i = 1; i <= b.length; ++i) {
      const int n = mapped(noderemap, b.keys[i]);
      if (n <= 0) continue;
      ++kept;
      b.keys[kept] = n;
      b.values[kept] = b.values[i];
    }
    b.length = kept;
  }
  // The domain's free joint nodes are node numbers too.
  if (domain) {
    LVector& free = domain->free_joint_nodes;
    int kept = 0;
    for (int i = 1; i <= free.length; ++i) {
      const int n = mapped(noderemap, free[i]);
      if (n > 0) free[++kept] = n;
    }
    free.length = kept;
  }
  return moved;
}

int CompMesh::side_compress(int mask, int flag) {
  // With no sides the core compaction is not run, so sideremap must not be consulted either.
  if (nsides == 0) return 0;
  const int moved = CoreMesh::side_compress(mask, flag);
  if (imaging) {
    sideimage.length = std::min(sideimage.length, nsides);
    for (int s = 1; s <= sideimage.length; ++s) {
      const int old = sideimage[s];
      if (old <= 0) continue;
      const int now = mapped(sideremap, old);
      // A surviving entry whose partner was removed means that the image pairing is broken. The
      // compaction stops here instead of silently turning a periodic side into an unpaired one.
      if (now == 0) {
        log_line("COMPRESSED SIDE %d IMAGE WAS %d IS %d\n", s, old, 0);
        Exec_Error(corrupt_image_map);
      }
      sideimage[s] = now;
    }
  }
  set_lengths(sidecoflist, nsides);
  // These lists are emptied and not translated through sideremap, so whoever needs them after a
  // compaction has to fill them again.
  esidelist.length = 0;
  fsidelist.length = 0;
  return moved;
}

int CompMesh::leg_compress(int mask, int flag) {
  if (nlegs == 0) return 0;
  const int moved = CoreMesh::leg_compress(mask, flag);
  set_lengths(legcoflist, nlegs);
  fleglist.length = 0;
  return moved;
}

int CompMesh::mesh_compress(int mask, int flag) {
  TRACE_ROUTINE("CompMesh::mesh_compress");
  // The entities are compacted before the coefficients, since the renumbering below walks the slot
  // vectors by the new entity counts and live flags.
  const int moved = CoreMesh::mesh_compress(mask, flag);
  // New numbers of the surviving coefficients, in their old order.
  LVector xmap;
  xmap.name = "xmap";
  xmap.resize(meshdof, meshdof);
  int i = 0;
  for (int c = 1; c <= meshdof; ++c) {
    xmap[c] = 0;
    // A coefficient without a positive carrier is a gap and maps to 0. With carriers 3, 0, 7, 0, 2
    // the map becomes 1, 0, 2, 0, 3 and meshdof falls from 5 to 3.
    if (c > ucofindex.length || ucofindex[c] <= 0) continue;
    xmap[c] = ++i;
    if (i == c) continue;
    // Every solution vector has to shift in the same way, or the values would no longer match
    // their coefficients. As i is less than c here, the forward pass never overwrites a value
    // still to be read.
    for (int k = 1; k <= ucoflist.length; ++k) {
      DVector* v = static_cast<DVector*>(ucoflist[k]);
      if (v && c <= v->length) (*v)[i] = (*v)[c];
    }
    ucofflags[i] = ucofflags[c];
    ucofindex[i] = ucofindex[c];
  }
  meshdof = i;
  auto renumber = [&](LVector2& list, int count, auto live) {
    for (int s = 1; s <= list.length; ++s) {
      LVector& v = list[s];
      v.length = std::min(v.limit(), count);
      for (int e = 1; e <= v.length; ++e) {
        if (!live(e)) continue;
        v[e] = mapped(xmap, v[e]);
        // The carrier is written again from the slot vector, so both directions of the link agree
        // on the new coefficient number and the new entity number.
        if (v[e] > 0) ucofindex[v[e]] = e;
      }
    }
  };
  renumber(cellcoflist, ncells, [&](int e) { return cell_live(e); });
  renumber(nodecoflist, nnodes, [&](int e) { return node_live(e); });
  renumber(sidecoflist, nsides, [&](int e) { return side_live(e); });
  renumber(legcoflist, nlegs, [&](int e) { return leg_live(e); });
  ucofflags.length = std::min(ucofflags.length, meshdof);
  ucofindex.length = std::min(ucofindex.length, meshdof);
  // The vectors are shortened only after their values have moved down; null entries and vectors
  // already shorter than meshdof stay as they are.
  for (int k = 1; k <= ucoflist.length; ++k) {
    DVector* v = static_cast<DVector*>(ucoflist[k]);
    if (v) v->length = std::min(v->length, meshdof);
  }
  if (flag) log_line("MESH COMPRESS\n");
  return moved;
}
