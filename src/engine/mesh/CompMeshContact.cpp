// Contact boundary splitting: the nodes on a boundary with a jump condition are cloned so that
// each side of the boundary owns its nodes, sides and legs, and the cells facing each other
// across it are linked as images. The assembly then ties the two copies through the condition.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"

namespace {

// Local numbers run cyclically from 1 to 3 (triangle vertices and sides).
int cyclic3(int k) { return (k - 1) % 3 + 1; }

// The positive entries of a domain list, sorted ascending.
void sorted_regions(LVector& regions, const LVector& from) {
  regions.length = 0;
  for (int k = 1; k <= from.length; ++k)
    if (from[k] > 0) regions.push_unique(from[k]);
  regions.sort();
}

// The group of a cell's region, 0 when the region is not among those grouped.
int group_of(const LVector& regions, const LVector& groupix, int region) {
  const int k = regions.find(region);
  return k > 0 && k <= groupix.length ? groupix[k] : 0;
}

// The boundary pieces around a joint, an edge or a face: those with a region missing on one
// side, those carrying a jump, and the region pairs of the ordinary ones.
struct BoundaryCount {
  int outer = 0, jumps = 0;
  LVector first, second;
  void take(int a, int b, bool jump) {
    if (a <= 0 || b <= 0)
      ++outer;
    else if (jump)
      ++jumps;
    else {
      first.push(a);
      second.push(b);
    }
  }
  // A node splits only where at least two such pieces end: a jump that ends inside a
  // region leaves its two sides joined there.
  bool splits() const { return outer + jumps >= 2; }
};

}  // namespace

int CompMesh::assign_groups(const LVector& regions, LVector& groupix, const LVector& first, const LVector& second,
                            int pairs) {
  groupix.name = "groupix";
  groupix.resize(regions.length, regions.length);
  groupix.fill(0);
  if (regions.length == 0) return 0;
  // Regions joined through a chain of pairs share a group, whatever the order of the chain:
  // a node shared by regions that ordinary edges connect must stay one node. Groups are
  // numbered by their first region in the list, so region 1 is in group 1.
  LVector root;
  root.resize(regions.length, regions.length);
  for (int j = 1; j <= regions.length; ++j) root[j] = j;
  auto find = [&](int j) {
    while (root[j] != j) j = root[j] = root[root[j]];
    return j;
  };
  for (int k = 1; k <= pairs; ++k) {
    const int a = regions.find(first[k]), b = regions.find(second[k]);
    if (a == 0 || b == 0) continue;
    const int ra = find(a), rb = find(b);
    root[std::max(ra, rb)] = std::min(ra, rb);
  }
  int groups = 0;
  for (int j = 1; j <= regions.length; ++j) {
    const int r = find(j);
    groupix[j] = r == j ? ++groups : groupix[r];
  }
  return groups;
}

void CompMesh::group(int node, LVector2& cells, const LVector& regions) {
  cells.Resize(regions.length, regions.length);
  for (int k = 1; k <= regions.length; ++k) cells[k].length = 0;
  const LVector& list = nodecells[node];
  for (int i = 1; i <= list.length; ++i) {
    const int k = regions.find(cellreg[list[i]]);
    if (k > 0) cells[k].push(list[i]);
  }
}

int CompMesh::group_cells(int node, LVector2& cells, LVector& regions, LVector& groupix) {
  switch (dim) {
    case 1: return group_cells1d(node, cells, regions, groupix);
    case 2: return group_cells2d(node, cells, regions, groupix);
    case 3: return group_cells3d(node, cells, regions, groupix);
    default: return 0;
  }
}

int CompMesh::group_cells1d(int node, LVector2& cells, LVector& regions, LVector& groupix) {
  if (!domain || !domain->joints || nodekind[node] != EntityKind::Joint) return 0;
  const int j = nbdid[node];
  if (j < 1 || j > domain->joints->count) return 0;
  const Joint& joint = (*domain->joints)[j];
  if (!(joint.flags & joint_jump)) return 0;
  sorted_regions(regions, joint.regions);
  group(node, cells, regions);
  const LVector none;
  return assign_groups(regions, groupix, none, none, 0);
}

int CompMesh::group_cells2d(int node, LVector2& cells, LVector& regions, LVector& groupix) {
  if (!domain || !domain->edges) return 0;
  const EdgeList& edges = *domain->edges;
  const int id = nbdid[node];
  if (nodekind[node] == EntityKind::Joint) {
    if (!domain->joints || id < 1 || id > domain->joints->count) return 0;
    const Joint& joint = (*domain->joints)[id];
    sorted_regions(regions, joint.regions);
    group(node, cells, regions);
    BoundaryCount count;
    for (int k = 1; k <= joint.edges.length; ++k) {
      const int e = std::abs(joint.edges[k]);
      if (e < 1 || e > edges.count || !edges[e].alive()) continue;
      const Edge& edge = edges[e];
      count.take(edge.left_region, edge.right_region, (edge.flags & edge_jump) != 0);
    }
    if (!count.splits()) return 0;
    return assign_groups(regions, groupix, count.first, count.second, count.first.length);
  }
  if (nodekind[node] == EntityKind::Edge) {
    if (id < 1 || id > edges.count) return 0;
    const Edge& edge = edges[id];
    if (!(edge.flags & edge_jump) || edge.left_region <= 0 || edge.right_region <= 0) return 0;
    sorted_regions(regions, edge.regions);
    group(node, cells, regions);
    const LVector none;
    return assign_groups(regions, groupix, none, none, 0);
  }
  // Other kinds do not arise in generated plane meshes; they are never split, since no
  // jump boundary names them.
  return 0;
}

int CompMesh::group_cells3d(int node, LVector2& cells, LVector& regions, LVector& groupix) {
  if (!domain) return 0;
  const FaceList* faces = domain->faces;
  const int id = nbdid[node];
  auto face_at = [&](int f) -> const Face* {
    f = std::abs(f);
    return faces && f >= 1 && f <= faces->count && (*faces)[f].alive ? &(*faces)[f] : nullptr;
  };
  const LVector none;
  if (nodekind[node] == EntityKind::Face) {
    const Face* face = face_at(id);
    if (!face || !face->jump || face->regions[0] <= 0 || face->regions[1] <= 0) return 0;
    LVector both;
    both.push(face->regions[0]);
    both.push(face->regions[1]);
    sorted_regions(regions, both);
    group(node, cells, regions);
    return regions.length == 2 ? assign_groups(regions, groupix, none, none, 0) : 0;
  }
  LVector present;
  const LVector& list = nodecells[node];
  for (int i = 1; i <= list.length; ++i) present.push(cellreg[list[i]]);
  sorted_regions(regions, present);
  group(node, cells, regions);
  const LVector* around = nullptr;
  if (nodekind[node] == EntityKind::Joint && domain->joints && id >= 1 && id <= domain->joints->count)
    around = &(*domain->joints)[id].faces;
  else if (nodekind[node] == EntityKind::Edge && domain->edges && id >= 1 && id <= domain->edges->count)
    around = &(*domain->edges)[id].faces;
  if (!around) return assign_groups(regions, groupix, none, none, 0);
  BoundaryCount count;
  for (int k = 1; k <= around->length; ++k)
    if (const Face* face = face_at((*around)[k])) count.take(face->regions[0], face->regions[1], face->jump != 0);
  if (!count.splits()) return 0;
  return assign_groups(regions, groupix, count.first, count.second, count.first.length);
}

void CompMesh::split_jumps() {
  TRACE_ROUTINE("CompMesh::split_jumps");
  clear_modlist();
  jumpsource.length = jumpclone.length = 0;
  const int n = nnodes;
  LVector2 cells, groupcells;
  LVector regions, groupix, kept;
  for (int i = 1; i <= n; ++i) {
    if (!node_live(i) || nodekind[i] == EntityKind::Interior) continue;
    const int g = group_cells(i, cells, regions, groupix);
    if (g <= 1) continue;
    if (g > 2) {
      if (nodekind[i] == EntityKind::Joint && domain && domain->joints && nbdid[i] >= 1 &&
          nbdid[i] <= domain->joints->count)
        Parse_Error((*domain->joints)[nbdid[i]].where, intersecting_contacts);
      Parse_Error(intersecting_contacts);
    }
    // The image sides made below need their side-image array.
    if (!imaging) {
      imaging = 1;
      fit_side_arrays();
    }
    kept.copy(nodecells[i]);
    groupcells.Resize(2, 2);
    groupcells[1].length = groupcells[2].length = 0;
    for (int k = 1; k <= regions.length; ++k) {
      LVector& into = groupcells[groupix[k]];
      for (int m = 1; m <= cells[k].length; ++m) into.push_unique(cells[k][m]);
    }
    const int clone = new_node(pos[i], nbdid[i]);
    jumpsource.push(i);
    jumpclone.push(clone);
    nodekind[clone] = nodekind[i];
    nodeflags[clone] = nodeflags[i];
    if (i <= nodescale.length && clone <= nodescale.length) nodescale[clone] = nodescale[i];
    const LVector& moved = groupcells[2];
    for (int m = 1; m <= moved.length; ++m) {
      const int o = moved[m];
      remove_nodecell(i, o);
      new_nodecell(clone, o);
      replace_vertex(o, i, clone);
      if (validsiderefs && validsides)
        for (int k = 1; k <= dim + 1; ++k) {
          const int s = sidix(o, k);
          if (s >= 1 && s <= srefnode.length && srefnode[s] == i) srefnode[s] = clone;
        }
      for (int s = 1; s <= dim + 1; ++s) {
        const int c = nabor(o, s);
        if (c <= 0 || !kept.find(c) || group_of(regions, groupix, cellreg[c]) == 2) continue;
        nabor(o, s) = -c;
        const int t = nabor_index(c, o);
        if (t > 0) nabor(c, t) = -o;
        push_modlist(o, s, i, clone);
      }
    }
  }
  fix_jumps();
}

void CompMesh::fix_jumps() {
  switch (dim) {
    case 1: fix_jumps1d(); break;
    case 2: fix_jumps2d(); break;
    case 3: fix_jumps3d(); break;
    default: clear_modlist(); break;
  }
}

namespace {

// One recorded link turned into an image link: cell b (the clone's side) at local side s
// faces cell c at local side t; the side they shared stays c's and b gets a new one.
struct SplitSide {
  int b = 0, s = 0, c = 0, t = 0, old_side = 0, new_side = 0;
};

// Detaches the shared side from b, gives b a new side with the old one's boundary id, kind
// and flags, and pairs the two as each other's image.
SplitSide split_side(CompMesh& m, int b, int s) {
  SplitSide r{b, s, -m.nabor(b, s), 0, 0, 0};
  r.t = r.c > 0 ? m.nabor_index(r.c, -b) : 0;
  if (r.t == 0) Exec_Error(CompMesh::image_mismatch);
  r.old_side = m.sidix(b, s);
  m.fix_sidecell(r.old_side, b, 0);
  r.new_side = m.new_side(b, 0);
  m.sidix(b, s) = r.new_side;
  const int from = m.sidix(r.c, r.t);
  m.sbdid[r.new_side] = m.sbdid[from];
  m.sidekind[r.new_side] = m.sidekind[from];
  m.sideflags[r.new_side] = m.sideflags[from];
  m.sideimage[r.new_side] = from;
  m.sideimage[from] = r.new_side;
  return r;
}

}  // namespace

void CompMesh::fix_jumps1d() {
  TRACE_ROUTINE("CompMesh::fix_jumps1d");
  int b, s, source, clone;
  while (modcells.length > 0) {
    pop_modlist(b, s, source, clone);
    split_side(*this, b, s);
  }
}

void CompMesh::fix_jumps2d() {
  TRACE_ROUTINE("CompMesh::fix_jumps2d");
  int b, s, source, clone;
  while (modcells.length > 0) {
    pop_modlist(b, s, source, clone);
    const SplitSide r = split_side(*this, b, s);
    if ((sideflags[r.old_side] & SideFlag::WARPED) && r.new_side <= bulge.length && r.old_side <= bulge.length)
      bulge[r.new_side] = bulge[r.old_side];
    if (!validsiderefs || r.new_side > srefnode.length) continue;
    // The ends of local side k are vertices k+1 and k+2; the two cells run along the
    // common side in opposite directions, so b's first end lies at c's second.
    const int b1 = nodix(b, cyclic3(s + 1)), b2 = nodix(b, cyclic3(s + 2));
    const int c1 = nodix(r.c, cyclic3(r.t + 1)), c2 = nodix(r.c, cyclic3(r.t + 2));
    srefnode[r.new_side] = b1;
    srefnode[r.old_side] = c2;
    const int after = sidix(b, cyclic3(s + 2)), before = sidix(b, cyclic3(s + 1));
    if (after >= 1 && after <= srefnode.length && srefnode[after] == c2) srefnode[after] = b1;
    if (before >= 1 && before <= srefnode.length && srefnode[before] == c1) srefnode[before] = b2;
  }
}

void CompMesh::fix_jumps3d() {
  TRACE_ROUTINE("CompMesh::fix_jumps3d");
  const int first_new = nlegs;  // legs above this one are clones of this pass
  LVector cells;
  int b, s, source, clone;
  while (modcells.length > 0) {
    pop_modlist(b, s, source, clone);
    const SplitSide r = split_side(*this, b, s);
    if (!validlegs) continue;
    // Face nodes and legs of both cells (leg k opposite node k), turned until b's face
    // starts at the clone and c's at the source node; b's second and third nodes then lie
    // at c's third and second.
    int B[3], LB[3], C[3], LC[3];
    face_nodes3(B[0], B[1], B[2], b, s);
    face_legs3(LB[0], LB[1], LB[2], b, s);
    face_nodes3(C[0], C[1], C[2], r.c, r.t);
    face_legs3(LC[0], LC[1], LC[2], r.c, r.t);
    auto turn = [](int* n, int* l, int wanted) {
      for (int k = 0; k < 3 && n[0] != wanted; ++k) {
        std::swap(n[0], n[2]), std::swap(n[1], n[2]);  // (n1, n2, n3) -> (n3, n1, n2)
        std::swap(l[0], l[2]), std::swap(l[1], l[2]);
      }
    };
    turn(B, LB, clone);
    turn(C, LC, source);
    if (LB[0] <= first_new && (B[1] != C[2] || B[2] != C[1])) clone_leg(B[1], B[2], C[2], C[1], LB[0], cells);
    if (LB[1] <= first_new) clone_leg(B[2], B[0], C[1], C[0], LB[1], cells);
    if (LB[2] <= first_new) clone_leg(B[0], B[1], C[0], C[2], LB[2], cells);
  }
  if (!validlegrefs) return;
  for (int k = 1; k <= jumpsource.length; ++k) {
    const LVector& around = nodecells[jumpclone[k]];
    for (int i = 1; i <= around.length; ++i)
      for (int l = 1; l <= 6; ++l) {
        const int leg = legix(around[i], l);
        if (leg >= 1 && leg <= lrefnode.length && lrefnode[leg] == jumpsource[k]) lrefnode[leg] = jumpclone[k];
      }
  }
}

int CompMesh::clone_leg(int p, int q, int p0, int q0, int leg, LVector& cells) {
  TRACE_ROUTINE("CompMesh::clone_leg");
  cells.name = "ccells";
  common_cells(cells, p, q);
  const int copy = new_leg(0, 0);
  legkind[copy] = legkind[leg];
  lbdid[copy] = lbdid[leg];
  const bool warped = (legflags[leg] & LegFlag::WARPED) != 0;
  if (warped) {
    legflags[copy] |= LegFlag::WARPED;
    if (copy <= bulge.length && leg <= bulge.length) bulge[copy] = bulge[leg];
  }
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    remove_legcell(leg, c);
    add_legcell(copy, c);
    replace_leg(c, leg, copy);
    if (warped) cellflags[c] |= CellFlag::WARPED;
  }
  if (validlegrefs && copy <= lrefnode.length && leg <= lrefnode.length)
    lrefnode[copy] = lrefnode[leg] == p0 ? p : lrefnode[leg] == q0 ? q : 0;
  return copy;
}
