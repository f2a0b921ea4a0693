// Grid plots of a 3D problem and their rotation redraw: the boundary painted in exactly the
// two region colours under the viewpoint text, the empty-domain page when ON REGION leaves
// nothing, FRAME's box in place of the surface's bounds, and the redraw of kinds 5 and 7 in a
// new view (other kinds: the pause box).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "draw/FaceList.h"
#include "draw/PageList.h"
#include "draw/PlotStyle.h"
#include "plot/MeshPlot.h"
#include "support/DialogRecord.h"
#include "support/DrawTexts.h"
#include "support/KindFrame.h"
#include "support/TreeBuild.h"
#include "support/TwoLayerTets.h"

using namespace tb;

namespace {

// Collects the distinct brush colours used by polygon fills. Each colour operation holds until the
// next one, so the loop carries the brush along; its low 16 bits are the colour. A fill that comes
// before any colour operation is recorded as -1 and so breaks an exact comparison of sets.
std::set<int> fill_colours(const std::vector<DrawOpWords>& ops) {
  std::set<int> colours;
  int brush = -1;
  for (const DrawOpWords& o : ops) {
    if (o.op == DLcolorop) brush = static_cast<int>(o.args.at(0) & 0xFFFF);
    if (o.op == DLpolyfill) colours.insert(brush);
  }
  return colours;
}

// rfind with position 0 can match only at the very start, so this is a prefix test: the numbers
// that follow "viewpoint(" need not be known.
bool has_text_starting(const std::vector<std::string>& texts, const std::string& start) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
}

// The member order matters: plot is built from t's slot, so t must be declared first. The three
// coordinate expressions plot the mesh at its own x, y and z, undeformed.
struct Grid3D {
  TwoLayerTets t{2};
  MeshPlot plot{kind_grid3_3d, t.slot.get()};
  Grid3D() {
    plot.plotbase = t.base;
    plot.exprs.push(coord(1));
    plot.exprs.push(coord(2));
    plot.exprs.push(coord(3));
    plot.painted = 1;
    plot.paint_regions = 1;
  }
  void draw() { plot.do_plot(1, &t.ev, &t.ev); }
};

}  // namespace

TEST(MeshPlotGrid3D, PaintsTheBoundaryInTheTwoRegionColoursUnderTheViewpoint) {
  Grid3D g;
  g.draw();
  const std::set<int> colours = fill_colours(shown_list_ops(*g.plot.drawing.page->data_list));
  // The sets must be equal, so a third colour, or a fill without a colour set before it, fails
  // just as a missing region would.
  EXPECT_EQ(colours, (std::set<int>{PlotStyle::level_colour(&g.plot.style, 1, 2),
                                    PlotStyle::level_colour(&g.plot.style, 2, 2)}));
  EXPECT_TRUE(has_text_starting(shown_texts(*g.plot.drawing.page->label_list), "viewpoint("));
  EXPECT_EQ(g.plot.titles.length(), 0);
  ASSERT_NE(g.plot.faces, nullptr);
  EXPECT_EQ(g.plot.faces->face_count(), 48);
}

TEST(MeshPlotGrid3D, NothingSelectedDrawsTheEmptyDomainPageWithItsLabels) {
  Grid3D g;
  // The fills of the full plot show regions 1 and 2 only, so selecting region 7 matches no cell.
  g.t.base->OnRegion.push(7);
  g.draw();
  const std::vector<std::string> texts = shown_texts(*g.plot.drawing.page->data_list);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "EMPTY PLOT DOMAIN"), texts.end());
  EXPECT_TRUE(has_text_starting(shown_texts(*g.plot.drawing.page->label_list), "viewpoint("));
}

TEST(MeshPlotGrid3D, AFrameReplacesTheSurfaceBounds) {
  Grid3D g;
  g.t.base->framed = 1;
  // Six different values, given as the three minima and then the three maxima, make any swapped
  // axis or end show up in the checks below.
  g.t.base->framebox = DRect3{-1, -2, -3, 4, 5, 6};
  g.draw();
  const Bounds& b = g.plot.faces->bounds;
  EXPECT_EQ(b.xmin, -1);
  EXPECT_EQ(b.ymin, -2);
  EXPECT_EQ(b.zmin, -3);
  EXPECT_EQ(b.xmax, 4);
  EXPECT_EQ(b.ymax, 5);
  EXPECT_EQ(b.zmax, 6);
}

TEST(RedoPlot, TheGridPlotIsDrawnAgainInItsNewView) {
  Grid3D g;
  g.draw();
  const std::vector<DrawOpWords> before = shown_list_ops(*g.plot.drawing.page->data_list);
  g.plot.viewpoint.phi += 1.0;
  // The record of pauses is shared, so texts left by earlier calls are dropped before the one
  // under test.
  paused_texts().clear();
  g.plot.redo_plot(nullptr);
  EXPECT_TRUE(paused_texts().empty());
  const std::vector<DrawOpWords> after = shown_list_ops(*g.plot.drawing.page->data_list);
  EXPECT_EQ(fill_colours(after), fill_colours(before));
  // The picture moved with the view.
  std::vector<uint32_t> a, b;
  // Only the arguments of the fills are compared, as these hold the corner points. The check that
  // b is not empty is needed because a redraw that painted nothing would also differ from a.
  for (const DrawOpWords& o : before)
    if (o.op == DLpolyfill) a.insert(a.end(), o.args.begin(), o.args.end());
  for (const DrawOpWords& o : after)
    if (o.op == DLpolyfill) b.insert(b.end(), o.args.begin(), o.args.end());
  EXPECT_FALSE(b.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(g.plot.titles.length(), 0);
}

TEST(RedoPlot, OtherKindsAskTheIllegalRotationPause) {
  TwoLayerTets t(2);
  // This plot was never drawn and has no expressions, so the refusal must come without either. The
  // exact comparison also fails if the pause is asked twice.
  MeshPlot plot(kind_grid2, t.slot.get());
  plot.plotbase = t.base;
  paused_texts().clear();
  plot.redo_plot(nullptr);
  EXPECT_EQ(paused_texts(), std::vector<std::string>{"illegal rotation request"});
}
