// Tests of domain drawing on the recording canvas: dead edges are never drawn, feature edges
// are gray75, periodic edges with labels red with their "O" and "P" labels, and the domain is
// drawn in black or in each region's level colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/Drawing.h"
#include "draw/Palette.h"
#include "draw/PlotStyle.h"
#include "geometry/DRect2.h"
#include "support/DrawTexts.h"
#include "support/DrawWords.h"
#include "support/PolygonDomain.h"

namespace {

// The pen colours set and the lines drawn, in order.
struct Recorded {
  std::vector<int> pens;
  int lines = 0;
  std::vector<std::string> texts;
};

Recorded record(const Drawing& d) {
  Recorded r;
  for (const DrawOpWords& o : load_ops(*d.page->data_list)) {
    if (o.op == DLpencolorop) r.pens.push_back(o.i(0));
    if (o.op == DLline) ++r.lines;
  }
  r.texts = printed_texts(*d.page->data_list);
  return r;
}

struct Square : PolygonDomain {
  Square() {
    polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    fit(0);
    for (int e = 1; e <= edges.count; ++e) edges[e].flags |= edge_alive;
  }
};

TEST(DomainDraw, EdgeColoursAndLabels) {
  const Palette& palette = process_palette();
  struct Case {
    uint32_t flags;
    bool periodic, labels;
    std::vector<int> pens;
    int lines;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {edge_alive, false, false, {palette.black}, 1, {}},
      {edge_alive | edge_feature, false, false, {palette.gray75}, 1, {}},
      {edge_alive | edge_feature, true, false, {palette.gray75}, 1, {}},
      {edge_alive | edge_feature, true, true, {palette.red}, 1, {"O", "O", "P"}},
      {edge_alive, false, true, {palette.black}, 1, {"O", "O"}},
      {0, true, true, {}, 0, {}},  // dead: nothing, also with labels
  };
  for (const Case& c : cases) {
    Square s;
    s.edges[1].flags = c.flags;
    if (c.periodic) s.edges[1].images[0] = 1;
    Drawing d;
    const Recorded before = record(d);
    s.domain.show_edge(d, 1, 0, c.labels);
    Recorded after = record(d);
    after.pens.erase(after.pens.begin(), after.pens.begin() + static_cast<long>(before.pens.size()));
    EXPECT_EQ(after.pens, c.pens) << c.flags;
    EXPECT_EQ(after.lines - before.lines, c.lines) << c.flags;
    EXPECT_EQ(after.texts, c.texts) << c.flags;
  }
}

TEST(DomainDraw, DomainInBlackOrRegionColours) {
  const Palette& palette = process_palette();
  PolygonDomain p;
  p.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  p.polygon({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
  p.fit(0);
  for (int e = 1; e <= p.edges.count; ++e) p.edges[e].flags |= edge_alive;
  p.edges[7].flags = 0;  // a dead edge of the second region
  PlotStyle style;
  Drawing d(nullptr, &style);
  const DRect2 box{0, 0, 2, 1};
  p.domain.show_domain(d, box, 0, false);
  Recorded black = record(d);
  // Four edges of the first region, three live ones of the second (the shared edge twice).
  EXPECT_EQ(black.lines, 7);
  EXPECT_EQ(black.pens, std::vector<int>(7, palette.black));
  Drawing e(nullptr, &style);
  p.domain.show_domain(e, box, -1, false);
  Recorded coloured = record(e);
  const int c1 = PlotStyle::level_colour(&style, 1, 2), c2 = PlotStyle::level_colour(&style, 2, 2);
  ASSERT_NE(c1, c2);
  EXPECT_EQ(coloured.pens, (std::vector<int>{c1, c1, c1, c1, c2, c2, c2}));
}

}  // namespace
