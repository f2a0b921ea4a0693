// The 2D plot frame: scales and their messages, margins, the plot map, tick labels and the
// tick styles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "draw/Drawing.h"
#include "support/DrawTexts.h"
#include "support/DrawWords.h"
#include "support/LogCapture.h"

namespace {

// Keeps the texts passed to notify, in call order, so that a test can compare the exact list of
// messages; a message sent twice would show up as a second entry.
struct NotedDrawing : Drawing {
  using Drawing::Drawing;
  std::vector<std::string> notes;
  void notify(const char* text) override { notes.push_back(text); }
};

TEST(DrawingAxes, NonPositiveLogMinimumRevertsToLinearOnce) {
  NotedDrawing d;
  LogCapture log(true);
  // The last four arguments are xmin, ymin, xmax, ymax. Flag 1 asks for a logarithmic x axis, and
  // its minimum of 0 has no logarithm.
  d.set_scales(1, false, 0, 0, 1, 10, 2);
  EXPECT_EQ(d.notes, (std::vector<std::string>{"Negative X reverts to linear scale"}));
  const std::string logged = log.text();
  // The message has 34 characters and its newline makes 35, so finding it at size - 35 means that
  // it ends the log.
  EXPECT_EQ(logged.find("Negative X reverts to linear scale\n"), logged.size() - 35) << logged;
  // The first and the last match are at the same place, so the text was logged once.
  EXPECT_EQ(logged.find("Negative X"), logged.rfind("Negative X"));
  EXPECT_EQ(d.log_x, 0);
  EXPECT_EQ(d.log_flags, 0);
  // The vector accumulates over calls, so it is emptied before the y message is compared as a
  // complete list.
  d.notes.clear();
  d.set_scales(2, false, 0, 1, -1, 10, 2);
  EXPECT_EQ(d.notes, (std::vector<std::string>{"Negative Y reverts to linear scale"}));
  // With both minima at 1 the two flags 1 and 2 stay in effect, and the frame is stored in natural
  // logarithms: xmax 1000 becomes about 6.908.
  d.set_scales(3, false, 0, 1, 1, 1000, 10);
  EXPECT_EQ(d.log_flags, 3);
  EXPECT_DOUBLE_EQ(d.frame_box.xmax, std::log(1000.0));
}

TEST(DrawingAxes, ZeroRangeSpansOneAndEqualSpansOnlyForOneKind) {
  Drawing d;
  // An x range from 0 to 0 would give a zero span to divide by. It is widened to 1 around the
  // value, hence -0.5 to 0.5.
  d.set_scales(0, false, 0, 0, 0, 0, 4);
  EXPECT_EQ(d.x_span, 1);
  EXPECT_EQ(d.frame_box.xmin, -0.5);
  EXPECT_EQ(d.frame_box.xmax, 0.5);
  // With equal spans requested, x from 0 to 2 and y from 0 to 4 both get the larger span, 4.
  d.set_scales(0, true, 0, 0, 0, 2, 4);
  EXPECT_EQ(d.x_span, 4);
  EXPECT_EQ(d.y_span, 4);
  // Here x is logarithmic and y linear, so their spans have no common unit and the equal-span
  // request has no effect: x keeps ln(1e6), about 13.8, and y keeps 4.
  d.set_scales(1, true, 0, 1, 0, 1e6, 4);
  EXPECT_DOUBLE_EQ(d.x_span, std::log(1e6));
  EXPECT_EQ(d.y_span, 4);
}

TEST(DrawingAxes, MarginsAndThePlotMap) {
  Drawing d;
  d.set_scales(0, false, 0, 0, 0, 1, 1);
  // Both spans are 1, so these fractions are margins in world units. The left margin is 2/35 +
  // 4/45, about 0.146; the bottom one is 2/35 + 2/45, about 0.102; the right and top margins are
  // 1/35. The width then also takes the Data list's aspect factor 256/255.
  const double a = 1.0 / 35, b = 1.0 / 45;
  EXPECT_DOUBLE_EQ(d.window_x0, -(2 * a + 4 * b));
  EXPECT_DOUBLE_EQ(d.window_y0, -(2 * a + 2 * b));
  EXPECT_DOUBLE_EQ(d.window_width, (1 + a + 2 * a + 4 * b) * 256.0 / 255.0);
  EXPECT_DOUBLE_EQ(d.window_height, 1 + a + 2 * a + 2 * b);
  const auto ops = load_ops(*d.page->data_list);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].op, DLsetplotmap);
  EXPECT_EQ(ops[0].args[0], 8u);
  EXPECT_EQ(ops[0].f(1), static_cast<float>(d.window_x0));
  // The requested flags are written, not those in effect; the floats are clamped.
  Drawing e;
  // Both minima are -1, so neither logarithm can take effect, yet the flag word holds 8 + 3 = 11,
  // against 8 for flags 0 above. The maximum 1e300 is beyond the range of a float and would be
  // stored as infinity without the clamp.
  e.set_scales(3, false, 0, -1, -1, 1e300, 1);
  const auto ops2 = load_ops(*e.page->data_list);
  EXPECT_EQ(ops2[0].args[0], 11u);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(std::isfinite(ops2[0].f(i)));
}

TEST(DrawingAxes, LinearLabelsAndTheExponentText) {
  {
    Drawing d;
    d.set_scales(0, false, 0, 0, 0, 1000, 1);
    d.x_axis(nullptr);
    const auto texts = printed_texts(*d.page->data_list);
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "100", "200", "300", "400", "500", "600", "700", "800",
                                               "900", "1000"}));
  }
  {
    Drawing d;
    d.set_scales(0, false, 0, 0, 0, 10000, 1);
    d.x_axis(nullptr);
    const auto texts = printed_texts(*d.page->data_list);
    // Labels up to 10000 are divided by 1000 and the exponent text is printed ahead of them: one
    // "e3" plus the eleven values 0 to 10 make 12 texts.
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[0], "e3");
    EXPECT_EQ(texts[1], "0");
    EXPECT_EQ(texts[11], "10");
  }
}

TEST(DrawingAxes, YAxisLabelsStandLeftOfTheFrameAtTheirValues) {
  Drawing d;
  d.set_scales(0, false, 0, 0, 0, 1, 1000);
  d.y_axis(nullptr);
  const auto ops = load_ops(*d.page->data_list);
  std::vector<float> label_v;
  // A move directly followed by a print marks a label, which tells labels from tick lines.
  // Comparing i + 1 with the size avoids the unsigned wrap that size - 1 would give on an empty
  // list.
  for (size_t i = 0; i + 1 < ops.size(); ++i)
    if (ops[i].op == DLmove && ops[i + 1].op == DLprint) {
      // The expected position goes through the same to_unit_xy mapping as the label, so exact
      // float equality can be asked for.
      EXPECT_EQ(ops[i].f(0), d.to_unit_xy(d.frame_box.xmin - 0.5 * d.x_text_unit, 0).x);
      label_v.push_back(ops[i].f(1));
    }
  ASSERT_EQ(label_v.size(), 11u);
  EXPECT_EQ(label_v[0], d.to_unit_xy(0, 0).y);
  EXPECT_EQ(label_v[10], d.to_unit_xy(0, 1000).y);
  EXPECT_EQ(printed_texts(*d.page->data_list).back(), "1000");
  // Ticks run across the frame: horizontal lines from the left edge.
  int horizontal = 0;
  for (const auto& o : ops)
    if (o.op == DLline && o.f(1) == o.f(3)) ++horizontal;
  // Eleven labelled values need at least eleven horizontal lines; minor ticks may add more, so
  // this is a lower bound.
  EXPECT_GE(horizontal, 11);
}

TEST(DrawingAxes, LogAxisLabelsDecadesAndMultipliers) {
  Drawing d;
  // From 1 to 1000 there are four decade labels, with 2, 4 and 8 in each of the three gaps: 4 + 9
  // = 13 texts.
  d.set_scales(1, false, 0, 1, 0, 1000, 1);
  d.x_axis_log(nullptr);
  const auto texts = printed_texts(*d.page->data_list);
  EXPECT_EQ(texts, (std::vector<std::string>{"1e0", "2", "4", "8", "1e1", "2", "4", "8", "1e2", "2", "4", "8",
                                             "1e3"}));
}

TEST(DrawingAxes, TickStyles) {
  // Each row gives a style code and the number of operations expected for one major and one minor
  // tick. Styles 6 and 7 draw nothing.
  const struct { int code; int major, minor; } cases[] = {{0, 1, 1}, {1, 2, 2}, {2, 1, 1}, {3, 2, 2},
                                                          {4, 1, 2}, {5, 1, 2}, {6, 0, 0}, {7, 0, 0}};
  for (const auto& c : cases) {
    Drawing d;
    d.major_tick(c.code, {0.5, 0}, {0.5, 1}, 0, 0.1);
    const size_t majors = load_ops(*d.page->data_list).size();
    d.minor_tick(c.code, {0.5, 0}, {0.5, 1}, 0, 0.1);
    // Both ticks go to the same list, so the minor tick's share is the total less the count taken
    // before it.
    const size_t all = load_ops(*d.page->data_list).size();
    EXPECT_EQ(int(majors), c.major) << c.code;
    EXPECT_EQ(int(all - majors), c.minor) << c.code;
  }
  // Style 4: a grid line a tick length short of both edges.
  Drawing d;
  d.major_tick(4, {0.5, 0}, {0.5, 1}, 0, 0.1);
  const auto ops = load_ops(*d.page->data_list);
  EXPECT_FLOAT_EQ(ops[0].f(1), 0.1f);
  EXPECT_FLOAT_EQ(ops[0].f(3), 0.9f);
}

}  // namespace
