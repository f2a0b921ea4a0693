// Surface frames: every cell painted once, farthest nearest corner first; the MESH faces'
// colours by their facing; the legend forms and the level list; the log fallback; the
// viewpoint text and its round trip; the timing line; the empty domain of every 2D kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/RTException.h"
#include "draw/Palette.h"
#include "expr/Tree.h"
#include "geometry/Bounds.h"
#include "plot/GLSurfacePlot.h"
#include "plot/PlotMesh.h"
#include "plot/SurfacePlot.h"
#include "plot/VectorPlot.h"
#include "support/DrawTexts.h"
#include "support/KindFrame.h"
#include "support/TempDir.h"
#include "support/ThreadLog.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

Tree* paraboloid() { return add(mul(coord(1), coord(1)), mul(coord(2), coord(2))); }

struct Painted {
  DrawOpWords fill;
  int pen = 0, brush = 0;
};

// The filled triangles of a shown list with the colours in force at each.
std::vector<Painted> painted_triangles(const DrawList& list) {
  std::vector<Painted> out;
  int pen = 0, brush = 0;
  for (const DrawOpWords& o : shown_list_ops(list)) {
    if (o.op == DLcolorop) {
      pen = static_cast<int>(o.args[0] >> 16);
      brush = static_cast<int>(o.args[0] & 0xFFFF);
    } else if (o.op == DLpolyfill && o.args.size() == 8) {
      out.push_back({o, pen, brush});
    }
  }
  return out;
}

// The unit-square position of every plot node of a MESH surface frame at the given heights,
// under the data list's mapping of the frame (set again: the labels drawn after it moved the
// page's frame box).
template <class Height>
std::vector<SPoint> node_units(SurfacePlot& p, Height height) {
  const PlotMesh& M = *p.plotbase->pmesh;
  Drawing& d = p.drawing;
  Bounds box;
  box.include3(p.box3d.xmin, p.box3d.ymin, p.box3d.zmin);
  box.include3(p.box3d.xmax, p.box3d.ymax, p.box3d.zmax);
  d.set_box3d(box, p.logscale, true, false, 0.0f, 1.1f);
  d.select_list(list_data);
  d.set_window(d.frame_box, true);
  std::vector<SPoint> unit(M.nnodes + 1);
  for (int n = 1; n <= M.nnodes; ++n) unit[n] = d.to_unit(d.project3d({M.pos[n].x, M.pos[n].y, height(n)}));
  return unit;
}

// The plot cell whose projected corners a filled triangle has, 0 for none.
int cell_of(const PlotMesh& M, const std::vector<SPoint>& unit, const DrawOpWords& fill) {
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    bool same = true;
    for (int j = 0; j < 3; ++j) {
      const SPoint u = unit[M.nodix(c, j + 1)];
      same = same && std::fabs(u.x - fill.f(2 * j)) < 1e-5 && std::fabs(u.y - fill.f(2 * j + 1)) < 1e-5;
    }
    if (same) return c;
  }
  return 0;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Under MESH every live plot cell is one white or gray90 triangle; the painted sequence runs
// from the farthest nearest corner to the nearest, and a face is white exactly when its
// projected corners turn counter-clockwise.
TEST(SurfacePlot, PaintsEachCellOnceFarthestNearestCornerFirst) {
  KindFrame<SurfacePlot> k(5, kind_surface, paraboloid());
  SurfacePlot& p = *k.plot;
  p.mesh = 1;
  k.draw();
  const PlotMesh& M = *k.frame.base->pmesh;
  // The data list's mapping of the frame (the labels drawn after it moved the page's frame
  // box), and the eye the frame used.
  Drawing& d = p.drawing;
  Bounds box;
  box.include3(p.box3d.xmin, p.box3d.ymin, p.box3d.zmin);
  box.include3(p.box3d.xmax, p.box3d.ymax, p.box3d.zmax);
  d.set_box3d(box, 0, true, false, 0.0f, 1.1f);
  d.select_list(list_data);
  d.set_window(d.frame_box, true);
  std::vector<SPoint> unit(M.nnodes + 1);
  std::vector<double> ground(M.nnodes + 1);
  for (int n = 1; n <= M.nnodes; ++n) {
    const DPoint3& q = M.pos[n];
    unit[n] = d.to_unit(d.project3d({q.x, q.y, p.values[1][n]}));
    ground[n] = std::pow(q.x - p.viewpoint.eye_x, 2) + std::pow(q.y - p.viewpoint.eye_y, 2);
  }
  const Palette& palette = process_palette();
  const std::vector<Painted> fills = painted_triangles(*d.page->data_list);
  std::vector<int> seen(M.ncells + 1, 0);
  double previous = 1e300;
  int live = 0, white = 0, grey = 0;
  for (int c = 1; c <= M.ncells; ++c) live += M.cell_live(c);
  for (const Painted& f : fills) {
    int cell = 0;
    for (int c = 1; c <= M.ncells && !cell; ++c) {
      if (!M.cell_live(c)) continue;
      bool same = true;
      for (int j = 0; j < 3; ++j) {
        const SPoint u = unit[M.nodix(c, j + 1)];
        same = same && std::fabs(u.x - f.fill.f(2 * j)) < 1e-5 && std::fabs(u.y - f.fill.f(2 * j + 1)) < 1e-5;
      }
      if (same) cell = c;
    }
    ASSERT_GT(cell, 0) << "a filled triangle that is no plot cell ";
    ++seen[cell];
    double nearest = 1e300;
    for (int j = 1; j <= 3; ++j) nearest = std::min(nearest, ground[M.nodix(cell, j)]);
    EXPECT_LE(nearest, previous + 1e-12) << cell;
    previous = nearest;
    const SPoint a = unit[M.nodix(cell, 1)], b = unit[M.nodix(cell, 2)], e = unit[M.nodix(cell, 3)];
    const bool front = (double(b.x) - a.x) * (double(e.y) - a.y) - (double(b.y) - a.y) * (double(e.x) - a.x) > 0;
    EXPECT_EQ(f.brush, front ? palette.white : palette.gray90) << cell;
    white += f.brush == palette.white;
    grey += f.brush == palette.gray90;
  }
  EXPECT_EQ(static_cast<int>(fills.size()), live);
  for (int c = 1; c <= M.ncells; ++c) EXPECT_EQ(seen[c], M.cell_live(c) ? 1 : 0) << c;
  EXPECT_EQ(white + grey, live);
}

// The four legend forms: each shows the viewpoint text and leaves the titles as they were;
// a level list fixes the range; MESH gives two round-number levels that enclose the data.
TEST(SurfacePlot, LegendFormsAndLevels) {
  struct Case {
    const char* name;
    bool listed, mesh, log;
  };
  const Case cases[] = {{"plain", false, false, false},
                        {"level list", true, false, false},
                        {"mesh", false, true, false},
                        {"log", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 1 + x^2 + y^2 stays positive, so a log value axis stands.
    KindFrame<SurfacePlot> k(4, kind_surface, add(num(1), paraboloid()));
    SurfacePlot& p = *k.plot;
    k.frame.slot->quiet = true;
    p.titles.push_text("u");
    if (c.listed)
      for (double v : {1.5, 2.0, 2.5}) p.level_list.push(v);
    p.mesh = c.mesh;
    p.logscale = c.log ? 4 : 0;
    k.draw();
    EXPECT_EQ(p.titles.length(), 1);
    const std::vector<std::string> texts = shown_texts(*p.drawing.page->label_list);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return starts_with(t, "viewpoint("); }));
    ASSERT_GE(p.levels.length, 2);
    for (int i = 2; i <= p.levels.length; ++i) EXPECT_LT(p.levels[i - 1], p.levels[i]);
    EXPECT_EQ(p.logscale, c.log ? 4 : 0);
    if (c.listed) {
      EXPECT_EQ(p.fixed_range, 1);
      EXPECT_EQ(p.value_range.lo, 1.5);
      EXPECT_EQ(p.value_range.hi, 2.5);
      EXPECT_EQ(p.levels.length, 3);
    }
    if (c.mesh) {
      EXPECT_LE(p.levels[1], 1.0);
      EXPECT_GE(p.levels[p.levels.length], 3.0);
      EXPECT_TRUE(painted_triangles(*p.drawing.page->data_list).size() > 0);
    }
    if (c.log) {
      EXPECT_GT(p.levels[1], 0);
    }
  }
}

// A log value axis over values that reach 0 reverts to linear for the frame, with the
// warning, so no logarithm of 0 reaches the lists: every painted point lies on the page.
TEST(SurfacePlot, ALogAxisOverZeroRevertsToLinear) {
  KindFrame<SurfacePlot> k(4, kind_surface, paraboloid());
  SurfacePlot& p = *k.plot;
  p.logscale = 4;
  k.frame.slot->quiet = true;
  k.draw();
  EXPECT_EQ(p.logscale, 4);  // the plot's own setting stands for the next frame
  const std::vector<DrawOpWords> ops = shown_list_ops(*p.drawing.page->data_list);
  int fills = 0;
  for (const DrawOpWords& o : ops) {
    if (o.op != DLpolyfill) continue;
    ++fills;
    for (size_t j = 0; j < o.args.size(); ++j) {
      EXPECT_TRUE(std::isfinite(o.f(j)));
      EXPECT_GT(o.f(j), -1.0f);
      EXPECT_LT(o.f(j), 2.0f);
    }
  }
  EXPECT_GT(fills, 0);
}

// The viewpoint text: 4 significant digits of the eye's plan position and elevation.
TEST(SurfacePlot, ViewStringTexts) {
  struct Case {
    double x, y, theta;
    const char* text;
  };
  const Case cases[] = {{1, 2, M_PI / 3, "viewpoint(1,2,30)"},
                        {-0.123456, 7.77777, M_PI / 2 - 0.5, "viewpoint(-0.1235,7.778,28.65)"},
                        {0, -3, M_PI / 2, "viewpoint(0,-3,0)"}};
  for (const Case& c : cases) {
    Viewpoint v;
    v.eye_x = c.x;
    v.eye_y = c.y;
    v.theta = c.theta;
    BString text;
    Plot::view_string(text, v);
    EXPECT_STREQ(text.c_str(), c.text);
  }
}

// Typed back as a VIEWPOINT clause, the text gives the view it was made from.
TEST(SurfacePlot, ViewStringTypedBackGivesTheSameView) {
  Bounds box;
  box.include3(-1, -1, 0);
  box.include3(1, 1, 2);
  struct Case {
    double x, y, elevation;
  };
  const Case cases[] = {{0, 0, 0}, {-3, -4, 30}, {10, 2.5, 60}, {0.5, -7, 15}};
  for (const Case& c : cases) {
    Viewpoint v;
    if (c.x == 0 && c.y == 0 && c.elevation == 0)
      v.mode = 0;  // the default view
    else
      v.set_eye(c.x, c.y, c.elevation);
    v.angles_from_eye(box);
    BString text;
    Plot::view_string(text, v);
    const char* s = text.c_str() + std::string("viewpoint(").size();
    char* end = nullptr;
    const double x = std::strtod(s, &end);
    const double y = std::strtod(end + 1, &end);
    const double a = std::strtod(end + 1, &end);
    EXPECT_EQ(*end, ')') << text.c_str();
    Viewpoint back;
    back.set_eye(x, y, a);
    back.angles_from_eye(box);
    EXPECT_NEAR(std::cos(back.phi), std::cos(v.phi), 1e-12) << text.c_str();
    EXPECT_NEAR(std::sin(back.phi), std::sin(v.phi), 1e-12) << text.c_str();
    EXPECT_NEAR(back.theta, v.theta, 1e-4) << text.c_str();
    EXPECT_NEAR(back.rho, v.rho, 1e-3 * v.rho) << text.c_str();
  }
}

TEST(SurfacePlot, TheTimingLineOnlyWithTiming) {
  for (bool timing : {false, true}) {
    TempDir dir;
    const std::string path = dir.file("log.txt");
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(file);
    {
      ThreadLog log(file);
      KindFrame<SurfacePlot> k(3, kind_surface, paraboloid());
      k.frame.slot->timing = timing;
      k.draw();
    }
    std::fclose(file);
    const std::string text = TempDir::read_file(path);
    const size_t at = text.find("Timing: SHOW_SURFACE = ");
    EXPECT_EQ(at != std::string::npos, timing) << text;
    if (timing) {
      EXPECT_NE(text.find(" ms\n", at), std::string::npos);
    }
  }
}

// An invalid plot domain draws the empty-domain page, and nothing with print_only.
TEST(SurfacePlot, AnInvalidDomainDrawsTheEmptyPageForEveryKind) {
  for (int kind : {kind_surface, kind_vector, kind_glsurface}) {
    for (bool printed : {false, true}) {
      ContourFrame f(2);
      std::unique_ptr<Plot> p(Plot::make_plot(kind, f.slot.get()));
      p->plotbase = f.base;
      p->exprs.push(coord(1));
      if (kind == kind_vector) f.base->vectors = 1;
      f.base->OnRegion.push(7);  // no cell of the mesh lies in region 7
      p->print_only = printed;
      p->do_plot(1, &f.ev, &f.ev);
      const DrawList& data = *p->drawing.page->data_list;
      std::vector<std::string> texts = shown_texts(data);
      for (const std::string& t : printed_texts(data)) texts.push_back(t);
      const bool empty_page = std::find(texts.begin(), texts.end(), Plot::empty_plot_text) != texts.end();
      EXPECT_EQ(empty_page, !printed) << kind;
      p.reset();
    }
  }
}

// A plot window without extent gives the 3D box's own refusal, as a run-time error.
TEST(SurfacePlot, ABoxWithoutExtentIsRefused) {
  KindFrame<SurfacePlot> k(3, kind_surface, num(0));
  k.draw();
  SurfacePlot& p = *k.plot;
  p.window = DRect2{0, 0, 0, 0};
  p.value_range.lo = p.value_range.hi = p.value_range.min = p.value_range.max = 0;
  p.fixed_range = 1;
  std::string message;
  try {
    p.surface_plot(p.levels, 5);
  } catch (const RTException& e) {
    message = e.message();
  }
  EXPECT_NE(message.find("BAD X-Coordinate Range(0,0) in 3D Plot"), std::string::npos) << message;
}

// On a log value axis every node stands at ln(max(lo, value)): below a level list's first
// level, at the height of its logarithm.
TEST(SurfacePlot, LogHeightsStandAtTheLogarithmOfTheFloor) {
  KindFrame<SurfacePlot> k(4, kind_surface, add(num(1), paraboloid()));
  SurfacePlot& p = *k.plot;
  p.mesh = 1;
  p.logscale = 4;
  for (double v : {1.5, 2.0, 2.5}) p.level_list.push(v);
  k.draw();
  ASSERT_EQ(p.value_range.lo, 1.5);
  const PlotMesh& M = *k.frame.base->pmesh;
  const std::vector<SPoint> unit =
      node_units(p, [&](int n) { return std::log(std::max(1.5, p.values[1][n])); });
  int cells = 0, floored = 0;
  for (const Painted& f : painted_triangles(*p.drawing.page->data_list)) {
    const int c = cell_of(M, unit, f.fill);
    EXPECT_GT(c, 0);
    ++cells;
    for (int j = 1; j <= 3 && c; ++j) floored += p.values[1][M.nodix(c, j)] < 1.5;
  }
  int live = 0;
  for (int c = 1; c <= M.ncells; ++c) live += M.cell_live(c);
  EXPECT_EQ(cells, live);
  EXPECT_GT(floored, 0);
}
