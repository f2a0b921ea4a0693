// Contour lines on plot meshes: known fields and their level lines (position, count, closed
// lines), levels at and outside the nodal values, the label rule and the trace-file text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "draw/Drawing.h"
#include "draw/Levels.h"
#include "support/ContourFrame.h"
#include "support/DrawTexts.h"
#include "support/PlotSquare.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

namespace {

using Field = std::function<double(double, double)>;

// The plot mesh of the square [x0, x0 + size]^2 in 2n^2 cells and a field on its nodes.
struct Traced {
  PlotSquare sq;
  DVector values;
  Drawing drawing;
  DPoint2Vector placed;
  Traced(int n, const Field& f, double x0 = 0, double size = 1) : sq(n, size) {
    for (int i = 1; i <= sq.mesh.nnodes; ++i) sq.mesh.pos[i] = DPoint3{sq.mesh.pos[i].x + x0, sq.mesh.pos[i].y + x0, 0};
    sq.base.pmesh_from_cmesh(sq.mesh, &sq.ev);
    const PlotMesh& m = *sq.base.pmesh;
    values.resize(m.nnodes, m.nnodes);
    for (int i = 1; i <= m.nnodes; ++i) values[i] = f(m.pos[i].x, m.pos[i].y);
    // Unit coordinates of the display list are then world coordinates shifted by x0.
    drawing.set_window_xy(false, 0, 0, 1, 1);
  }
  PlotMesh& mesh() { return *sq.base.pmesh; }
  int draw(double level, const char* label = "a", FILE* file = nullptr) {
    return mesh().draw_contour(drawing, values, placed, label, file, level);
  }
  std::vector<Polyline> lines() { return polylines(*drawing.current_list); }
  std::vector<std::string> labels() { return printed_texts(*drawing.current_list); }
};

// The lines of one level drawn on a unit-square window, as the display list holds them.
std::vector<Polyline> lines_of_level(PlotMesh& m, const DVector& values, double level) {
  Drawing d;
  d.set_window_xy(false, 0, 0, 1, 1);
  DPoint2Vector placed;
  const int drawn = m.draw_contour(d, values, placed, "a", nullptr, level);
  std::vector<Polyline> lines = polylines(*d.current_list);
  EXPECT_EQ(drawn, static_cast<int>(lines.size()));
  return lines;
}

// The longest plot edge.
double longest_edge(const PlotMesh& m) {
  double h = 0;
  for (int c = 1; c <= m.ncells; ++c)
    for (int k = 1; k <= 3; ++k) {
      const DPoint3 &a = m.pos[m.nodix(c, k)], &b = m.pos[m.nodix(c, k % 3 + 1)];
      h = std::max(h, std::hypot(a.x - b.x, a.y - b.y));
    }
  return h;
}

}  // namespace

TEST(ContourTrace, ALinearFieldGivesOneStraightLineAcrossTheSquare) {
  for (int n : {5, 4}) {  // x = 0.5 between node columns, and on one (a level at nodal values)
    Traced t(n, [](double x, double) { return x; });
    EXPECT_EQ(t.draw(0.5), 1) << n;
    const auto lines = t.lines();
    ASSERT_EQ(lines.size(), 1u) << n;
    const Polyline& l = lines[0];
    ASSERT_GE(l.size(), 3u);
    for (const TracedPoint& p : l) EXPECT_NEAR(p.x, 0.5, 1e-6) << n;
    // From one boundary crossing to the other: it starts on the boundary (scan 1).
    const double y0 = l.front().y, y1 = l.back().y;
    EXPECT_NEAR(std::min(y0, y1), 0, 1e-6);
    EXPECT_NEAR(std::max(y0, y1), 1, 1e-6);
  }
}

TEST(ContourTrace, TheGatheredLinearFieldStaysWithinTheNudge) {
  PlotSquare sq(5);
  sq.base.pmesh_from_cmesh(sq.mesh, &sq.ev);
  treeVECTOR e;
  e.push(tb::coord(1));
  DVector values;
  ValueRange range;
  ASSERT_TRUE(sq.base.build_contour_data(values, range, e, &sq.ev, false, false));
  const auto lines = lines_of_level(*sq.base.pmesh, values, 0.5);
  ASSERT_EQ(lines.size(), 1u);
  const double h = longest_edge(*sq.base.pmesh);
  for (const TracedPoint& p : lines[0]) EXPECT_NEAR(p.x, 0.5, 0.002 * h);
}

TEST(ContourTrace, CircleLevelsOfTheParaboloidAreOneArcEach) {
  const Field f = [](double x, double y) { return x * x + y * y; };
  // On [-1, 1]^2 the level 0.25 is one closed line around the origin.
  Traced t(10, f, -1, 2);
  const double h = longest_edge(t.mesh());
  EXPECT_EQ(t.draw(0.25), 1);
  auto lines = t.lines();
  ASSERT_EQ(lines.size(), 1u);
  const Polyline& ring = lines[0];
  ASSERT_GT(ring.size(), 8u);
  EXPECT_NEAR(ring.front().x, ring.back().x, 1e-6);
  EXPECT_NEAR(ring.front().y, ring.back().y, 1e-6);
  for (const TracedPoint& p : ring) EXPECT_LE(std::fabs(p.x * p.x + p.y * p.y - 0.25), h * h + 0.01 * h);
  // On the unit square each nice level of the range is one arc from edge to edge.
  Traced q(12, f);
  const double hq = longest_edge(q.mesh());
  DVector levels;
  const int count = nice_levels(8, levels, false, false, 0, 2);
  ASSERT_GT(count, 3);
  for (int i = 1; i <= count; ++i) {
    const double L = levels[i];
    Drawing& d = q.drawing;
    d.init();
    d.set_window_xy(false, 0, 0, 1, 1);
    const int drawn = q.draw(L);
    // A level at the corner value 2 passes through that node: a line of one point pair.
    EXPECT_EQ(drawn, L > 0 && L <= 2 ? 1 : 0) << L;
    for (const Polyline& l : q.lines())
      for (const TracedPoint& p : l) EXPECT_LE(std::fabs(p.x * p.x + p.y * p.y - L), hq * hq + 0.01 * hq) << L;
  }
}

TEST(ContourTrace, ALevelOutsideTheValuesDrawsAndWritesNothing) {
  TempDir dir;
  const std::string path = dir.path() + "/trace.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  Traced t(4, [](double x, double y) { return x + y; });
  EXPECT_EQ(t.draw(-0.5, "a", f), 0);
  EXPECT_EQ(t.draw(2.5, "a", f), 0);
  std::fclose(f);
  EXPECT_TRUE(t.lines().empty());
  EXPECT_EQ(TempDir::read_file(path), "");
}

TEST(ContourTrace, LabelsGoOnTheFirstFourLongLinesOfEachScanGroup) {
  // Six vertical lines across the square (scan 1) and six small rings inside it (scan 3).
  const double pi = std::acos(-1.0);
  Traced across(36, [pi](double x, double) { return std::cos(6 * pi * x); });
  EXPECT_EQ(across.draw(0), 6);
  EXPECT_EQ(across.labels(), std::vector<std::string>(4, "a"));
  Traced rings(36, [pi](double x, double y) { return std::sin(3 * pi * x) * std::sin(2 * pi * y); });
  // |f| = 0.5 rings each of the six bumps; the level 0.5 gives the three positive ones.
  EXPECT_EQ(rings.draw(0.5), 3);
  EXPECT_EQ(rings.labels(), std::vector<std::string>(3, "a"));
  Traced both(36, [pi](double x, double y) { return std::fabs(std::sin(3 * pi * x) * std::sin(2 * pi * y)); });
  EXPECT_EQ(both.draw(0.5), 6);
  EXPECT_EQ(both.labels(), std::vector<std::string>(4, "a"));
  // A line of three points, cutting the corner cells, is drawn without a label; no label text
  // means no label at all.
  Traced corner(4, [](double x, double y) { return x + y; });
  EXPECT_EQ(corner.draw(0.1), 1);
  EXPECT_EQ(corner.lines()[0].size(), 3u);
  EXPECT_TRUE(corner.labels().empty());
  Traced bare(36, [pi](double x, double) { return std::cos(6 * pi * x); });
  EXPECT_EQ(bare.draw(0, nullptr), 6);
  EXPECT_TRUE(bare.labels().empty());
}

TEST(ContourTrace, TheTraceFileHoldsTheCaptionAndThePoints) {
  TempDir dir;
  const std::string path = dir.path() + "/trace.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  Traced t(2, [](double x, double) { return x; });
  EXPECT_EQ(t.draw(0.25, "c", f), 1);
  std::fclose(f);
  const std::string text = TempDir::read_file(path);
  const std::string caption = "\n        CONTOUR c 0.25\n\n";
  ASSERT_EQ(text.substr(0, caption.size()), caption);
  // One "x  y" line per drawn point, 12 significant digits each.
  const auto lines = t.lines();
  ASSERT_EQ(lines.size(), 1u);
  size_t at = caption.size();
  for (const TracedPoint& p : lines[0]) {
    const size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string row = text.substr(at, end - at);
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(row.c_str(), "%lf %lf", &x, &y), 2) << row;
    EXPECT_NE(row.find("  "), std::string::npos) << row;
    EXPECT_NEAR(x, p.x, 1e-6);
    EXPECT_NEAR(y, p.y, 1e-6);
    at = end + 1;
  }
  EXPECT_EQ(at, text.size());
}

TEST(ContourTrace, ALineCrossesAMaterialInterfaceThroughItsImageLink) {
  PlotSquare sq(4);
  for (int c = 1; c <= sq.mesh.ncells; ++c) {
    double x = 0;
    for (int k = 1; k <= 3; ++k) x += sq.mesh.pos[sq.mesh.nodix(c, k)].x / 3;
    sq.mesh.cellmat[c] = x > 0.5 ? 2 : 1;
  }
  sq.base.pmesh_from_cmesh(sq.mesh, &sq.ev);
  const PlotMesh& m = *sq.base.pmesh;
  int images = 0;
  for (int c = 1; c <= m.ncells; ++c)
    for (int k = 1; k <= 3; ++k) images += m.nabor(c, k) < 0;
  ASSERT_GT(images, 0);
  DVector values(m.nnodes);
  for (int i = 1; i <= m.nnodes; ++i) values[i] = m.pos[i].y;
  const auto lines = lines_of_level(*sq.base.pmesh, values, 0.55);
  ASSERT_EQ(lines.size(), 1u);
  double lo = 1, hi = 0;
  for (const TracedPoint& p : lines[0]) {
    EXPECT_NEAR(p.y, 0.55, 1e-6);
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
  }
  EXPECT_NEAR(lo, 0, 1e-6);
  EXPECT_NEAR(hi, 1, 1e-6);
}

// The cells a level crosses, picked from the value spans, give the lines of the direct test
// on every node triple: levels between, at and beyond the nodal values, a node without a
// value (NaN), infinite values and a NaN level.
TEST(ContourTrace, TheValueSpansPickTheCellsOfTheDirectTest) {
  Traced t(6, [](double x, double y) { return std::floor(8 * (x * x + 0.5 * y)) / 8; });
  PlotMesh& m = t.mesh();
  t.values[3] = std::nan("");
  t.values[10] = HUGE_VAL;
  t.values[17] = -HUGE_VAL;
  PlotMesh::ValueSpans spans;
  m.value_spans(t.values, spans);
  ASSERT_EQ(spans.lo.size(), static_cast<size_t>(m.ncells) + 1);
  const double levels[] = {-1, 0, 0.125, 0.3, 0.5, 0.625, 1, 1.375, 1.5, 2, HUGE_VAL, -HUGE_VAL, std::nan("")};
  int traced = 0;
  for (const double level : levels) {
    SCOPED_TRACE(level);
    Drawing direct, picked;
    direct.set_window_xy(false, 0, 0, 1, 1);
    picked.set_window_xy(false, 0, 0, 1, 1);
    DPoint2Vector placed_direct, placed_picked;
    const int a = m.draw_contour(direct, t.values, placed_direct, "a", nullptr, level);
    const int b = m.draw_contour(picked, t.values, placed_picked, "a", nullptr, level, &spans);
    EXPECT_EQ(a, b);
    const std::vector<Polyline> la = polylines(*direct.current_list), lb = polylines(*picked.current_list);
    ASSERT_EQ(la.size(), lb.size());
    for (size_t i = 0; i < la.size(); ++i) {
      ASSERT_EQ(la[i].size(), lb[i].size());
      for (size_t j = 0; j < la[i].size(); ++j) {
        EXPECT_EQ(std::memcmp(&la[i][j], &lb[i][j], sizeof(TracedPoint)), 0) << i << " " << j;
      }
    }
    traced += a;
  }
  EXPECT_GT(traced, 10);
}

// The cells of every ascending level found in one pass are those the spans' test picks level
// by level, in cell order: levels between, at and beyond the nodal values, repeated and
// infinite levels, and nodes without a value or with infinite ones. Levels out of order or a
// NaN level list nothing.
TEST(ContourTrace, TheLevelCrossingsAreThePerLevelPicks) {
  Traced t(6, [](double x, double y) { return std::floor(8 * (x * x + 0.5 * y)) / 8; });
  PlotMesh& m = t.mesh();
  t.values[3] = std::nan("");
  t.values[10] = HUGE_VAL;
  t.values[17] = -HUGE_VAL;
  PlotMesh::ValueSpans spans;
  m.value_spans(t.values, spans);
  struct Case {
    std::vector<double> levels;
    bool listed;
  };
  const Case cases[] = {
      {{-HUGE_VAL, -1, 0, 0, 0.125, 0.3, 0.5, 0.625, 1, 1.375, 1.5, 2, HUGE_VAL}, true},
      {{0.25}, true},
      {{}, true},
      {{0.5, 0.25}, false},
      {{0.25, std::nan(""), 0.5}, false},
  };
  int picked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels.size());
    DVector levels;
    for (const double v : c.levels) levels.push(v);
    std::vector<std::vector<int>> lists{{7}};
    ASSERT_EQ(m.level_crossings(spans, levels, lists), c.listed);
    if (!c.listed) {
      EXPECT_TRUE(lists.empty());
      continue;
    }
    ASSERT_EQ(lists.size(), c.levels.size());
    for (size_t i = 0; i < c.levels.size(); ++i) {
      std::vector<int> expected;
      for (int cell = 1; cell <= m.ncells; ++cell)
        if (spans.lo[static_cast<size_t>(cell)] < c.levels[i] && !(spans.hi[static_cast<size_t>(cell)] < c.levels[i]))
          expected.push_back(cell);
      EXPECT_EQ(lists[i], expected) << c.levels[i];
      picked += static_cast<int>(expected.size());
    }
  }
  EXPECT_GT(picked, 50);
}

// The lines drawn from the listed cells of each level are those of the level's own scan.
TEST(ContourTrace, TheListedCellsDrawTheLinesOfTheScan) {
  Traced t(8, [](double x, double y) { return std::sin(3 * x) * std::cos(2 * y); });
  PlotMesh& m = t.mesh();
  PlotMesh::ValueSpans spans;
  m.value_spans(t.values, spans);
  DVector levels;
  for (const double v : {-0.75, -0.3, 0.0, 0.1, 0.45, 0.9}) levels.push(v);
  std::vector<std::vector<int>> lists;
  ASSERT_TRUE(m.level_crossings(spans, levels, lists));
  int traced = 0;
  for (int i = 1; i <= levels.length; ++i) {
    SCOPED_TRACE(levels[i]);
    Drawing scanned, listed;
    scanned.set_window_xy(false, 0, 0, 1, 1);
    listed.set_window_xy(false, 0, 0, 1, 1);
    DPoint2Vector placed_scanned, placed_listed;
    const int a = m.draw_contour(scanned, t.values, placed_scanned, "a", nullptr, levels[i], &spans);
    const int b = m.draw_contour(listed, t.values, placed_listed, "a", nullptr, levels[i], &spans,
                                 &lists[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(a, b);
    const std::vector<Polyline> la = polylines(*scanned.current_list), lb = polylines(*listed.current_list);
    ASSERT_EQ(la.size(), lb.size());
    for (size_t k = 0; k < la.size(); ++k) {
      ASSERT_EQ(la[k].size(), lb[k].size());
      for (size_t j = 0; j < la[k].size(); ++j)
        EXPECT_EQ(std::memcmp(&la[k][j], &lb[k][j], sizeof(TracedPoint)), 0) << k << " " << j;
    }
    traced += a;
  }
  EXPECT_GE(traced, 5);
}
