// Proximity refinement: the square (0,4)^2 with a thin layer, a coarse sheet (2 x 2 grid)
// just below a fine one (8 x 8). The coarse sheet's inner nodes take the fine spacing grown
// by GROW3D over the distance, and its cells are split until each meets the area rule,
// within the round limit. A top surface dipping below the bottom is "are crossed", after the
// node's log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "domain/Region.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "support/LayeredBuild.h"
#include "support/SheetGrid.h"

namespace {

std::string script(const char* top) {
  return std::string("COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, ") + top +
         "\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE\nEND";
}

// Whether every live cell of M has area at most 0.866 times its mean vertex spacing squared.
bool meets_rule(const CompMesh& M) {
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    const int a = M.nodix(c, 1), b = M.nodix(c, 2), d = M.nodix(c, 3);
    const double m = (M.nodescale[a] + M.nodescale[b] + M.nodescale[d]) / 3;
    if (DPoint::area3(M.pos[a], M.pos[b], M.pos[d]) > 0.866 * m * m * (1 + 1e-12)) return false;
  }
  return true;
}

}  // namespace

TEST(DomainSpecProximity, ACoarseSheetBelowAFineOneIsRefinedToItsSpacing) {
  const struct {
    const char* top;
    double z;
    int bottom_grid, top_grid;
    bool refined;  // the bottom gains nodes
  } cases[] = {
      {"0.1", 0.1, 2, 8, true},   // close: the coarse sheet follows the fine one
      {"0.1", 0.1, 4, 4, false},  // alike: nothing to split
      {"50", 50, 2, 8, false},    // far apart: the grown spacing is no cap
  };
  for (const auto& c : cases) {
    LayeredBuild b(script(c.top));
    ASSERT_EQ(b.message, "") << c.top;
    ASSERT_EQ(b.build(), "") << c.top;
    b.problem().quiet = true;
    DomainSpec& s = b.spec();
    CompMesh bottom(&b.problem()), top(&b.problem());
    sheet_grid(bottom, s.sheetdomains[1], c.bottom_grid, 4, 0);
    sheet_grid(top, s.sheetdomains[2], c.top_grid, 4, c.z);
    const int before = bottom.nnodes;
    s.sheetmeshes.assign(3, nullptr);
    s.sheetmeshes[1] = &bottom;
    s.sheetmeshes[2] = &top;
    const double g = b.problem().GROW3D;
    int rounds = 0;
    EXPECT_EQ(raised([&] { rounds = s.proximity(2, b.ev.evaluator, g); }), "") << c.top;
    s.sheetmeshes.clear();
    EXPECT_LT(rounds, DomainSpec::proximity_rounds) << c.top;
    EXPECT_EQ(bottom.nnodes > before, c.refined) << c.top;
    EXPECT_TRUE(meets_rule(bottom)) << c.top;
    EXPECT_TRUE(meets_rule(top)) << c.top;
    // Every inner node sits on its surface, its spacing within the growth from the other sheet.
    for (int i = 1; i <= bottom.nnodes; ++i) {
      if (!bottom.node_live(i) || bottom.nodekind[i] != EntityKind::Interior) continue;
      EXPECT_EQ(bottom.pos[i].z, 0);
      double cap = 1e300;
      for (int q = 1; q <= top.nnodes; ++q)
        cap = std::min(cap, g * DPoint::distance(bottom.pos[i], top.pos[q]) + top.nodescale[q]);
      EXPECT_LE(bottom.nodescale[i], cap + 1e-12) << c.top << " node " << i;
    }
  }
}

TEST(DomainSpecProximity, ATopSurfaceBelowTheBottomIsACrossingOutsideAPinchedRegion) {
  for (bool pinched : {false, true}) {
    LayeredBuild b(script("0.1 * ((x - 2)^2 + (y - 2)^2) - 0.2"));
    ASSERT_EQ(b.message, "");
    ASSERT_EQ(b.build(), "");
    b.problem().quiet = true;
    DomainSpec& s = b.spec();
    CompMesh bottom(&b.problem()), top(&b.problem());
    sheet_grid(bottom, s.sheetdomains[1], 2, 4, 0);
    sheet_grid(top, s.sheetdomains[2], 2, 4, 0);
    // Where the layer pinches out the surfaces meet or cross by design.
    if (pinched) (*s.layerdomains[1].regions)[1].kind = pinchedreg;
    s.sheetmeshes.assign(3, nullptr);
    s.sheetmeshes[1] = &bottom;
    s.sheetmeshes[2] = &top;
    std::string log;
    const std::string error = raised([&] { s.proximity(2, b.ev.evaluator, b.problem().GROW3D); }, &log);
    s.sheetmeshes.clear();
    if (pinched) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(log.find("NODE "), std::string::npos) << log;
      continue;
    }
    EXPECT_EQ(error, "category 100: Line 4 Col 18: Surfaces 1 and 2 are crossed at (2,2)\n");
    EXPECT_NE(log.find("NODE 5 (2,2,0) Z2=-0.2 DZ=-0.2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("D1.REG=1 DLAYER.REG=1 DLAYER.KIND=0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("FUZZ="), std::string::npos) << log;
    EXPECT_NE(log.find("SHEETFUN"), std::string::npos) << log;
  }
}
