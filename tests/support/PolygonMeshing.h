// Test helper: plane polygon domains meshed by the 2D front: the domain, its computational
// mesh with nodes laid out along every edge (line or curve) at a given local spacing, the mesher over it,
// and the shapes the mesh tests and benchmarks use (polygon area, circles, holes).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront2d.h"
#include "problem/PDEData.h"
#include "support/PolygonDomain.h"

namespace polygon_meshing {

using Points = std::vector<std::pair<double, double>>;
using Spacing = std::function<double(double x, double y)>;

// A polygon domain, its computational mesh with nodes laid out along every edge at the
// local spacing, and a mesher over it.
struct Meshing {
  PDEData pde;
  PolygonDomain d;
  std::unique_ptr<CompMesh> mesh;
  std::unique_ptr<NodeFront2d> m;
  Spacing spacing = [](double, double) { return 0.1; };
  bool scans = false;
  int duplicate_on = 0;  // an edge whose first inner node is laid out twice,
  double duplicate_gap = 0;  // this far further along the edge

  // Lays out the edges and meshes; the mesher's result.
  bool run() {
    layout();
    m = std::make_unique<NodeFront2d>(pde, mesh.get(), &d.domain, d.domain.default_spacing,
                                      d.domain.default_spacing);
    m->use_scans = scans;
    return m->meshgen("test", 0, nullptr);
  }
  // The mesh with its joint and edge nodes laid out at the local spacing.
  void layout() {
    mesh = std::make_unique<CompMesh>(&pde);
    mesh->set_dim_order(2, 1, 1);
    mesh->domain = &d.domain;
    for (int j = 1; j <= d.joints.count; ++j)
      d.joints[j].spacing = spacing(d.joints[j].position.x, d.joints[j].position.y);
    double smax = 0;
    mesh->assign_joint_nodes();
    mesh->enodelist.Resize(d.edges.count, d.edges.count);
    for (int e = 1; e <= d.edges.count; ++e) {
      const Edge& edge = d.edges[e];
      const int a = mesh->jnodelist[edge.start][1], b = mesh->jnodelist[edge.end][1];
      LVector& list = mesh->enodelist[e];
      list.push(a);
      const DPoint3 p = mesh->pos[a], q = mesh->pos[b];
      // Lines between the joints' nodes; curves along their own arc length.
      const bool straight = edge.type == line_edge;
      const double L = straight ? DPoint::length(q - p) : edge.length;
      auto at = [&](double t) { return straight ? p + (t / L) * (q - p) : edge.point_at_length(t); };
      for (double t = 0;;) {
        const DPoint3 x = at(t);
        const double h = spacing(x.x, x.y);
        smax = std::max(smax, h);
        // The last step is shared out over the remaining length when it would be short.
        if (t + 1.5 * h >= L) break;
        t += h;
        const DPoint3 y = at(t);
        const int n = mesh->new_node(y, e);
        mesh->nodekind[n] = EntityKind::Edge;
        mesh->nodescale[n] = spacing(y.x, y.y);
        list.push(n);
        if (e == duplicate_on && list.length == 2) {
          const int twin = mesh->new_node(y + (duplicate_gap / L) * (q - p), e);
          mesh->nodekind[twin] = EntityKind::Edge;
          mesh->nodescale[twin] = mesh->nodescale[n];
          list.push(twin);
        }
      }
      list.push(b);
      d.domain.free_joint_nodes.remove_ordered(a);
      d.domain.free_joint_nodes.remove_ordered(b);
    }
    d.domain.default_spacing = smax;
  }
  // A fixed point: a joint inside a region, on no edge.
  void fixed_point(double x, double y) { d.joints.add_joint({x, y, 0}, 0); }
};

inline double area_of(const Points& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& [x0, y0] = p[i];
    const auto& [x1, y1] = p[(i + 1) % p.size()];
    a += 0.5 * (x0 * y1 - x1 * y0);
  }
  return a;
}

inline Points circle(double cx, double cy, double r, int n, bool ccw = true) {
  Points p;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n * (ccw ? 1 : -1);
    p.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return p;
}

// A hole: an exclude region whose edges also bound region `outer` from the right.
inline void hole(Meshing& s, const Points& p, int outer) {
  const int before = s.d.edges.count;
  s.d.polygon(p, excludereg);
  for (int e = before + 1; e <= s.d.edges.count; ++e) s.d.edges[e].right_region = outer;
}


}  // namespace polygon_meshing
