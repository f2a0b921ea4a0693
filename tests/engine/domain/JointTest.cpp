// Joints: list growth, matching within the tolerances, copying, images and the print.
#include "domain/Joint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "domain/Domain.h"
#include "symbolic/Metric.h"
#include "support/PrintCapture.h"
#include "support/Raised.h"

namespace {

// The fixture gives a joint list its domain, whose feature passes and tolerances decide whether a
// point joins an existing joint or becomes a new one. at() sends a point in the plane z = 0
// through that search and returns the number of the joint found or made. The other tests add
// joints directly, change their fields and read them back by number, counting from 1.
struct Joints : ::testing::Test {
  Domain domain;
  JointList joints;
  void SetUp() override { joints.domain = &domain; }
  int at(double x, double y) { return joints.find_or_add({x, y, 0}, domain.tolerances, 0); }
};

// Axis joints revolve their given (axial, radius, angle) coordinates into place; a joint
// without an axis keeps its position whatever the coordinate system.
TEST_F(Joints, AxisJointsTakeTheirPositionFromTheRevolvedFrame) {
  // A quarter turn puts the whole radius into z and leaves a cosine that is only nearly 0 in
  // floating point, hence the 1e-15 margins below. Joint a, with radius 2, lands at (1, 0, 2) and
  // joint b at (0, 3, 2).
  const double quarter = std::acos(0.0);
  Metric about_x, about_y;
  about_x.kind = 7;  // XCYLINDER3: (x, radius, angle)
  about_y.kind = 8;  // YCYLINDER3: (radius, y, angle)
  const int a = joints.add_joint({1, 2, quarter}, 'x');
  const int b = joints.add_joint({2, 3, quarter}, 'y');
  const int c = joints.add_joint({1, 2, quarter}, 0);
  joints[a].to_cartesian(about_x);
  joints[b].to_cartesian(about_y);
  joints[c].to_cartesian(about_x);
  EXPECT_DOUBLE_EQ(joints[a].position.x, 1);
  EXPECT_NEAR(joints[a].position.y, 0, 1e-15);
  EXPECT_DOUBLE_EQ(joints[a].position.z, 2);
  EXPECT_NEAR(joints[b].position.x, 0, 1e-15);
  EXPECT_DOUBLE_EQ(joints[b].position.y, 3);
  EXPECT_DOUBLE_EQ(joints[b].position.z, 2);
  EXPECT_EQ(joints[c].position.x, 1);
  EXPECT_EQ(joints[c].position.y, 2);
  EXPECT_EQ(joints[c].position.z, quarter);
  // The given coordinates stay as the script gave them.
  EXPECT_EQ(joints[a].given.z, quarter);
}

TEST_F(Joints, ListGrowsByThirtyTwoAndNumbersRunOn) {
  for (int i = 1; i <= 32; ++i) EXPECT_EQ(joints.add_joint({double(i), 0, 0}, 0), i);
  EXPECT_EQ(joints.capacity, 32);
  EXPECT_EQ(joints.add_joint({33, 0, 0}, 0), 33);
  EXPECT_EQ(joints.capacity, 64);
  EXPECT_EQ(joints[33].number, 33);
  EXPECT_EQ(joints[33].base, 33);
  // Growing the list keeps the joints already in it.
  EXPECT_EQ(joints[1].position.x, 1);
  // The check is against the count, not the capacity: 34 would fit in the 64 slots but only 33
  // joints exist.
  EXPECT_EQ(raised([&] { joints[34]; }), "Error: Boundary record number out of range\n");
  EXPECT_EQ(raised([&] { joints[0]; }), "Error: Boundary record number out of range\n");
  joints.release();
  EXPECT_EQ(joints.count, 0);
}

TEST_F(Joints, FindOrAddMatchesWithinTheToleranceInclusively) {
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(1, 1), 2);  // the box is now of size 1: tolerance 1e-6
  // This is a reference, so the bounds test at the end sees the box as later calls have widened
  // it.
  const Tolerances& t = domain.tolerances;
  EXPECT_EQ(t.jointx, 1e-6);
  domain.tolerances.xmergedist = domain.tolerances.ymergedist = 0.25;
  domain.tolerances.zmergedist = 0.25;
  // The new merge distances take part in matching only after this call has worked them into the
  // joint tolerances.
  domain.tolerances.fit_to_size();
  // 1.25, 0.75 and 0.25 are exact in binary, so both differences equal the tolerance with no
  // rounding and the test really hits the limit.
  EXPECT_EQ(at(1.25, 0.75), 2);  // exactly the tolerance on both axes
  EXPECT_EQ(at(1.2500001, 1), 3);  // outside on x: a new joint, the box widened
  EXPECT_GT(t.bounds.xmax, 1.25);
  EXPECT_EQ(joints.count, 3);
}

TEST_F(Joints, NoFeaturePassesNoMerging) {
  // With no feature passes the search is skipped, so even a point equal to joint 1 becomes joint
  // 2.
  domain.featurepasses = 0;
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(0, 0), 2);
  domain.featurepasses = 5;
  EXPECT_EQ(at(0, 0), 1);  // the lowest number wins
}

TEST_F(Joints, ImagesTakeThreeSlots) {
  Joint& j = joints[joints.add_joint({0, 0, 0}, 0)];
  j.where = TextLoc(nullptr, 3, 7, 3, 9);
  // Map 0 means no image and takes no slot; with the repeated 4 also ignored, maps 4, 2 and 7 fill
  // the three slots in order of arrival.
  j.add_image(0);
  j.add_image(4);
  j.add_image(4);
  j.add_image(2);
  j.add_image(7);
  EXPECT_EQ(j.image(1), 4);
  EXPECT_EQ(j.image(2), 2);
  EXPECT_EQ(j.image(3), 7);
  // Asking beyond the last slot gives 0, the same answer as an empty slot.
  EXPECT_EQ(j.image(4), 0);
  EXPECT_EQ(raised([&] { j.add_image(9); }), "category 100: Line 3 Col 7: Too Many Periodic Images");
  // Held maps are looked for before the full slots count as an error.
  j.add_image(2);  // a known map is still fine
}

TEST_F(Joints, CopyTakesTheListedFieldsOnly) {
  Joint& s = joints[joints.add_joint({1, 2, 3}, 'x')];
  s.given = {1, 5, 0.5};
  s.bcset = 4;
  s.flags = joint_spline;
  s.images[0] = 2;
  s.pimage = 6;
  s.pimage_map = 2;
  s.edges.push(3);
  s.feature_size = 0.1;
  const int n = joints.copy_joint(1);
  const Joint& c = joints[n];
  EXPECT_EQ(c.axis, 'x');
  EXPECT_EQ(c.given.y, 5);
  EXPECT_EQ(c.bcset, 4);
  EXPECT_EQ(c.base, 1);
  EXPECT_EQ(c.flags, uint32_t(joint_spline));
  // The accessor counts from 1 and the array from 0, so image(1) reads images[0].
  EXPECT_EQ(c.image(1), 2);
  EXPECT_EQ(c.pimage, 6);
  // Edges and feature size stay behind, so the copy starts with an empty edge list and size 0.
  EXPECT_EQ(c.edges.length, 0);
  EXPECT_EQ(c.feature_size, 0);
}

TEST_F(Joints, Prints) {
  domain.dimension = 2;
  Joint& j = joints[joints.add_joint({1, 0.5, 0}, 0)];
  j.bcset = 3;
  j.flags = joint_fillet | joint_fixpoint;
  j.edges.push(1);
  j.edges.push(4);
  j.regions.push(2);
  const std::string live = captured([&](FILE* f) { j.print_joint(f, domain); });
  // Only the start and the tail are compared, which leaves the format of the coordinates between
  // them free.
  EXPECT_EQ(live.substr(0, 20), "2D Joint    1 (x,y,z");
  const size_t tail = live.find(" base=1 BCSET=3 fillet fixpoint\n              Edges=(1 4 ) "
                                "Regions=(2 )\n");
  EXPECT_NE(tail, std::string::npos) << live;
  Periodic& map = domain.maps[periodic_list::one_more(domain.maps)];
  map.number = 1;
  // The value 1 is this joint's number and the key 5 its partner, which the print shows as
  // pmaster=5(1), with the map number in brackets.
  map.jointpairs.insert(5, 1);
  j.add_image(1);
  j.add_image(2);  // beyond the map count: not printed
  j.pimage = 5;
  j.pimage_map = 1;
  const std::string mapped = captured([&](FILE* f) { j.print_joint(f, domain); });
  EXPECT_NE(mapped.find(" BCSET=3 pmaster=5(1) pimage=5(1) fillet"),
            std::string::npos)
      << mapped;
  j.alive = 0;
  const std::string dead = captured([&](FILE* f) { j.print_joint(f, domain); });
  // For a dead joint the text stops after the mark: no boundary condition, edges or regions
  // follow.
  EXPECT_EQ(dead.substr(dead.size() - 14), " base=1  DEAD\n");
}

}  // namespace
