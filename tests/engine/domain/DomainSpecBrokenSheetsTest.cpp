// Bend refinement: the square (0,4)^2 over a flat bottom, sheet 1 meshed by hand as a 2 x 2
// grid. Flat parallel sheets change nothing; a top that bends against the layer's thickness
// has the plan mesh bisected (up to twice its nodes), and the top sheet's edge node lists
// are remade from the bottom's at the top's heights.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "domain/Edge.h"
#include "mesh/CompMesh.h"
#include "support/LayeredBuild.h"
#include "support/SheetGrid.h"

namespace {

std::string script(const char* top) {
  return std::string("COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, ") + top +
         "\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE\nEND";
}

}  // namespace

TEST(DomainSpecBrokenSheets, ABendBeyondTheFractionRefinesThePlanAndEverySheetFollows) {
  const struct {
    const char* top;
    bool bends;
  } cases[] = {
      {"1", false},        // flat and parallel: the measure is 0
      {"1 + x/4", false},  // a plane: no sag across any cell
      {"1 + x*x", true},   // sags 0.89 across a cell against a thickness of about 2.8
  };
  for (const auto& c : cases) {
    LayeredBuild b(script(c.top));
    ASSERT_EQ(b.message, "") << c.top;
    ASSERT_EQ(b.build(), "") << c.top;
    b.problem().quiet = true;
    b.problem().settings.BEND_FRACTION = 0.25;
    DomainSpec& s = b.spec();
    Domain &Q1 = s.sheetdomains[1], &Q2 = s.sheetdomains[2];
    CompMesh bottom(&b.problem()), top(&b.problem());
    sheet_grid(bottom, Q1, 2, 4, 0);
    sheet_grid(top, Q2, 2, 4, 1);
    const int N0 = bottom.nnodes;
    s.sheetmeshes.assign(3, nullptr);
    s.sheetmeshes[1] = &bottom;
    s.sheetmeshes[2] = &top;
    int bent = 0;
    EXPECT_EQ(raised([&] { bent = s.broken_sheets(b.ev.evaluator); }), "") << c.top;
    s.sheetmeshes.clear();
    if (!c.bends) {
      EXPECT_EQ(bent, 0) << c.top;
      EXPECT_EQ(bottom.nnodes, N0) << c.top;
      continue;
    }
    EXPECT_GT(bent, 0);
    EXPECT_GT(bottom.nnodes, N0);
    // The passes stop once the nodes have doubled (a bisection may add a few at once).
    EXPECT_LE(bottom.nnodes, 2 * N0 + 4);
    for (int e = 1; e <= Q1.edges->count; ++e) {
      const LVector &from = bottom.enodelist[e], &list = top.enodelist[e];
      ASSERT_EQ(list.length, from.length) << e;
      ASSERT_GE(from.length, 2);
      const Edge& E = (*Q2.edges)[e];
      EXPECT_EQ(top.nodekind[list[1]], EntityKind::Joint);
      EXPECT_EQ(top.nbdid[list[1]], E.start);
      EXPECT_EQ(top.nbdid[list[list.length]], E.end);
      for (int k = 1; k <= list.length; ++k) {
        const DPoint3 &p = bottom.pos[from[k]], &q = top.pos[list[k]];
        EXPECT_EQ(q.x, p.x);
        EXPECT_EQ(q.y, p.y);
        EXPECT_NEAR(q.z, 1 + q.x * q.x, 1e-12);
        EXPECT_EQ(top.nodescale[list[k]], bottom.nodescale[from[k]]);
        if (k > 1 && k < list.length) {
          EXPECT_EQ(top.nodekind[list[k]], EntityKind::Edge);
          EXPECT_EQ(top.nbdid[list[k]], e);
        }
        // The bottom list runs along its edge from start to end.
        if (k > 1) {
          const DPoint3 &a = bottom.pos[from[1]], &z = bottom.pos[from[from.length]];
          EXPECT_NEAR((z.x - a.x) * (p.y - a.y) - (z.y - a.y) * (p.x - a.x), 0, 1e-12);
          EXPECT_GT(std::hypot(p.x - a.x, p.y - a.y), std::hypot(bottom.pos[from[k - 1]].x - a.x, bottom.pos[from[k - 1]].y - a.y));
        }
      }
    }
  }
}
