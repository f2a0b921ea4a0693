// Status pictures drawn into a status drawing, as a program with a status pane sees them: the
// mesh picture (mode 0 as the mesh's dimension, mode 1 nothing), its cells painted by region
// under black domain borders, its redraw under light grey borders with the caption moved, the
// remembered domain view (of a layered 3D domain its surfaces), and a redraw racing a refinement that holds the plot lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "draw/Drawing.h"
#include "draw/Viewpoint.h"
#include "draw/DrawOps.h"
#include "draw/Palette.h"
#include "geometry/DPoint.h"
#include "plot/DoPlot.h"
#include "problem/TaskList.h"
#include "support/CompMeshFixtures.h"
#include "support/DrawTexts.h"
#include "support/DrawWords.h"
#include "support/FnThread.h"
#include "support/LayeredBuild.h"
#include "support/PolygonDomain.h"
#include "support/TwoLayerTets.h"

namespace {

struct Drawn {
  std::vector<std::string> texts;
  std::set<int> brushes, pens;
  int fills = 0;
};

// What the page handed to the pane shows: its texts, the fills with their brush colours and
// the pen colours of its lines.
Drawn shown(const Drawing& d) {
  Drawn r;
  int pen = 0, brush = 0;
  for (const DrawOpWords& o : decode_ops(display_words(*d.page->data_list))) {
    if (o.op == DLcolorop) {
      pen = static_cast<int>(o.args.at(0) >> 16);
      brush = static_cast<int>(o.args.at(0) & 0xFFFF);
    }
    if (o.op == DLpencolorop) pen = static_cast<int>(o.args.at(0));
    if (o.op == DLprint) r.texts.push_back(print_text(o));
    if (o.op == DLpolyfill) {
      ++r.fills;
      r.brushes.insert(brush);
    }
    if (o.op == DLline || o.op == DLpoly) r.pens.insert(pen);
  }
  return r;
}

bool has(const std::vector<std::string>& texts, const std::string& t) {
  for (const std::string& s : texts)
    if (s == t) return true;
  return false;
}

// The unit square in 4 x 4 squares, region 1 left of x = 1/2 and 2 right of it, its domain
// the unit square, and a status drawing.
struct StatusPane : ::testing::Test {
  NumberedSquare square{4, 1};
  PolygonDomain domain;
  Drawing drawing;
  void SetUp() override {
    domain.domain.problem = &square.pde;
    domain.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    domain.fit(0);
    square.mesh.domain = &domain.domain;
    for (int c = 1; c <= square.mesh.ncells; ++c) {
      double x = 0;
      for (int k = 1; k <= 3; ++k) x += square.mesh.pos[square.mesh.nodix(c, k)].x / 3;
      square.mesh.cellreg[c] = x < 0.5 ? 1 : 2;
    }
    square.pde.settings.PAINTGRID = 1;
    square.pde.status_drawing = &drawing;
  }
  void TearDown() override { square.pde.status_drawing = nullptr; }
};

}  // namespace

TEST_F(StatusPane, AMeshPictureIsPaintedByRegionAndItsRedrawHasLightBorders) {
  const Palette& palette = process_palette();
  DoPlot::redraw_status_mesh(square.pde);  // nothing remembered yet
  EXPECT_EQ(shown(drawing).fills, 0);
  DoPlot::status_mesh(square.pde, &square.mesh, 1, "Mesh too large", 0, 0, 0, 0, 0);
  EXPECT_EQ(square.pde.status_picture.kind, StatusPicture::none);
  DoPlot::status_mesh(square.pde, &square.mesh, 0, "Bend-Adapted Mesh", 0, 0, 0, 0, 0);
  EXPECT_EQ(square.pde.status_picture.mode, 2);
  EXPECT_EQ(square.pde.plot_lock.count(), 0);
  const Drawn first = shown(drawing);
  EXPECT_EQ(first.fills, square.mesh.ncells);
  EXPECT_EQ(first.brushes.size(), 2u);
  EXPECT_TRUE(has(first.texts, "Bend-Adapted Mesh"));
  EXPECT_TRUE(first.pens.count(palette.black));
  EXPECT_FALSE(first.pens.count(palette.gray90));
  DoPlot::redraw_status_mesh(square.pde);
  const Drawn again = shown(drawing);
  EXPECT_EQ(again.fills, first.fills);
  EXPECT_EQ(again.brushes, first.brushes);
  EXPECT_TRUE(has(again.texts, "Bend-Adapted Mesh"));
  EXPECT_TRUE(again.pens.count(palette.gray90));
  EXPECT_EQ(square.pde.plot_lock.count(), 0);
}

TEST_F(StatusPane, ARedrawRepeatsTheDomainViewWithItsCaptionAndMarker) {
  const DPoint3 marker{0.5, 0.25, 0};
  DoPlot::show_status_view(square.pde, &domain.domain, "Domain", 0, 0, &marker);
  DoPlot::status_mesh(square.pde, &square.mesh, 1, nullptr, 0, 0, 0, 0, 0);  // leaves it remembered
  DoPlot::redraw_status_mesh(square.pde);
  const Drawn d = shown(drawing);
  ASSERT_GE(d.texts.size(), 2u);
  EXPECT_EQ(d.texts[d.texts.size() - 2], "X");
  EXPECT_EQ(d.texts.back(), "Domain");
  EXPECT_EQ(d.fills, 0);
}

// A refinement changes the mesh while it holds the plot lock and shows each new mesh (taking
// no second lock, and handing the page to the main thread through the task queue); the main
// thread redraws meanwhile, skips whenever the lock is busy and runs the queued tasks, as its
// event loop does.
TEST_F(StatusPane, ARedrawRacingARefinementNeverReadsTheMeshWhileItChanges) {
  std::atomic<bool> done{false};
  FnThread refiner([&] {
    for (int pass = 0; pass < 200; ++pass) {
      Locker held(square.pde.plot_lock, "refine", find_thread_record(-1)->index);
      for (int n = 1; n <= square.mesh.nnodes; ++n) square.mesh.pos[n].x *= pass % 2 ? 2.0 : 0.5;
      DoPlot::status_mesh(square.pde, &square.mesh, 2, "Refined", 0, 0, 0, 0, 0);
    }
    done = true;
  });
  refiner.start();
  int redraws = 0;
  while (!done) {
    DoPlot::redraw_status_mesh(square.pde);
    task_list().run_all(0);
    ++redraws;
  }
  refiner.wait();
  task_list().run_all(0);
  EXPECT_GT(redraws, 0);
  EXPECT_EQ(square.pde.plot_lock.count(), 0);
  EXPECT_EQ(square.pde.status_picture.caption, "Refined");
}

// The 3D picture: the outer faces of a two-region body in its two region colours (the
// interface never shown), the box's axes named "X", "Y", "Z" under PAINTGRID and by the
// script's coordinates otherwise, the caption over it; a redraw shows the same faces.
TEST(StatusPane3D, TheBoundaryFacesArePaintedByRegionUnderTheAxisNames) {
  for (const int paintgrid : {1, 0}) {
    TwoLayerTets t(2);
    Drawing drawing;
    PDEData& pde = *t.slot;
    pde.settings.PAINTGRID = paintgrid;
    for (const char* name : {"px", "py", "pz"}) pde.coordinate_names.push_text(name);
    pde.status_drawing = &drawing;
    DoPlot::status_mesh(pde, &t.mesh, 3, "Final 3D Mesh", 0, 0, 0, 0, 0);
    EXPECT_EQ(pde.status_picture.mode, 3);
    const Drawn first = shown(drawing);
    // 48 outer triangles, each painted once (and outlined).
    EXPECT_EQ(first.fills, 48) << paintgrid;
    EXPECT_EQ(first.brushes.size(), 2u);
    EXPECT_TRUE(has(first.texts, "Final 3D Mesh"));
    for (const char* axis : {"X", "Y", "Z"}) EXPECT_EQ(has(first.texts, axis), paintgrid == 1) << axis;
    for (const char* axis : {"px", "py", "pz"}) EXPECT_EQ(has(first.texts, axis), paintgrid == 0) << axis;
    DoPlot::redraw_status_mesh(pde);
    const Drawn again = shown(drawing);
    EXPECT_EQ(again.fills, first.fills);
    EXPECT_EQ(again.brushes, first.brushes);
    EXPECT_EQ(pde.plot_lock.count(), 0);
    pde.status_drawing = nullptr;
  }
}

// The domain view of a layered 3D domain: its surfaces' edges labelled by their 3D numbers
// instead of the plane picture, the marker "X" and the caption over them; a redraw after the
// view was turned shows the same picture again.
TEST(StatusPane3D, ALayeredDomainViewShowsItsSurfacesWithMarkerAndCaption) {
  LayeredBuild b(
      "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
      "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND");
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  PDEData& pde = b.problem();
  Drawing drawing;
  pde.status_drawing = &drawing;
  const DPoint3 marker{0.5, 0.5, 1};
  DoPlot::show_status_view(pde, &b.d3(), "DomainSpec", 0, 0, &marker);
  const Drawn first = shown(drawing);
  int edge_labels = 0;
  for (const std::string& t : first.texts) edge_labels += t.size() > 1 && t[0] == 'e' && std::isdigit(static_cast<unsigned char>(t[1]));
  EXPECT_EQ(edge_labels, 8);  // the four edges of each of the two surfaces
  ASSERT_GE(first.texts.size(), 2u);
  EXPECT_EQ(first.texts[first.texts.size() - 2], "X");
  EXPECT_EQ(first.texts.back(), "DomainSpec");
  pde.status_viewpoint->set_direction(30, 60);
  DoPlot::redraw_status_mesh(pde);
  const Drawn again = shown(drawing);
  // The same labels, marker and caption after the box (whose axis values follow the view).
  auto labels = [](const Drawn& d) {
    const auto from = std::find(d.texts.begin(), d.texts.end(), "e1");
    return std::vector<std::string>(from, d.texts.end());
  };
  ASSERT_EQ(labels(again).size(), 10u);
  EXPECT_EQ(labels(again), labels(first));
  EXPECT_EQ(pde.plot_lock.count(), 0);
  pde.status_drawing = nullptr;
}
