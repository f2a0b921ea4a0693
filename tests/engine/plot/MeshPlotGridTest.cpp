// Grid plots of a 2D problem: the outline orders, the window of the moved mesh, painting by
// region and material, NOLINES borders, the edges inside one computational cell, node and
// cell numbers, the empty-domain page, and the 3D view of kind 4 with its page exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "draw/DrawOps.h"
#include "draw/FaceList.h"
#include "draw/Palette.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "plot/CellOutline.h"
#include "plot/DoPlot.h"
#include "plot/MeshPlot.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "plot/PlotMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "support/DrawTexts.h"
#include "support/DrawWords.h"
#include "support/LogCapture.h"
#include "support/MeshFixtures.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

// The unit square in n x n squares of straight triangles, region 1 left of x = 1/2 and 2 right
// of it, material 1 below y = 1/2 and 2 above, and a grid plot of kind 3 or 4 on it.
struct GridFrame {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  CompMesh mesh{slot.get()};
  DVector u;
  Evaluator ev;
  PlotBase* base = nullptr;
  std::unique_ptr<MeshPlot> plot;

  GridFrame(int n, int kind, int order = 1) {
    Basis::init_tables();
    Quadrature::build_table();
    PDEData& p = *slot;
    p.quiet = true;
    fill_square(mesh, n);
    mesh.bbox_lo = DPoint3{0, 0, 0};
    mesh.bbox_hi = DPoint3{1, 1, 0};
    mesh.set_basis(2, order, 1);
    mesh.resolve_nabors2();
    mesh.build_side_lists(false);
    for (int c = 1; c <= mesh.ncells; ++c) {
      const DPoint3 m = centroid(c);
      mesh.cellreg[c] = m.x < 0.5 ? 1 : 2;
      mesh.cellmat[c] = m.y < 0.5 ? 1 : 2;
    }
    u.name = "ucof";
    mesh.ucoflist.push(&u);
    mesh.ucofnum.push(mesh.basis->Ndof);
    mesh.build_coefficients();
    p.mesh = &mesh;
    make_plot_lists(&p);
    base = PlotBase::push(*p.plotbase_list, &p);
    base->refmesh = &mesh;
    base->gridplot = 1;
    base->zoombox = DRect3{0, 0, 0, 1, 1, 0};
    ev.bind(&slot);
    ev.set_mesh(mesh);
    plot = std::make_unique<MeshPlot>(kind, &p);
    plot->plotbase = base;
  }
  ~GridFrame() {
    plot.reset();
    slot->plotbase_list.reset();
    slot->mesh = nullptr;
  }
  DPoint3 centroid(int c) const {
    DPoint3 s{0, 0, 0};
    for (int k = 1; k <= 3; ++k) s = s + (1.0 / 3) * mesh.pos[mesh.nodix(c, k)];
    return s;
  }
  void coordinates(Tree* x, Tree* y) {
    plot->exprs.push(x);
    plot->exprs.push(y);
  }
  std::vector<DrawOpWords> data_ops() const { return decode_ops(display_words(*plot->drawing.page->data_list)); }
};

struct Fill {
  int colour;
  std::vector<DPoint2> points;
};
struct Segment {
  DPoint2 a, b;
};

// The filled polygons and the lines drawn inside the clip window (the mesh, not the frame).
struct MeshOps {
  std::vector<Fill> fills;
  std::vector<Segment> lines;
  explicit MeshOps(const std::vector<DrawOpWords>& ops) {
    bool clipped = false;
    int brush = 0;
    for (const DrawOpWords& o : ops) {
      if (o.op == DLclipwin) clipped = true;
      if (o.op == DLunclip) clipped = false;
      if (o.op == DLcolorop) brush = static_cast<int>(o.args.at(0) & 0xFFFF);
      if (!clipped) continue;
      if (o.op == DLpolyfill) {
        Fill f{brush, {}};
        for (size_t k = 0; k + 1 < o.args.size(); k += 2) f.points.push_back({o.f(k), o.f(k + 1)});
        fills.push_back(f);
      } else if (o.op == DLline) {
        lines.push_back({{o.f(0), o.f(1)}, {o.f(2), o.f(3)}});
      } else if (o.op == DLpoly) {
        for (size_t k = 0; k + 3 < o.args.size(); k += 2)
          lines.push_back({{o.f(k), o.f(k + 1)}, {o.f(k + 2), o.f(k + 3)}});
      }
    }
  }
};

// The world point of a unit point of the data list, from the points' extent and the world
// box they fill.
struct UnitMap {
  double ux0 = 1e30, uy0 = 1e30, ux1 = -1e30, uy1 = -1e30;
  DRect2 world;
  UnitMap(const std::vector<DPoint2>& points, const DRect2& box) : world(box) {
    for (const DPoint2& p : points) {
      ux0 = std::min(ux0, p.x), ux1 = std::max(ux1, p.x);
      uy0 = std::min(uy0, p.y), uy1 = std::max(uy1, p.y);
    }
  }
  DPoint2 operator()(const DPoint2& p) const {
    return {world.xmin + (p.x - ux0) / (ux1 - ux0) * (world.xmax - world.xmin),
            world.ymin + (p.y - uy0) / (uy1 - uy0) * (world.ymax - world.ymin)};
  }
};

DPoint2 mean(const std::vector<DPoint2>& points) {
  DPoint2 s{0, 0};
  const size_t n = points.size() - 1;  // the closing point repeats the first
  for (size_t k = 0; k < n; ++k) s = {s.x + points[k].x / n, s.y + points[k].y / n};
  return s;
}

}  // namespace

TEST(CellOutline, OrdersRunFromCornerTwoAroundTheCell) {
  const std::vector<std::vector<int>> want = {{2, 3, 1, 2}, {2, 4, 3, 5, 1, 6, 2}, {2, 4, 7, 3, 5, 8, 1, 6, 9, 2}};
  for (int w = 1; w <= 3; ++w) {
    const auto order = cell_outline::order(w);
    EXPECT_EQ(std::vector<int>(order.begin(), order.end()), want[w - 1]) << w;
  }
  EXPECT_TRUE(cell_outline::order(0).empty());
  EXPECT_TRUE(cell_outline::order(4).empty());
}

// Without ZOOM or FRAME the window is the moved mesh's box, kept in keepbox; each painted
// polygon is one cell at its moved corners, in the colour of its region or material.
TEST(MeshPlotGrid, PaintedCellsLieAtTheMovedNodesInTheWindowOfTheMovedMesh) {
  struct Case {
    double shear;
    bool by_region;
  };
  for (const Case c : {Case{0, true}, Case{0.1, true}, Case{0, false}}) {
    GridFrame f(4, kind_grid2);
    f.coordinates(add(coord(1), mul(num(c.shear), coord(2))), coord(2));
    f.plot->painted = 1;
    f.plot->paint_regions = c.by_region;
    f.base->byregion = c.by_region;
    f.plot->do_plot(1, &f.ev, &f.ev);
    // The nodes are evaluated a hair inside their cells.
    const DRect2& k = f.base->keepbox;
    EXPECT_NEAR(k.xmin, 0, 1e-3);
    EXPECT_NEAR(k.xmax, 1 + c.shear, 1e-3);
    EXPECT_NEAR(k.ymin, 0, 1e-3);
    EXPECT_NEAR(k.ymax, 1, 1e-3);
    const MeshOps ops(f.data_ops());
    ASSERT_EQ(static_cast<int>(ops.fills.size()), f.mesh.ncells);
    std::vector<DPoint2> all;
    for (const Fill& fill : ops.fills) all.insert(all.end(), fill.points.begin(), fill.points.end());
    const UnitMap world(all, DRect2{0, 0, 1 + c.shear, 1});
    std::set<int> colours;
    const int low = PlotStyle::level_colour(&f.plot->style, 1, 2), high = PlotStyle::level_colour(&f.plot->style, 2, 2);
    ASSERT_NE(low, high);
    for (const Fill& fill : ops.fills) {
      colours.insert(fill.colour);
      const DPoint2 m = world(mean(fill.points));
      const double y = m.y, x = m.x - c.shear * y;  // the undisplaced centroid
      EXPECT_EQ(fill.colour, (c.by_region ? x < 0.5 : y < 0.5) ? low : high) << x << " " << y;
      ASSERT_EQ(fill.points.size(), 4u);
      for (const DPoint2& u : fill.points) {
        // Every vertex is a node (i/4, j/4) moved by (shear y, 0).
        const DPoint2 p = world(u);
        const double px = p.x - c.shear * p.y;
        EXPECT_NEAR(px * 4, std::round(px * 4), 1e-2);
        EXPECT_NEAR(p.y * 4, std::round(p.y * 4), 1e-2);
      }
    }
    EXPECT_EQ(colours.size(), 2u);
  }
}

// Every cell outlines its sides: the outer ones once, the inner ones from both sides. NOLINES
// keeps the outside and the region (PAINTREGIONS) or material borders.
TEST(MeshPlotGrid, NoLinesKeepsTheOutsideAndTheRegionOrMaterialBorders) {
  const int n = 4;
  struct Case {
    bool nolines, by_region;
    int lines;
  };
  // n(n + 1) horizontal, n(n + 1) vertical and n^2 diagonal sides, 4n of them outside; the
  // region border x = 1/2 and the material border y = 1/2 hold n sides each (both drawn twice).
  const int sides = 3 * n * n + 2 * n, outer = 4 * n;
  for (const Case c : {Case{false, true, outer + 2 * (sides - outer)}, Case{true, true, outer + 4 * n},
                       Case{true, false, outer + 2 * n}}) {
    GridFrame f(n, kind_grid2);
    f.coordinates(coord(1), coord(2));
    f.plot->nolines = c.nolines;
    f.base->byregion = c.by_region;
    if (!c.by_region)
      for (int k = 1; k <= f.mesh.ncells; ++k) f.mesh.cellreg[k] = 1;
    f.plot->do_plot(1, &f.ev, &f.ev);
    const MeshOps ops(f.data_ops());
    EXPECT_EQ(static_cast<int>(ops.lines.size()), c.lines) << c.nolines << c.by_region;
    if (!c.nolines) continue;
    std::vector<DPoint2> ends;
    for (const Segment& s : ops.lines) ends.insert(ends.end(), {s.a, s.b});
    const UnitMap world(ends, DRect2{0, 0, 1, 1});
    for (Segment s : ops.lines) {
      s.a = world(s.a);
      s.b = world(s.b);
      auto on = [](double a, double b, double v) { return std::fabs(a - v) < 1e-3 && std::fabs(b - v) < 1e-3; };
      const bool outside = on(s.a.x, s.b.x, 0) || on(s.a.x, s.b.x, 1) || on(s.a.y, s.b.y, 0) || on(s.a.y, s.b.y, 1);
      const bool border = (c.by_region && on(s.a.x, s.b.x, 0.5)) || on(s.a.y, s.b.y, 0.5);
      EXPECT_TRUE(outside || border) << s.a.x << "," << s.a.y << " " << s.b.x << "," << s.b.y;
    }
  }
}

// A quadratic computational mesh is cut into four straight plot cells per cell; the edges
// between plot cells of one computational cell are not drawn, and LABELCELLS writes each
// cell's number once at the mean of the corners of its plot cells (its centroid).
TEST(MeshPlotGrid, EdgesInsideOneCellAreLeftOutAndCellNumbersSitAtTheCentroids) {
  GridFrame f(2, kind_grid2, 2);
  f.coordinates(coord(1), coord(2));
  f.plot->labelcells = 1;
  f.plot->labelnodes = 1;
  f.plot->do_plot(1, &f.ev, &f.ev);
  ASSERT_TRUE(f.base->pmesh);
  EXPECT_EQ(f.base->pmesh->ncells, 4 * f.mesh.ncells);
  const MeshOps ops(f.data_ops());
  // The same lines as the straight mesh: each side of a cell as two half sides.
  const int sides = 3 * 2 * 2 + 2 * 2, outer = 4 * 2;
  EXPECT_EQ(static_cast<int>(ops.lines.size()), 2 * (outer + 2 * (sides - outer)));
  // Inside the window: node numbers 1..nnodes at the nodes, then cell numbers 1..ncells, each
  // cell's at its centroid.
  std::vector<DPoint2> ends;
  for (const Segment& s : ops.lines) ends.insert(ends.end(), {s.a, s.b});
  const UnitMap world(ends, DRect2{0, 0, 1, 1});
  std::vector<std::string> texts;
  std::vector<DPoint2> places;
  DPoint2 at{0, 0};
  bool clipped = false;
  for (const DrawOpWords& o : f.data_ops()) {
    if (o.op == DLclipwin) clipped = true;
    if (o.op == DLunclip) clipped = false;
    if (o.op == DLmove) at = {o.f(0), o.f(1)};
    if (o.op == DLprint && clipped) {
      texts.push_back(print_text(o));
      places.push_back(world(at));
    }
  }
  const int nodes = f.mesh.nnodes, cells = f.mesh.ncells;
  ASSERT_EQ(static_cast<int>(texts.size()), nodes + cells);
  for (int j = 1; j <= nodes; ++j) {
    EXPECT_EQ(texts[j - 1], std::to_string(j));
    EXPECT_NEAR(places[j - 1].x, f.mesh.pos[j].x, 1e-3);
    EXPECT_NEAR(places[j - 1].y, f.mesh.pos[j].y, 1e-3);
  }
  for (int j = 1; j <= cells; ++j) {
    const int t = nodes + j - 1;
    EXPECT_EQ(texts[t], std::to_string(j));
    EXPECT_NEAR(places[t].x, f.centroid(j).x, 1e-3);
    EXPECT_NEAR(places[t].y, f.centroid(j).y, 1e-3);
  }
}

TEST(MeshPlotGrid, WithoutAPlotDomainTheEmptyPageIsShownUnlessPrintOnly) {
  for (const bool print_only : {false, true}) {
    GridFrame f(2, kind_grid2);
    f.coordinates(coord(1), coord(2));
    f.slot->mesh = nullptr;
    f.plot->print_only = print_only;
    f.plot->do_plot(1, &f.ev, &f.ev);
    const std::vector<std::string> texts = shown_texts(*f.plot->drawing.page->data_list);
    if (print_only)
      EXPECT_TRUE(texts.empty());
    else
      EXPECT_EQ(texts, std::vector<std::string>{Plot::empty_plot_text});
  }
}

// The 3D view: one painter face per live triangle sharing one point per node, coloured by
// region; nothing drawn with two points or fewer; the page exports of a new frame.
TEST(MeshPlotGrid, TheThreeDimensionalViewPaintsEveryTriangleByRegionAndIsExported) {
  GridFrame f(3, kind_grid3_2d);
  FaceList painter;
  Drawing d;
  PlotStyle style;
  d.style = &style;
  DoPlot::map_surface_triangles(f.mesh, d, painter, true, true, 0, 2);
  EXPECT_EQ(painter.face_count(), f.mesh.ncells);
  EXPECT_EQ(painter.node_points.length, f.mesh.nnodes);
  for (int t = 1; t <= painter.face_count(); ++t)
    EXPECT_EQ(painter.colour[t], PlotStyle::level_colour(&style, f.mesh.cellreg[t], 2));
  DoPlot::map_surface_triangles(f.mesh, d, painter, false, true, 0, 2);
  for (int t = 1; t <= painter.face_count(); ++t) EXPECT_EQ(painter.colour[t], process_palette().white);
  DoPlot::map_surface_triangles(f.mesh, d, painter, true, false, 5, 7);
  for (int t = 1; t <= painter.face_count(); ++t) EXPECT_EQ(painter.colour[t], PlotStyle::level_colour(&style, 5, 7));

  TempDir dir;
  f.slot->output_folder.assign_text((dir.path() + "/").c_str());
  f.slot->problem_name = "grid";
  f.plot->svg_size = 800;
  f.coordinates(coord(1), coord(2));
  f.plot->exprs.push(mul(coord(1), coord(2)));
  f.plot->do_plot(1, &f.ev, &f.ev);
  int fills = 0;
  for (const DrawOpWords& o : f.data_ops()) fills += o.op == DLpolyfill;
  EXPECT_EQ(fills, f.mesh.ncells);
  EXPECT_FALSE(f.plot->file_name.empty());
  const std::string svg = TempDir::read_file(std::string(f.plot->file_name.c_str()) + ".svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);

  // The timing lines of the picture, written only with timing switched on.
  for (const bool timing : {false, true}) {
    LogCapture log(true);
    f.slot->timing = timing;
    Drawing page;
    page.style = &style;
    Viewpoint seen;
    DoPlot::show_3d_mesh(f.mesh, page, seen, nullptr, true, true, true, 0, 0, 0, 0, true);
    const std::string text = log.text();
    for (const char* line : {"Timing: Surface List ms=", "Timing: Surface Plotmap ms=", "Timing: Show_3d_Mesh ms="})
      EXPECT_EQ(text.find(line) != std::string::npos, timing) << line;
  }
  f.slot->timing = false;

  // A mesh with no cell leaves the drawing's data list as it was.
  CompMesh empty(f.slot.get());
  empty.set_dim_order(2, 1, 1);
  Drawing blank;
  blank.style = &style;
  Viewpoint view;
  DoPlot::show_3d_mesh(empty, blank, view, nullptr, false, true, true, 0, 0, 0, 0, true);
  EXPECT_TRUE(decode_ops(load_words(*blank.page->data_list)).empty());
}
