// Hook relaxation of freshly meshed polygon domains: every kind keeps the boundary nodes
// bit-identical, leaves a sound mesh with no worse smallest angle; a pending stop returns 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mesh/CompMesh.h"
#include "meshgen/NodeFront2d.h"
#include "support/MeshQuality.h"
#include "support/PolygonMeshing.h"

namespace {

using namespace polygon_meshing;
using mesh_quality::min_angle;

double total_area(const CompMesh& m) {
  double a = 0;
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c)) {
      const DPoint3 &p = m.pos[m.nodix(c, 1)], &q = m.pos[m.nodix(c, 2)], &r = m.pos[m.nodix(c, 3)];
      a += 0.5 * ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
    }
  return a;
}

const Points shapes[] = {
    {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
    {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
    circle(0, 0, 1, 48),
};

TEST(NodeFront2dRelax, EveryKindKeepsTheBoundaryAndASoundMesh) {
  for (const Points& shape : shapes)
    for (int kind : {1, 2, 3}) {
      Meshing s;
      s.d.polygon(shape);
      s.spacing = [](double x, double) { return 0.06 + 0.04 * std::fabs(x); };
      ASSERT_TRUE(s.run());
      CompMesh& m = *s.mesh;
      DPoint3Vector before;
    before.copy(m.pos);
      const LVector kinds = [&] {
        LVector k;
        for (int n = 1; n <= m.nnodes; ++n) k.push(m.nodekind[n]);
        return k;
      }();
      const double angle = min_angle(m);
      const int changed = s.m->relax_hooks(kind, nullptr);
      EXPECT_GE(changed, 0);
      EXPECT_EQ(m.hookrelax, 0);
      EXPECT_EQ(m.check_mesh("RELAXED", 0x19, 0), "") << kind;
      EXPECT_GE(min_angle(m), angle - 1e-9) << "kind " << kind << " shape " << shape.size();
      EXPECT_NEAR(total_area(m), area_of(shape), 1e-12);
      if (changed == 0) {
        // Nothing was split or swapped: no compaction, the boundary nodes bit for bit.
        for (int n = 1; n <= m.nnodes; ++n)
          if (kinds[n] != EntityKind::Interior) {
            EXPECT_EQ(m.pos[n].x, before[n].x) << n;
            EXPECT_EQ(m.pos[n].y, before[n].y) << n;
          }
      } else {
        // A compaction renumbers: every boundary node is still one of the laid-out ones.
        for (int n = 1; n <= m.nnodes; ++n) {
          if (!m.node_live(n) || m.nodekind[n] == EntityKind::Interior) continue;
          bool found = false;
          for (int k = 1; k <= before.length && !found; ++k)
            found = kinds[k] != EntityKind::Interior && before[k].x == m.pos[n].x && before[k].y == m.pos[n].y;
          const bool split = m.nodekind[n] == EntityKind::Edge;  // a split boundary side's midpoint
          EXPECT_TRUE(found || split) << n;
        }
      }
    }
}

TEST(NodeFront2dRelax, PendingStopReturnsZero) {
  Meshing s;
  s.d.polygon(shapes[0]);
  ASSERT_TRUE(s.run());
  s.pde.stop_code = 102;
  EXPECT_EQ(s.m->relax_hooks(3, nullptr), 0);
  EXPECT_EQ(s.mesh->hookrelax, 0);
}

}  // namespace
