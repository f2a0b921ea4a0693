// Faces: region sides, copying and the print.
#include "domain/Face.h"

#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "support/PrintCapture.h"

namespace {

// Works on faces through their list, first the two region sides and then the copy and print.
// attach_region returns -1 for the first side, 1 for the second and 0 when both are taken; a
// region already attached gets its own side again, so 4, 4, 7, 7, 9 give -1, -1, 1, 1, 0 and leave
// 4 and 7 in place.
TEST(Face, AttachRegionFillsSidesAndRefusesAThird) {
  FaceList list;
  Face& f = list[list.add_face(surface_face)];
  EXPECT_EQ(f.attach_region(4), -1);
  EXPECT_EQ(f.attach_region(4), -1);
  EXPECT_EQ(f.attach_region(7), 1);
  EXPECT_EQ(f.attach_region(7), 1);
  EXPECT_EQ(f.attach_region(9), 0);
  EXPECT_EQ(f.regions[0], 4);
  EXPECT_EQ(f.regions[1], 7);
}

TEST(Face, CopyAndPrint) {
  Domain d;
  d.dimension = 3;
  FaceList list;
  Face& f = list[list.add_face(sidewall_face)];
  f.base = 3;
  f.layer = 2;
  f.regions[0] = 1;
  f.loops.push(5);
  f.loops.push(6);
  f.merge = 4;
  f.sheet_region = 8;
  f.curved = 1;
  const Face& c = list[list.copy_face(1)];
  EXPECT_EQ(c.merge, 0);
  EXPECT_EQ(c.sheet_region, 0);
  EXPECT_EQ(c.loops.length, 0);
  EXPECT_EQ(c.base, 3);
  EXPECT_EQ(captured([&](FILE* file) { list[1].print(file, d); }),
            "3D Face     1  BCSET=0 (Bedge  3) (layer    2) (regions=1,0)  (loops=5,6)  curve"
            "(MERGE 4)\n");
  // A kind without a name prints its number between question marks, and the copy's empty loop list
  // leaves out the loops part altogether.
  list[2].kind = 9;
  list[2].alive = 0;
  EXPECT_EQ(captured([&](FILE* file) { list[2].print(file, d); }),
            "3D Face     2  BCSET=0 (?9?) (regions=1,0)  curveDEAD\n");
}

}  // namespace
