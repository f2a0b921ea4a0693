// Split images on periodic and jump boundaries in 2D: the halves of a cell and of its image
// are linked crosswise after both were split, and boundary triangles with an obtuse angle
// facing a periodic side are moved across to the image side of the boundary with their
// values.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Periodic.h"
#include "geometry/DTransform.h"
#include "geometry/TriangleMeasure.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "refine/CoreRefine.h"
#include "refine/PeriodicImageValues.h"

namespace {

constexpr int next3(int i) { return i % 3 + 1; }

TriangleMeasure measure_of(const CompMesh& m, int c) {
  TriangleMeasure t;
  auto p = [&](int k) {
    const DPoint3& q = m.pos[m.nodix(c, k)];
    return DPoint2{q.x, q.y};
  };
  t.compute(p(1), p(2), p(3));
  return t;
}

void link_images(CompMesh& m, int s1, int s2) {
  if (!m.imaging || s1 < 1 || s2 < 1 || s1 > m.sideimage.length || s2 > m.sideimage.length) return;
  m.sideimage[s1] = s2;
  m.sideimage[s2] = s1;
}

// The node a side's slots run from: its reference node when the mesh keeps them, else its
// first node in its first cell.
int side_start(const CompMesh& m, int side) {
  if (m.validsiderefs && side <= m.srefnode.length) return m.srefnode[side];
  for (int j = 1; j <= 2; ++j) {
    const int c = m.sidecells(side, j);
    const int k = c > 0 ? m.local_side(c, side) : 0;
    if (k == 0) continue;
    LVector nodes;
    m.side_nodes(nodes, c, k);
    return nodes.length >= 1 ? nodes[1] : 0;
  }
  return 0;
}

}  // namespace

void CompMesh::fix_split_images2() {
  TRACE_ROUTINE("CoreMesh::fix_split_images2");
  // Record 2 holds the first split (a, s, d, s), record 1 the split of its image (i, t, id, t).
  const BoundarySplit &first = bsplits.records[2], &image = bsplits.records[1];
  if (bsplits.count < 2 || first.sides < 1 || image.sides < 1) Exec_Error(garbled_images);
  const int a = first.cellA[1], s = first.sideA[1], d = first.cellB[1];
  const int i = image.cellA[1], t = image.sideA[1], id = image.cellB[1];
  // The image side runs the other way, so a's half faces the image's new cell and back.
  nabor(i, t) = -d;
  nabor(id, t) = -a;
  nabor(a, s) = -id;
  nabor(d, s) = -i;
  const int N = nodix(d, next3(s)), M = nodix(id, next3(t));
  if (validsides) {
    link_images(*this, sidix(i, t), sidix(d, s));
    link_images(*this, sidix(id, t), sidix(a, s));
    if (validsiderefs) {
      // Each half side is referred to its end that is not the split node.
      for (const auto& [c, k, node] : {std::tuple{a, s, N}, {d, s, N}, {i, t, M}, {id, t, M}}) {
        const int side = sidix(c, k);
        const int p = nodix(c, next3(k)), q = nodix(c, next3(next3(k)));
        srefnode[side] = p == node ? q : p;
      }
    }
  }
  if (keepimages && pos[N].x == pos[M].x && pos[N].y == pos[M].y && pos[N].z == pos[M].z) set_image_pair(N, M);
  // A long thin image half is bisected once more, away from the boundary.
  const TriangleMeasure mi = measure_of(*this, i), mid = measure_of(*this, id);
  if (std::max(mi.ratio, mid.ratio) <= 5) return;
  const int worse = mi.ratio >= mid.ratio ? i : id;
  const int k = vertex_index(worse, M);
  if (k == 0) return;
  const int side = validsides ? sidix(worse, k) : 0;
  if (side > 0 && (sideflags[side] & (SideFlag::JBC | SideFlag::PBC))) return;
  CoreRefine::bisect_cell2(*this, worse, 0);
}

int CompMesh::reconnect_2d_periodics() {
  TRACE_ROUTINE("CompRefine_2d::reconnect_2d_periodics");
  if (dim != 2 || !domain || !validsides || !imaging) return 0;
  int moved = 0;
  if (enodelist.length == 0) build_enodelist();
  for (int mp = 1; mp <= domain->map_count(); ++mp) {
    const Periodic& map = *domain->map(mp);
    for (int pr = 1; pr <= map.edgepairs.count; ++pr) {
      const int edge = map.edgepairs.key(pr);
      build_esidelist(edge);
      if (edge < 1 || edge > esidelist.length) continue;
      LVector sides;
      sides.copy(esidelist[edge]);  // relinking rebuilds no list, but sides change hands
      for (int n = 1; n <= sides.length; ++n) {
        const int side = sides[n];
        if (!side_live(side)) continue;
        const int c = sidecells(side, 1);
        int place = 0;
        for (int j = 1; j <= 3; ++j)
          if (c > 0 && sidix(c, j) == side) place = j;
        const int link = place ? nabor(c, place) : 0;
        const int img = side <= sideimage.length ? sideimage[side] : 0;
        const int ic = img >= 1 ? sidecells(img, 1) : 0;
        const int back = ic > 0 ? nabor_index(ic, -c) : 0;
        if (place == 0 || link >= 0 || ic != -link || back == 0) {
          char text[160];
          snprintf(text, sizeof text, periodic_mismatch, c, ic, link, img >= 1 ? sidecells(img, 2) : 0);
          Exec_Error(text);
        }
        const TriangleMeasure tm = measure_of(*this, c);
        if (tm.longest != place) continue;
        const double o = tm.side[place], l = tm.side[next3(place)], mm = tm.side[next3(next3(place))];
        if ((l * l + mm * mm - o * o) / (2 * l * mm) >= -0.1) continue;
        if (relink_2d_periodic(c, place, ic, back, map)) ++moved;
      }
    }
  }
  return moved;
}

bool CompMesh::relink_2d_periodic(int a, int k, int b, int m, const Periodic& map) {
  TRACE_ROUTINE("CompRefine_2d::relink_2d_periodic");
  const DTransform& T = map.warp_to;
  const int k1 = next3(k), k2 = next3(k1), m1 = next3(m), m2 = next3(m1);
  const int P0 = nodix(a, k), P1 = nodix(a, k1), P2 = nodix(a, k2);
  const int Q1 = nodix(b, m1), Q2 = nodix(b, m2);
  const int f = nabor(a, k1), h = nabor(a, k2);
  if (f <= 0 || h <= 0) return false;  // a cell with a second boundary side stays where it is
  DPoint3 image;
  T.apply(image, pos[P0]);
  const int N = new_node(image, 0);
  // Every node list a leaves or joins is brought up to date.
  remove_nodecell(P0, a);
  remove_nodecell(P1, a);
  remove_nodecell(P2, a);
  new_nodecell(N, a);
  new_nodecell(Q1, a);
  new_nodecell(Q2, a);
  nodix(a, k) = N, nodix(a, k1) = Q2, nodix(a, k2) = Q1;
  const int oldk = sidix(a, k), old1 = sidix(a, k1), old2 = sidix(a, k2), sm = sidix(b, m);
  const int master_id = sbdid[oldk], image_id = sbdid[sm];
  // b's side m becomes the interior side between b and a.
  sidix(a, k) = sm;
  sidecells(sm, 1) = b, sidecells(sm, 2) = a;
  sideflags[sm] &= static_cast<uint8_t>(~SideFlag::PBC);
  sidekind[sm] = EntityKind::Interior;
  sbdid[sm] = 0;
  link_images(*this, sm, 0);
  if (sm <= sideimage.length) sideimage[sm] = 0;
  delete_side(oldk);
  // a's two other sides are new periodic sides; the sides it left are their images.
  for (const auto& [place, old, id] : {std::tuple{k1, old1, image_id}, {k2, old2, image_id}}) {
    const int ns = new_side(a, 0);
    sidekind[ns] = EntityKind::Edge;
    sideflags[ns] |= SideFlag::PBC;
    sbdid[ns] = id;
    if (sideflags[old] & SideFlag::WARPED) sideflags[ns] |= SideFlag::WARPED;
    sidix(a, place) = ns;
    fix_sidecell(old, a, 0);
    sidekind[old] = EntityKind::Edge;
    sideflags[old] |= SideFlag::PBC;
    sbdid[old] = master_id;
    link_images(*this, ns, old);
  }
  // P0 is now a node of the master edge and N its image on the image edge (P1 and P2 have
  // the images Q2 and Q1). Each new side is referred to the image of its old side's reference.
  nodekind[P0] = nodekind[N] = EntityKind::Edge;
  nbdid[P0] = master_id;
  nbdid[N] = image_id;
  if (validsiderefs)
    for (const int place : {k1, k2}) {
      const int ns = sidix(a, place), old = sideimage.length >= ns ? sideimage[ns] : 0;
      if (old < 1 || old > srefnode.length || ns > srefnode.length) continue;
      const int ref = srefnode[old];
      srefnode[ns] = ref == P0 ? N : ref == P1 ? Q2 : ref == P2 ? Q1 : 0;
    }
  nabor(b, m) = a;
  nabor(a, k) = b;
  nabor(a, k1) = -f;
  nabor(a, k2) = -h;
  replace_nabor(f, a, -a);
  replace_nabor(h, a, -a);
  CoreRefine::fix_bflag2(*this, a);
  CoreRefine::fix_bflag2(*this, f);
  CoreRefine::fix_bflag2(*this, h);
  CoreRefine::fix_bflag2(*this, b);
  // The values: N those of P0, each new side those of the side it images (slot for slot when
  // both run from images of one node), a's own coefficients carried across with it.
  PeriodicImageValues values(*this, map);
  values.copy_node(N, P0);
  values.move_cell(a);
  auto image_of = [&](int node) { return node == P0 ? N : node == P1 ? Q2 : node == P2 ? Q1 : 0; };
  for (const int place : {k1, k2}) {
    const int ns = sidix(a, place), old = ns <= sideimage.length ? sideimage[ns] : 0;
    if (old < 1) continue;
    values.copy_side(ns, old, image_of(side_start(*this, old)) != side_start(*this, ns));
  }
  return true;
}
