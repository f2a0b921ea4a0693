// Frame set-up: the plot-base rules, RANGE bounds, pen width; the page's header and footer
// texts; substitute pages and the bitmap export names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "expr/Tree.h"
#include "plot/ContourPlot.h"
#include "plot/PlotBase.h"
#include "eval/SolutionSet.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "support/DrawTexts.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

namespace {

using tb::num;

// Number leaves are all the RANGE bounds of these tests hold.
class NumberEvaluator : public Evaluator {
public:
  // A missing bound evaluates to 0 rather than being followed as a null pointer.
  double eval(const Tree* t) override { return t ? t->val : 0; }
};

// The member order matters: base and plot are built with the address of problem, so it has to be
// constructed before them and destroyed after them.
struct SetupFixture : ::testing::Test {
  PDEData problem;
  PlotBase base{&problem, 1};
  ContourPlot plot{6, &problem};
  NumberEvaluator eval;
  void SetUp() override {
    plot.plotbase = &base;
    base.zoombox = DRect3{0, 0, 0, 1, 1, 0};
  }
  // The base is a member of the fixture and only lent to the plot, so it is detached before the
  // plot is destroyed.
  void TearDown() override { plot.plotbase = nullptr; }
};

TEST_F(SetupFixture, WithoutPlotBaseIsAnInternalError) {
  plot.plotbase = nullptr;
  EXPECT_EQ(raised([&] { plot.plot_setup(1, &eval, &eval); }), "Error: No Pbase!\n");
}

TEST_F(SetupFixture, FitWindowRulesAndSurfaceFlag) {
  struct Case {
    uint8_t zoomfit, region, moving, framed, want;
  };
  // Zoomfit or a region restriction is enough to fit the window, while a moving mesh does so only
  // when unframed. The last row shows that framed does not cancel zoomfit.
  const Case cases[] = {{1, 0, 0, 0, 1}, {0, 1, 0, 0, 1}, {0, 0, 1, 0, 1},
                        {0, 0, 1, 1, 0}, {0, 0, 0, 0, 0}, {1, 0, 1, 1, 1}};
  for (const Case& c : cases) {
    base.zoomfit = c.zoomfit;
    // The base is shared by all rows, so the region pushed for one must be dropped before the
    // next.
    base.OnRegion.resize(0, 0);
    if (c.region) base.OnRegion.push(2);
    problem.MOVING = c.moving;
    base.framed = c.framed;
    plot.plot_setup(0, &eval, &eval);
    EXPECT_EQ(plot.fit_window, c.want) << int(c.zoomfit) << int(c.region) << int(c.moving)
                                       << int(c.framed);
  }
  EXPECT_EQ(plot.on_surface, 0);
  base.onsurface = 2;
  plot.plot_setup(0, &eval, &eval);
  // The plot holds a plain flag: a base value of 2 becomes 1.
  EXPECT_EQ(plot.on_surface, 1);
}

TEST_F(SetupFixture, FramesModeAndRangeBounds) {
  plot.mode = 3;
  plot.sequence = 4;
  // A first argument of 1 advances the frame sequence, here from 4 to 5; the calls with 0 below
  // leave it at 5.
  plot.plot_setup(1, &eval, &eval);
  EXPECT_EQ(plot.sequence, 5);
  EXPECT_EQ(problem.current_mode, 3);
  // Without RANGE trees the bounds start reversed, so that any ordinary data value can replace
  // them.
  EXPECT_EQ(plot.value_range.lo, 1e300);
  EXPECT_EQ(plot.value_range.hi, -1e300);
  // A lower bound of 0 is legitimate as long as the upper one differs; the pair also goes to the
  // second range.
  plot.range_min = num(0);
  plot.range_max = num(2);
  plot.plot_setup(0, &eval, &eval);
  EXPECT_EQ(plot.sequence, 5);
  EXPECT_EQ(plot.value_range.lo, 0);
  EXPECT_EQ(plot.value_range.hi, 2);
  EXPECT_EQ(plot.second_range.hi, 2);
  // The plot holds a bare pointer, so the old tree is freed by hand before it is replaced. With
  // both bounds at 0 the set-up raises an error.
  delete plot.range_max;
  plot.range_max = num(0);
  EXPECT_EQ(raised([&] { plot.plot_setup(0, &eval, &eval); }), "Error: Zero Range Specified!\n");
}

TEST_F(SetupFixture, HeaderAndFooterTexts) {
  problem.title.assign_text("Heat flow");
  problem.header.assign_text("heat.pde  10:00:00 12/27/26");
  problem.banner.assign_text("Varnoke 8");
  // Eigenvalues are indexed by mode from 1, so entry 0 is a filler and mode 1 prints Lambda=4. The
  // imaginary part is 0 and does not appear in the footer.
  problem.eigen_real = {0, 4};
  problem.eigen_imag = {0, 0};
  plot.mode = 1;
  plot.integrate = 1;
  // The integral line is expected because integrate is set and a value has been pushed for it to
  // print.
  plot.integrals.push(2.5);
  plot.plot_labels(0, "heat:  Grid#1", &eval);
  EXPECT_EQ(printed_texts(*plot.drawing.page->header_list),
            (std::vector<std::string>{"Heat flow", "heat.pde  10:00:00 12/27/26", "Varnoke 8"}));
  EXPECT_EQ(printed_texts(*plot.drawing.page->footer_list),
            (std::vector<std::string>{"heat:  Grid#1 Mode 1 Lambda=4  ", "   Integral= 2.5  "}));
}

TEST_F(SetupFixture, SubstitutePagesAndBitmapNames) {
  plot.empty_plot();
  EXPECT_EQ(printed_texts(*plot.drawing.page->data_list), (std::vector<std::string>{"EMPTY PLOT DOMAIN"}));
  plot.plot_crash();
  EXPECT_EQ(problem.getdbflag("DRAWING"), 2);
}

TEST_F(SetupFixture, BitmapExportsGoUnderTheSeriesBaseName) {
  TempDir dir;
  problem.problem_name = "heat";
  problem.time_dependent = 1;
  // The folder is given with its closing slash, as the expected path has exactly one between
  // folder and name.
  problem.output_folder.assign_text((dir.path() + "/").c_str());
  plot.list_index = 3;
  plot.sequence = 7;
  plot.svg_size = 400;
  plot.emf_size = 400;  // kept, never exported
  plot.check_bmp();
  // The base name joins the problem name, the list index padded to two digits and the sequence
  // number: heat, 03 and 7. Each export adds its own extension to it.
  EXPECT_EQ(plot.file_name.c_str(), dir.file("heat_03_7"));
  EXPECT_FALSE(TempDir::read_file(dir.file("heat_03_7.svg")).empty());
  EXPECT_TRUE(TempDir::read_file(dir.file("heat_03_7.eps")).empty());
}

}  // namespace

namespace {

TEST_F(SetupFixture, AModePlotReadsThatModesEigenvectorAtTimeZero) {
  problem.eigu.reset(new SolutionSetList());
  // Three vectors make modes 1 to 3 available, which leaves mode 4 below without one.
  problem.eigu->create(3);
  NumberEvaluator second;
  problem.current_time = 5;
  for (int mode : {2, 3}) {
    plot.mode = static_cast<uint16_t>(mode);
    // Both times are reset to 7 in each round and the problem's time is 5, so a 0 afterwards can
    // only have been written by the set-up.
    eval.time = second.time = 7;
    plot.plot_setup(0, &eval, &second);
    EXPECT_EQ(problem.current_mode, mode);
    EXPECT_EQ(eval.solution, &(*problem.eigu)[mode]);
    EXPECT_EQ(second.solution, &(*problem.eigu)[mode]);
    EXPECT_EQ(eval.time, 0);
  }
  // A plot of no mode, or of a mode without a vector, leaves the evaluators as they are.
  for (int mode : {0, 4}) {
    // The loop above left the evaluator on the vector of mode 3; clearing it makes any new
    // assignment visible.
    eval.solution = nullptr;
    plot.mode = static_cast<uint16_t>(mode);
    plot.plot_setup(0, &eval, &second);
    EXPECT_EQ(eval.solution, nullptr) << mode;
    // The current mode follows the plot even when no vector exists for it.
    EXPECT_EQ(problem.current_mode, mode);
  }
}

}  // namespace
