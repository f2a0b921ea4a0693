// Periodic boundaries of a generated mesh: the nodes of every image edge are laid out as mapped
// copies of its source edge's nodes, and after meshing the boundary sides along each pair of
// edges are linked across the map (negated neighbours, mutual side images); the consistency
// check of those links.
#include <cstdio>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Periodic.h"
#include "mesh/CompMesh.h"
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
      const bool reversed = holds_pair(map.jointpairs, source.end, image.start);
      if (enodelist.length < e) enodelist.Resize(e, e);
      LVector& list = enodelist[e];
      list.length = 0;
      list.push(jnodelist[image.start][1]);
      if (r <= enodelist.length) {
        const LVector& from = enodelist[r];
        const int n = from.length;
        for (int k = 2; k < n; ++k) {
          const int m = from[reversed ? n + 1 - k : k];
          DPoint3 p;
          map.warp_to.apply(p, pos[m]);
          const int node = new_node(p, e);
          list.push(node);
          nodekind[node] = EntityKind::Edge;
          nbdid[node] = e;
          nodescale[node] = m <= nodescale.length ? nodescale[m] : 0;
          set_image_pair(m, node);
        }
      }
      list.push(jnodelist[image.end][1]);
    }
  }
}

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
        const int f = reversed ? R[n - k + 2] : R[k - 1];
        g = reversed ? R[n - k + 1] : R[k];
        const int a = E[k - 1], b = E[k];
        if (!node_ok(a) || !node_ok(b) || !node_ok(f) || !node_ok(g) || !map.image_match(pos[f], pos[a], true))
          Exec_Error(image_list_mismatch);
        const int h = common_cell(a, b), l = common_cell(f, g);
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
        nabor(h, m) = -l;
        nabor(l, o) = -h;
        const int sm = validsides ? sidix(h, m) : 0, so = validsides ? sidix(l, o) : 0;
        if (sm >= 1 && so >= 1) {
          if (imaging && sm <= sideimage.length && so <= sideimage.length) {
            sideimage[sm] = so;
            sideimage[so] = sm;
          }
          add_sidecell(sm, -l);
          add_sidecell(so, -h);
          if (validsiderefs && sm <= srefnode.length && so <= srefnode.length) {
            srefnode[sm] = a;
            srefnode[so] = f;
          }
        }
      }
      if (!node_ok(g) || !map.image_match(pos[g], pos[E[n]], true)) Exec_Error(image_list_mismatch);
    }
  }
}

std::string CompMesh::check_periodics() {
  TRACE_ROUTINE("CompMesh::check_periodics");
  trapping = 1;
  if (!imaging || !domain || domain->map_count() == 0) return {};
  for (int s = 1; s <= nsides && s <= sideimage.length; ++s) {
    const int i = sideimage[s];
    if (i <= 0) continue;
    if (i > sideimage.length || sideimage[i] != s) return trapsideimage(s, i);
  }
  for (int c = 1; c <= ncells; ++c) {
    if (!cell_live(c)) continue;
    for (int k = 1; k <= dim + 1; ++k) {
      const int d = -nabor(c, k);
      if (d <= 0) continue;
      bool back = false;
      if (d <= ncells)
        for (int j = 1; j <= dim + 1 && !back; ++j) back = nabor(d, j) == -c;
      if (!back) return trapcellimage(c, d);
    }
  }
  return {};
}
