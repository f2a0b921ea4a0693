// Re-meshing a cavity of tetrahedra for 3D reconnection. The cavity's boundary triangles go
// to a fresh advancing front over a scratch mesh that holds copies of the boundary nodes, so
// that the mesh itself is untouched while the front works: a failed or rejected fill, or an
// exception inside the front, leaves it exactly as it was. An accepted fill is then put in
// place of the old cells in one step.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/FrontMesh.h"
#include "refine/CellRingKeys.h"
#include "refine/CoreRefine.h"
#include "refine/ReconnectTags.h"

using namespace reconnect;

namespace {

using cellring::face_key;
using cellring::leg_key;
using cellring::OuterFace;

// The bounding box of a set of points.
struct Bounds3 {
  // The box starts inside out, so the first point taken sets both corners; until then lo lies
  // above hi.
  DPoint3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  void take(const DPoint3& p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
};

}  // namespace

// Reads this mesh but does not write to it; the result comes back through tets and placed, which
// mean something only with RECONNECTOK, since a late check can fail after some tetrahedra were
// pushed. In tets the number 0 stands for the one node the front may add, and placed is set just
// when it did. With advance the front is first made to advance from one node, otherwise it must
// close the cavity with the boundary nodes alone.
int CompMesh::fill_cavity(const LVector& old, const std::vector<std::array<int, 3>>& faces, double size_factor,
                          int keep1, int keep2, bool advance, std::vector<std::array<int, 4>>& tets,
                          DPoint3& placed) {
  TRACE_ROUTINE("CompRefine_3d::fill_cavity");
  tets.clear();
  // The scratch parent: one node per boundary node, with its kind, boundary id and spacing.
  CompMesh scratch(problem, 1, 0);
  scratch.set_dim_order(3, 1, 1);
  scratch.default_spacing = default_spacing;
  FrontMesh front(problem, 0, 1, 3.0, size_factor);
  front.set_dim_order(2, 1, 1);
  front.parentmesh = &scratch;
  front.region = 1;
  std::map<int, int> front_of;  // mesh node -> front node
  // Node numbers start at 1, so entry 0 is a filler. front_node pushes one entry for each scratch
  // node it makes, which keeps the index equal to the scratch number.
  std::vector<int> mesh_of{0};  // scratch node -> mesh node
  Bounds3 box;
  // Gives the front node of a mesh node, making the scratch and front copies on first use.
  // Triangles that share a mesh node therefore share the front node, without which the front's
  // surface would fall apart into loose triangles.
  auto front_node = [&](int n) {
    const auto it = front_of.find(n);
    if (it != front_of.end()) return it->second;
    const int s = scratch.new_node(pos[n], 0);
    scratch.nodekind[s] = nodekind[n];
    scratch.nbdid[s] = nbdid[n];
    if (scratch.nodescale.length < s) scratch.nodescale.resize(s, std::max(s, 16));
    // A node beyond the end of nodescale has no spacing of its own yet and takes the default.
    const double h = n <= nodescale.length ? nodescale[n] : default_spacing;
    scratch.nodescale[s] = h;
    mesh_of.push_back(n);
    const int f = front.new_node(pos[n], 0);
    front.parent[f] = s;
    if (front.nodescale.length < f) front.nodescale.resize(f, std::max(f, 16));
    front.nodescale[f] = h;
    box.take(pos[n]);
    front_of[n] = f;
    return f;
  };
  for (const auto& t : faces) {
    const int a = front_node(t[0]), b = front_node(t[1]), c = front_node(t[2]);
    const int e = front.new_frontcell();
    front.set_nodix3(e, a, b, c);
    for (const int v : {a, b, c}) front.new_nodecell(v, e);
  }
  if (front.resolve_nabors2() != 0) return BADRECONNECT;
  front.node_resize();
  front.cell_resize();
  DRect3 rect;
  rect.xmin = box.lo.x, rect.ymin = box.lo.y, rect.zmin = box.lo.z;
  rect.xmax = box.hi.x, rect.ymax = box.hi.y, rect.zmax = box.hi.z;
  // The floor keeps the size above zero even if all boundary points coincide.
  front.build_boxes(rect, 0, std::max(DPoint::distance(box.lo, box.hi), 1e-300));
  for (int c = 1; c <= front.ncells; ++c)
    if (front.cell_live(c)) front.face_data(c);
  // The front knows its own numbers, not those of the mesh, so the pair is translated. The
  // finished tetrahedra are checked against the same pair again below.
  if (keep1 > 0 && keep2 > 0) {
    front.keepapart[0] = front_node(keep1);
    front.keepapart[1] = front_node(keep2);
  }
  // Counted before the front runs, so a scratch node with a higher number is one the front added.
  const int boundary_nodes = scratch.nnodes;
  if (advance) {
    LVector order;
    DVector angle;
    for (int n = 1; n <= front.nnodes; ++n) {
      if (!front.node_live(n)) continue;
      front.vertex_data(n);
      order.push(n);
      // Negated so that an ascending sort puts the node with the largest solid angle first.
      angle.push(-front.solidang[n]);
    }
    LVector index;
    angle.sort_index(index);
    bool moved = false;
    // Stops at the first node from which an advance succeeds; the fill is then closed by the tacos
    // below, which fits the limit of one added node.
    for (int i = 1; i <= index.length && !moved; ++i) moved = front.advance3d(order[index[i]], false) > 0;
    if (!moved) return BADRECONNECT;
  }
  static const LDVector no_border;
  // The bound grows with the cavity, 56 passes for 12 triangles, and ends a front that keeps
  // reporting progress without closing.
  for (int pass = 0; pass < 4 * static_cast<int>(faces.size()) + 8; ++pass)
    if (front.do_tacos(no_border, nullptr, front.featureparams, 0) <= 0) break;
  // A live front node means part of the front is still open, so the cavity is not filled.
  for (int n = 1; n <= front.nnodes; ++n)
    if (front.node_live(n)) return BADRECONNECT;
  if (scratch.nnodes > boundary_nodes + (advance ? 1 : 0)) return BADRECONNECT;
  if (scratch.nnodes > boundary_nodes) placed = scratch.pos[scratch.nnodes];
  auto at = [&](int v) -> const DPoint3& { return v == 0 ? placed : pos[v]; };

  // The fill must be the cavity: every tetrahedron positive and good enough, the faces they
  // leave unpaired exactly the boundary triangles, the volume that of the old cells.
  std::map<std::array<int, 3>, int> open;
  double volume = 0;
  for (int c = 1; c <= scratch.ncells; ++c) {
    if (!scratch.cell_live(c)) continue;
    std::array<int, 4> t{};
    for (int k = 0; k < 4; ++k) {
      const int s = scratch.nodix(c, k + 1);
      // Back to mesh numbers, with the front's own node becoming 0, the number that the function
      // at resolves to placed.
      t[static_cast<size_t>(k)] = s > boundary_nodes ? 0 : mesh_of[static_cast<size_t>(s)];
    }
    const double v = signed_volume(at(t[0]), at(t[1]), at(t[2]), at(t[3]));
    // Written as a negation so that a NaN volume is rejected as well.
    if (!(v > 0)) return BADRECONNECT;
    // The slack of one part in 1e9 keeps a tetrahedron that just meets reconnect_angle from
    // failing through rounding.
    if (least_dihedral(at(t[0]), at(t[1]), at(t[2]), at(t[3])) < reconnect_angle * (1 - 1e-9)) return BADRECONNECT;
    int ends = 0;
    // A tetrahedron with both kept-apart nodes would join them by a leg, so it is refused. The
    // tests for a positive number matter because 0 in t is the added node, not an unset keep1 or
    // keep2.
    for (int n : t) ends += (keep1 > 0 && n == keep1) || (keep2 > 0 && n == keep2);
    if (ends == 2) return BADRECONNECT;
    volume += v;
    for (const auto& f : mesh_tables::face3) {
      const auto key = face_key(t[f[0] - 1], t[f[1] - 1], t[f[2] - 1]);
      // Each sight of a face toggles it: the first stores it, the second removes it. Two
      // tetrahedra with one common face give 8 faces, of which 6 stay open.
      if (!open.erase(key)) open[key] = c;
    }
    tets.push_back(t);
  }
  if (open.size() != faces.size()) return BADRECONNECT;
  // The counts already agree, so finding each boundary triangle among the open faces shows that
  // the two sets are the same.
  for (const auto& f : faces)
    if (!open.count(face_key(f[0], f[1], f[2]))) return BADRECONNECT;
  double before = 0;
  for (int i = 1; i <= old.length; ++i) {
    const int c = old[i];
    before += signed_volume(pos[nodix(c, 1)], pos[nodix(c, 2)], pos[nodix(c, 3)], pos[nodix(c, 4)]);
  }
  // Matching faces do not rule out every bad fill, so the total volume must also agree, relative
  // to the size of the cavity.
  if (std::fabs(volume - before) > 1e-9 * std::fabs(before)) return BADRECONNECT;
  return RECONNECTOK;
}

// Needs a non-empty old whose cells share one region and material, since both are read from its
// first cell. What the surroundings need is collected first, then the new cells are made and
// linked, and the old ones are deleted last, so outer sides, reused legs and kept nodes live
// through the exchange. dropped is a node to delete if no cell uses it afterwards, or 0.
void CompMesh::commit_cavity(const LVector& old, const std::vector<std::array<int, 4>>& tets, int dropped,
                             const DPoint3& placed, Evaluator* evaluator) {
  TRACE_ROUTINE("CompRefine_3d::commit_cavity");
  // Done while the old cells are still whole, because the interpolation near the end reads these
  // elements after the cells are gone.
  if (elements) load_elements(old, *elements);
  const bool tables = validsides != 0;
  const int region = cellreg[old[1]], material = cellmat[old[1]];
  std::map<std::array<int, 3>, OuterFace> outer;
  std::map<std::pair<int, int>, int> legs;
  LVector sides_gone, legs_seen;
  for (int i = 1; i <= old.length; ++i) {
    const int c = old[i];
    for (int f = 1; f <= 4; ++f) {
      const int e = nabor(c, f);
      int a = 0, b = 0, q = 0;
      face_nodes3(a, b, q, c, f);
      if (e > 0 && old.find(e)) {
        // An inner face is met from both of its cells, hence the unique push.
        if (tables) sides_gone.push_unique(sidix(c, f));
        continue;
      }
      OuterFace o;
      o.side = tables ? sidix(c, f) : 0;
      // The sign is kept: a negative value names a cell too, and is linked back by a different
      // route below.
      o.nabor = e;
      o.tag = keeptags ? sbdid_tags(c, f) : 0;
      o.cell = c;
      outer[face_key(a, b, q)] = o;
    }
    if (validlegs)
      for (int l = 1; l <= 6; ++l) {
        int a = 0, b = 0;
        leg_nodes(a, b, c, l);
        const int leg = legix(c, l);
        legs[leg_key(a, b)] = leg;
        legs_seen.push_unique(leg);
        // Taking the old cells off the legs and nodes now means that an empty list at the end
        // marks something the new cells do not use.
        remove_legcell(leg, c);
      }
    for (int v = 1; v <= 4; ++v) remove_nodecell(nodix(c, v), c);
  }
  int fresh = 0;
  if (std::any_of(tets.begin(), tets.end(), [](const std::array<int, 4>& t) { return t[0] == 0 || t[1] == 0 || t[2] == 0 || t[3] == 0; })) {
    fresh = new_node(placed, 0);
    nodekind[fresh] = EntityKind::Interior;
    if (nodescale.length < fresh) nodescale.resize(fresh, std::max(fresh, nodelimit));
    double h = 0;
    int count = 0;
    for (const auto& t : tets)
      for (int n : t)
        if (n > 0 && n <= nodescale.length) h += nodescale[n], ++count;
    nodescale[fresh] = count > 0 ? h / count : default_spacing;
  }
  LVector made, masks;
  for (const auto& t : tets) {
    const int c = new_cell(region);
    set_nodix4(c, t[0] ? t[0] : fresh, t[1] ? t[1] : fresh, t[2] ? t[2] : fresh, t[3] ? t[3] : fresh);
    cellmat[c] = material;
    set_all_nabors(c, 0, 0, 0, 0);
    if (keeptags)
      for (int f = 1; f <= 4; ++f) sbdid_tags(c, f) = 0;
    for (int v = 1; v <= 4; ++v) new_nodecell(nodix(c, v), c);
    // The mask records what is new in each cell for interpolate_split: the interior from the
    // start, then the added node, new sides and new legs as they are found.
    int mask = mask_interior;
    for (int v = 1; v <= 4; ++v)
      if (nodix(c, v) == fresh) mask |= vertex_bit(v);
    made.push(c);
    masks.push(mask);
  }
  // Outer faces take back their sides, tags and neighbours, which link back.
  for (int i = 1; i <= made.length; ++i) {
    const int c = made[i];
    for (int f = 1; f <= 4; ++f) {
      int a = 0, b = 0, q = 0;
      face_nodes3(a, b, q, c, f);
      const auto it = outer.find(face_key(a, b, q));
      if (it == outer.end()) continue;
      const OuterFace& o = it->second;
      nabor(c, f) = o.nabor;
      if (o.nabor > 0) {
        // The neighbour numbers its faces in its own way, so its face is found by the three nodes
        // before it is pointed at the new cell.
        const int back = face_of_nodes_either(o.nabor, a, b, q);
        if (back) nabor(o.nabor, back) = c;
      } else if (o.nabor < 0) {
        replace_nabor(-o.nabor, -o.cell, -c);
      }
      if (keeptags) sbdid_tags(c, f) = static_cast<uint16_t>(o.tag);
      if (tables) {
        sidix(c, f) = o.side;
        // The outer side keeps its number and has its old cell replaced by the new one.
        fix_sidecell(o.side, o.cell, c);
      }
    }
  }
  // Must precede the making of sides, which reads the neighbours to give both cells of an inner
  // face the same side.
  CoreRefine::link_cells3(*this, made);
  if (tables)
    for (int i = 1; i <= made.length; ++i) {
      const int c = made[i];
      for (int f = 1; f <= 4; ++f) {
        // A filled entry is an outer side, or an inner one already made from the cell across; the
        // bit for a new side thus goes into one cell's mask.
        if (sidix(c, f) != 0) continue;
        const int d = nabor(c, f);
        const int side = new_side(c, d > 0 ? d : 0);
        sidix(c, f) = side;
        masks[i] |= side_bit(f);
        if (d > 0) {
          const int back = nabor_index(d, c);
          if (back) sidix(d, back) = side;
        }
      }
    }
  if (validlegs)
    for (int i = 1; i <= made.length; ++i) {
      const int c = made[i];
      for (int l = 1; l <= 6; ++l) {
        int a = 0, b = 0;
        leg_nodes(a, b, c, l);
        // An unknown node pair yields 0 here, and the reference stores the new leg's number for
        // the next cells around it.
        int& leg = legs[leg_key(a, b)];
        if (leg == 0) {
          leg = new_leg(0, 0);
          if (lrefnode.length >= leg) lrefnode[leg] = a;
        }
        // An empty list alone does not prove a leg new, as an old leg held by the cavity alone was
        // emptied above; legs_seen tells them apart.
        if (legcells[leg].length == 0 && !legs_seen.find(leg)) masks[i] |= leg_bit(l);
        legix(c, l) = leg;
        add_legcell(leg, c);
      }
    }
  // The old cells and what only they held go.
  for (int i = 1; i <= old.length; ++i) {
    const int c = old[i];
    set_all_nabors(c, 0, 0, 0, 0);
    if (tables)
      for (int f = 1; f <= 4; ++f) sidix(c, f) = 0;
    if (validlegs)
      for (int l = 1; l <= 6; ++l) legix(c, l) = 0;
    delete_cell(c);
  }
  for (int i = 1; i <= sides_gone.length; ++i) {
    const int s = sides_gone[i];
    if (!side_live(s)) continue;
    // The side lets go of its cells before deletion, since those cells are already gone.
    sidecells(s, 1) = sidecells(s, 2) = 0;
    delete_side(s);
  }
  for (int i = 1; i <= legs_seen.length; ++i) {
    const int l = legs_seen[i];
    if (leg_live(l) && legcells[l].length == 0) delete_leg(l);
  }
  if (dropped > 0 && node_live(dropped) && nodecells[dropped].length == 0) delete_node(dropped);
  for (int i = 1; i <= made.length; ++i) CoreRefine::fix_bflag3(*this, made[i]);
  if (built && ucoflist.length > 0 && elements) interpolate_split(made, masks, Alist, *elements, 0);
  // Comes last, when links, flags and interpolated values of all the new cells are in place.
  for (int i = 1; i <= made.length; ++i) relink_cell(made[i], evaluator);
}
