// Point location in 2D domains, region boxes, name and tag lookups, labels and the domain
// listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "domain/DomainList.h"
#include "support/PolygonDomain.h"
#include "support/PrintCapture.h"

namespace {

TEST(DomainRegions, UnitSquareInsideOnTheBoundaryAndOutside) {
  PolygonDomain d;
  const int r = d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // The wanted value is 1 inside, 0 on the boundary and -1 outside. The last point, x = -0.0005,
  // still lies within the region's box, which begins at -0.001, so the box cannot rule it out and
  // the edges have to.
  struct Case { double x, y; int want; };
  // A point on a horizontal edge is counted through the edge's joints: it is not outside.
  const Case cases[] = {{0.5, 0.5, 1}, {1, 0.5, 0}, {2, 0.5, -1}, {0, 0, 0},
                        {0.5, 1, 1},   {0.999, 0.001, 1}, {-0.0005, 0.5, -1}};
  for (const Case& k : cases) EXPECT_EQ(d.domain.test_region({k.x, k.y, 0}, r), k.want) << k.x << " " << k.y;
  // The box is wider than the square by 0.001 on each side. Entry 0 is the lowest x and entry 4
  // the highest y.
  EXPECT_NEAR(d.regions[r].box[0], -0.001, 1e-15);
  EXPECT_NEAR(d.regions[r].box[4], 1.001, 1e-15);
}

TEST(DomainRegions, ASharedEdgeBelongsToTheLaterRegionAndExclusionsWin) {
  PolygonDomain d;
  d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // These three squares only take up the numbers 2 to 4, so that the right-hand neighbour of
  // region 1 is region 5 and not simply the next one.
  d.polygon({{5, 5}, {6, 5}, {6, 6}, {5, 6}});
  d.polygon({{7, 7}, {8, 7}, {8, 8}, {7, 8}});
  d.polygon({{8, 8}, {9, 8}, {9, 9}, {8, 9}});
  const int five = d.polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
  ASSERT_EQ(five, 5);
  // The point lies on the edge shared by regions 1 and 5, and the higher number wins.
  EXPECT_EQ(d.domain.find_region({1, 0.5, 0}), 5);
  EXPECT_EQ(d.domain.find_region(0.5, 0.5), 1);
  EXPECT_EQ(d.domain.find_region({3, 0.5, 0}), 0);
  // A hole in region 5.
  const int hole = d.polygon({{1.4, 0.4}, {1.6, 0.4}, {1.6, 0.6}, {1.4, 0.6}}, excludereg);
  // find_region takes account of the hole through the excluded list, so the region has to be
  // entered there as well. Only points strictly inside it are lost to region 5.
  d.domain.excluded.push(hole);
  EXPECT_EQ(d.domain.find_region({1.5, 0.5, 0}), 0);
  EXPECT_EQ(d.domain.find_region({1.4, 0.5, 0}), 5);  // on the hole's boundary
  EXPECT_EQ(d.domain.exclude_point({1.4, 0.5, 0}), 0);
  EXPECT_EQ(d.domain.exclude_point({3, 3, 0}), -1);
  // The retry form finds the region a little to the right on its second try.
  EXPECT_EQ(d.domain.find_region({-0.01, 0.5, 0}, 0.02, 0.02), 1);
  EXPECT_EQ(d.domain.find_region({-0.5, 0.5, 0}, 0.02, 0.02), 0);
}

TEST(DomainRegions, NamesIgnoreCaseAndTagsFallBackToBaseAndNumber) {
  PolygonDomain d;
  d.domain.regionnames.push_text("");
  d.domain.regionnames.push_text("Core");
  // The answer is the position in the list, counted from 1. Layer names are kept in a list of
  // their own, so the same word is not found there.
  EXPECT_EQ(d.domain.find_region_name(BString("CORE")), 2);
  EXPECT_EQ(d.domain.find_region_name(BString("")), 0);
  EXPECT_EQ(d.domain.find_layer_name(BString("core")), 0);
  const int a = d.regions.add_region(includereg, 0, 0);
  const int b = d.regions.add_region(featurereg, 0, 0);
  const int c = d.regions.add_region(includereg, a, 0);
  d.regions[c].tag = 7;
  // The tag 7 belongs to c alone. Looking up the number of a gives a and not c, although c was
  // added with a as its base.
  EXPECT_EQ(d.domain.find_region_tag(nullptr, 7), c);
  EXPECT_EQ(d.domain.find_region_tag(nullptr, a), a);  // its own base region
  d.regions[a].base_region = 9;
  d.regions[c].base_region = 9;
  // Both a and c now have base region 9, and the one with the lower number is returned.
  EXPECT_EQ(d.domain.find_region_tag(nullptr, 9), a);
  EXPECT_EQ(d.domain.find_region_tag(nullptr, b), b);  // its base region is itself
  d.regions[b].base_region = 4;
  EXPECT_EQ(d.domain.find_region_tag(nullptr, b), 0);  // a feature region by number only
  EXPECT_EQ(d.domain.find_region_tag(nullptr, 11), 0);
}

TEST(DomainRegions, RegionLabelsNameLayerAndRegion) {
  PolygonDomain d;
  // The region lies in layer 2, but a label in two dimensions leaves the layer out. It appears
  // once the dimension is 3.
  const int r = d.regions.add_region(includereg, 0, 2);
  d.regions[r].name.assign_text("Core");
  BString text;
  d.domain.region_label(text, r);
  EXPECT_STREQ(text.c_str(), " Region 1('Core')");
  d.domain.dimension = 3;
  d.domain.layernames.push_text("base");
  d.domain.layernames.push_text("top");
  d.domain.region_label(text, r);
  EXPECT_STREQ(text.c_str(), "Layer 2('top') Region 1('Core')");
  d.regions[r].tag = 4;
  d.regions[r].name.assign_text("");
  // The third argument replaces the region's own layer, so 3 is printed and not 2. Only two layer
  // names exist, so no name follows, and the tag 4 stands in place of the region number 1.
  d.domain.region_label(text, r, 3);
  EXPECT_STREQ(text.c_str(), "Layer 3   Region 4");
}

TEST(DomainRegions, TheListingOfATwoDimensionalDomain) {
  PolygonDomain d;
  d.joints.add_joint({0, 0, 0}, 0);
  d.domain.tolerances.bounds.include(0, 0);
  d.domain.tolerances.bounds.include(2, 1);
  // Only x and y were included above, so z is set by hand to make the listing print bounds from
  // (0,0,0) to (2,1,0).
  d.domain.tolerances.bounds.zmin = d.domain.tolerances.bounds.zmax = 0;
  const std::string text = captured([&](FILE* f) { d.domain.print_domain(f, "Domain", "after build"); });
  // The listing contains the domain's address, which changes from run to run, so it is masked
  // before the text is compared.
  const std::string masked = std::regex_replace(text, std::regex("@0x[0-9a-f]+"), "@ADDR");
  EXPECT_EQ(masked.substr(0, masked.find("Bounds")),
            "Domain after build 2D DOMAIN @ADDR has     0 Regions,     0 Loops,     0 Faces,     0 "
            "Edges,     1 Joints, 0 Periodics,  \n");
  EXPECT_NE(masked.find("Bounds (0,0,0) (2,1,0)\n\n"), std::string::npos);
  EXPECT_EQ(masked.find("Extrusion Surface"), std::string::npos);
}

TEST(DomainRegions, TheListNamesItsSurfaces) {
  PolygonDomain d;
  d.domain.sheetnames.push_text("bottom");
  d.domain.sheetnames.push_text("lid");
  // One layer lies between two surfaces, so the listing prints it after the first surface and
  // nothing after the last.
  d.domain.layernames.push_text("slab");
  const std::string text = captured([&](FILE* f) { d.domain.print_domain(f, "", ""); });
  EXPECT_NE(text.find("Extrusion Surface 1 bottom \n          Layer     slab  \nExtrusion Surface 2 lid    \n\n"),
            std::string::npos)
      << text;
}

TEST(DomainRegions, AShortCopyTakesTheHeaderOnly) {
  PolygonDomain a, b;
  a.polygon({{0, 0}, {1, 0}, {1, 1}});
  a.domain.maxfeature = 0.25;
  // The value 5 differs from the 2 that a new entry of DomainList starts with, so a copy that
  // skipped this field would show.
  a.domain.featurepasses = 5;
  a.domain.tolerances.fuzz = 1e-7;
  b.domain.sheetnames.push_text("s1");
  b.domain.short_copy(a.domain);
  EXPECT_EQ(b.domain.maxfeature, 0.25);
  EXPECT_EQ(b.domain.featurepasses, 5);
  EXPECT_EQ(b.domain.tolerances.fuzz, 1e-7);
  EXPECT_EQ(b.domain.sheetcount, 1);
  // The triangle in a has joints, but a short copy does not bring them along.
  EXPECT_EQ(b.joints.count, 0);
}

TEST(DomainList, GrowsByThirtyTwo) {
  DomainList list;
  for (int i = 1; i <= 32; ++i) EXPECT_EQ(list.add_domain(nullptr), i);
  EXPECT_EQ(list.capacity, 32);
  // Entry 33 is the first one beyond the initial 32 and forces the list to grow. add_domain
  // returns the entry's number, counted from 1, which is also its index.
  EXPECT_EQ(list.add_domain(nullptr), 33);
  EXPECT_EQ(list.capacity, 64);
  EXPECT_EQ(list[33].featurepasses, 2);
  list.release();
  EXPECT_EQ(list.count, 0);
}

}  // namespace
