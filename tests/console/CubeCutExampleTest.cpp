// The layered cube's cut planes, top surface and paths through the console program, read from
// its exports and pages as a viewer would: u = x + y + z on linear and quadratic tetrahedra.
// A plane that misses the cube draws the empty page without a message; a plane without a
// gradient is an error at its expression.
#include <cmath>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"
#include "support/LineoutBlocks.h"
#include "support/PageCheck.h"
#include "support/TableFile.h"

namespace {

class CubeCutExample : public ConsoleProgram {
protected:
  std::string script() { return read_file(EXAMPLES_DIR "/cube_cut.pde"); }
  // The script with `from` (which must be there) replaced by `to`.
  static std::string edited(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  // The number after "Integral= " on a page, NaN without one.
  static double page_integral(const std::string& page) {
    const size_t at = page.find("Integral= ");
    return at == std::string::npos ? std::nan("") : std::stod(page.substr(at + 10));
  }
};

}  // namespace

// On z = 0.5 every level line of level c lies on x + y = c - 0.5 and on the top surface on
// x + y = c - 1 (within 0.5 % of the value span); the cut's exported table is x + y + 0.5 and
// its integral 1.5; the hexagon x + y + z = 1.5 has the area 3 sqrt(3) / 4; along the diagonal
// u = sqrt(3) s, and round the loop at the bottom u runs 0, 1, 2, 1, 0 at the corners, both
// to round-off. Every EPS page renders, and the line plots' cube sketch stands beside their
// curves.
TEST_F(CubeCutExample, CutsSurfaceAndPathsHoldTheLinearSolution) {
  const std::string quadratic = script();
  for (const std::string& text : {quadratic, edited(quadratic, "ORDER = 2", "ORDER = 1")}) {
    SCOPED_TRACE(text.find("ORDER = 1") != std::string::npos ? "linear" : "quadratic");
    write_script("cube_cut", text);
    const std::string out = run("-S cube_cut");
    ASSERT_EQ(code, 0) << out;
    const std::string o = output_dir("cube_cut") + "cube_cut";
    EXPECT_EQ(page_check({"levels", o + "_01.svg", "1", "1", "0.5"}), 0);
    EXPECT_EQ(page_check({"levels", o + "_03.svg", "1", "1", "1"}), 0);
    EXPECT_EQ(page_check({"texts", o + "_01.svg", "X", "Y", "u ON z = 0.5"}), 0);
    EXPECT_EQ(page_check({"eps", o + "_01.eps", o + "_02.eps", o + "_03.eps", o + "_04.eps", o + "_05.eps"}), 0);
    EXPECT_NEAR(page_integral(read_file(o + "_01.svg")), 1.5, 1e-6);
    EXPECT_NEAR(page_integral(read_file(o + "_02.svg")), 3 * std::sqrt(3.0) / 4, 1e-6);

    // The cut's table on the plot's 101 x 101 points. Plot values are taken a thousandth of
    // the way from each node towards its cell's centre, which moves them by at most
    // 0.001 |grad u| (two cell sides) < 0.001 sqrt(2) 2 (4 h) for cells up to four plot
    // spacings h = sqrt(3) / 100 across: 2e-4.
    const TableFile cut = TableFile::read(read_file(o + ".p01"));
    ASSERT_EQ(cut.x.size(), 101u);
    ASSERT_EQ(cut.y.size(), 101u);
    ASSERT_EQ(cut.data.size(), 101u * 101u);
    EXPECT_EQ(cut.x.front(), 0.0);
    EXPECT_EQ(cut.x.back(), 1.0);
    EXPECT_EQ(cut.y.back(), 1.0);
    double worst = 0;
    for (size_t j = 0; j < cut.y.size(); ++j)
      for (size_t i = 0; i < cut.x.size(); ++i)
        worst = std::max(worst, std::fabs(cut.data[j * cut.x.size() + i] - (cut.x[i] + cut.y[j] + 0.5)));
    EXPECT_LT(worst, 2e-4);

    // The line plots' sketch of the cube stands in the label area, beside the curves.
    EXPECT_EQ(page_check({"texts-beside", o + "_04.svg", "X", "Y", "Z"}), 0);
    EXPECT_EQ(page_check({"texts-beside", o + "_05.svg", "X", "Y", "Z"}), 0);

    EXPECT_EQ(page_check({"p", o + ".p04",
                          R"({"label": "Distance", "curves": [{"name": "u", "integral": 2.598076211353316}], "tol": 1e-9})"}),
              0);
    const auto diagonal = lineout_blocks(read_file(o + ".p04"));
    ASSERT_EQ(diagonal.size(), 2u);
    ASSERT_GT(diagonal[0].size(), 10u);
    ASSERT_EQ(diagonal[1].size(), diagonal[0].size());
    EXPECT_NEAR(diagonal[0].back(), std::sqrt(3.0), 1e-10);
    for (size_t k = 0; k < diagonal[0].size(); ++k)
      EXPECT_NEAR(diagonal[1][k], std::sqrt(3.0) * diagonal[0][k], 1e-9) << diagonal[0][k];

    EXPECT_EQ(page_check({"p", o + ".p05", R"({"label": "Distance", "curves": [{"name": "u", "integral": 4}], "tol": 1e-9})"}),
              0);
    const auto loop = lineout_blocks(read_file(o + ".p05"));
    ASSERT_EQ(loop.size(), 2u);
    ASSERT_GT(loop[0].size(), 8u);
    ASSERT_EQ(loop[1].size(), loop[0].size());
    EXPECT_EQ(loop[0].front(), 0.0);
    EXPECT_NEAR(loop[0].back(), 4, 1e-12);
    for (size_t k = 0; k < loop[0].size(); ++k) {
      const double s = loop[0][k];
      EXPECT_NEAR(loop[1][k], s <= 2 ? s : 4 - s, 1e-9) << s;
    }
  }
}

TEST_F(CubeCutExample, APlaneOffTheCubeIsEmptyAndAPlaneWithoutGradientIsAnError) {
  const std::string cut = "CONTOUR(u) ON z = 0.5 EXPORT INTEGRATE EPS SVG";
  write_script("off", edited(script(), cut, "CONTOUR(u) ON z = 2 EPS SVG"));
  std::string out = run("-S off");
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  const std::string page = output_dir("off") + "off_01.svg";
  EXPECT_EQ(page_check({"texts", page, "EMPTY PLOT DOMAIN"}), 0);
  EXPECT_EQ(page_check({"eps", output_dir("off") + "off_01.eps"}), 0);
  // The later plots are drawn as always.
  EXPECT_NEAR(page_integral(read_file(output_dir("off") + "off_02.svg")), 3 * std::sqrt(3.0) / 4, 1e-6);

  const std::string flat = edited(script(), cut, "CONTOUR(u) ON 0*z = 2 EPS SVG");
  write_script("flat", flat);
  out = run("-S flat");
  EXPECT_EQ(code, 2) << out;
  // The error stands at the plane's expression on its line.
  const size_t line = std::count(flat.begin(), flat.begin() + flat.find("ON 0*z"), '\n') + 1;
  EXPECT_NE(out.find("flat.pde: Line " + std::to_string(line) + " Col "), std::string::npos) << out;
  EXPECT_NE(out.find(": ZERO GRADIENT"), std::string::npos) << out;
  EXPECT_NE(out.find("DONE  flat: stopped by an error in the script\n"), std::string::npos) << out;
}
