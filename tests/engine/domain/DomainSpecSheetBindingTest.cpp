// Binding the sheets of a layered domain and matching their edges to the surface below:
// which edges are unified, the surface region and region match of merged and aligned
// regions, and the report of an edge that cannot be aligned.
#include <gtest/gtest.h>

#include <string>

#include "domain/Edge.h"
#include "domain/Region.h"
#include "support/LayeredBuild.h"

namespace {

std::string script3(const std::string& select, const std::string& extrusion, const std::string& boundaries) {
  return "COORDINATES CARTESIAN3\n" + select + "\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n" + extrusion +
         "\nBOUNDARIES\n" + boundaries + "\nEND";
}

const char outer[] = " START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE ";
const char inner[] = " START(1,1) LINE TO (2,1) TO (2,2) TO (1,2) TO CLOSE ";

}  // namespace

TEST(DomainSpecSheetBinding, EdgesBesideAlignedAndMergedRegionsAreUnifiedWithTheSurfaceBelow) {
  const struct {
    const char* name;
    const char* select;
    std::string boundaries;
    int top;           // the surface checked
    int unified;       // its live edges unified with an edge below
    int with_surface;  // of them, those with a surface region
  } cases[] = {
      // Nothing aligned: no edge looks below.
      {"plain", "", std::string("REGION 1") + outer, 3, 0, 0},
      // The merged region's four edges on surface 3 lie on surface 2's and carry it.
      {"merged", "", std::string("REGION 1") + outer + "REGION 2 LAYER 2 MERGE" + inner, 3, 4, 4},
      // Every region aligned: all eight edges unified, none merged.
      {"align mesh", "SELECT ALIGN_MESH", std::string("REGION 1") + outer + "REGION 2" + inner, 3, 8, 0},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script3(c.select, "EXTRUSION z = 0, 1, 2", c.boundaries));
    ASSERT_EQ(b.message, "") << c.name;
    ASSERT_EQ(b.surface_steps(), "") << c.name;
    DomainSpec& s = b.spec();
    const Domain& Q = s.sheetdomains[c.top];
    const Domain& P = s.sheetdomains[c.top - 1];
    // The selector reaches the layered record when its sheets are prepared.
    EXPECT_EQ(s.align_mesh, *c.select ? 1 : 0) << c.name;
    int unified = 0, with_surface = 0;
    for (int e = 1; e <= Q.edges->count; ++e) {
      const Edge& E = (*Q.edges)[e];
      if (!E.alive() || E.unified == 0) continue;
      ++unified;
      // The unified edge below joins the same places.
      const Edge& U = (*P.edges)[E.unified];
      EXPECT_EQ(U.base[1], E.base[1]) << c.name << " edge " << e;
      if (E.surface_region == 0) continue;
      ++with_surface;
      const Region& R = (*Q.regions)[E.surface_region];
      ASSERT_GT(R.match, 0) << c.name;
      EXPECT_EQ((*P.regions)[R.match].base_region, R.base_region) << c.name;
    }
    EXPECT_EQ(unified, c.unified) << c.name;
    EXPECT_EQ(with_surface, c.with_surface) << c.name;
  }
}

TEST(DomainSpecSheetBinding, AnEdgeWithoutAPartnerBelowCannotBeAligned) {
  const struct {
    const char* name;
    const char* select;
    const char* extra;
    const char* expected;
  } cases[] = {
      // Surface 2 alone is split at (2,0): its first edge, (2,0)-(4,0), has no edge below.
      {"split top", "SELECT ALIGN_MESH", "NODE POINT (2,0,1)",
       "category 100: Line 5 Col 18: Can't Align Edge 1 in Layer 1\n(2,0) to (4,0)\n"
       "Click 'Domain' to examine boundaries."},
      // Without ALIGN_MESH the same split is no error.
      {"not aligned", "", "NODE POINT (2,0,1)", ""},
      // Both split alike: every edge finds its partner.
      {"split both", "SELECT ALIGN_MESH", "NODE POINT (2,0,1) NODE POINT (2,0,0)", ""},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script3(c.select, "EXTRUSION z = 0, 1", std::string("REGION 1") + outer + c.extra));
    ASSERT_EQ(b.message, "") << c.name;
    EXPECT_EQ(b.surface_steps(), c.expected) << c.name;
  }
}
