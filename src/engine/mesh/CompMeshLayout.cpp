// Boundary node layout of one domain edge: nodes spread so that each interval holds the same
// number of local spacings, measured along the surface on which the edge lies.
#include <climits>
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "vector/DVector.h"

namespace {

[[noreturn]] void edge_error(const char* format, int edge) {
  char text[96];
  snprintf(text, sizeof text, format, edge);
  Exec_Error(text);
}

}  // namespace

void CompMesh::edge_layout(int e, Evaluator* evaluator) {
  TRACE_ROUTINE("CompMesh::edge_layout");
  const int c = layout_region(e);
  Domain& dom = *domain;
  const Edge& edge = (*dom.edges)[e];
  const int K = edge.sample_s.length;
  if (K < 2 || edge.sample_h.length < K || edge.sample_pos.length < K)
    edge_error(bad_spacing, e);
  const DVector& s = edge.sample_s;
  const DVector& h = edge.sample_h;
  const DPoint3Vector& X = edge.sample_pos;

  // Cumulative count of local spacings along the edge.
  DVector sumn;
  sumn.resize(K, K);
  sumn[1] = 0;
  for (int i = 2; i <= K; ++i) {
    const double ds = s[i] - s[i - 1];
    const double hbar = 0.5 * (h[i] + h[i - 1]);
    // A spacing that is not a positive number would give an endless or meaningless layout.
    if (!(hbar > 0) || !std::isfinite(hbar) || !std::isfinite(ds)) edge_error(bad_spacing, e);
    const DPoint3 mid{0.5 * (X[i].x + X[i - 1].x), 0.5 * (X[i].y + X[i - 1].y), 0};
    const double f = dom.threed_feature(mid, X[i].x - X[i - 1].x, X[i].y - X[i - 1].y, c,
                                        evaluator);
    sumn[i] = sumn[i - 1] + ds / (f * hbar);
  }
  const double N = sumn[K];
  if (!std::isfinite(N) || N > 0.5 * INT_MAX - nnodes) edge_error(too_many_edge_nodes, e);

  LVector& list = enodelist[e];
  JointList& joints = *dom.joints;

  // Start joint: its node takes the surface height.
  const int j1 = edge.start;
  const int n1 = take_joint_node(e, j1);
  nodescale[n1] = h[1];
  Joint& joint1 = joints[j1];
  const double x1 = joint1.position.x, y1 = joint1.position.y;
  joint1.position.z = -dom.sheet_value(c, x1, y1);
  pos[n1] = joint1.position;
  nodekind[n1] = EntityKind::Joint;
  nbdid[n1] = j1;
  list.push(n1);

  if (N >= 0) {
    const int t = static_cast<int>(N + 0.5);
    const int m = t > 1 ? t : 1;
    const double step = N / m;
    if (t > 1) {
      int k = 2;
      for (int i = 1; i <= m - 1; ++i) {
        const double target = i * step;
        while (k < K && !(sumn[k] > target)) ++k;
        const int j = k - 1;
        const double span = sumn[k] - sumn[j];
        const double w = span > 0 ? (target - sumn[j]) / span : 0;
        const double a = s[j] + w * (s[k] - s[j]);
        DPoint3 p = edge.point_at_length(a);
        const double spacing = h[j] + w * (h[k] - h[j]);
        p.z = -dom.sheet_value(c, p.x, p.y);
        const int n = new_node(p, e);
        list.push(n);
        nodekind[n] = EntityKind::Edge;
        nodescale[n] = spacing;
      }
    }
  }

  // End joint: its position stays.
  const int n2 = take_joint_node(e, edge.end);
  nodescale[n2] = h[K];
  list.push(n2);
}
