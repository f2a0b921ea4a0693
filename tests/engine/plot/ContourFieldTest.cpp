// Field lines on plot meshes: the gradient line of a linear field, starts on a vertex, a
// line that climbs to a maximum and ends there, a constant field, and the trace-file caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "draw/Drawing.h"
#include "support/ContourFrame.h"
#include "support/PlotSquare.h"
#include "support/TempDir.h"

namespace {

struct Field {
  PlotSquare sq;
  DVector values;
  Drawing drawing;
  Field(int n, const std::function<double(double, double)>& f) : sq(n) {
    sq.base.pmesh_from_cmesh(sq.mesh, &sq.ev);
    const PlotMesh& m = *sq.base.pmesh;
    values.resize(m.nnodes, m.nnodes);
    for (int i = 1; i <= m.nnodes; ++i) values[i] = f(m.pos[i].x, m.pos[i].y);
    drawing.set_window_xy(false, 0, 0, 1, 1);
  }
  // The line from p, in the cell the plot mesh's finder gives.
  std::vector<Polyline> line_from(double x, double y, FILE* file = nullptr) {
    PlotMesh& m = *sq.base.pmesh;
    m.finder.build_finder(m, "test");
    int cell = m.finder.find_cell(m, m.element->point, DPoint3{x, y, 0}, true, 0, 1e-6);
    EXPECT_GT(cell, 0);
    m.start_field(drawing, values, DPoint2{x, y}, std::abs(cell), 1, file);
    return polylines(*drawing.current_list);
  }
};

}  // namespace

// The direction is taken in the first cell: away from the side the start point is nearest,
// up the gradient when that side holds the larger values, else down it. So the line runs to
// one side of the square or the other, along its row.
TEST(ContourField, TheFieldLineOfXRunsAlongItsRowToTheBoundary) {
  struct Case {
    int n;
    double x, y;
  };
  // Inside a cell, on a vertex (n = 5: nodes every 0.2), and on an edge.
  const Case cases[] = {{5, 0.1, 0.5}, {5, 0.2, 0.4}, {5, 0.3, 0.6}, {8, 0.1, 0.5}};
  for (const Case& c : cases) {
    Field f(c.n, [](double x, double) { return x; });
    const auto lines = f.line_from(c.x, c.y);
    ASSERT_EQ(lines.size(), 1u) << c.n << " " << c.x << " " << c.y;
    const Polyline& l = lines[0];
    EXPECT_NEAR(l.front().x, c.x, 1e-6);
    const double end = l.back().x;
    EXPECT_LE(std::min(std::fabs(end), std::fabs(end - 1)), 0.01) << c.x << " " << c.y << " " << end;
    for (size_t i = 1; i < l.size(); ++i)  // monotonic in x
      EXPECT_GE((l[i].x - l[i - 1].x) * (end - c.x), -1e-9) << c.x << " " << c.y;
    for (const TracedPoint& p : l) EXPECT_NEAR(p.y, c.y, 0.01) << c.x << " " << c.y;
  }
}

TEST(ContourField, ALineUpToAMaximumEndsThere) {
  Field f(10, [](double x, double y) { return -(x - 0.5) * (x - 0.5) - 2 * (y - 0.45) * (y - 0.45); });
  const auto lines = f.line_from(0.15, 0.2);
  ASSERT_EQ(lines.size(), 1u);
  const TracedPoint end = lines[0].back();
  EXPECT_LT(std::hypot(end.x - 0.5, end.y - 0.45), 0.15);
  // Starting at the largest value of its cell, the line goes down the gradient instead.
  Field down(10, [](double x, double) { return x; });
  const auto back = down.line_from(0.999, 0.55);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_LT(back[0].back().x, 0.9 + 1e-9);
}

TEST(ContourField, AConstantFieldEndsAtItsStartAndWritesTheCaption) {
  TempDir dir;
  const std::string path = dir.file("field.txt");
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  Field f(4, [](double, double) { return 3.0; });
  EXPECT_TRUE(f.line_from(0.3, 0.3, file).empty());
  std::fclose(file);
  const std::string text = TempDir::read_file(path);
  EXPECT_EQ(text.substr(0, 22), "\n        FIELDLINE 1\n\n");
  double x = 0, y = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + 22, "%lf %lf", &x, &y), 2);
  EXPECT_DOUBLE_EQ(x, 0.3);
  EXPECT_DOUBLE_EQ(y, 0.3);
}

TEST(ContourField, EveryLineEndsWithinTheCellCountOnRoughFields) {
  // Rough nodal noise and a smooth field with saddles: each cell is entered at most once per
  // line, so a line has at most two points per cell besides its start.
  uint32_t seed = 12345;
  auto noise = [&seed](double, double) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24);
  };
  Field rough(7, noise);
  Field saddles(9, [](double x, double y) { return std::sin(7 * x) * std::cos(5 * y) + x * y; });
  for (Field* f : {&rough, &saddles}) {
    const int cells = f->sq.base.pmesh->ncells;
    for (int i = 0; i < 40; ++i) {
      const double x = 0.013 + 0.97 * ((i * 37) % 40) / 40.0, y = 0.021 + 0.95 * ((i * 11) % 40) / 40.0;
      f->drawing.init();
      f->drawing.set_window_xy(false, 0, 0, 1, 1);
      for (const Polyline& l : f->line_from(x, y)) {
        EXPECT_LE(static_cast<int>(l.size()), 2 * cells + 1);
        for (const TracedPoint& p : l) {
          EXPECT_GE(p.x, -1e-6);
          EXPECT_LE(p.x, 1 + 1e-6);
          EXPECT_GE(p.y, -1e-6);
          EXPECT_LE(p.y, 1 + 1e-6);
        }
      }
    }
    // Every level of the rough field is traced with at most two points per crossed cell.
    for (double level : {0.1, 0.5, 0.9}) {
      f->drawing.init();
      f->drawing.set_window_xy(false, 0, 0, 1, 1);
      DPoint2Vector placed;
      f->sq.base.pmesh->draw_contour(f->drawing, f->values, placed, "a", nullptr, level);
      size_t points = 0;
      for (const Polyline& l : polylines(*f->drawing.current_list)) points += l.size();
      EXPECT_LE(points, static_cast<size_t>(3 * cells));
    }
  }
}
