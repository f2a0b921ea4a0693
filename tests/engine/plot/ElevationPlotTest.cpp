// Elevation plots along a straight path: the path sketch with its marks (two region borders
// give 1 .. 4, a closed path ends on 1) and the legend; the line integrals with the 2 pi r
// weight of axisymmetric surface integrals; the lineout export as a table (resampled evenly
// from the first to the last node, one point in the middle for EXPORT(1), an integral line
// per curve) and by a FORMAT text.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "draw/PageList.h"
#include "plot/ElevationPlot.h"
#include "support/DrawTexts.h"
#include "support/PlotSquare.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"
#include "symbolic/Metric.h"

using namespace tb;
using namespace treeop;

namespace {

// A lineout of the square along a straight path, drawn by an elevation plot of the
// expressions named; regions by cell centroid split at the given abscissae.
struct Lineout {
  PlotSquare sq{6};
  ElevationPlot plot{1, sq.slot.get()};
  Lineout(double x1, double y1, double x2, double y2, int npointx, std::initializer_list<double> splits = {}) {
    for (int c = 1; c <= sq.mesh.ncells; ++c) {
      double x = 0;
      for (int k = 1; k <= 3; ++k) x += sq.mesh.pos[sq.mesh.nodix(c, k)].x / 3;
      int r = 1;
      for (double s : splits) r += x > s;
      sq.mesh.cellreg[c] = r;
    }
    PlotBase& b = sq.base;
    b.fromto = 1;
    b.fromtree = bin(pointval, num(x1), num(y1));
    b.totree = bin(pointval, num(x2), num(y2));
    b.npointx = npointx;
    plot.plotbase = &b;
    sq.mesh.bbox_lo = DPoint3{0, 0, 0};
    sq.mesh.bbox_hi = DPoint3{1, 1, 0};
  }
  bool validate() { return sq.base.validate_1d_plotmesh(sq.mesh, &sq.ev); }
  // The curves: one per function of the node's place.
  void curves(std::initializer_list<double (*)(const DPoint3&)> fs) {
    const PlotMesh& m = *sq.base.pmesh;
    const int n = static_cast<int>(fs.size());
    plot.lineout_values.Resize(n, n);
    int k = 0;
    for (auto f : fs) {
      ++k;
      plot.lineout_values[k].resize(m.nnodes, m.nnodes);
      for (int j = 1; j <= m.nnodes; ++j) plot.lineout_values[k][j] = f(m.refpos[j]);
      plot.exprs.push(num(0));
      plot.expr_names.push_text(k == 1 ? "u" : "dx(u)");
    }
  }
};

std::vector<double> numbers(std::istringstream& in, int count) {
  std::vector<double> v(static_cast<size_t>(count));
  for (double& x : v) in >> x;
  return v;
}

}  // namespace

TEST(ElevationPlot, ThePathSketchMarksItsRegionBordersAndTheLegendNamesTheCurves) {
  Lineout l(0.05, 0.5, 0.95, 0.5, 20, {1.0 / 3, 2.0 / 3});
  ASSERT_TRUE(l.validate());
  ASSERT_EQ(l.sq.base.axismarks.length, 4);
  l.curves({[](const DPoint3& p) { return p.x * p.x; }, [](const DPoint3& p) { return 2 * p.x; }});
  l.plot.titles.push_text("u");
  l.plot.drawing.select_list(list_label);
  l.plot.lineout_labeling(l.sq.base);
  EXPECT_FALSE(l.sq.base.closed);
  EXPECT_EQ(printed_texts(*l.plot.drawing.page->label_list),
            (std::vector<std::string>{"1", "2", "3", "4", "u", "1: u", "2: dx(u)"}));
  // A path whose last mark comes back to the first is closed: its last mark reads 1.
  LVector& marks = l.sq.base.axismarks;
  marks[4] = marks[1];
  l.plot.drawing.init();
  l.plot.lineout_labeling(l.sq.base);
  EXPECT_TRUE(l.sq.base.closed);
  const std::vector<std::string> texts = printed_texts(*l.plot.drawing.page->label_list);
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[3], "1");
}

TEST(ElevationPlot, AxisymmetricSurfaceIntegralsWeighByTwoPiR) {
  // A radial line r = y from 0 to 1 at x = 0.5 in the geometry whose radius is y.
  Lineout l(0.5, 0, 0.5, 1, 10);
  Metric metric;
  metric.kind = 5;
  l.sq.slot->metric = &metric;
  l.sq.slot->dimension = 2;
  ASSERT_TRUE(l.validate());
  l.curves({[](const DPoint3&) { return 1.0; }});
  struct Case {
    uint8_t surface;
    double want;
  } cases[] = {{1, M_PI}, {0, 1}};
  for (const Case& c : cases) {
    l.plot.integral_surface = c.surface;
    DVector result;
    l.plot.integrate_1dplot(result, l.plot.lineout_values);
    ASSERT_EQ(result.length, 1);
    // The path starts on the axis, lifted off it by the closeness tolerance.
    EXPECT_NEAR(result[1], c.want, 1e-6) << int(c.surface);
  }
  l.sq.slot->metric = nullptr;
}

TEST(ElevationPlot, TheExportResamplesFromTheFirstToTheLastNode) {
  TempDir dir;
  struct Case {
    int points;
    std::vector<double> at;
  } cases[] = {{5, {0.1, 0.3, 0.5, 0.7, 0.9}}, {1, {0.5}}, {2, {0.1, 0.9}}};
  for (const Case& c : cases) {
    Lineout l(0.1, 0.5, 0.9, 0.5, 8);
    ASSERT_TRUE(l.validate());
    l.curves({[](const DPoint3& p) { return 3 * p.x; }, [](const DPoint3& p) { return 1 - p.x; }});
    PDEData& P = *l.sq.slot;
    P.problem_name = "line";
    P.output_folder.assign_text((dir.path() + "/").c_str());
    l.plot.list_index = 1;
    l.plot.export_points[0] = static_cast<int16_t>(c.points);
    l.plot.integrate = 1;
    DVector integrals;
    integrals.push(1.25);
    integrals.push(-0.5);
    l.plot.print_lineout(l.plot.lineout_values, integrals);
    const std::string text = TempDir::read_file(dir.file("line.p01"));
    const size_t body = text.find("\n}\n");
    ASSERT_NE(body, std::string::npos) << text;
    std::istringstream in(text.substr(body + 3));
    std::string label;
    int count = 0;
    in >> label >> count;
    EXPECT_EQ(label, "X");
    ASSERT_EQ(count, c.points);
    const std::vector<double> x = numbers(in, count);
    for (int p = 0; p < count; ++p) EXPECT_NEAR(x[p], c.at[p], 1e-12) << c.points;
    std::string line;
    std::getline(in, line);
    for (const char* name : {"u", "dx(u)"}) {
      while (std::getline(in, line) && line.empty()) {
      }
      EXPECT_EQ(line, std::string(" DATA { ") + name + " }");
      std::getline(in, line);
      EXPECT_EQ(line, std::string("{ Integral=") + (name[0] == 'u' ? "1.2500000000e+00" : "-5.0000000000e-01") + " }");
      const std::vector<double> v = numbers(in, count);
      for (int p = 0; p < count; ++p)
        EXPECT_NEAR(v[p], name[0] == 'u' ? 3 * c.at[p] : 1 - c.at[p], 1e-12) << name << p;
      std::getline(in, line);
    }
  }
}

TEST(ElevationPlot, TheFormatExportWritesALinePerNode) {
  TempDir dir;
  Lineout l(0.1, 0.5, 0.9, 0.5, 4);
  ASSERT_TRUE(l.validate());
  l.curves({[](const DPoint3& p) { return p.x * p.x; }});
  PDEData& P = *l.sq.slot;
  P.problem_name = "line";
  P.output_folder.assign_text((dir.path() + "/").c_str());
  l.plot.list_index = 1;
  l.plot.has_format = 1;
  l.plot.noheader = 1;
  l.plot.format.assign_text("#x #1");
  DVector integrals;
  l.plot.print_lineout(l.plot.lineout_values, integrals);
  std::istringstream in(TempDir::read_file(dir.file("line.p01")));
  const PlotMesh& m = *l.sq.base.pmesh;
  int rows = 0;
  for (double x, u; in >> x >> u; ++rows) {
    EXPECT_NEAR(x, m.refpos[rows + 1].x, 1e-9);
    EXPECT_NEAR(u, x * x, 1e-9);
  }
  EXPECT_EQ(rows, m.nnodes);
}
