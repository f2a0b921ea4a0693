// Periodic boundaries of a generated mesh: the nodes of every image edge are laid out as mapped
// copies of its source edge's nodes, and after meshing the boundary sides along each pair of
// edges (2D) or faces (3D) are linked across the map (negated neighbours, mutual side images,
// paired leg references); the consistency check of those links.
#include <cmath>
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Periodic.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"

namespace {

// Whether the pairs hold (key, value) exactly.
bool holds_pair(const PairList& pairs, int key, int value) {
  for (int i = 1; i <= pairs.count; ++i)
    if (pairs.key(i) == key && pairs.value(i) == value) return true;
  return false;
}

[[noreturn]] void edge_pair_error(const char* format, int a, int b) {
  char text[128];
  snprintf(text, sizeof text, format, a, b);
  Exec_Error(text);
}

}  // namespace

// For each active map, an edge pair (source r, image e) gives the image edge a fresh node list:
// its own start joint's node, a mapped copy of each interior source node, its own end joint's
// node. The source's list has to be filled first; if it is missing or empty, the image gets just
// its two end nodes. Pairs with a number out of range or a dead image edge are passed over.
void CompMesh::copy_periodics() {
  TRACE_ROUTINE("CompMesh::copy_periodics");
  if (!domain || domain->map_count() == 0 || !domain->edges) return;
  const int ne = domain->edges->count;
  EdgeList& edges = *domain->edges;
  for (Periodic& map : domain->maps) {
    if (map.inactive || map.edgepairs.count == 0) continue;
    for (int i = 1; i <= map.edgepairs.count; ++i) {
      const int r = map.edgepairs.key(i), e = map.edgepairs.value(i);
      if (r < 1 || r > ne || e < 1 || e > ne || !edges[e].alive()) continue;
      const Edge& source = edges[r];
      const Edge& image = edges[e];
      for (const int j : {image.start, image.end})
        if (j < 1 || j > jnodelist.length || jnodelist[j].length < 1) {
          char text[96];
          snprintf(text, sizeof text, no_joint_node, e);
          Exec_Error(text);
        }
      // The image's end nodes are its own joints' nodes: no later edge takes them as free.
      for (const int j : {image.start, image.end}) domain->free_joint_nodes.remove_ordered(jnodelist[j][1]);
      // The image runs against its source when the source's end joint is paired with the image's
      // start joint. The copies must follow the image's own direction, because map_2d_periodics
      // walks the two lists in step.
      const bool reversed = holds_pair(map.jointpairs, source.end, image.start);
      // The table grows before the references to the two lists are taken, so neither is held
      // across a resize.
      if (enodelist.length < e) enodelist.Resize(e, e);
      LVector& list = enodelist[e];
      list.length = 0;
      list.push(jnodelist[image.start][1]);
      if (r <= enodelist.length) {
        const LVector& from = enodelist[r];
        const int n = from.length;
        for (int k = 2; k < n; ++k) {
          // With n = 5 and a reversed image, k = 2, 3, 4 takes source nodes 4, 3, 2; otherwise it
          // takes 2, 3, 4. Positions 1 and n are left out because the image's joints supply them.
          const int m = from[reversed ? n + 1 - k : k];
          DPoint3 p;
          map.warp_to.apply(p, pos[m]);
          const int node = new_node(p, e);
          list.push(node);
          nodekind[node] = EntityKind::Edge;
          nbdid[node] = e;
          // A source node past the end of the scale table gives its copy a scale of 0, and
          // scan_legs_3d skips pairs whose product of scales is not positive.
          nodescale[node] = m <= nodescale.length ? nodescale[m] : 0;
          set_image_pair(m, node);
        }
      }
      list.push(jnodelist[image.end][1]);
    }
  }
}

// Walks each image edge's node list alongside its source's and links the cells that border each
// pair of matching segments. Both lists need the same number of nodes, at least two, and the nodes
// must match in pairs under the map; anything else ends in an error.
void CompMesh::map_2d_periodics() {
  TRACE_ROUTINE("CompMesh::map_2d_periodics");
  if (!domain || domain->map_count() == 0 || !domain->edges || !domain->joints) return;
  const int ne = domain->edges->count;
  const EdgeList& edges = *domain->edges;
  const JointList& joints = *domain->joints;
  if (imaging) fit_side_arrays();
  auto source_joint = [&](int j) { return j >= 1 && j <= joints.count ? joints[j].pimage : 0; };
  for (Periodic& map : domain->maps) {
    if (map.inactive) continue;
    map.fuzz = domain->tolerances.fuzz;
    for (int i = 1; i <= map.edgepairs.count; ++i) {
      const int r = map.edgepairs.key(i), e = map.edgepairs.value(i);
      if (e < 1 || e > ne || !edges[e].alive()) continue;
      if (r < 1 || r > ne || !edges[r].alive()) edge_pair_error(dead_image_source, e, r);
      const Edge& source = edges[r];
      const Edge& image = edges[e];
      // The direction is read from the joints' pimage here, not from the map's joint pairs. The
      // tests against 0 matter because source_joint gives 0 for a joint out of range, which would
      // otherwise equal an unset joint of the source.
      const bool reversed = (source.end != 0 && source.end == source_joint(image.start)) ||
                            (source.start != 0 && source.start == source_joint(image.end));
      static const LVector none;
      const LVector& E = e <= enodelist.length ? enodelist[e] : none;
      const LVector& R = r <= enodelist.length ? enodelist[r] : none;
      const int n = E.length;
      if (n != R.length || n < 2) {
        log_line("IMAGE EDGES %d AND %d HAVE DIFFERENT NODE COUNTS (%d,%d)\n", e, r, n, R.length);
        Exec_Error(image_list_mismatch);
      }
      auto node_ok = [&](int a) { return a >= 1 && a <= nnodes; };
      int g = 0;
      for (int k = 2; k <= n; ++k) {
        // f is the partner of a, and g the partner of b. For n = 4 and a reversed image, k = 2
        // pairs E[1], E[2] with R[4], R[3], and k = 4 pairs E[3], E[4] with R[2], R[1].
        const int f = reversed ? R[n - k + 2] : R[k - 1];
        g = reversed ? R[n - k + 1] : R[k];
        const int a = E[k - 1], b = E[k];
        if (!node_ok(a) || !node_ok(b) || !node_ok(f) || !node_ok(g) || !map.image_match(pos[f], pos[a], true))
          Exec_Error(image_list_mismatch);
        const int h = common_cell(a, b), l = common_cell(f, g);
        // The source side is sought with its nodes in the opposite order, g before f, since the
        // two cells face each other across the map. If the image side is not found as a to b, both
        // orders are switched together.
        int m = side_of_nodes(h, a, b), o = side_of_nodes(l, g, f);
        if (m == 0) {
          m = side_of_nodes(h, b, a);
          o = side_of_nodes(l, f, g);
        }
        // A map that turns the boundary over (a shift with a flip) makes both cells see
        // their sides the same way round: the source side is then found the other way.
        if (o == 0) o = side_of_pair(l, f, g);
        // No side between the two nodes: the boundary does not follow the edge lists.
        if (h == 0 || l == 0 || m == 0 || o == 0) Exec_Error(image_list_mismatch);
        // The link is written on both cells, since check_periodics demands a way back for every
        // negative neighbour.
        nabor(h, m) = -l;
        nabor(l, o) = -h;
        // Without valid side numbers both stay 0 and just the cell links are made.
        const int sm = validsides ? sidix(h, m) : 0, so = validsides ? sidix(l, o) : 0;
        if (sm >= 1 && so >= 1) {
          if (imaging && sm <= sideimage.length && so <= sideimage.length) {
            sideimage[sm] = so;
            sideimage[so] = sm;
          }
          add_sidecell(sm, -l);
          add_sidecell(so, -h);
          if (validsiderefs && sm <= srefnode.length && so <= srefnode.length) {
            // The two reference nodes are partners under the map, so the paired sides start from
            // matching ends.
            srefnode[sm] = a;
            srefnode[so] = f;
          }
        }
      }
      // Each step tests the partner of E[k - 1], so the last node is still untested when the loop
      // ends; g then holds its partner.
      if (!node_ok(g) || !map.image_match(pos[g], pos[E[n]], true)) Exec_Error(image_list_mismatch);
    }
  }
}

// Returns an empty string when the links agree, otherwise the report on the first one that fails,
// sides before cells. trapping is set even when there is nothing to check.
std::string CompMesh::check_periodics() {
  TRACE_ROUTINE("CompMesh::check_periodics");
  trapping = 1;
  if (!imaging || !domain || domain->map_count() == 0) return {};
  for (int s = 1; s <= nsides && s <= sideimage.length; ++s) {
    const int i = sideimage[s];
    if (i <= 0) continue;
    // The range test has to come first because the next one reads sideimage[i]. In 3D the two
    // sides must also still match in position.
    if (i > sideimage.length || sideimage[i] != s || (dim == 3 && !match_3d_side(s, i))) return trapsideimage(s, i);
  }
  for (int c = 1; c <= ncells; ++c) {
    if (!cell_live(c)) continue;
    for (int k = 1; k <= dim + 1; ++k) {
      const int d = -nabor(c, k);
      if (d <= 0) continue;
      bool back = false;
      // If cell 5 has the neighbour -9, one of cell 9's neighbours must be -5. A cell linked to
      // itself passes by finding its own entry; a number above ncells leaves back false.
      if (d <= ncells)
        for (int j = 1; j <= dim + 1 && !back; ++j) back = nabor(d, j) == -c;
      if (!back) return trapcellimage(c, d);
    }
  }
  return {};
}

// Tests whether side s, moved by the map, falls on side i within the map's fuzz. s must be the
// source and i the image, as the map is applied to s alone. With link set, a match is written to
// the neighbours, side images and leg references; without it nothing is written, and the result
// also requires the neighbours and side images to be in place already.
bool CompMesh::match_3d_images(int s, int i, int map_number, bool link, BitVector* visited) {
  TRACE_ROUTINE("CompMesh::match_3d_images");
  const Periodic* map = domain ? domain->map(map_number) : nullptr;
  if (!map || dim != 3 || !validsides || s < 1 || s > nsides || i < 1 || i > nsides) return false;
  const int cs = sidecells(s, 1), ci = sidecells(i, 1);
  const int fs = local_side(cs, s), fi = local_side(ci, i);
  if (fs == 0 || fi == 0) return false;
  int A[3], B[3], LA[3] = {0, 0, 0}, LB[3] = {0, 0, 0};
  face_nodes3(A[0], A[1], A[2], cs, fs);
  face_nodes3(B[0], B[1], B[2], ci, fi);
  if (validlegs) {
    face_legs3(LA[0], LA[1], LA[2], cs, fs);
    face_legs3(LB[0], LB[1], LB[2], ci, fi);
  }
  DPoint3 W[3];
  for (int k = 0; k < 3; ++k) map->warp_to.apply(W[k], pos[A[k]]);
  // The two faces are seen from their own cells, so they run against each other: A1 lands on
  // B3, A2 on B2 and A3 on B1, after turning the image face as needed. A mirroring map runs
  // the moved source face the other way round already: the image face is read backwards
  // (its second and third vertices, and so the legs opposite them, exchanged).
  if (map->mirrors()) {
    std::swap(B[1], B[2]);
    std::swap(LB[1], LB[2]);
  }
  bool matched = false;
  for (int turn = 0; turn < 3 && !matched; ++turn) {
    matched = DPoint::distance(W[0], pos[B[2]]) < map->fuzz && DPoint::distance(W[1], pos[B[1]]) < map->fuzz &&
              DPoint::distance(W[2], pos[B[0]]) < map->fuzz;
    if (!matched) {
      // The two swaps turn (B0, B1, B2) into (B2, B0, B1), which keeps the sense of the face. The
      // legs turn along, so that leg k stays opposite vertex k.
      std::swap(B[1], B[2]), std::swap(B[0], B[1]);
      std::swap(LB[1], LB[2]), std::swap(LB[0], LB[1]);
    }
  }
  if (!matched) return false;
  const bool imaged = imaging && s <= sideimage.length && i <= sideimage.length;
  if (!link)
    return nabor(ci, fi) == -cs && nabor(cs, fs) == -ci && imaged && sideimage[i] == s && sideimage[s] == i;
  nabor(ci, fi) = -cs;
  nabor(cs, fs) = -ci;
  if (imaged) {
    sideimage[i] = s;
    sideimage[s] = i;
  }
  if (validlegrefs && validlegs) {
    // Leg k of a face lies opposite its vertex k; paired legs refer to paired nodes.
    const int legs[6] = {LA[0], LA[1], LA[2], LB[2], LB[1], LB[0]};
    // The match pairs A[0] with B[2], A[1] with B[1] and A[2] with B[0]. So LA[0], between A[1]
    // and A[2], refers to A[1], and its partner LB[2], between B[0] and B[1], refers to B[1], the
    // image of A[1].
    const int refs[6] = {A[1], A[2], A[0], B[1], B[0], B[2]};
    for (int k = 0; k < 6; ++k) {
      const int l = legs[k];
      if (l < 1 || l > nlegs || l > lrefnode.length) continue;
      if (visited && l <= visited->length) {
        if (visited->test(l)) continue;
        visited->set(l);
      }
      lrefnode[l] = refs[k];
    }
  }
  return true;
}

// Finds from the faces which of the two sides is the image, then has the pair checked without
// linking it. Two sides whose faces both lack a source pass; a side s on no face is logged and
// fails.
bool CompMesh::match_3d_side(int s, int i) {
  TRACE_ROUTINE("CompMesh::match_3d_side");
  if (s < 1 || s > nsides || sbdid[s] == 0) {
    log_line("Periodic Side %d is not on a Face!\n", s);
    if (FILE* log = find_thread_record(-1)->log_file) print_side(log, s);
    return false;
  }
  const int nf = domain && domain->faces ? domain->faces->count : 0;
  auto source_map = [&](int side) {
    const int f = side >= 1 && side <= nsides ? sbdid[side] : 0;
    return f >= 1 && f <= nf && (*domain->faces)[f].pimage > 0 ? (*domain->faces)[f].pimage_map : -1;
  };
  const int own = source_map(s);
  if (own < 0) {
    const int other = source_map(i);
    if (other < 0) return true;
    return other > 0 && match_3d_images(s, i, other, false, nullptr);
  }
  // Here s lies on the image face, so i goes first, as the source.
  return own > 0 && match_3d_images(i, s, own, false, nullptr);
}

// Logs both sides with their cells and legs; direction just picks the arrow. Nothing is written
// without a log file or with a side number out of range.
void CompMesh::bad_match3(int a, int b, int map, int direction) {
  TRACE_ROUTINE("CompMesh::bad_match3");
  FILE* log = find_thread_record(-1)->log_file;
  if (!log || a < 1 || a > nsides || b < 1 || b > nsides) return;
  fprintf(log, "MATCH_3D_IMAGES FAILED! Sides(%d%s%d) Periodic %d\n", a, direction == 0 ? "->" : "<-", b, map);
  print_side(log, b);
  print_side(log, a);
  const int ca = sidecells(a, 1), cb = sidecells(b, 1);
  print_cell(log, cb);
  print_cell(log, ca);
  // The faces are looked up by negated cell number, that is, by the periodic link. An index
  // outside 1 to 4 leaves the leg table null, and its legs print as zeros.
  const int ka = ca >= 1 ? nabor_index(ca, -cb) : 0, kb = cb >= 1 ? nabor_index(cb, -ca) : 0;
  fprintf(log, "Local image sides (%d,%d)\n", ka, kb);
  const int* la = ka >= 1 && ka <= 4 ? mesh_tables::face_legs[ka - 1] : nullptr;
  const int* lb = kb >= 1 && kb <= 4 ? mesh_tables::face_legs[kb - 1] : nullptr;
  fprintf(log, "LLegs (%d,%d,%d) LLegsI (%d,%d,%d)\n", la ? la[0] : 0, la ? la[1] : 0, la ? la[2] : 0,
          lb ? lb[0] : 0, lb ? lb[1] : 0, lb ? lb[2] : 0);
  if (!validlegs) return;
  for (int k = 0; k < 3; ++k) {
    if (la && ca >= 1) print_leg(log, legix(ca, la[k]), ca);
    if (lb && cb >= 1) print_leg(log, legix(cb, lb[k]), cb);
  }
}

// Tries the sides of the image face in turn for each side of the source face until one matches and
// is linked. The two faces need equal side counts, and a source side left without a partner is an
// error.
void CompMesh::map_3d_periodics() {
  TRACE_ROUTINE("CompMesh::map_3d_periodics");
  if (!domain) return;
  build_enodelist();
  build_fnodelist();
  build_fsidelist();
  if (imaging) fit_side_arrays();
  // One set serves all maps and face pairs, so a leg shared by several faces keeps the reference
  // it got first.
  BitVector visited;
  if (validlegrefs) {
    visited.resize(nlegs, nlegs);
    visited.clear();
  }
  const int nf = fsidelist.length;
  for (int m = 1; m <= domain->map_count(); ++m) {
    Periodic& map = domain->maps[m];
    // match_3d_images measures distances against this fuzz, so it is set before any pair is tried,
    // and check_periodics relies on it again later. It is ten times the value used in 2D.
    map.fuzz = 10 * domain->tolerances.fuzz;
    for (int k = 1; k <= map.facepairs.count; ++k) {
      const int b = map.facepairs.key(k), f = map.facepairs.value(k);
      static const LVector none;
      const LVector& S = b >= 1 && b <= nf ? fsidelist[b] : none;
      const LVector& I = f >= 1 && f <= nf ? fsidelist[f] : none;
      if (S.length != I.length) {
        log_line("IMAGE FACES %d AND %d HAVE DIFFERENT SIDE COUNTS (%d,%d)\n", f, b, I.length, S.length);
        Exec_Error(face_mesh_mismatch);
      }
      for (int a = 1; a <= S.length; ++a) {
        bool found = false;
        for (int t = 1; t <= I.length && !found; ++t)
          found = match_3d_images(S[a], I[t], m, true, validlegrefs ? &visited : nullptr);
        if (!found) Exec_Error(face_mesh_mismatch);
      }
    }
  }
}
