// Periodic transforms from mapping expressions, image joints, equal sizes across periodic
// edges, joint qualification, JUMP maps, boundary-condition maps and materials.
// The symbolic fixture first: its evaluator names operators that geometry headers also name.
#include "support/SymbolicFixture.h"
#include "support/PointEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "domain/BCTable.h"
#include "support/PolygonDomain.h"
#include "support/Raised.h"

namespace {

using namespace tb;


// Fixture that joins a polygon domain to a symbolic problem and a point evaluator. Tests of
// transforms add a map as expression trees and then call get_periodic_transforms, which fills
// warp_to and warp_from; until that call the matrices do not reflect the expressions.
struct Maps : ::testing::Test {
  SymbolicFixture symbolic;
  PolygonDomain d;
  PointEvaluator ev;
  void SetUp() override { d.domain.problem = &symbolic.problem; }
  // Leaving z out gives a map of two components, the usual form in two dimensions. The returned
  // reference is to the entry in the domain's own list, so results written there can be read
  // through it.
  Periodic& map(Tree* x, Tree* y, Tree* z = nullptr) {
    Periodic& m = d.domain.maps[periodic_list::one_more(d.domain.maps)];
    m.number = d.domain.map_count();
    m.pmap = Tree::make(x, y, z);
    return m;
  }
};

TEST_F(Maps, ATranslationAndItsInverse) {
  Periodic& m = map(add(coord(1), num(10)), coord(2));
  d.domain.get_periodic_transforms(2, &ev);
  // The first three columns hold the linear part and the fourth the offset: x + 10 gives the row
  // {1, 0, 0, 10}.
  const double want[3][4] = {{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.warp_to.m[r][c], want[r][c]) << r << c;
  EXPECT_EQ(m.warp_from.m[0][3], -10);
  EXPECT_EQ(m.warp_from.m[1][3], 0);
  const int a = d.joint(1, 2), b = d.joint(11, 2);
  DPoint3 image;
  // The joint at (1,2) maps to (11,2), where b stands, and image receives that mapped position.
  EXPECT_EQ(d.domain.periodic_joint(a, 1, image), b);
  EXPECT_EQ(image.x, 11);
  // The joint b would map to (21,2), where there is no joint. The lookup answers 0 and raises
  // nothing, unlike the pairing of periodic joints.
  EXPECT_EQ(d.domain.periodic_joint(b, 1, image), 0);
}

TEST_F(Maps, ReflectionsAreInvertibleProjectionsAndCurvedMapsAreNot) {
  // Swapping x and y is its own inverse, so warp_from has a 1 off the diagonal too.
  Periodic& m = map(coord(2), coord(1));
  d.domain.get_periodic_transforms(2, &ev);
  EXPECT_EQ(m.warp_from.m[0][1], 1);
  // Each bad map gets a domain of its own, so that the call meets only the map under test.
  PolygonDomain other;
  other.domain.problem = &symbolic.problem;
  Periodic& flat = other.domain.maps[periodic_list::one_more(other.domain.maps)];
  // The map (x, 0) sends all points with the same x to one place, so y cannot be recovered and no
  // inverse exists.
  flat.pmap = Tree::make(coord(1), num(0), nullptr);
  // A tree made here has no script position, so the located error is relayed as a run error.
  EXPECT_EQ(raised([&] { other.domain.get_periodic_transforms(2, &ev); }),
            "Error: Periodic Boundary Transformation is Singular\nTransformations must be invertible\n");
  PolygonDomain curved;
  curved.domain.problem = &symbolic.problem;
  Periodic& bent = curved.domain.maps[periodic_list::one_more(curved.domain.maps)];
  bent.pmap = Tree::make(mul(coord(1), coord(1)), coord(2), nullptr);
  EXPECT_EQ(raised([&] { curved.domain.get_periodic_transforms(2, &ev); }),
            "Error: Periodic Boundary Transformation is not Affine\nTransformations must be linear\n");
}

TEST_F(Maps, MapsWithoutAnEvaluatorAreRefusedNotDereferenced) {
  map(add(coord(1), num(1)), coord(2));
  EXPECT_EQ(raised([&] { d.domain.get_periodic_transforms(2, nullptr); }),
            "Error: Periodic maps need the problem's evaluator\n");
}

// With no z expression, the third row must become that of z itself. A row of zeros there would
// make the matrix singular, and the map could not be inverted.
TEST_F(Maps, ATwoComponentMapInThreeDimensionsKeepsZ) {
  Periodic& m = map(add(coord(1), num(1)), coord(2));
  d.domain.get_periodic_transforms(3, &ev);
  EXPECT_EQ(m.warp_to.m[0][2], 0);
  EXPECT_EQ(m.warp_to.m[1][2], 0);
  EXPECT_EQ(m.warp_to.m[2][2], 1);
  EXPECT_EQ(m.warp_to.m[0][3], 1);
}

TEST_F(Maps, MixingEqualisesPeriodicEdgesButNotZMaps) {
  Periodic& m = map(add(coord(1), num(10)), coord(2));
  d.domain.get_periodic_transforms(2, &ev);
  const int master = d.edges.make_line_edge(d.joint(0, 0), d.joint(0, 1), d.domain.tolerances, BString());
  const int image = d.edges.make_line_edge(d.joint(10, 0), d.joint(10, 1), d.domain.tolerances, BString());
  for (int e : {master, image})
    for (double s : {0.0, 0.5, 1.0}) {
      // The three vectors are filled in step, so one index means the same sample in each of them.
      // Samples of master and image lie 10 apart in x, just as the map takes one edge onto the
      // other.
      d.edges[e].feature_D.push(s);
      d.edges[e].feature_S.push(e == master ? 0.5 : 0.1);
      d.edges[e].feature_points.push(DPoint3{e == master ? 0.0 : 10.0, s, 0});
    }
  // The pair is entered by hand, so mixing is tested without the edge pairing.
  m.edgepairs.insert(master, image);
  // A nonzero flag exempts the map from mixing. This run must come first, because the run with
  // flag 0 overwrites the sizes in place: 0.5 and 0.1 both become 0.1, the smaller.
  m.flag = 1;
  d.domain.mix_periodics();
  EXPECT_EQ(d.edges[master].feature_S[2], 0.5);
  m.flag = 0;
  d.domain.mix_periodics();
  EXPECT_EQ(d.edges[master].feature_S[2], 0.1);
  EXPECT_EQ(d.edges[image].feature_S[2], 0.1);
}

TEST_F(Maps, QualifiedJointsAndFixedPoints) {
  d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // No edge uses this joint, so qualification leaves it not alive, while the corners of the square
  // are alive.
  const int loose = d.joints.add_joint({5, 5, 0}, 0);
  d.domain.qualify_joints();
  EXPECT_EQ(d.joints[1].alive, 1);
  EXPECT_EQ(d.joints[loose].alive, 0);
  const int fixed = d.joints.add_joint({0.5, 0.5, 0}, 0);
  // This point has no edge either, but it lies inside the square, so being a fixed point is enough
  // to keep it alive. The loose joint at (5,5) has the same flag and lies outside, which is an
  // error located at its own line.
  d.joints[fixed].flags |= joint_fixpoint;
  d.joints[loose].flags |= joint_fixpoint;
  d.joints[loose].where.start_line = 8;
  EXPECT_EQ(raised([&] { d.domain.qualify_joints(); }),
            "category 100: Line 8 Col 0: Fixed Point is Outside Domain!\nClick 'Controls|Domain Review' to examine domain.");
  EXPECT_EQ(d.joints[fixed].alive, 1);
}

TEST_F(Maps, JumpsOnInnerEdgesAreListedAndOuterOnesRefused) {
  const int left = d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // This square closes along (1,1) to (1,0), the first square's edge 2 walked backwards. The edge
  // is reused, and so it has a region on both sides.
  d.polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
  (void)left;
  BCTable table;
  NVector set;
  set.resize(1, -1);
  // The slot index is the variable number: slot 1 holds the table entry for variable 1. find_set
  // then turns the whole vector into the one number that an edge stores as its bcset.
  set[1] = static_cast<uint16_t>(table.find_or_add_entry(num(1), bc_contact, 1, 0));
  const int jump = table.find_set(set);
  // Edge 2 runs (1,0)-(1,1), shared by both squares.
  ASSERT_NE(d.edges[2].left_region, 0);
  ASSERT_NE(d.edges[2].right_region, 0);
  d.edges[2].bcset = jump;
  d.domain.map_jumps2(table, 1);
  // The second call shows that mapping can be repeated: the edge is still listed once.
  d.domain.map_jumps2(table, 1);
  EXPECT_TRUE(d.edges[2].flags & edge_jump);
  EXPECT_EQ(d.domain.jumpedges.length, 1);
  // Edge 1 is the bottom of the first square and has a region on one side only, so there is
  // nothing to jump to.
  d.edges[1].bcset = jump;
  d.edges[1].where.start_line = 4;
  EXPECT_EQ(raised([&] { d.domain.map_jumps2(table, 1); }),
            "category 100: Line 4 Col 0: JUMP condition on exterior boundary");
}

TEST_F(Maps, JointSetsMergeTheirEdgesAndLogConflicts) {
  d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  BCTable table;
  NVector a, b;
  a.resize(1, -1);
  b.resize(1, -1);
  a[1] = static_cast<uint16_t>(table.find_or_add_entry(num(0), bc_value, 1, 0));
  b[1] = static_cast<uint16_t>(table.find_or_add_entry(num(1), bc_value, 1, 0));
  // Edges 1 and 2 meet at joint 2, the corner (1,0), and give variable 1 the values 0 and 1.
  // joint_bcs only logs this conflict and still gives the joint a set, whereas bc_conflict, called
  // at the end, raises an error.
  d.edges[1].bcset = table.find_set(a);
  d.edges[2].bcset = table.find_set(b);
  std::string log;
  EXPECT_EQ(raised([&] { d.domain.joint_bcs(table, 1); }, &log), "");
  EXPECT_NE(log.find("Joint 2: BC conflict for variable 1 with edge"), std::string::npos) << log;
  EXPECT_NE(d.joints[2].bcset, 0);
  EXPECT_EQ(d.domain.find_joint_bc(1, 1, table), a[1]);  // joint 1 meets edge 1 and edge 4
  EXPECT_EQ(d.domain.find_surf_bc(0, 1, table), 0);
  EXPECT_EQ(d.domain.find_surf_bc(2, 1, table), b[1]);
  EXPECT_EQ(raised([&] { d.domain.bc_conflict(3, TextLoc()); }),
            "category 100: Line 0 Col 0: Domain Boundary Condition Conflict!\nMore than one definition of "
            "the BC\nfor variable 3 at a point or on a boundary.");
}

TEST_F(Maps, MaterialsGroupRegionsTheEquationsCannotTellApart) {
  // The index k starts at 0 and regions at 1, so k == 2 makes region 3 the excluded one. It gets
  // no material, hence its 0 in matmap.
  for (int k = 0; k < 4; ++k) d.regions.add_region(k == 2 ? excludereg : includereg, 0, 0);
  const int q = symbolic.define("Q", num(1));
  for (int r = 1; r <= 4; ++r) {
    d.regions[r].varactive.resize(1, -1);
    d.regions[r].varactive[1] = 1;
  }
  d.domain.sort_materials(&symbolic.formulas.params);
  EXPECT_EQ(d.domain.nmaterials, 1);
  EXPECT_EQ(d.domain.matmap[3], 0);
  EXPECT_EQ(d.domain.matmap[4], 1);
  symbolic.formulas.params.define(q, 4, 0, num(2));  // region 4 has its own Q
  d.domain.sort_materials(&symbolic.formulas.params);
  EXPECT_EQ(d.domain.nmaterials, 2);
  EXPECT_EQ(d.regions[4].material, 2);
  // Region 2 now differs from region 1 in its active variables. Regions 1, 2 and 4 become
  // materials 1, 2 and 3, so region 4 loses the number 2 it had before: material numbers follow
  // region order and may change with each sort.
  d.regions[2].varactive[1] = 0;
  d.domain.sort_materials(&symbolic.formulas.params);
  EXPECT_EQ(d.domain.nmaterials, 3);
  EXPECT_EQ(d.regions[2].material, 2);
}

}  // namespace
