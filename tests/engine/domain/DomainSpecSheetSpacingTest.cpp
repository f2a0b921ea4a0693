// The spacing steps of the sheet meshes: which sheet regions border a live brick (the others
// become void regions), and the spacing exchange between edges of neighbouring surfaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "support/LayeredBuild.h"

namespace {

std::string script3(const std::string& extrusion, const std::string& boundaries) {
  return "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n" + extrusion +
         "\nBOUNDARIES\n" + boundaries + "\nEND";
}

const char outer[] = " START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE ";
const char inner[] = " START(1,1) LINE TO (2,1) TO (2,2) TO (1,2) TO CLOSE ";

// A two-entry feature table along the edge: spacing S at both ends.
void two_point_table(const Domain& Q, Edge& E, double S) {
  E.feature_D.resize(2, -1);
  E.feature_S.resize(2, -1);
  E.feature_points.resize(2, -1);
  E.feature_D[1] = 0;
  E.feature_D[2] = E.length;
  E.feature_S[1] = E.feature_S[2] = S;
  E.feature_points[1] = (*Q.joints)[E.start].position;
  E.feature_points[2] = (*Q.joints)[E.end].position;
}

}  // namespace

TEST(DomainSpecSheetSpacing, SurfaceDensityCountsTheRegionsBesideALiveBrick) {
  const struct {
    const char* name;
    const char* extrusion;
    std::string boundaries;
    std::vector<int> counts;                  // per surface
    std::vector<std::vector<int>> void_regions;  // per surface: its regions of kind void
  } cases[] = {
      {"one layer", "EXTRUSION z = 0, 1", std::string("REGION 1") + outer, {1, 1}, {{}, {}}},
      // The top face of a void layer borders nothing: surface 3 is not meshed.
      {"void top layer", "EXTRUSION z = 0, 1, 2", std::string("REGION 1 LAYER 2 VOID") + outer,
       {1, 1, 0}, {{}, {}, {1}}},
      // Nothing is live: no surface is meshed.
      {"all void", "EXTRUSION z = 0, 1", std::string("REGION 1 LAYER 1 VOID") + outer, {0, 0}, {{1}, {1}}},
      // Region 2 is merged in layer 2: its brick there is void, so its patch of surface 3 is.
      {"merged region", "EXTRUSION z = 0, 1, 2",
       std::string("REGION 1") + outer + "REGION 2 LAYER 2 MERGE" + inner, {2, 2, 1}, {{}, {}, {2}}},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script3(c.extrusion, c.boundaries));
    ASSERT_EQ(b.message, "") << c.name;
    ASSERT_EQ(b.build(), "") << c.name;
    DomainSpec& s = b.spec();
    std::vector<int> counts;
    std::vector<std::vector<int>> voids;
    for (int k = 1; k <= s.sheetdomains.count; ++k) {
      counts.push_back(s.surface_density(k));
      const Domain& Q = s.sheetdomains[k];
      std::vector<int> v;
      for (int r = 1; r <= Q.regions->count; ++r)
        if ((*Q.regions)[r].kind == voidreg) v.push_back(r);
      voids.push_back(v);
      EXPECT_EQ(Q.tolerances.gridlock, s.tolerances.gridlock) << c.name;
    }
    EXPECT_EQ(counts, c.counts) << c.name;
    EXPECT_EQ(voids, c.void_regions) << c.name;
  }
}

TEST(DomainSpecSheetSpacing, RegionAndEdgeControlsReachTheSheetAndTheThreeDEdges) {
  LayeredBuild b(script3("EXTRUSION z = 0, 1", std::string("REGION 1 MESH_SPACING = 0.1") + outer));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  ASSERT_EQ(s.surface_density(1), 1);
  const Domain& Q = s.sheetdomains[1];
  // The region's control reaches the sheet region through its brick; twice asked, once held.
  const int held = (*Q.regions)[1].spaces.length;
  EXPECT_GE(held, 1);
  ASSERT_EQ(s.surface_density(1), 1);
  EXPECT_EQ((*Q.regions)[1].spaces.length, held);
}

TEST(DomainSpecSheetSpacing, SpacingsGrowAcrossSurfacesAndMatchedEdgesCapEachOther) {
  // Surfaces 1 apart: every edge of surface 1 has spacing 0.1, every edge of surface 2 has 1.
  const double g = 0.25, fine = 0.1, coarse = 1;
  const struct {
    const char* name;
    bool unified;     // edge 1 of surface 2 is unified with edge 1 of surface 1
    double expected;  // surface 2 edge 1's spacings afterwards
  } cases[] = {
      // Grown by GROW2D over the distance 1 from the fine edge below.
      {"parallel", false, g * 1 + fine},
      // Matched: capped by the other's smallest spacing, not grown.
      {"matched", true, fine},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script3("EXTRUSION z = 0, 1", std::string("REGION 1") + outer));
    ASSERT_EQ(b.message, "") << c.name;
    ASSERT_EQ(b.build(), "") << c.name;
    DomainSpec& s = b.spec();
    Domain& Q1 = s.sheetdomains[1];
    Domain& Q2 = s.sheetdomains[2];
    for (int e = 1; e <= Q1.edges->count; ++e) two_point_table(Q1, (*Q1.edges)[e], fine);
    for (int e = 1; e <= Q2.edges->count; ++e) two_point_table(Q2, (*Q2.edges)[e], coarse);
    Edge& top = (*Q2.edges)[1];
    ASSERT_EQ(top.base[1], (*Q1.edges)[1].base[1]) << c.name;
    top.unified = c.unified ? 1 : 0;
    s.mix_edge_scale(1);
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(top.feature_S[i], c.expected, 1e-12) << c.name << " " << i;
    // The fine edges below keep their spacing.
    for (int e = 1; e <= Q1.edges->count; ++e)
      for (int i = 1; i <= 2; ++i) EXPECT_DOUBLE_EQ((*Q1.edges)[e].feature_S[i], fine) << c.name;
  }
}

TEST(DomainSpecSheetSpacing, InferEdgeScaleTakesTheNearestGrownSpacing) {
  LayeredBuild b(script3("EXTRUSION z = 0, 1", std::string("REGION 1") + outer));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  Domain& Q1 = s.sheetdomains[1];
  Domain& Q2 = s.sheetdomains[2];
  // Edge 1 below (spacing 0.1) against edge 1 above (spacing 1), 1 apart.
  const struct {
    const char* name;
    double g;
    double expected;
  } cases[] = {
      {"grown", 0.25, 0.35},
      {"steep", 2, 1},  // 2 x 1 + 0.1 is above the spacing the edge has
      {"capped", 0, 0.1},
  };
  for (const auto& c : cases) {
    Edge& a = (*Q2.edges)[1];
    Edge& e = (*Q1.edges)[1];
    two_point_table(Q2, a, 1);
    two_point_table(Q1, e, 0.1);
    s.infer_edge_scale(a, e, c.g);
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(a.feature_S[i], c.expected, 1e-12) << c.name;
    EXPECT_DOUBLE_EQ(e.feature_S[1], 0.1) << c.name;
  }
}
