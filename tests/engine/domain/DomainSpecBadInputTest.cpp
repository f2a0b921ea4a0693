// Bad layered scripts that the 3D domain build refuses: the exact text of each refusal and the
// script position it points at (the statement of the surface to look at); and bad extrusions
// taken through the whole mesh driver, each ending in a sound mesh or a located error.
#include <gtest/gtest.h>

#include <string>

#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "support/CompMeshTets.h"
#include "support/LayeredBuild.h"
#include "support/Raised.h"

namespace {

std::string script3(const std::string& extrusion, const std::string& boundaries) {
  return "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n" + extrusion +
         "\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE " + boundaries + "\nEND";
}

}  // namespace

TEST(DomainSpecBadInput, RefusedBuildsGiveTheirTextAtTheSurfaceToLookAt) {
  // Line 4 is the EXTRUSION statement: in "PERIODIC EXTRUSION z = 0, 1" surface 2 is at column
  // 27, in "... z = 0, 1, 2" surface 3 is at column 30; in "EXTRUSION z = 0, 1" surface 2 is at
  // column 18.
  const struct {
    const char* what;
    const char* extrusion;
    const char* boundaries;
    const char* expected;
  } cases[] = {
      // The top sheet alone is split at (0.5,0): its loop has five edges, the bottom's four.
      {"loop lengths", "PERIODIC EXTRUSION z = 0, 1", "NODE POINT (0.5,0,1)",
       "category 100: Line 4 Col 27: Periodic top and bottom surface meshes don't match!\nTry a larger NGRID."},
      // The bottom sheet alone is split: the same text, at the same (top) surface.
      {"bottom split", "PERIODIC EXTRUSION z = 0, 1", "NODE POINT (0.5,0,0)",
       "category 100: Line 4 Col 27: Periodic top and bottom surface meshes don't match!\nTry a larger NGRID."},
      // A region on the top surface only: the sheets have different region counts.
      {"region counts", "PERIODIC EXTRUSION z = 0, 1, 2",
       "LIMITED REGION 2 SURFACE 3 START(0.2,0.2) LINE TO (0.4,0.2) TO (0.4,0.4) TO CLOSE",
       "category 100: Line 4 Col 30: Periodic top and bottom surface meshes don't match!\nTry a larger NGRID."},
      // One region on each end surface: region 2 of the top and of the bottom derive from
      // different script regions.
      {"regions", "PERIODIC EXTRUSION z = 0, 1, 2",
       "LIMITED REGION 2 SURFACE 3 START(0.2,0.2) LINE TO (0.4,0.2) TO (0.4,0.4) TO CLOSE "
       "LIMITED REGION 3 SURFACE 1 START(0.6,0.6) LINE TO (0.8,0.6) TO (0.8,0.8) TO CLOSE",
       "category 100: Line 4 Col 30: Periodic top and bottom surfaces don't match!\n"
       "Bottom region 2 derives from specification region 3\nTop region 2 derives from specification region 2\n"},
      // The top split on side 1 and the bottom on side 3: five edges each, out of step.
      {"edges", "PERIODIC EXTRUSION z = 0, 1", "NODE POINT (0.5,0,1) NODE POINT (0.5,1,0)",
       "category 100: Line 4 Col 27: Periodic top and bottom surfaces don't match!\n"
       "Bottom edge 2 derives from specification edge 2\nTop edge 6 derives from specification edge 1"},
      // A surface region reaching past the body: on surface 2 the side x = 1 of the layer
      // below lies inside region 2, so no edge of that sheet covers the sidewall's top.
      {"sidewall trace", "EXTRUSION z = 0, 1",
       "LIMITED REGION 2 SURFACE 2 START(0.5,0) LINE TO (1.5,0) TO (1.5,1) TO (0.5,1) TO CLOSE",
       "category 100: Line 4 Col 18: Failed Tracing Boundary of Sidewall\non Layer 1 Surface 2 Segment 2\n"},
  };
  for (const auto& c : cases) {
    LayeredBuild b(script3(c.extrusion, c.boundaries));
    ASSERT_EQ(b.message, "") << c.what;
    EXPECT_EQ(b.build(), c.expected) << c.what;
  }
}

TEST(DomainSpecBadInput, MatchingPeriodicEndsStillBuild) {
  // The same split on both end surfaces, and a region of the one layer (on both its end surfaces): the ends still
  // pair, so none of the texts above is a false alarm.
  const char* cases[] = {
      "NODE POINT (0.5,0,0) NODE POINT (0.5,0,1)",
      "LIMITED REGION 2 LAYER 1 START(0.2,0.2) LINE TO (0.4,0.2) TO (0.4,0.4) TO CLOSE",
  };
  for (const char* c : cases) {
    LayeredBuild b(script3("PERIODIC EXTRUSION z = 0, 1", c));
    ASSERT_EQ(b.message, "") << c;
    EXPECT_EQ(b.build(), "") << c;
  }
}

TEST(DomainSpecBadInput, ARegionNumberBeyondTheDomainIsRefusedAtItsJoint) {
  // A joint whose region list names a region D3 does not have: the layers' regions were
  // overlaid wrongly, and the text points at the joint's own statement.
  LayeredBuild b(script3("EXTRUSION z = 0, 1", ""));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  Domain& D3 = b.d3();
  Joint& J = (*D3.joints)[1];
  LVector regions;
  for (int k = 1; k <= J.regions.length; ++k) regions.push(J.regions[k]);
  regions.push(D3.regions->count + 1);
  const std::string text = raised([&] { DomainSpec::test_reglist(D3, regions, "Joint", 1, J.where); });
  EXPECT_NE(text.find("Joint 1 has referenced an illegal Region number.\nThis may indicate improper "
                      "overlaying of regions."),
            std::string::npos)
      << text;
  EXPECT_EQ(text.rfind("category 100: Line ", 0), 0u) << text;
  // The regions it does have are accepted, and report whether one of them is live.
  EXPECT_TRUE(DomainSpec::test_reglist(D3, J.regions, "Joint", 1, J.where));
}

TEST(DomainSpecBadInput, ASidewallWithTwoLoopsStopsTheBrickSearch) {
  // Every sidewall is one quadrilateral loop; a second loop on one is an internal fault.
  LayeredBuild b(script3("EXTRUSION z = 0, 1", ""));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  Domain& D3 = b.d3();
  int side = 0;
  for (int f = 1; f <= D3.faces->count && !side; ++f)
    if ((*D3.faces)[f].kind == sidewall_face) side = f;
  ASSERT_GT(side, 0);
  Face& F = (*D3.faces)[side];
  F.loops.push(F.loops[1]);
  const std::string text = raised([&] { b.spec().find_bricks(1); });
  EXPECT_NE(text.find("Multi-loop Sidewall"), std::string::npos) << text;
}

TEST(DomainSpecBadInput, BadExtrusionsEndInASoundMeshOrALocatedError) {
  // Each script runs the whole mesh driver as a batch run does: it is refused with the text
  // given (a parse error names the statement of the surface to look at), or it gives a mesh
  // that passes the grid check with every tetrahedron positive and the volume that is left
  // once the layers of no thickness are pinched out.
  const struct {
    const char* what;
    const char* extrusion;
    const char* boundaries;
    const char* expected;  // "" for a mesh
    double volume;
    int pinched;  // a layer left without cells (0: none)
  } cases[] = {
      // The top dips below the bottom over x < 0.5: the joints at x = 0 are crossed too.
      {"crossed at joints", "EXTRUSION z = 0, x - 0.5", "",
       "category 100: Line 4 Col 18: Surfaces 1 and 2 are crossed at (0.03125,0)\n"
       "You should split this region into merged and unmerged subregions\n",
       0, 0},
      // A bowl below the bottom only inside the square: every joint and side stays apart.
      {"crossed inside", "EXTRUSION z = 0, 0.4*((x - 0.5)^2 + (y - 0.5)^2) - 0.02", "",
       "category 100: Line 4 Col 18: Surfaces 1 and 2 are crossed at (0.425105,0.71027)\n", 0, 0},
      {"no thickness", "EXTRUSION z = 0, 0", "", "category 100: Domain is Empty!", 0, 0},
      {"thinner than the fuzz", "EXTRUSION z = 0, 1e-10", "", "category 100: Domain is Empty!", 0, 0},
      // A layer of no thickness, or of less than the fuzz, among others is pinched out; the
      // rest is meshed.
      {"zero layer among others", "EXTRUSION z = 0, 1, 1, 2", "", "", 2, 2},
      {"thin layer among others", "EXTRUSION z = 0, 1, 1 + 1e-10", "", "", 1, 2},
      // Region 2 (x < 0.5) merged in layer 2: there surface 3 is surface 2, which 2x meets at
      // x = 0.5, so layer 2 is the wedge over x > 0.5 alone.
      {"merged in part", "EXTRUSION z = 0, 1, 2*x",
       "REGION 2 LAYER 2 MERGE START(0,0) LINE TO (0.5,0) TO (0.5,1) TO (0,1) TO CLOSE", "", 1.25, 0},
      // Region 2 merged in layer 2 where surface 3 is a unit above surface 2: surface 3
      // would step down at region 2's sides.
      {"merged with a step", "EXTRUSION z = 0, 1, 2",
       "REGION 2 LAYER 2 MERGE START(0.25,0.25) LINE TO (0.75,0.25) TO (0.75,0.75) TO (0.25,0.75) TO CLOSE",
       "category 100: Line 4 Col 21: Surface 3 is discontinuous at (0.5,0.25) Z=2 <> 1, Err=1\n", 0, 0},
      // Region 2 in layer 1 only: layer 2 is region 1 over all of the square.
      {"limited to one layer", "EXTRUSION z = 0, 1, 2",
       "LIMITED REGION 2 LAYER 1 START(0.25,0.25) LINE TO (0.75,0.25) TO (0.75,0.75) TO (0.25,0.75) TO CLOSE", "",
       2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LayeredBuild b(script3(c.extrusion, c.boundaries));
    ASSERT_EQ(b.message, "");
    // As in a batch run: the reports that would pause stop the run.
    b.problem().quiet = true;
    const std::string error = b.drive();
    if (*c.expected) {
      EXPECT_EQ(error, c.expected);
      if (b.mesh3) {
        EXPECT_EQ(b.mesh3->ncells, 0);
      }
      continue;
    }
    EXPECT_EQ(error, "");
    if (!error.empty()) continue;
    CompMesh& m = *b.mesh3;
    EXPECT_EQ(m.check_mesh("GRID_3D", 0x13F, 0), "");
    int inverted = 0, in_pinched = 0;
    for (int k = 1; k <= m.ncells; ++k) {
      if (!m.cell_live(k)) continue;
      if (!(mesh_volume_of(m, k) > 0)) ++inverted;
      if ((*b.d3().regions)[m.cellreg[k]].layer == c.pinched) ++in_pinched;
    }
    EXPECT_EQ(inverted, 0);
    EXPECT_EQ(in_pinched, 0) << "cells in layer " << c.pinched;
    EXPECT_NEAR(mesh_volume(m), c.volume, 1e-12);
  }
}
