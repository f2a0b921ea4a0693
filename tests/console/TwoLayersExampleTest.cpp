// The two-layer example through the console program: u = z on the unit square extruded to
// z = 1 and z = 2; its grid plot painted in the two region colours, the GL grid at z + 0.2 x in
// two colours, the GL contour of u with the ring z = 1 once per region and no face inside it;
// every page has its legend and every EPS page renders.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "support/ConsoleProgram.h"
#include "support/GLFaceOrder.h"
#include "support/PageCheck.h"
#include "support/PlotFileRead.h"

namespace {

class TwoLayersExample : public ConsoleProgram {};

const PlotRecordRead* record_of_kind(const PlotFileRead& file, int kind) {
  for (const PlotGroupRead& g : file.groups)
    for (const PlotRecordRead& r : g.records)
      if (r.attributes == std::vector<int>{kind}) return &r;
  return nullptr;
}

}  // namespace

TEST_F(TwoLayersExample, TheTwoLayerExampleDrawsItsBoundaryInBothRegions) {
  std::ofstream(dir + "/two_layers.pde") << read_file(std::string(EXAMPLES_DIR "/two_layers.pde"));
  const std::string out = run("-S two_layers");
  ASSERT_EQ(code, 0) << out;
  const std::string o = dir + "/two_layers_output/two_layers";

  // The grid plot: exactly the two region colours, the viewpoint under the titles.
  EXPECT_EQ(page_check({"fill-count", o + "_01.svg", "2"}), 0);
  EXPECT_EQ(page_check({"text-prefix", o + "_01.svg", "viewpoint("}), 0);
  EXPECT_EQ(page_check({"texts", o + "_01.svg", "x, y, z"}), 0);
  EXPECT_EQ(page_check({"texts", o + "_02.svg", "x, y, z + 0.2*x"}), 0);
  EXPECT_EQ(page_check({"text-prefix", o + "_02.svg", "viewpoint("}), 0);
  EXPECT_EQ(page_check({"texts", o + "_03.svg", "u"}), 0);
  EXPECT_EQ(page_check({"eps", o + "_01.eps", o + "_02.eps", o + "_03.eps"}), 0);

  const PlotFileRead file = read_plot_file(o + ".pg8");
  ASSERT_EQ(file.error, "");

  // The GL contour: one colour per value of z (u = z), the ring z = 1 once per region, no
  // triangle with all its corners on z = 1 (the interface is not a boundary face).
  const PlotRecordRead* contour = record_of_kind(file, 21);
  ASSERT_TRUE(contour);
  const GLRead& c = contour->gl;
  ASSERT_GT(c.vertices.size(), 100u);
  ASSERT_EQ(c.boxes.size(), 1u);
  EXPECT_NEAR(c.boxes[0][4], 0, 1e-6);
  EXPECT_NEAR(c.boxes[0][5], 2, 1e-6);
  expect_face_order(c);
  std::map<float, std::set<float>> colours_at;
  std::map<std::pair<float, float>, int> ring;
  for (const auto& v : c.vertices) {
    colours_at[v[2]].insert(v[3]);
    if (v[2] == 1.0f) ++ring[{v[0], v[1]}];
  }
  ASSERT_FALSE(ring.empty());
  for (const auto& [at, n] : ring) EXPECT_EQ(n, 2) << at.first << "," << at.second;
  EXPECT_EQ(colours_at.begin()->second.size(), 1u);
  EXPECT_EQ(colours_at.rbegin()->second.size(), 1u);
  EXPECT_NE(*colours_at.begin()->second.begin(), *colours_at.rbegin()->second.begin());
  for (const auto& t : c.triangles) {
    for (int k : t) {
      ASSERT_GE(k, 1);
      ASSERT_LE(k, static_cast<int>(c.vertices.size()));
    }
    EXPECT_FALSE(c.vertices[t[0] - 1][2] == 1.0f && c.vertices[t[1] - 1][2] == 1.0f &&
                 c.vertices[t[2] - 1][2] == 1.0f);
  }
  // Each leg once: no segment twice.
  std::set<std::array<float, 6>> segments;
  for (const auto& l : c.lines) {
    std::array<float, 3> a{c.vertices[l[0] - 1][0], c.vertices[l[0] - 1][1], c.vertices[l[0] - 1][2]};
    std::array<float, 3> b{c.vertices[l[1] - 1][0], c.vertices[l[1] - 1][1], c.vertices[l[1] - 1][2]};
    if (b < a) std::swap(a, b);
    EXPECT_TRUE(segments.insert({a[0], a[1], a[2], b[0], b[1], b[2]}).second);
  }
  EXPECT_EQ(c.line_ops, 1);

  // The GL grid: the boundary at z + 0.2 x, from the bottom (0) to the top (2), two colours.
  const PlotRecordRead* grid = record_of_kind(file, 20);
  ASSERT_TRUE(grid);
  const GLRead& g = grid->gl;
  ASSERT_EQ(g.vertices.size(), c.vertices.size());
  std::set<float> grid_colours;
  double low = 1e30, high = -1e30;
  for (const auto& v : g.vertices) {
    grid_colours.insert(v[3]);
    low = std::min(low, v[2] - 0.2 * v[0]);
    high = std::max(high, v[2] - 0.2 * v[0]);
  }
  EXPECT_EQ(grid_colours.size(), 2u);
  EXPECT_NEAR(low, 0, 1e-6);
  EXPECT_NEAR(high, 2, 1e-6);
  expect_face_order(g);
}
