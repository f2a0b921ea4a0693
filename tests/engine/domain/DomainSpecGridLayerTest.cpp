#include <gtest/gtest.h>

#include "mesh/CompMesh.h"
#include "support/CompMeshTets.h"
#include "support/LayeredBuild.h"

TEST(DomainSpecGridLayer, Probe) {
  LayeredBuild b("COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
                 "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND");
  ASSERT_EQ(b.message, "");
  EXPECT_EQ(b.drive(), "");
  CompMesh& m = *b.mesh3;
  printf("nodes %d cells %d vol %.15g\n", m.nnodes, m.ncells, mesh_volume(m));
  EXPECT_EQ(m.check_mesh("GRID_3D", 319, 0), "");
}
TEST(DomainSpecGridLayer, Probe2) {
  LayeredBuild b("COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
                 "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND");
  b.drive();
  CompMesh& m = *b.mesh3;
  for (int r = 1; r <= m.borders.length; ++r) {
    int bad = 0;
    for (int i = 1; i <= m.borders[r].length; ++i) if (!(m.borders[r].values[i] > 0)) { ++bad; if (bad < 5) printf("node %d kind %d bdid %d\n", m.borders[r].keys[i], m.nodekind[m.borders[r].keys[i]], m.nbdid[m.borders[r].keys[i]]); }
    printf("region %d border %d bad %d\n", r, m.borders[r].length, bad);
  }
  DomainSpec& s = b.spec();
  for (int k = 1; k <= 2; ++k) { CompMesh* M = s.sheetmeshes[k]; int bad = 0; for (int n = 1; n <= M->nnodes; ++n) bad += !(n <= M->nodescale.length && M->nodescale[n] > 0); printf("sheet %d nodes %d bad %d default %g\n", k, M->nnodes, bad, M->default_spacing); }
}
TEST(DomainSpecGridLayer, Probe3) {
  LayeredBuild b("COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
                 "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND");
  b.drive();
  CompMesh& m = *b.mesh3;
  double dev[6] = {0,0,0,0,0,0}; int cnt[6] = {0,0,0,0,0,0};
  for (int n = 1; n <= m.nnodes; ++n) {
    const DPoint3& p = m.pos[n];
    double c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      if (std::fabs(c[a]) < 1e-6) { dev[2*a] = std::max(dev[2*a], std::fabs(c[a])); cnt[2*a]++; }
      if (std::fabs(c[a]-1) < 1e-6) { dev[2*a+1] = std::max(dev[2*a+1], std::fabs(c[a]-1)); cnt[2*a+1]++; }
    }
  }
  for (int i = 0; i < 6; ++i) printf("plane %d count %d dev %g\n", i, cnt[i], dev[i]);
}
