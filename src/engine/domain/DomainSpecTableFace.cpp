// The structured mesh of a sidewall face (REGULAR_MESH): the nodes of the face's bottom
// edges each stand at the foot of a vertical column that reaches the matching node of its top
// edges; the columns are divided by the graded spacing of their foot node and neighbouring
// columns are zipped into triangles from the bottom up.
#include <cstdio>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/FaceLoopEdges.h"
#include "domain/Loop.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

void add_unique(std::vector<int>& list, int n) {
  for (int q : list)
    if (q == n) return;
  list.push_back(n);
}

void add_front(std::vector<int>& list, int n) {
  for (int q : list)
    if (q == n) return;
  list.insert(list.begin(), n);
}

}  // namespace

int DomainSpec::face_node(CompMesh& Mf, const CompMesh& mesh3, int node) const {
  const int q = Mf.make_node(mesh3.pos[node], Mf.nnodes, tolerances.fuzz);
  Mf.nodescale[q] = mesh3.nodescale[node];
  Mf.nodekind[q] = mesh3.nodekind[node];
  Mf.nbdid[q] = mesh3.nbdid[node];
  return q;
}

void DomainSpec::surface_error(int s, const char* text) const {
  if (s >= 1 && s <= sheetlocs.length()) Parse_Error(sheetlocs[s], text);
  Parse_Error(text);
}

int DomainSpec::table_face(Face& F, CompMesh& mesh3, int k) {
  TRACE_ROUTINE("DomainSpec::table_face");
  if (!F.mesh) return 0;
  CompMesh& Mf = *F.mesh;
  const Domain& D3 = *d3();
  // The boundary sorted by where its edges lie: on the bottom surface (in loop order), on a
  // surface above (the loop walks it backwards, so each node goes in front), and the two
  // vertical sides, each ordered from the bottom up.
  std::vector<int> bottom, top, up, down;
  for_face_loop_edges(F, D3, mesh3, [&](int se, const LVector& nodes) {
    const int ss = (*D3.edges)[std::abs(se)].sheet;
    for (int j = 1; j <= nodes.length; ++j) {
      const int q = face_node(Mf, mesh3, loop_node(nodes, se, j));
      if (ss == k)
        add_unique(bottom, q);
      else if (ss > k)
        add_front(top, q);
      else if (se < 0)
        add_front(down, q);
      else
        add_unique(up, q);
    }
  });
  char text[300];
  if (bottom.empty()) {
    snprintf(text, sizeof text, "%s\nFace %d of Layer %d has no bottom edge", sidewall_not_closed, F.number, k);
    surface_error(k + 1, text);
  }
  if (down.empty()) down.push_back(bottom.front());
  if (up.empty()) up.push_back(bottom.back());
  // An open loop leaves columns that do not meet: the mesh would have holes, so the build
  // stops at the layer's upper surface.
  if (down.front() != bottom.front() || up.front() != bottom.back()) {
    snprintf(text, sizeof text, "%s\nFace %d of Layer %d", sidewall_not_closed, F.number, k);
    surface_error(k + 1, text);
  }
  // Column i stands on the i-th bottom node and ends at the i-th top node (the top list runs
  // over the same corners, left to right): the surfaces must carry equally many nodes along
  // the face, else columns would be missing or cross.
  const int n = static_cast<int>(bottom.size());
  if (static_cast<int>(top.size()) != n) {
    snprintf(text, sizeof text, table_face_mismatch, F.number, k, n, static_cast<int>(top.size()));
    surface_error(k + 1, text);
  }
  std::vector<int> left = down, right;
  DVector dist, scal;
  for (int i = 2; i <= n; ++i) {
    if (i == n) {
      right = up;
    } else {
      const int b = bottom[static_cast<size_t>(i - 1)];
      const int t = top[static_cast<size_t>(i - 1)];
      const DPoint3 foot = Mf.pos[b];
      const double H = Mf.pos[t].z - foot.z;
      const double h = Mf.nodescale[b];
      const double spacing[3] = {h, h, h};
      Mf.spreadout(dist, scal, spacing, 1, H, 1.2);
      right.assign(1, b);
      for (int j = 2; j < dist.length; ++j) {
        const int q = Mf.new_node(DPoint3{foot.x, foot.y, foot.z + dist[j]}, F.number);
        Mf.nodescale[q] = scal[j];
        Mf.nodekind[q] = static_cast<uint8_t>(EntityKind::Interior);
        Mf.nbdid[q] = F.number;
        right.push_back(q);
      }
      right.push_back(t);
    }
    // The zipper: the column whose next node is lower advances; equal heights advance right.
    size_t a = 0, c = 0;
    while (a + 1 < left.size() || c + 1 < right.size()) {
      const double g = a + 1 < left.size() ? Mf.pos[left[a + 1]].z : 1e37;
      const double h = c + 1 < right.size() ? Mf.pos[right[c + 1]].z : 1e37;
      if (g < h) {
        Mf.make_triangle(left[a], right[c], left[a + 1], 1);
        ++a;
      } else {
        Mf.make_triangle(left[a], right[c], right[c + 1], 1);
        ++c;
      }
    }
    left.swap(right);
  }
  Mf.resolve_nabors2();
  const std::string report = Mf.check_mesh("MONITOR 4b TableFace 3D_DOMAIN", 9, 0);
  if (!report.empty())
    if (ThreadRecord* r = find_thread_record(-1); r && r->log_file)
      fprintf(r->log_file, "MONITOR 4b TableFace 3D_DOMAIN\n%s\n", report.c_str());
  return 1;
}
