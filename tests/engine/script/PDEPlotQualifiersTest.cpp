// Plot qualifiers, views, ON forms and export statements through whole scripts: the fields
// each writes on the plot or its plot base, the lookups of ON names in a small domain, the
// default view of SELECT, and the exact messages of bad qualifiers.
#include "script/PDEPlotQualifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "draw/Viewpoint.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotKinds.h"
#include "plot/PlotList.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"

namespace {

// Runs plot statements with qualifiers through whole scripts and checks which field each qualifier
// writes. Looks and file formats go to the plot; the grid, zoom, frame and ON location go to its
// plot base, so a test must look in the right one. Qualified parses in its constructor, while ON
// names are tested with a bare ScriptRun, because NamedDomain has to fill the problem's domain
// before the run. This head already ends with PLOTS, which puts the first plot statement at column
// 64 of the messages.
constexpr const char steady[] = "VARIABLES u EQUATIONS u: div(grad(u)) + 1 = 0 BOUNDARIES PLOTS ";

// A parse error as the tests see it; "" stays "".
std::string expected(const char* message) {
  return *message ? std::string("category 100: ") + message : "";
}

// As the parse runs in the constructor, a test checks s.message before it uses the accessors. A
// head passed in place of the default must itself end inside the PLOTS section.
class Qualified : public ScriptRun {
public:
  explicit Qualified(const std::string& plots, const char* head = steady) {
    run(head + plots + " END");
  }
  Plot& plot(int i) const { return *(*problem.plot_list)[i]; }
  // Only for plots that have a base; a restart export has none.
  PlotBase& base(int i) const { return *plot(i).plotbase; }
  std::string title(int i, int k) const { return plot(i).titles[k].c_str(); }
};

TEST(PDEPlotQualifiers, FormatSizesAndLogAxes) {
  // A qualifier acts on the plot before it, so the eight statements here are numbered by their
  // CONTOUR and ELEVATION words, and one plot can collect several formats.
  Qualified s("CONTOUR(u) PNG CONTOUR(u) PNG(1200) CONTOUR(u) PNG(1200, 3) SVG EPS(800) "
              "CONTOUR(u) JPG(500, 2) EMF ELEVATION(u) FROM (0,0) TO (1,0) LOG "
              "CONTOUR(u) LOG CONTOUR(u) LOGLOG CONTOUR(u) LOG(4) LOGLIN LINLINLOG");
  ASSERT_EQ(s.message, "");
  // A format without a number takes the size 2048. The same default shows below for SVG and EMF.
  EXPECT_EQ(s.plot(1).png_size, 2048);
  EXPECT_EQ(s.plot(1).png_pen, 0);  // a bare PNG leaves the second number
  EXPECT_EQ(s.plot(2).png_size, 1200);
  // Giving a size alone also sets the pen to 1, unlike the bare word above.
  EXPECT_EQ(s.plot(2).png_pen, 1);
  EXPECT_EQ(s.plot(3).png_size, 1200);
  EXPECT_EQ(s.plot(3).png_pen, 3);
  EXPECT_EQ(s.plot(3).svg_size, 2048);
  EXPECT_EQ(s.plot(3).eps_size, 800);
  EXPECT_EQ(s.plot(4).jpg_size, 500);
  EXPECT_EQ(s.plot(4).jpg_pen, 2);
  EXPECT_EQ(s.plot(4).emf_size, 2048);
  // Plain LOG depends on the plot: 2 on an elevation, 4 on a contour, where it equals LINLINLOG.
  EXPECT_EQ(s.plot(5).logscale, 2);
  EXPECT_EQ(s.plot(6).logscale, 4);
  EXPECT_EQ(s.plot(7).logscale, 7);
  // The decades of LOG(4) survive the later qualifiers, which overwrite only the scale.
  EXPECT_EQ(s.plot(8).log_decades, 4);
  EXPECT_EQ(s.plot(8).logscale, 4);  // the last of LOG(4) LOGLIN LINLINLOG
}

TEST(PDEPlotQualifiers, FlagsAndNumbers) {
  struct Case {
    const char* qualifier;
    // A pointer to the field lets one table cover many flags; it works only for fields of type
    // uint8_t.
    uint8_t Plot::*field;
    int value;
  };
  // Each row runs a script of its own, so no flag can come from the row before. In PAINT NOPAINT
  // the later word wins, and the other rows with 0 check that the qualifier switches its field
  // off.
  const std::vector<Case> cases = {
      {"INTEGRATE", &Plot::integrate, 1},   {"MESH", &Plot::mesh, 1},
      {"NORM", &Plot::norm, 1},             {"DROPOUT", &Plot::dropout, 1},
      {"LABELNODES", &Plot::labelnodes, 1}, {"LABELCELLS", &Plot::labelcells, 1},
      {"NOTIPS", &Plot::notips, 1},         {"PAINT", &Plot::painted, 1},
      {"PAINT NOPAINT", &Plot::painted, 0}, {"NOLINES", &Plot::nolines, 1},
      {"STAGES", &Plot::stages, 1},         {"MERGE", &Plot::merge, 1},
      {"NOHEADER", &Plot::noheader, 1},     {"NOMINMAX", &Plot::minmax, 0},
      {"NOTAGS", &Plot::notags, 1},         {"TRACES", &Plot::traces, 1},
      {"VOL_INTEGRATE", &Plot::integral_surface, 1},
      {"FLUX_SPACING = OFF", &Plot::flux_spacing, 0},
      {"PRINTONLY", &Plot::print_only, 1},  {"PRINT", &Plot::export_, 1},
      {"FORMAT '#x'", &Plot::has_format, 1},
  };
  for (const Case& c : cases) {
    Qualified s(std::string("CONTOUR(u) ") + c.qualifier);
    ASSERT_EQ(s.message, "") << c.qualifier;
    EXPECT_EQ(s.plot(1).*c.field, c.value) << c.qualifier;
  }
  Qualified n("CONTOUR(u) CONTOURS = 12 FIELDLINES = 5 PENWIDTH = 3 FONT = 2 LEVELS = 1, 2, 4 "
              "POINTS = (30, 20) RANGE (0, 1) EXPORT(50, 60) MONO GRID(x, y) BLACK POINTS = 7");
  ASSERT_EQ(n.message, "");
  const Plot& p = n.plot(1);
  EXPECT_EQ(p.contours, 12);
  EXPECT_EQ(p.fieldlines, 5);
  EXPECT_EQ(p.penwidth, 3);
  EXPECT_EQ(p.font, 2);
  ASSERT_EQ(p.level_list.length, 3);
  EXPECT_EQ(p.level_list[3], 4);
  // POINTS writes to the plot base: 30 by 20 for the pair. The single number in the second plot is
  // checked as npointx 7.
  EXPECT_EQ(n.base(1).npointx, 30);
  EXPECT_EQ(n.base(1).npointy, 20);
  // The bounds are checked for presence only.
  ASSERT_NE(p.range_max, nullptr);
  EXPECT_EQ(p.export_, 1);
  // EXPORT(50, 60) has a grid of its own in the plot and leaves the 30 by 20 of POINTS alone.
  EXPECT_EQ(p.export_points[0], 50);
  EXPECT_EQ(p.export_points[1], 60);
  EXPECT_EQ(p.style.palette_kind, palette_grey);
  EXPECT_EQ(n.plot(2).style.palette_kind, palette_two_greys);
  EXPECT_EQ(n.base(2).npointx, 7);
}

TEST(PDEPlotQualifiers, PaintRegionsOnlyOnMeshPlots) {
  // On a contour PAINTREGIONS is accepted without a message but changes nothing. On a mesh plot it
  // sets the flag, the painting and the base's byregion. PAINTMATERIALS turns on the painting
  // without the region flag.
  Qualified s("CONTOUR(u) PAINTREGIONS GRID(x, y) PAINTREGIONS GRID(x, y) PAINTMATERIALS");
  ASSERT_EQ(s.message, "");
  EXPECT_EQ(s.plot(1).paint_regions, 0);
  EXPECT_EQ(s.plot(1).painted, 0);
  EXPECT_EQ(s.base(1).byregion, 0);
  EXPECT_EQ(s.plot(2).paint_regions, 1);
  EXPECT_EQ(s.plot(2).painted, 1);
  EXPECT_EQ(s.base(2).byregion, 1);
  EXPECT_EQ(s.plot(3).paint_regions, 0);
  EXPECT_EQ(s.plot(3).painted, 1);
}

TEST(PDEPlotQualifiers, ZoomFrameAndViews) {
  // ZOOM takes a corner and then sizes: with three numbers the third serves for both directions,
  // with four the last is the height. FRAME likewise takes a corner and sizes but stores the far
  // corner. A ZOOM without numbers sets zoomfit instead.
  Qualified s("CONTOUR(u) ZOOM(0, 0, 0.5) CONTOUR(u) ZOOM(1, 2, 3, 4) FRAME(0, 0, 2, 3) "
              "SURFACE(u) ZOOM VIEWPOINT(1, 2, 30) SURFACE(u) VIEWANGLE(pi/4 RADIANS, 10) "
              "SURFACE(u) VIEWANGLE(5, 60, 20) CONTOUR(u) FRAME(1, 2, 3, 4, 5, 6)");
  ASSERT_EQ(s.message, "");
  const PlotBase& a = s.base(1);
  EXPECT_EQ(a.zoomed, 1);
  EXPECT_EQ(a.fullgrid, 0);
  EXPECT_EQ(a.zdxtree->val, 0.5);
  EXPECT_EQ(a.zdytree->val, 0.5);
  // The zoom is added to the first title, after the text of the argument.
  EXPECT_EQ(s.title(1, 1), "u ZOOM(0, 0, 0.5)");
  const PlotBase& b = s.base(2);
  EXPECT_EQ(b.zdytree->val, 4);
  EXPECT_EQ(b.framed, 1);
  EXPECT_EQ(b.framebox.xmax, 2);
  EXPECT_EQ(b.framebox.ymax, 3);
  // Four numbers leave the frame open in z, which is stored as the range from -1e300 to 1e300.
  EXPECT_EQ(b.framebox.zmin, -1e300);
  EXPECT_EQ(b.framebox.zmax, 1e300);
  EXPECT_EQ(s.base(3).zoomfit, 1);
  EXPECT_EQ(s.plot(3).viewpoint.mode, 3);
  EXPECT_EQ(s.plot(3).viewpoint.eye_y, 2);
  // The 30 degrees of VIEWPOINT are stored as their complement: 90 - 30 = 60 degrees, or pi / 3.
  EXPECT_NEAR(s.plot(3).viewpoint.theta, M_PI / 3, 1e-15);
  const Viewpoint& v = s.plot(4).viewpoint;
  // With two numbers VIEWANGLE has only angles, and the distance becomes 3. With three, as in plot
  // 5, the distance comes first.
  EXPECT_EQ(v.distance, 3);
  EXPECT_NEAR(v.theta, M_PI / 4, 1e-15);  // 45 degrees after the RADIANS conversion
  EXPECT_NEAR(v.phi, 10 * M_PI / 180, 1e-15);
  EXPECT_EQ(s.plot(5).viewpoint.distance, 5);
  // The corner z of 3 plus the depth 6 gives 9.
  EXPECT_EQ(s.base(6).framebox.zmax, 9);
  Qualified select("SURFACE(u)", "SELECT VIEWANGLE(4, 30, 40) VARIABLES u EQUATIONS u: "
                                 "div(grad(u)) + 1 = 0 BOUNDARIES PLOTS ");
  ASSERT_EQ(select.message, "");
  // The view set in SELECT is kept in the problem as an object of its own, apart from the plots.
  ASSERT_NE(select.problem.default_viewpoint, nullptr);
  EXPECT_EQ(select.problem.default_viewpoint->distance, 4);
}

TEST(PDEPlotQualifiers, CutPlanesAndDeformedGrids) {
  // In 3D a contour must be placed, so both contours have an ON clause; the table needs none. ON z
  // and ON SURFACE z are both given as equations, and the title repeats the form that was written.
  Qualified s("CONTOUR(u) ON z = 0.5 CONTOUR(u) ON SURFACE z = 1 TABLE(u)",
              "COORDINATES CARTESIAN3 VARIABLES u EQUATIONS u: div(grad(u)) + 1 = 0 EXTRUSION z = 0, 1 "
              "BOUNDARIES PLOTS ");
  ASSERT_EQ(s.message, "");
  const PlotBase& cut = s.base(1);
  EXPECT_EQ(cut.oncutplane, 1);
  // A cut, like a zoom, no longer covers the whole grid.
  EXPECT_EQ(cut.fullgrid, 0);
  ASSERT_NE(cut.cutplanetree, nullptr);
  ASSERT_NE(cut.cutplanenormal, nullptr);
  EXPECT_EQ(s.title(1, 1), "u ON z = 0.5");
  EXPECT_EQ(s.title(2, 1), "u ON SURFACE z = 1");
  Qualified g("CONTOUR(u) ON GRID(x + u, y) ELEVATION(u) FROM (0, 0) TO (1, 1) AS 'cut'");
  ASSERT_EQ(g.message, "");
  EXPECT_NE(g.base(1).gonxtree, nullptr);
  // ON GRID was given two coordinates in this 2D problem, so the third tree stays null.
  EXPECT_EQ(g.base(1).gonztree, nullptr);
  EXPECT_EQ(g.title(1, 1), "u ON GRID(x + u, y)");
  // The AS text takes the first title, while the path of the elevation stays in the second.
  EXPECT_EQ(g.title(2, 1), "cut");
  EXPECT_EQ(g.title(2, 2), "FROM (0, 0) TO (1, 1)");
}

TEST(PDEPlotQualifiers, Exports) {
  struct Case {
    const char* statement;
    int kind;
    int merge;
    int version;
    int grid;
  };
  // CDFGRID and CONTOURGRID are set to different numbers so that the grid column shows which one
  // was used: 33 for CDF, 44 for tables and transfers, and 0 for TECPLOT, ACUMESH and the VTK
  // forms, which take neither. TRANSFER6 changes only the version. ACUMESH is a TECPLOT export
  // with an extra flag. An empty TRANSFER() is legal.
  const std::vector<Case> cases = {
      {"CDF(u)", kind_cdf, 0, 8, 33},       {"TECPLOT(u)", kind_tecplot, 1, 8, 0},
      {"ACUMESH(u)", kind_tecplot, 1, 8, 0}, {"VTK(u)", kind_vtk, 0, 8, 0},
      {"VTKLIN(u)", kind_vtklin, 0, 8, 0},   {"TABLE(u, 2*u)", kind_table, 0, 8, 44},
      {"TRANSFER(u)", kind_transfer, 0, 8, 44}, {"TRANSFER6(u)", kind_transfer, 0, 6, 44},
      {"TRANSFER()", kind_transfer, 0, 8, 44},
  };
  for (const Case& c : cases) {
    Qualified s(std::string(c.statement) + " FILE 'out.dat'",
                "SELECT CDFGRID = 33 CONTOURGRID = 44 VARIABLES u EQUATIONS u: div(grad(u)) + 1 = 0 "
                "BOUNDARIES PLOTS ");
    ASSERT_EQ(s.message, "") << c.statement;
    const Plot& p = s.plot(1);
    EXPECT_EQ(p.kind, c.kind) << c.statement;
    EXPECT_EQ(p.merge, c.merge) << c.statement;
    EXPECT_EQ(p.transfer_version, c.version) << c.statement;
    EXPECT_EQ(s.base(1).npointx, c.grid) << c.statement;
    EXPECT_EQ(p.acumesh, std::string(c.statement) == "ACUMESH(u)" ? 1 : 0);
    EXPECT_EQ(std::string(p.file_spec.c_str()), "out.dat");
  }
  Qualified r("EXPORT RESTART");
  ASSERT_EQ(r.message, "");
  EXPECT_EQ(r.plot(1).kind, kind_restart);
  // The null base is read from the plot directly, since base(1) would follow the pointer.
  EXPECT_EQ(r.plot(1).plotbase, nullptr);
  // No FILE: the writer names the file by the item's place among the exports.
  EXPECT_EQ(std::string(r.plot(1).file_spec.c_str()), "");
  // ONLY limits the times of one export, so this head needs a time dependent problem and a FOR
  // clause for the section.
  Qualified t("TABLE(u) EXPORT ONLY(0.5, 0.2, 0.5 BY 0.25 TO 1)",
              "VARIABLES u EQUATIONS u: dt(u) = div(grad(u)) TIME 0 TO 1 CRITICAL = 0.75 "
              "BOUNDARIES PLOTS FOR T = 1 ");
  ASSERT_EQ(t.message, "");
  const DVector& only = t.plot(1).plot_times;
  ASSERT_EQ(only.length, 5);  // 0.5, 0.2, then 0.5 BY 0.25 TO 1 adds 0.75 and 1
  EXPECT_EQ(only[4], 0.75);
  EXPECT_EQ(only[5], 1);
  // The export's own list keeps the written order and the second 0.5. The critical times are
  // sorted and hold each value once, so 0.75, which comes from both CRITICAL and ONLY, appears a
  // single time.
  EXPECT_EQ(t.problem.critical_times, (std::vector<double>{0.2, 0.5, 0.75, 1}));
}

// EXPORT RESTART after another plot item: the item before it is a finished statement of its
// own (its arguments expanded, its plot base assigned) and the restart export follows it,
// taking the qualifiers written after it.
TEST(PDEPlotQualifiers, RestartExportAfterOtherItems) {
  struct Case {
    const char* plots;
    int first_kind;
    int functions;  // of the first item
    const char* file;  // the FILE name; none: the writer names it by its place
  };
  // The functions column counts expressions after expansion: VECTOR(u, u) is folded into 1,
  // GRID(x, y) keeps 2. A doubled EXPORT word still makes one restart item. FILE after RESTART
  // names the restart and not the plot before it.
  const std::vector<Case> cases = {
      {"CONTOUR(u) EXPORT RESTART", kind_contour, 1, ""},
      {"CONTOUR(u) EXPORT EXPORT RESTART", kind_contour, 1, ""},
      {"CONTOUR(u) ZOOM(0, 0, 1) EXPORT RESTART FILE 'r.xfr'", kind_contour, 1, "r.xfr"},
      {"ELEVATION(u, 2*u) FROM (0,0) TO (1,1) EXPORT RESTART", kind_elevation, 2,
       ""},
      {"SURFACE(u) EXPORT RESTART", kind_surface, 1, ""},
      {"GRID(x, y) EXPORT RESTART", kind_grid2, 2, ""},
      {"VECTOR(u, u) EXPORT RESTART", kind_vector, 1, ""},
      {"SUMMARY EXPORT RESTART", kind_summary, 0, ""},
      {"TABLE(u, 2*u) EXPORT RESTART", kind_table, 2, ""},
      {"TABLE(u) POINTS = 3 EXPORT RESTART FILE 'r.xfr'", kind_table, 1, "r.xfr"},
      {"EXPORT RESTART EXPORT RESTART FILE 'two.xfr'", kind_restart, 0, "two.xfr"},
  };
  for (const Case& c : cases) {
    Qualified s(c.plots);
    ASSERT_EQ(s.message, "") << c.plots;
    ASSERT_EQ(s.problem.plot_list->count, 2) << c.plots;
    const Plot& first = s.plot(1);
    EXPECT_EQ(first.kind, c.first_kind) << c.plots;
    EXPECT_EQ(first.exprs.length, c.functions) << c.plots;
    // The first item may itself be a restart, which has neither a base nor arguments to check.
    if (first.kind != kind_restart) {
      EXPECT_NE(first.plotbase, nullptr) << c.plots;
      // The pending arguments were handed to the first plot and the working list is empty, so they
      // cannot be taken over by the item that follows.
      EXPECT_EQ(s.data.plot_expressions.length, 0) << c.plots;
    }
    const Plot& restart = s.plot(2);
    EXPECT_EQ(restart.kind, kind_restart) << c.plots;
    EXPECT_EQ(restart.plotbase, nullptr) << c.plots;
    EXPECT_EQ(std::string(restart.file_spec.c_str()), c.file) << c.plots;
  }
  // A history before it ends as a history: its storage per function and point is made.
  Qualified h("HISTORY(u, 2*u) AT (0,0) (1,1) EXPORT RESTART",
              "VARIABLES u EQUATIONS u: dt(u) = div(grad(u)) TIME 0 TO 1 BOUNDARIES PLOTS FOR T = 1 ");
  ASSERT_EQ(h.message, "");
  ASSERT_EQ(h.problem.plot_list->count, 2);
  const auto& history = static_cast<const HistoryPlot&>(h.plot(1));
  EXPECT_EQ(history.kind, kind_history);
  ASSERT_EQ(history.history_values.length, 2);
  // Two functions at two points: the storage is there although the restart, and not END, closed
  // the statement.
  EXPECT_EQ(history.history_values[1].length, 2);
  EXPECT_EQ(h.plot(2).kind, kind_restart);
  // After the restart export only the forms an export takes may follow.
  ScriptRun zoomed;
  // The grammar itself refuses ZOOM here, so the message lists allowed words instead of coming
  // from a qualifier check.
  EXPECT_EQ(zoomed.run(std::string(steady) + "CONTOUR(u) EXPORT RESTART ZOOM END"),
            "category 100: Line 1 Col 90: Varnoke grammar does not allow 'ZOOM' in this "
            "location.\nSome of the 12 allowable symbols are:\nMERGE\nPRINT\nPRINTONLY\n");
}

TEST(PDEPlotQualifiers, BadQualifiers) {
  struct Case {
    const char* plots;
    const char* message;
  };
  // The bare word SHINY gives a message with a blank before the line break and the other two forms
  // give one without, and the texts must match exactly. FILE needs an export format before it,
  // which PNG supplies. TABLE() and TRANSFER6() need arguments. The head fills no regions, so even
  // REGION 1 is out of range. In the last row PNG belongs to the new SUMMARY and is legal.
  const std::vector<Case> cases = {
      {"CONTOUR(u) SHINY", "Line 1 Col 75: Illegal Name \nSHINY"},
      {"CONTOUR(u) SHINY(2)", "Line 1 Col 75: Illegal Name\nSHINY"},
      {"CONTOUR(u) SHINY = 2", "Line 1 Col 75: Illegal Name\nSHINY"},
      {"CONTOUR(u) FILE 'a.png'", "Line 1 Col 75: No EXPORT has been specified"},
      {"CONTOUR(u) PNG FILE 'a.png'", ""},
      {"TABLE()", "Line 1 Col 64: Unrecognized plot control"},
      {"TRANSFER6()", "Line 1 Col 64: Unrecognized plot control"},
      {"CONTOUR(u) ON 'nowhere'", "Line 1 Col 78: Unknown Name: nowhere"},
      {"CONTOUR(u) ON REGION 1", "Line 1 Col 85: Bad REGION number."},
      {"CONTOUR(u) ON LAYER 1", "Line 1 Col 84: Illegal PLOT Qualifier"},
      {"EXPORT RESTART SUMMARY PNG", ""},
  };
  for (const Case& c : cases) {
    ScriptRun s;
    EXPECT_EQ(s.run(std::string(steady) + c.plots + " END"), expected(c.message)) << c.plots;
  }
  ScriptRun restart;
  // POINTS passes the grammar but is refused by its action: the number of points is stored in a
  // plot base, and a restart export has none.
  EXPECT_EQ(restart.run(std::string(steady) + "EXPORT RESTART POINTS = 5 END"),
            "category 100: Line 1 Col 79: Illegal PLOT Qualifier");
}

// A domain with two named regions (the second with a box), a named loop, and in 3D two
// named surfaces and a named layer.
class NamedDomain {
public:
  // Links the lists to the domain and the domain to the problem by plain pointers into this
  // object. It must be made before the script runs and stay alive while the plots are checked, and
  // a copy would still point to the lists of the first one.
  explicit NamedDomain(PDEData& problem) {
    domain.regions = &regions;
    domain.loops = &loops;
    // Names are found by their place: "left" pushed first is region 1 and "right" is region 2. The
    // surface and layer names below are numbered in the same way.
    for (int k = 1; k <= 2; ++k) regions.add_region(includereg, 0, 0);
    regions[1].tag = 1;
    regions[2].tag = 2;
    // Three lower bounds and then three upper bounds, so region 2 spans 0 to 2 in x and 0 to 3 in
    // y.
    const double box[6] = {0, 0, 0, 2, 3, 0};
    std::copy(box, box + 6, regions[2].box);
    domain.regionnames.push_text("left");
    domain.regionnames.push_text("right");
    loops[loops.new_loop()].name.assign_text("rim");
    domain.sheetnames.push_text("bottom");
    domain.sheetnames.push_text("top");
    domain.layernames.push_text("slab");
    // Three surfaces enclose two layers, but only two surfaces and one layer have names. Tests can
    // thus reach surface 3 and layer 2 by number alone.
    domain.sheetcount = 3;
    problem.domain = &domain;
  }
  Domain domain;
  RegionList regions;
  LoopList loops;
};

// A bare name after ON is looked up among loops and regions alike: 'rim' sets onloop, 'right' adds
// to OnRegion. With the word REGION a name or a number is taken, and repeated clauses add up.
TEST(PDEPlotQualifiers, OnNamesAndNumbers) {
  ScriptRun s;
  NamedDomain named(s.problem);
  ASSERT_EQ(s.run(std::string(steady) +
                  "ELEVATION(u) ON 'rim' CONTOUR(u) ON 'right' GRID(x, y) ON REGION 2 "
                  "CONTOUR(u) ON REGION 'right' ON REGION 1 END"),
            "");
  const PlotList& list = *s.problem.plot_list;
  EXPECT_EQ(list[1]->plotbase->onloop, 1);
  EXPECT_EQ(std::string(list[1]->titles[2].c_str()), "ON rim");
  EXPECT_EQ(list[2]->plotbase->OnRegion.length, 1);
  EXPECT_EQ(list[2]->plotbase->OnRegion[1], 2);
  // By number the region's box becomes the plot box; by name it does not.
  EXPECT_EQ(list[3]->plotbase->zoombox.xmax, 2);
  EXPECT_EQ(list[3]->plotbase->zoombox.ymax, 3);
  // An untouched box has its upper bound at -1e300, so this value shows that nothing was written.
  EXPECT_EQ(list[2]->plotbase->zoombox.xmax, -1e300);
  EXPECT_EQ(std::string(list[3]->titles[2].c_str()), "ON REGION 2");
  EXPECT_EQ(list[4]->plotbase->OnRegion.length, 2);
  // Title 1 is the argument and each ON clause adds one more, so the second clause stands in title
  // 3.
  EXPECT_EQ(std::string(list[4]->titles[3].c_str()), "ON REGION 1");
  struct Case {
    const char* plots;
    const char* message;
  };
  // A plot takes one boundary name, and a path given by FROM excludes ON in either order. The
  // check looks at one plot at a time: in the second row the contour's own ON is legal, and the
  // error stands at the elevation. REGION 5 fails because the domain has two regions.
  const std::vector<Case> cases = {
      {"ELEVATION(u) ON 'rim' ON 'rim'", "Line 1 Col 89: Conflicting Boundary Names"},
      {"CONTOUR(u) ON 'left' ELEVATION(u) FROM (0,0) TO (1,1) ON REGION 2",
       "Line 1 Col 128: FROM and ON are mutually exclusive"},
      {"ELEVATION(u) ON REGION 2 FROM (0,0) TO (1,1)",
       "Line 1 Col 89: FROM and ON are mutually exclusive"},
      {"CONTOUR(u) ON REGION 'middle'", "Line 1 Col 85: Unknown REGION name."},
      {"CONTOUR(u) ON REGION 5", "Line 1 Col 85: Bad REGION number."},
  };
  for (const Case& c : cases) {
    ScriptRun t;
    // A new run and a new domain for each case keep a failed parse from touching the next one.
    NamedDomain d(t.problem);
    EXPECT_EQ(t.run(std::string(steady) + c.plots + " END"), expected(c.message)) << c.plots;
  }
}

TEST(PDEPlotQualifiers, OnSurfacesAndLayersIn3D) {
  const std::string head =
      "COORDINATES CARTESIAN3 VARIABLES u EQUATIONS u: div(grad(u)) + 1 = 0 BOUNDARIES PLOTS ";
  ScriptRun s;
  NamedDomain named(s.problem);
  // Gives the third surface an empty name, so the list of names is as long as the surface count of
  // 3.
  named.domain.sheetnames.push_text("");
  // ON LAYER alone does not place a 3D contour, so the last plot has a cut plane first and then
  // collects two layers, one by number and one by name.
  ASSERT_EQ(s.run(head + "CONTOUR(u) ON SURFACE 'top' CONTOUR(u) ON SURFACE 3 "
                         "CONTOUR(u) ON 'bottom' CONTOUR(u) ON z = 0 ON LAYER 2 ON 'slab' END"),
            "");
  const PlotList& list = *s.problem.plot_list;
  const PlotBase& top = *list[1]->plotbase;
  EXPECT_EQ(top.onsurface, 2);
  // The coefficients start at index 1, hence the offset. A named surface is drawn flat: only the
  // third coefficient is set, and the matrix below keeps x and y as they are.
  EXPECT_EQ(std::vector<double>(top.pcoef + 1, top.pcoef + 5), (std::vector<double>{0, 0, 1, 0}));
  EXPECT_EQ(std::vector<double>(top.pmatrix + 1, top.pmatrix + 7),
            (std::vector<double>{1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(std::string(list[1]->titles[2].c_str()), "ON SURFACE top");
  // By number the plot is not made flat.
  EXPECT_EQ(list[2]->plotbase->onsurface, 3);
  EXPECT_EQ(list[2]->plotbase->pcoef[3], 0);
  EXPECT_EQ(list[3]->plotbase->onsurface, 1);
  // A bare surface name acts like ON SURFACE with a name, so the plane is set here as well.
  EXPECT_EQ(list[3]->plotbase->pcoef[3], 1);
  EXPECT_EQ(list[4]->plotbase->OnLayer.length, 2);
  struct Case {
    const char* plots;
    const char* message;
  };
  // The limits are one past the counts: layer 3 of two and surface 4 of three. The layer rows have
  // a cut plane first so that the error comes from the layer and not from a missing location.
  const std::vector<Case> cases = {
      {"CONTOUR(u) ON z = 0 ON LAYER 3", "Line 1 Col 116: Bad LAYER number."},
      {"CONTOUR(u) ON SURFACE 4", "Line 1 Col 109: Bad SURFACE number."},
      {"CONTOUR(u) ON SURFACE 'roof'", "Line 1 Col 109: Unknown SURFACE name."},
      {"CONTOUR(u) ON z = 0 ON LAYER 'core'", "Line 1 Col 116: Unknown LAYER name."},
  };
  for (const Case& c : cases) {
    ScriptRun t;
    NamedDomain d(t.problem);
    d.domain.sheetnames.push_text("");
    EXPECT_EQ(t.run(head + c.plots + " END"), expected(c.message)) << c.plots;
  }
}

}  // namespace
