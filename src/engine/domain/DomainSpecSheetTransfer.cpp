// Transferring a finished sheet mesh into the 3D mesh: every sheet node becomes a 3D node
// (one already there from an earlier surface when it lies within a thousandth of its local
// cell size), with its kind and boundary id carried through the sheet-to-3D maps, and the
// 3D edges take the sheet edges' spacing tables, capped by their nodes' spacings.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "mesh/HourglassNode.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

double dist3(const DPoint3& a, const DPoint3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

int row_entry(const std::vector<int32_t>& row, int i) {
  return i >= 0 && i < static_cast<int>(row.size()) ? row[static_cast<size_t>(i)] : 0;
}

// The smallest distance from node i to the other vertices of its cells (0 when it has none).
double local_size(const CompMesh& M, int i) {
  // The value 1e300 marks that no live neighbour was found; the 0 returned then gives
  // copy_surface_nodes a matching tolerance of 0.
  double e = 1e300;
  if (i <= M.nodecells.length) {
    const LVector& cells = M.nodecells[i];
    for (int k = 1; k <= cells.length; ++k) {
      const int c = cells[k];
      if (!M.cell_live(c)) continue;
      for (int v = 1; v <= 3; ++v) {
        const int q = M.nodix(c, v);
        if (q != i && q >= 1) e = std::min(e, dist3(M.pos[i], M.pos[q]));
      }
    }
  }
  return e < 1e300 ? e : 0;
}

// Only ever lengthens the lists, since they are shared by all surfaces and already hold the nodes
// of earlier ones.
void grow_lists(LVector2& lists, int n) {
  if (lists.length < n) lists.Resize(n, n);
}

}  // namespace

// Works in three passes: nodes are made and recorded, then a partly merged region stops the build,
// and edge spacings are capped last because they read the node lists the first pass fills.
// Afterwards nodeassign[s] gives the 3D node of each live sheet node and 0 for a dead one.
void DomainSpec::copy_surface_nodes(CompMesh& mesh3, int s) {
  TRACE_ROUTINE("DomainSpec::copy_surface_nodes");
  if (s < 1 || s >= static_cast<int>(sheetmeshes.size()) || !sheetmeshes[static_cast<size_t>(s)]) return;
  CompMesh& M = *sheetmeshes[static_cast<size_t>(s)];
  Domain& Ds = sheetdomains[s];
  Domain& D3 = *d3();
  const int R = Ds.regions->count;
  std::vector<int> fresh(static_cast<size_t>(R + 1), 0), matched(static_cast<size_t>(R + 1), 0);
  std::vector<DPoint3> sample(static_cast<size_t>(R + 1));
  mesh3.more_nodes(mesh3.nnodes, mesh3.nnodes + M.nnodes);
  if (static_cast<int>(nodeassign.size()) <= s) nodeassign.resize(static_cast<size_t>(s + 1));
  auto& assign = nodeassign[static_cast<size_t>(s)];
  assign.assign(static_cast<size_t>(M.nnodes + 1), 0);
  grow_lists(mesh3.jnodelist, D3.joints->count);
  grow_lists(mesh3.enodelist, D3.edges->count);
  const auto& jmap = sheetjointmap[static_cast<size_t>(s)];
  const auto& emap = sheetedgemap[static_cast<size_t>(s)];
  const auto& fmap = sheetfacemap[static_cast<size_t>(s)];
  // Taken before the loop and kept fixed, so the bound handed to make_node does not grow as this
  // sheet adds its own nodes.
  const int N = mesh3.nnodes;
  for (int i = 1; i <= M.nnodes; ++i) {
    if (!M.node_live(i)) continue;
    const double e = local_size(M, i);
    const int before = mesh3.nnodes;
    // A local cell size of 0.5 gives a tolerance of 0.0005.
    const int p = mesh3.make_node(M.pos[i], N, 0.001 * e);
    const bool is_new = p > before;
    assign[static_cast<size_t>(i)] = p;
    // Set for matched nodes too, so the spacing of the surface copied last stands.
    mesh3.nodescale[p] = M.nodescale[i];
    const int kind = M.nodekind[i], id = M.nbdid[i];
    // A matched node keeps the kind, boundary id and list entries it already has; going on would
    // enter it in the lists twice. Only its region's match count and sample point are updated, for
    // the merge check below.
    if (!is_new) {
      if (kind == EntityKind::Interior && id >= 1 && id <= R) {
        ++matched[static_cast<size_t>(id)];
        sample[static_cast<size_t>(id)] = mesh3.pos[p];
      }
      continue;
    }
    if (kind == EntityKind::Interior && id >= 1 && id <= R) ++fresh[static_cast<size_t>(id)];
    if (kind == EntityKind::Edge && id >= 1 && id <= Ds.edges->count) {
      const Edge& E = (*Ds.edges)[id];
      // New nodes on a feature edge count towards the region on its left, like that region's
      // interior nodes.
      if ((E.flags & edge_feature) && E.left_region >= 1 && E.left_region <= R) ++fresh[static_cast<size_t>(E.left_region)];
    }
    if (kind == EntityKind::Joint) {
      const int J = row_entry(jmap, id);
      mesh3.nodekind[p] = static_cast<uint8_t>(EntityKind::Joint);
      mesh3.nbdid[p] = J;
      // A joint without a 3D counterpart keeps its kind with id 0 and enters no list.
      if (J < 1 || J > D3.joints->count) continue;
      mesh3.jnodelist[J].push(p);
      const bool pinched = hourglass_node(M, i);
      const LVector& edges = (*D3.joints)[J].edges;
      for (int k = 1; k <= edges.length; ++k) {
        // Edge numbers in a joint's list can carry a sign, which is dropped here. The joint node
        // joins the list of every live edge meeting there, so those lists hold end nodes as well
        // as inner ones.
        const int E3 = std::abs(edges[k]);
        if (E3 < 1 || E3 > D3.edges->count) continue;
        Edge& edge = (*D3.edges)[E3];
        if (!edge.alive()) continue;
        mesh3.enodelist[E3].push(p);
        // Layer s is the one above this surface, so a pinched node marks only the vertical edges
        // rising from it, not those coming up from below.
        if (pinched && edge.type == vline_edge && edge.layer == s) {
          edge.flags |= edge_hour;
          D3.hourglass = 1;
        }
      }
    } else if (kind == EntityKind::Edge) {
      const int E3 = row_entry(emap, id);
      mesh3.nodekind[p] = static_cast<uint8_t>(EntityKind::Edge);
      mesh3.nbdid[p] = E3;
      if (E3 >= 1 && E3 <= D3.edges->count) mesh3.enodelist[E3].push(p);
    } else if (kind == EntityKind::Interior) {
      mesh3.nodekind[p] = static_cast<uint8_t>(EntityKind::Face);
      mesh3.nbdid[p] = row_entry(fmap, id);
    }
  }
  // A region merged with the surface below over part of it only would mesh the layer between
  // into cells of no volume there: the build stops at the upper surface's statement.
  for (int r = 1; r <= R; ++r) {
    // A fully merged region has only matched nodes and a separate one only new nodes; both pass.
    // With 12 matched and 30 new nodes it is merged in part, and the last matched position is
    // reported.
    if (fresh[static_cast<size_t>(r)] == 0 || matched[static_cast<size_t>(r)] == 0) continue;
    const DPoint2 at{sample[static_cast<size_t>(r)].x, sample[static_cast<size_t>(r)].y};
    cross_layers(s - 1, at, partially_merged, split_advice);
    char text[600];
    const int n = snprintf(text, sizeof text, crossing_report, s - 1, s, partially_merged, at.x, at.y);
    // The value n is the length the report needed, so the advice is appended only if the report
    // fitted; otherwise sizeof text - n would wrap round to a huge size.
    if (n >= 0 && n < static_cast<int>(sizeof text)) snprintf(text + n, sizeof text - n, "%s\n", split_advice);
    if (s >= 1 && s <= sheetlocs.length()) Parse_Error(sheetlocs[s], text);
    Parse_Error(text);
  }
  const double g = problem ? problem->GROW3D : 0.25;
  for (int i = 1; i <= Ds.edges->count; ++i) {
    const int E3 = row_entry(emap, i);
    if (E3 < 1 || E3 > D3.edges->count) continue;
    const Edge& E = (*Ds.edges)[i];
    Edge& T = (*D3.edges)[E3];
    // The 3D edge gets its own copy of the tables, so the capping below leaves the sheet edge's
    // spacings unchanged.
    T.feature_S.copy(E.feature_S);
    T.feature_D.copy(E.feature_D);
    T.feature_points.copy(E.feature_points);
    const LVector& nodes = mesh3.enodelist[E3];
    for (int j = 1; j <= std::min(T.feature_S.length, T.feature_points.length); ++j)
      for (int k = 1; k <= nodes.length; ++k)
        T.feature_S[j] = std::min(T.feature_S[j], g * dist3(T.feature_points[j], mesh3.pos[nodes[k]]) +
                                                      mesh3.nodescale[nodes[k]]);
  }
  if (problem) problem->tick();
}
