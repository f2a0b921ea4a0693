// The OBJ reader on files written by independent tools (OpenSCAD solids exported as OBJ by
// assimp; tests/fixtures/obj/make-fixtures.sh and its VERSIONS): each surface gives its
// enclosed volume (outward triangles), its surface area and its box, one group, no object.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "domain/ReadOBJ.h"

namespace {

struct Measures {
  double volume = 0, area = 0;
  DPoint3 low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
};

Measures measured(const OBJData& r) {
  Measures m;
  for (int i = 1; i <= r.facelists.length; ++i)
    for (const LPoint3& t : r.facelists[i]) {
      const DPoint3 a = r.vertices[t.x], b = r.vertices[t.y], c = r.vertices[t.z];
      // Divergence theorem: the signed tetrahedra from the origin sum to the enclosed volume.
      m.volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                   a.z * (b.x * c.y - b.y * c.x)) / 6;
      const DPoint3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
      m.area += std::hypot(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x) / 2;
      for (const DPoint3& p : {a, b, c}) {
        m.low = {std::min(m.low.x, p.x), std::min(m.low.y, p.y), std::min(m.low.z, p.z)};
        m.high = {std::max(m.high.x, p.x), std::max(m.high.y, p.y), std::max(m.high.z, p.z)};
      }
    }
  return m;
}

TEST(ReadOBJFiles, ToolWrittenSolids) {
  const double n = 24, s = std::sin(std::numbers::pi / n);
  const double disc = n / 2 * std::sin(2 * std::numbers::pi / n);  // the 24-gon of radius 1
  const struct {
    const char* file;
    int triangles;
    double volume, area;
    DPoint3 low, high;
  } cases[] = {
      {"cube123.obj", 12, 6, 22, {0, 0, 0}, {1, 2, 3}},
      {"cylinder24.obj", 92, 2 * disc, 2 * disc + 2 * n * 2 * s, {-1, -1, 0}, {1, 1, 2}},
      {"touching_boxes.obj", 12, 2, 10, {0, 0, 0}, {2, 1, 1}},
  };
  for (const auto& c : cases) {
    OBJData r;
    const std::string path = std::string(FIXTURES_DIR) + "/obj/" + c.file;
    ASSERT_TRUE(ReadOBJ::read_obj(r, BString(path.c_str()), nullptr, TextLoc())) << r.error.c_str();
    ASSERT_EQ(r.facelists.length, 1) << c.file;
    EXPECT_EQ(r.facelists[1].length, c.triangles) << c.file;
    const Measures m = measured(r);
    // The tools print coordinates to about six digits.
    EXPECT_NEAR(m.volume, c.volume, 1e-5 * c.volume) << c.file;
    EXPECT_NEAR(m.area, c.area, 1e-5 * c.area) << c.file;
    EXPECT_NEAR(m.low.x, c.low.x, 1e-6) << c.file;
    EXPECT_NEAR(m.low.y, c.low.y, 1e-6) << c.file;
    EXPECT_NEAR(m.low.z, c.low.z, 1e-6) << c.file;
    EXPECT_NEAR(m.high.x, c.high.x, 1e-6) << c.file;
    EXPECT_NEAR(m.high.y, c.high.y, 1e-6) << c.file;
    EXPECT_NEAR(m.high.z, c.high.z, 1e-6) << c.file;
    ASSERT_EQ(r.groups.length(), 1);
    EXPECT_STREQ(r.groups[1].c_str(), "OpenSCAD_Model");
    ASSERT_EQ(r.objects.length(), 1);
    EXPECT_STREQ(r.objects[1].c_str(), "");
  }
}

}  // namespace
