// Regions: creation, copying and the print.
#include "domain/Region.h"

#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "support/PrintCapture.h"

namespace {

TEST(Region, BaseDefaultsToOwnNumberAndCopyKeepsTheListedFields) {
  // Regions count from 1, and add_region returns the new region's number. A base of 0 stands for
  // the region itself, so the first gets base 1, while the second keeps the base 1 and layer 3 it
  // was given.
  RegionList list;
  EXPECT_EQ(list.add_region(includereg, 0, 0), 1);
  EXPECT_EQ(list[1].base_region, 1);
  EXPECT_EQ(list.add_region(voidreg, 1, 3), 2);
  Region& s = list[2];
  s.name.assign_text("core");
  s.tag = 5;
  s.material = 2;
  s.loops.push(4);
  s.varactive.push(1);
  const Region& c = list[list.copy_region(2)];
  EXPECT_EQ(c.number, 3);
  EXPECT_EQ(c.kind, voidreg);
  EXPECT_EQ(c.base_region, 1);
  EXPECT_EQ(c.layer, 3);
  EXPECT_EQ(c.tag, 5);
  EXPECT_EQ(c.loops[1], 4);
  EXPECT_EQ(c.varactive.length, 1);
  // Material and name are not carried over: the source holds 2 and "core", the copy starts with 0
  // and an empty name.
  EXPECT_EQ(c.material, 0);
  EXPECT_EQ(c.name.length(), 0);
}

TEST(Region, Print) {
  Domain d;
  d.dimension = 2;
  RegionList list;
  list.add_region(excludereg, 0, 0);
  list[1].tag = 1;
  list[1].name.assign_text("hole");
  // The whole output is compared, so empty lists must print no heading of their own.
  EXPECT_EQ(captured([&](FILE* f) { list[1].print(f, d); }),
            "2D Region    1 Tag=1, Layer=0, Base Region=1 excludereg, name=hole\n");
  list[1].loops.push(3);
  list[1].spaces.push(2);
  const std::string text = captured([&](FILE* f) { list[1].print(f, d); });
  EXPECT_NE(text.find("               Loops:"), std::string::npos) << text;
  EXPECT_NE(text.find("               Spaces:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Faces:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Explicit"), std::string::npos) << text;
}

}  // namespace
