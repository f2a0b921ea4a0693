// Contour frames: level choice (one listed value, CONTOURS=0), tags of one and two sets and
// NOTAGS, the clip windows, painted bands with and without MERGECONTOURS, field lines only,
// the feature outline colours, the log-scale fallback, the empty domain and the integrals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "draw/Palette.h"
#include "expr/Tree.h"
#include "mesh/MeshTables.h"
#include "plot/PlotMesh.h"
#include "support/ContourFrame.h"
#include "support/DialogRecord.h"
#include "support/DrawTexts.h"
#include "support/LogCapture.h"
#include "support/TreeBuild.h"
#include "symbolic/Metric.h"

using namespace tb;

namespace {

// Draws contour plots on small square meshes and checks the recorded display lists instead of
// pixels. Most tests build a ContourFrame, push one or two expressions, change plot or slot
// settings and then call do_plot, so every setting must be in place before that call. Lines, tags,
// clips and bands are read from the page's data_list and legends from its label_list, decoded into
// op records by the helpers here. The side-colour and integral tests skip do_plot and call
// validate_plotmesh first, because they work on base->pmesh directly.
std::vector<DrawOpWords> shown_ops(const DrawList* list) { return decode_ops(display_words(*list)); }

std::vector<std::string> shown_texts(const DrawList* list) {
  std::vector<std::string> texts;
  for (const DrawOpWords& o : shown_ops(list))
    if (o.op == DLprint) texts.push_back(print_text(o));
  return texts;
}

int count_op(const DrawList* list, int op) {
  int n = 0;
  for (const DrawOpWords& o : shown_ops(list)) n += o.op == op;
  return n;
}

// Compares whole strings, so "1a" does not count as "a"; the lists of absent tags depend on this.
bool holds(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// x^2 + y^2 as a tree.
Tree* paraboloid() { return add(mul(coord(1), coord(1)), mul(coord(2), coord(2))); }

}  // namespace

TEST(ContourPlot, OneListedLevelFixesTheRangeAndDrawsOneLine) {
  ContourFrame f(6);
  f.plot_expression(coord(1));
  ContourPlot& p = *f.plot;
  p.level_list.push(0.5);
  p.do_plot(1, &f.ev, &f.ev);
  EXPECT_EQ(p.fixed_range, 1);
  // One listed level collapses the range to a single value: both ends become 0.5, although x
  // itself runs from 0 to 1.
  EXPECT_EQ(p.value_range.lo, 0.5);
  EXPECT_EQ(p.value_range.hi, 0.5);
  EXPECT_EQ(p.level_list.length, 1);
  const auto texts = shown_texts(p.drawing.page->data_list.get());
  EXPECT_TRUE(holds(texts, "a"));
  // Tags are lettered by level, so a "b" would mean that a second level was drawn.
  EXPECT_FALSE(holds(texts, "b"));
}

TEST(ContourPlot, TagsOfOneSetTwoSetsAndNoTags) {
  struct Case {
    bool second, notags;
    std::vector<std::string> present, absent;
  };
  // A single set has bare letters. With two sets every tag gets its set number in front, so "a"
  // gives way to "1a" and "2a". NOTAGS removes both forms from the data list, while the legend
  // count below must still hold.
  const Case cases[] = {{false, false, {"a", "b", "c"}, {"1a", "2a"}},
                        {true, false, {"1a", "1b", "2a", "2b"}, {"a", "b"}},
                        {true, true, {}, {"a", "b", "1a", "2a"}}};
  for (const Case& c : cases) {
    ContourFrame f(8);
    f.plot_expression(coord(1));
    if (c.second) f.plot_expression(coord(2));
    f.plot->notags = c.notags;
    f.plot->contours = 5;
    f.plot->do_plot(1, &f.ev, &f.ev);
    const auto texts = shown_texts(f.plot->drawing.page->data_list.get());
    for (const std::string& t : c.present) EXPECT_TRUE(holds(texts, t)) << t << c.second << c.notags;
    for (const std::string& t : c.absent) EXPECT_FALSE(holds(texts, t)) << t << c.second << c.notags;
    // The second set's legend stands in column 2 of the label list; both legends list levels.
    EXPECT_GT(count_op(f.plot->drawing.page->label_list.get(), DLprint), 3);
  }
}

TEST(ContourPlot, TheFirstSetIsClippedOnePercentWiderThanTheSecond) {
  ContourFrame f(6);
  f.plot_expression(coord(1));
  f.plot_expression(coord(2));
  f.plot->do_plot(1, &f.ev, &f.ev);
  std::vector<DrawOpWords> clips;
  for (const DrawOpWords& o : shown_ops(f.plot->drawing.page->data_list.get()))
    if (o.op == DLclipwin) clips.push_back(o);
  // Stops here on any other count, since both entries are indexed below.
  ASSERT_EQ(clips.size(), 2u);
  // Words 0 to 3 of a clip op are two opposite corners, x before y, so the differences give width
  // and height.
  const double w1 = clips[0].f(2) - clips[0].f(0), h1 = clips[0].f(3) - clips[0].f(1);
  const double w2 = clips[1].f(2) - clips[1].f(0), h2 = clips[1].f(3) - clips[1].f(1);
  EXPECT_NEAR(w1 / w2, 1.01, 1e-5);
  EXPECT_NEAR(h1 / h2, 1.01, 1e-5);
  // The sum of opposite corners is twice the centre. Equal sums mean the extra percent is split
  // evenly: a window 1 wide grows by 0.005 on each side.
  EXPECT_NEAR(clips[0].f(0) + clips[0].f(2), clips[1].f(0) + clips[1].f(2), 1e-5);  // same centre
}

TEST(ContourPlot, CountZeroWithoutLevelsUsesTheDefaultCount) {
  ContourFrame f(6);
  f.plot_expression(paraboloid());
  // The count is zeroed in both the plot and the slot, and level_list stays empty, so none of them
  // can supply the levels.
  f.plot->contours = 0;
  f.slot->CONTOURS = 0;
  f.plot->do_plot(1, &f.ev, &f.ev);
  EXPECT_GT(f.plot->levels.length, 5);
  EXPECT_TRUE(holds(shown_texts(f.plot->drawing.page->data_list.get()), "c"));
}

TEST(ContourPlot, MergedPaintingPaintsTheSameBandsAsPlainPainting) {
  int fills[2] = {0, 0};
  for (int merged = 0; merged < 2; ++merged) {
    ContourFrame f(8);
    f.plot_expression(paraboloid());
    f.plot->painted = 1;
    f.plot->contours = 6;
    f.slot->settings.MERGECONTOURS = static_cast<uint8_t>(merged);
    // The capture must exist before do_plot, as the merge report is written while plotting.
    LogCapture log(true);
    f.plot->do_plot(1, &f.ev, &f.ev);
    fills[merged] = count_op(f.plot->drawing.page->data_list.get(), DLpolyfill);
    const std::string text = log.text();
    // Shows which painting path ran; otherwise equal fill counts could come from the same path
    // taken twice.
    EXPECT_EQ(text.find("MERGE_PAINT_CONTOURS") != std::string::npos, merged == 1);
    if (merged) {
      for (const char* title : {"CLEVELS", "NODELEVEL", "LEVELCELLS", "UNLISTED CELLS", "BORDER CELLS"})
        EXPECT_NE(text.find(title), std::string::npos) << title;
    }
  }
  EXPECT_GT(fills[0], 128);  // every cell carries at least one band
  EXPECT_EQ(fills[0], fills[1]);
}

TEST(ContourPlot, FieldLinesOnlyDrawNoLinesAndNoLegend) {
  ContourFrame f(6);
  f.plot_expression(coord(1));
  f.plot->fieldlines_only = 1;
  // do_plot turns this point tree into an entry of at_coords, the start of the one field line
  // expected below.
  f.plot->at_points.push(tri(treeop::pointval, num(0.1), num(0.5), num(0)));
  f.plot->do_plot(1, &f.ev, &f.ev);
  ASSERT_EQ(f.plot->at_coords.length, 1);
  const auto texts = shown_texts(f.plot->drawing.page->data_list.get());
  EXPECT_FALSE(holds(texts, "a"));
  // One polyline: the field line (the frame's axes are drawn with lines).
  EXPECT_EQ(count_op(f.plot->drawing.page->data_list.get(), DLpoly), 1);
  EXPECT_EQ(count_op(f.plot->drawing.page->label_list.get(), DLprint), 0);
}

TEST(ContourPlot, FeatureSidesTakeTheirShadeOrAreLeftOut) {
  const Palette& pal = process_palette();
  struct Case {
    int setting;
    int colour;  // -1: not drawn
  };
  // A setting between two shades takes the lower one: 80 draws as gray75 and 65 as gray60. Below
  // the lowest shade, 10 still draws as gray50, and 255 draws no feature sides.
  const Case cases[] = {{80, pal.gray75}, {95, pal.gray90}, {65, pal.gray60}, {10, pal.gray50}, {255, -1}};
  for (const Case& c : cases) {
    ContourFrame f(2);
    f.slot->feature_plot = static_cast<uint16_t>(c.setting);
    ASSERT_TRUE(f.base->validate_plotmesh(f.mesh, &f.ev));
    PlotMesh& m = *f.base->pmesh;
    ASSERT_TRUE(m.validsides);
    // Every side on the boundary id 1; the interior ones are feature sides.
    int features = 0;
    for (int s = 1; s <= m.nsides; ++s) {
      m.sbdid[s] = 1;
      // A side with no second cell lies on the outer boundary and stays unflagged. The flag is
      // OR-ed in to keep the side's other flags.
      if (m.sidecells(s, 2) != 0) {
        m.sideflags[s] = static_cast<uint8_t>(m.sideflags[s] | SideFlag::FEATURE);
        ++features;
      }
    }
    // With no feature sides the expected pen count would be zero in every case and prove nothing.
    ASSERT_GT(features, 0);
    Drawing d;
    f.base->show_boundary(d);
    int feature_pens = 0, black_pens = 0;
    for (const DrawOpWords& o : load_ops(*d.current_list))
      if (o.op == DLpencolorop) {
        feature_pens += o.i(0) == c.colour;
        black_pens += o.i(0) == pal.black;
      }
    // Each interior side is seen from both of its cells.
    EXPECT_EQ(feature_pens, c.colour < 0 ? 0 : 2 * features) << c.setting;
    // A frame of size 2 has two sides on each of the four edges, 8 in all, whatever the feature
    // setting.
    EXPECT_EQ(black_pens, 8) << c.setting;
  }
}

TEST(ContourPlot, ANegativeRangeOnALogAxisWarnsOnceAndIsRestored) {
  ContourFrame f(4);
  f.slot->quiet = false;
  // The field -1 - x runs from -2 to -1, so it has no positive value for a log scale.
  f.plot_expression(sub(num(-1), coord(1)));
  f.plot->logscale = 4;
  // The dialog list is shared, so it is emptied for the count to cover this run only.
  dialog_texts().clear();
  LogCapture log(true);
  f.plot->do_plot(1, &f.ev, &f.ev);
  // The linear fallback lasts only for the drawing; the requested setting is back afterwards.
  EXPECT_EQ(f.plot->logscale, 4);
  const auto warned = std::count(dialog_texts().begin(), dialog_texts().end(),
                                 std::string("warning Varnoke: Negative Z reverts to Linear scale"));
  EXPECT_EQ(warned, 1);
  // The message has the range between its parentheses, so the text on either side is matched
  // separately.
  EXPECT_NE(log.text().find("Negative Z ("), std::string::npos);
  EXPECT_NE(log.text().find(") reverts to Linear scale\n"), std::string::npos);
}

TEST(ContourPlot, AnInvalidDomainDrawsTheEmptyPage) {
  ContourFrame f(2);
  f.plot_expression(coord(1));
  f.base->OnRegion.push(7);  // no cell of the mesh lies in region 7
  f.plot->do_plot(1, &f.ev, &f.ev);
  EXPECT_TRUE(holds(shown_texts(f.plot->drawing.page->data_list.get()), Plot::empty_plot_text) ||
              holds(printed_texts(*f.plot->drawing.page->data_list), Plot::empty_plot_text));
}

TEST(ContourPlot, IntegralsOverTheUnitSquare) {
  ContourFrame f(4);
  ASSERT_TRUE(f.base->validate_plotmesh(f.mesh, &f.ev));
  const PlotMesh& m = *f.base->pmesh;
  DVector one(m.nnodes), x(m.nnodes);
  for (int n = 1; n <= m.nnodes; ++n) {
    one[n] = 1;
    x[n] = m.pos[n].x;
  }
  // The integral of 1 is the area, 1, and that of x is 1/2.
  EXPECT_NEAR(f.plot->integrate_2dplot(one, DVector()), 1, 1e-12);
  EXPECT_NEAR(f.plot->integrate_2dplot(x, DVector()), 0.5, 1e-12);
  // XCYLINDER: the radius is y; the volume of the unit cylinder of length 1 is pi.
  Metric metric;
  metric.family = Metric::Cylindrical;
  metric.kind = 5;
  f.slot->metric = &metric;
  f.plot->integral_surface = 1;
  // Each area element is weighted by the circumference 2 pi y, and the integral of 2 pi y over the
  // unit square is pi.
  EXPECT_NEAR(f.plot->integrate_2dplot(one, DVector()), std::numbers::pi, 1e-9);
  f.plot->integral_surface = 0;
  // With integral_surface off the weight is gone and the plain area returns, even though the
  // metric is still set.
  EXPECT_NEAR(f.plot->integrate_2dplot(one, DVector()), 1, 1e-12);
  // The metric is a local declared after the frame and is destroyed first, so the slot must drop
  // its pointer here.
  f.slot->metric = nullptr;
}
