// The canvas: world-to-unit mapping and aspect correction, the operation sequences of the
// primitives, fills and contour bands, and the hand-over of a drawing from a worker.
#include "draw/Drawing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "base/ThreadTable.h"
#include "draw/Palette.h"
#include "problem/TaskList.h"
#include "support/DrawWords.h"
#include "support/FnThread.h"
#include "support/Raised.h"
#include "text/BFile.h"

namespace {

std::vector<DrawOpWords> data_ops(const Drawing& d) { return load_ops(*d.page->data_list); }

// Console-form front end: runs queued tasks until done.
void drain_until(const std::atomic<bool>& done) {
  // The wait has a time limit, so the flag is looked at again even when no further task arrives.
  while (!done.load())
    if (task_list().pushes().wait_timeout("DrawingTest", 10)) task_list().run_all(gui_thread_index);
  // Tasks queued between the last run and the setting of the flag are still carried out here.
  task_list().run_all(gui_thread_index);
}

// Shoelace area of a unit polygon given as x, y float pairs.
double poly_area(const DrawOpWords& o) {
  // Two floats make one vertex. The modulus joins the last vertex to the first, and a repeated
  // first vertex adds nothing: (0,0), (1,0), (0,1), (0,0) sum to 1 and give 0.5. The absolute
  // value makes the direction of travel irrelevant.
  const size_t n = o.args.size() / 2;
  double a = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    a += double(o.f(2 * i)) * o.f(2 * j + 1) - double(o.f(2 * j)) * o.f(2 * i + 1);
  }
  return std::fabs(a) / 2;
}

TEST(Drawing, MapsTheWorldWindowToTheUnitSquare) {
  Drawing d;
  d.set_window_xy(false, 0, 0, 10, 10);
  const SPoint u = d.to_unit_xy(5, 5);
  EXPECT_FLOAT_EQ(u.x, 0.5f);
  EXPECT_FLOAT_EQ(u.y, 0.5f);
  d.select_list(list_footer);
  // With correction on, the returned size is the adjusted window. The footer widens 10 by 400/27
  // to about 148.1, so x = 5 lands at 5 / 148.1 = 0.03375 while y stays at one half.
  const DPoint2 size = d.set_window_xy(true, 0, 0, 10, 10);
  EXPECT_DOUBLE_EQ(size.x, 10 * 400.0 / 27.0);
  EXPECT_DOUBLE_EQ(size.y, 10);
  const SPoint c = d.to_unit_xy(5, 5);
  EXPECT_EQ(c.x, static_cast<float>(5 / (10 * 400.0 / 27.0)));
  EXPECT_FLOAT_EQ(c.x, 0.03375f);
  EXPECT_FLOAT_EQ(c.y, 0.5f);
}

TEST(Drawing, AspectFactorsCorrectWidthOrHeight) {
  // A factor above 1 widens the window and a factor below 1 raises it, so the window grows in
  // either case. List 2 has 128/255, and its height becomes 10 * 255/128, about 19.9.
  const struct { int list; double width, height; } cases[] = {
      {1, 10 * 256.0 / 255.0, 10}, {2, 10, 10 / (128.0 / 255.0)}, {3, 10 * 200.0 / 9.0, 10},
      {4, 10 * 400.0 / 27.0, 10}};
  for (const auto& c : cases) {
    Drawing d;
    d.select_list(c.list);
    const DPoint2 s = d.set_window_xy(true, 0, 0, 10, 10);
    EXPECT_DOUBLE_EQ(s.x, c.width) << c.list;
    EXPECT_DOUBLE_EQ(s.y, c.height) << c.list;
  }
  // List numbers outside 1 to 4 have the neutral factor 1.
  EXPECT_EQ(aspect_factor(0), 1.0);
  EXPECT_EQ(aspect_factor(5), 1.0);
}

TEST(Drawing, SelectListFiveKeepsTheListAndLaterCorrectionsApplyNoFactor) {
  Drawing d;
  d.select_list(list_label);
  DrawList* label = d.current_list;
  // Number 5 changes list_number but not the target of output. The correction goes by the number,
  // so it finds no factor although the label list is still written to.
  d.select_list(5);
  EXPECT_EQ(d.current_list, label);
  EXPECT_EQ(d.list_number, 5u);
  const DPoint2 s = d.set_window_xy(true, 0, 0, 10, 10);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.y, 10);
}

TEST(Drawing, LogFormsMapLogarithms) {
  Drawing d;
  d.set_window_xy(false, 0, 0, 10, 10);
  // Flag value 3 takes the logarithm of both coordinates: e and e squared become 1 and 2, which is
  // 0.1 and 0.2 of a window 10 wide.
  d.move_log_xy(3, std::exp(1.0), std::exp(2.0));
  const auto ops = data_ops(d);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].op, DLmove);
  EXPECT_FLOAT_EQ(ops[0].f(0), 0.1f);
  EXPECT_FLOAT_EQ(ops[0].f(1), 0.2f);
}

TEST(Drawing, DegenerateWindowsAndLogsStoreFiniteValues) {
  Drawing d;
  // A window of zero size would divide by zero in the mapping, and the logarithms of 0 and -1
  // below are minus infinity and NaN. The stored operands must be finite all the same.
  d.set_window_xy(false, 1, 1, 1, 1);
  d.line_xy(1, 1, 2, 0);
  d.set_window_xy(false, 0, 0, 1, 1);
  d.move_log_xy(3, 0, -1);
  for (const auto& o : data_ops(d))
    for (size_t i = 0; i < o.args.size(); ++i) EXPECT_TRUE(std::isfinite(o.f(i))) << o.op << " " << i;
  // The limit 1e37 lies below the largest float, about 3.4e38, so narrowing to float cannot
  // overflow. NaN has no nearest value and becomes 0.
  EXPECT_EQ(clamp_float(1e300), 1e37f);
  EXPECT_EQ(clamp_float(-HUGE_VAL), -1e37f);
  EXPECT_EQ(clamp_float(NAN), 0.0f);
}

TEST(Drawing, PrimitivesBeforeAnySelectGoToTheDataList) {
  Drawing d;
  // No select_list call comes first, so this shows that a new drawing already has the Data list as
  // its current one.
  d.pen_color(3);
  EXPECT_EQ(op_codes(data_ops(d)), (std::vector<int>{DLpencolorop}));
  // No window: refresh and the window mode do nothing.
  d.refresh();
  d.set_window_mode(2);
  EXPECT_EQ(d.window, nullptr);
}

TEST(Drawing, ConnectLinksAWindowToThePage) {
  struct FakeWindow : DrawingWindow {
    int updates = 0;
    void update() override { ++updates; }
  } w;
  {
    PlotStyle style;
    Drawing d(&w, &style);
    // The window holds the address of the drawing's own page member, not of the page. That address
    // dies with the drawing, so the destructor has to clear the field, as checked after the scope.
    EXPECT_EQ(w.page_field, &d.page);
    EXPECT_EQ(d.current_list, d.page->data_list.get());
    d.refresh();
    d.set_window_mode(5);
    // One update for the two calls: refresh asks for it, while setting the mode only stores the
    // value.
    EXPECT_EQ(w.updates, 1);
    EXPECT_EQ(w.display_mode, 5);
  }
  EXPECT_EQ(w.page_field, nullptr);
}

TEST(Drawing, FillTriangleWritesFillThenSelectedEdges) {
  Drawing d;
  const DPoint2 a{0, 0}, b{1, 0}, c{0, 1};
  // The last argument is a bit mask of edges to outline: 0 gives the fill alone, 7 all three
  // edges, 2 a single one.
  d.fill_triangle(a, b, c, 20, 1, 0);
  d.fill_triangle(a, b, c, 20, 1, 7);
  d.fill_triangle(a, b, c, 20, 1, 2);
  const auto ops = data_ops(d);
  EXPECT_EQ(op_codes(ops), (std::vector<int>{DLcolorop, DLpolyfill, DLcolorop, DLpolyfill, DLcolorop, DLline,
                                             DLline, DLline, DLcolorop, DLpolyfill, DLcolorop, DLline}));
  // The colour word holds two 16-bit halves. For the fill both are 20; for the outline the high
  // half is the line colour 1 and the low half stays 20.
  EXPECT_EQ(ops[0].args[0], (20u << 16) | 20u);
  EXPECT_EQ(ops[1].args.size(), 8u);
  EXPECT_EQ(ops[4].args[0], (1u << 16) | 20u);
  // Bit 4 first: edge p2-p3, then p3-p1, then p1-p2.
  EXPECT_EQ(ops[5].f(0), 1.0f);
  EXPECT_EQ(ops[5].f(3), 1.0f);
  EXPECT_EQ(ops[6].f(0), 0.0f);
  EXPECT_EQ(ops[6].f(1), 1.0f);
  EXPECT_EQ(ops[7].f(2), 1.0f);
  EXPECT_EQ(ops[11].f(1), 1.0f);  // bits 2 alone: p3 -> p1
}

TEST(Drawing, FillTriangle6OutlinesChosenEdgesAsThreePointPolylines) {
  Drawing d;
  // Corners and mid-side points alternate around the triangle, so one side takes three successive
  // points, such as q1, q2, q3.
  const DPoint2 q[6] = {{0, 0}, {0.5, 0}, {1, 0}, {0.5, 0.5}, {0, 1}, {0, 0.5}};
  // Mask 5 is bits 1 and 4, two sides that are written as separate polylines. Mask 7 is written as
  // a single outline of seven points, 14 floats, instead of three polylines.
  d.fill_triangle6(q, 30, 2, 5);
  d.fill_triangle6(q, 30, 2, 7);
  const auto ops = data_ops(d);
  EXPECT_EQ(op_codes(ops), (std::vector<int>{DLcolorop, DLpolyfill, DLcolorop, DLpoly, DLpoly, DLcolorop,
                                             DLpolyfill, DLcolorop, DLpoly}));
  EXPECT_EQ(ops[1].args.size(), 14u);
  EXPECT_EQ(ops[3].args.size(), 6u);
  EXPECT_EQ(ops[3].f(4), 1.0f);  // q1, q2, q3 ends at (1, 0)
  EXPECT_EQ(ops[4].f(5), 1.0f);  // q3, q4, q5 ends at (0, 1)
  EXPECT_EQ(ops[8].args.size(), 14u);
}

TEST(Drawing, EllipticArcPiecesAndNothingForEmptyArcs) {
  Drawing d;
  // This arc starts and ends at the same angle and the next has a zero radius; neither leaves an
  // operation behind.
  d.elliptic_arc({1, 0}, 1, 1, 0, 0, 10, 0);
  d.elliptic_arc({1, 0}, 0, 1, 0, 2 * M_PI, 10, 0);
  EXPECT_TRUE(data_ops(d).empty());
  d.set_window_xy(false, -2, -2, 2, 2);
  d.elliptic_arc({1, 0}, 1, 1, 0, 2 * M_PI, 10, 0);
  const auto ops = data_ops(d);
  // The full circle in steps of 10 degrees gives 360 / 10 = 36 pieces.
  ASSERT_EQ(ops.size(), 36u);
  for (const auto& o : ops) EXPECT_EQ(o.op, DLline);
  // A closed circle: the last piece ends where the first began.
  EXPECT_NEAR(ops[35].f(2), ops[0].f(0), 1e-6);
  EXPECT_NEAR(ops[35].f(3), ops[0].f(1), 1e-6);
  // The quarter point lies near (0, 1) (each piece is the tangent at its middle angle).
  EXPECT_NEAR(ops[8].f(2), 0.5, 1e-3);
  EXPECT_NEAR(ops[8].f(3), 0.75, 1e-3);
}

TEST(Drawing, ArrowHeadStrokes) {
  Drawing d;
  d.arrow({0, 0}, {1, 0}, 0.5f);
  const auto ops = data_ops(d);
  ASSERT_EQ(op_codes(ops), (std::vector<int>{DLline, DLline, DLline}));
  // The shaft comes first, then the two strokes of the head. With size 0.5 they run back 0.4715
  // from the tip, to x = 0.5285, and 0.1665 to either side.
  EXPECT_FLOAT_EQ(ops[1].f(2), float(1 - 0.943 * 0.5));
  EXPECT_FLOAT_EQ(ops[1].f(3), float(-0.333 * 0.5));
  EXPECT_FLOAT_EQ(ops[2].f(3), float(0.333 * 0.5));
}

TEST(Drawing, TextFontAndText) {
  PlotStyle style;
  style.init(0, 0, 3, 1);
  Drawing d(nullptr, &style);
  d.text_font(12, 1, -90);
  // Empty and null texts still write their move but no print, which accounts for three moves and
  // one print.
  d.text_at({0, 0}, "");
  d.text_xy(nullptr, 0, 0);
  d.text_at({0, 0}, "abcd");
  const auto ops = data_ops(d);
  EXPECT_EQ(op_codes(ops), (std::vector<int>{DLtxfont, DLmove, DLmove, DLmove, DLprint}));
  // The font word keeps the angle in its low 12 bits as a non-negative number of degrees, so -90
  // becomes 270. Bits 12 to 14 hold the second argument, and the top byte holds the 3 given to the
  // style.
  EXPECT_EQ(ops[0].args[0] & 0xFFF, 270u);
  EXPECT_EQ((ops[0].args[0] >> 12) & 7, 1u);
  EXPECT_EQ(ops[0].args[0] >> 24, 3u);
  EXPECT_EQ(ops[4].args.size(), 2u);
}

TEST(Drawing, LabelCharacters) {
  EXPECT_EQ(label_char_alpha(1), 'a');
  EXPECT_EQ(label_char_alpha(27), 'A');
  EXPECT_EQ(label_char_alpha(52), 'Z');
  // The alphabetic form counts from 1 and repeats after 52 letters. The alphanumeric form counts
  // from 0 and gives the character 0 past 'Z'.
  EXPECT_EQ(label_char_alpha(53), 'a');
  EXPECT_EQ(label_char_alnum(0), '0');
  EXPECT_EQ(label_char_alnum(10), 'A');
  EXPECT_EQ(label_char_alnum(35), 'Z');
  EXPECT_EQ(label_char_alnum(36), 0);
  EXPECT_EQ(label_char_hex(15), 'F');
}

// Band fill of one triangle with corner values z over the levels 0, 1, ..., 4.
struct BandCase {
  double z1, z2, z3;
};

TEST(Drawing, ContourBandsCoverTheTriangleWhenNoCornerExceedsTheTop) {
  PlotStyle style;
  style.init(0, 0, 0, 0);
  DVector levels(5);
  for (int i = 1; i <= 5; ++i) levels[i] = i - 1;
  const BandCase cases[] = {{0.5, 1.5, 3.5}, {-1, -1, -1}, {4, 0, 2}, {3.9, 3.9, 0.1},
                            {1, 1, 1},       {2.5, 0.2, 2.5}, {-3, 4, 1}};
  for (const auto& c : cases) {
    Drawing d(nullptr, &style);
    d.contour_triangle({0, 0}, {1, 0}, {0, 1}, levels, false, c.z1, c.z2, c.z3);
    // The fills of all bands are added up. A gap between bands would make the sum smaller than the
    // triangle's 0.5 and an overlap would make it larger. No window is set, so world and unit
    // areas agree.
    double area = 0;
    for (const auto& o : data_ops(d))
      if (o.op == DLpolyfill) area += poly_area(o);
    EXPECT_NEAR(area, 0.5, 1e-6) << c.z1 << " " << c.z2 << " " << c.z3;
  }
}

TEST(Drawing, ContourBandsBelowAndAboveTheLevels) {
  PlotStyle style;
  style.init(0, 0, 0, 0);
  DVector levels(5);
  for (int i = 1; i <= 5; ++i) levels[i] = i;
  // Five levels bound four bands, so this is the colour expected for the lowest of four.
  const int band1 = PlotStyle::level_colour(&style, 1, 4);
  {
    Drawing d(nullptr, &style);
    // All corners lie below the first level, 1. With the flag false the triangle is filled in the
    // lowest band's colour; with true, in the next block, it is left open.
    d.contour_triangle({0, 0}, {1, 0}, {0, 1}, levels, false, 0.1, 0.2, 0.3);
    const auto ops = data_ops(d);
    ASSERT_EQ(op_codes(ops), (std::vector<int>{DLcolorop, DLpolyfill}));
    EXPECT_EQ(ops[0].args[0], (uint32_t(band1) << 16) | uint32_t(band1));
    EXPECT_NEAR(poly_area(ops[1]), 0.5, 1e-7);
  }
  {
    Drawing d(nullptr, &style);
    d.contour_triangle({0, 0}, {1, 0}, {0, 1}, levels, true, 0.1, 0.2, 0.3);
    EXPECT_TRUE(data_ops(d).empty());
  }
  {
    Drawing d(nullptr, &style);
    // Corners above the top level are outside every band, so nothing is written whatever the flag
    // for the low side.
    d.contour_triangle({0, 0}, {1, 0}, {0, 1}, levels, false, 6, 7, 8);
    EXPECT_TRUE(data_ops(d).empty());
  }
  {
    Drawing d(nullptr, &style);
    d.contour_triangle({0, 0}, {1, 0}, {0, 1}, DVector(), false, 0, 1, 2);
    EXPECT_TRUE(data_ops(d).empty());
  }
}

TEST(Drawing, WriteListsGivesFourSectionsWithTheirIds) {
  Drawing d;
  d.line_xy(0, 0, 1, 1);
  // The line was drawn into the list being built; the swap makes it the content that write_lists
  // puts out.
  d.page->swap_lists();
  BFile out;
  out.create_memory(1024);
  d.write_lists(out, 3);
  std::vector<uint32_t> words(size_t(out.memory_length()) / 4);
  memcpy(words.data(), out.memory_bytes(), words.size() * 4);
  // The Data section has 2 header words, 5 for the line (operation and four floats) and a closing
  // 0. The other three sections are empty and take 3 words each, 17 in all. The ids are therefore
  // at 1, 9, 12 and 15.
  ASSERT_EQ(words.size(), 2u + 5 + 1 + 3 * 3);
  EXPECT_EQ(words[0], DrawList::start_plot_word);
  EXPECT_EQ(words[1], 12u);
  EXPECT_EQ(words[7], 0u);
  EXPECT_EQ(words[9], 13u);
  EXPECT_EQ(words[12], 14u);
  EXPECT_EQ(words[15], 15u);
}

TEST(Drawing, WriteplotAndPageDeletionFromAWorkerRunOnTheFrontEndThread) {
  BFile out;
  out.create_memory(1024);
  // Both flags are written by the worker and read on this thread, so they are atomic.
  std::atomic<bool> done{false};
  std::atomic<bool> wrong_thread{false};
  FnThread worker([&] {
    {
      Drawing d;
      d.line_xy(0, 0, 1, 1);
      d.page->hand_over_swap();
      d.writeplot(out, 0);
      if (is_thread_owner(gui_thread_index)) wrong_thread = true;
    }  // the page is deleted through the front-end thread
    // Set only after the inner scope has closed: deleting the page needs the front-end thread,
    // which stops running tasks once it sees this flag.
    done = true;
  });
  worker.start();
  drain_until(done);
  worker.wait();
  EXPECT_FALSE(wrong_thread.load());
  // The output is read after the worker has ended. It has the same 17 words as a direct write, 68
  // bytes.
  EXPECT_EQ(out.memory_length(), 4 * (2 + 5 + 1 + 3 * 3));
}

}  // namespace
