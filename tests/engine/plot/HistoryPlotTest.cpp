// History plots: the abscissa windows over gathered times, the curve tags and the AT points'
// letters on the domain sketch, NOTAGS, the export's number rows, DATA lines and integrals,
// the plot-time filter, and a history of one point that draws only its labels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "draw/DrawList.h"
#include "draw/PageList.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/HistoryPlot.h"
#include "plot/PlotBase.h"
#include "problem/Evaluator.h"
#include "support/CompMeshFixtures.h"
#include "support/DrawTexts.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

namespace {

// A steady problem on the unit square with an evaluator and an output folder; the history's
// values are set by the test as if gathered.
struct HistoryFrame {
  NumberedSquare square{2, 1};
  PDEData& p = square.pde;
  std::unique_ptr<PDEData> slot{&p};  // the evaluator's problem slot (not owning)
  Evaluator ev;
  TempDir dir;
  PlotBase base{&p, 1};
  HistoryPlot h{10, &p};
  HistoryFrame() {
    p.mesh = &square.mesh;
    p.dimension = 2;
    p.handle = &slot;
    p.problem_name = "hist";
    p.output_folder.assign_text((dir.path() + "/").c_str());
    ev.bind(&slot);
    h.plotbase = &base;
    h.list_index = 1;
    h.abscissa_kind = 'T';
  }
  ~HistoryFrame() { (void)slot.release(); }
  // Gathered times and, for expression g at point i, the values f(g, i, t).
  template <class F>
  void gather(const std::vector<double>& times, int groups, int items, F f) {
    p.history_times = times;
    h.history_values.Resize(groups, groups);
    for (int g = 1; g <= groups; ++g) {
      h.history_values[g].Resize(items, items);
      for (int i = 1; i <= items; ++i)
        for (double t : times) h.history_values[g][i].push(f(g, i, t));
    }
  }
  void expression(const char* name) {
    h.exprs.push(tb::num(0));
    h.expr_names.push_text(name);
  }
  std::string exported() { return TempDir::read_file(dir.file("hist.p01")); }
};

// The x range the frame was drawn over: the frame's x extent less its 5 % margins.
std::pair<double, double> x_range(const Drawing& d) {
  const double span = (d.data_box.xmax - d.data_box.xmin) / 1.1, mid = (d.data_box.xmin + d.data_box.xmax) / 2;
  return {mid - span / 2, mid + span / 2};
}

std::vector<int> curve_lengths(const DrawList& list) {
  std::vector<int> n;
  for (const DrawOpWords& o : decode_ops(display_words(list)))
    if (o.op == DLpoly) n.push_back(static_cast<int>(o.args.size() / 2));
  return n;
}

struct WindowCase {
  const char* what;
  double start, window, from, to;
  std::vector<double> kept;
  double lo, hi;
};

TEST(HistoryPlot, WindowsOverGatheredTimes) {
  const WindowCase cases[] = {
      {"all", -1e38, 0, 0, 0, {0, 1, 2, 3, 4}, 0, 4},
      {"window 2 at t = 4", -1e38, 2, 0, 0, {2, 3, 4}, 2, 4},
      {"interval [1, 3]", -1e38, 0, 1, 3, {1, 2, 3}, 1, 3},
      {"interval [0.5, 3.5]", -1e38, 0, 0.5, 3.5, {1, 2, 3}, 0.5, 3.5},
      {"after 1.5", 1.5, 0, 0, 0, {2, 3, 4}, 2, 4},
  };
  for (const WindowCase& c : cases) {
    HistoryFrame f;
    f.p.current_time = 4;
    f.expression("t");
    f.h.titles.push_text("ten t");
    f.gather({0, 1, 2, 3, 4}, 1, 1, [](int, int, double t) { return 10 * t; });
    if (c.start > -1e38) f.h.history_start = c.start;
    f.h.history_window = c.window;
    f.h.history_from = c.from;
    f.h.history_to = c.to;
    f.h.export_ = 1;
    f.h.noheader = 1;
    f.h.do_plot(1, &f.ev, &f.ev);
    const auto [lo, hi] = x_range(f.h.drawing);
    EXPECT_NEAR(lo, c.lo, 1e-9) << c.what;
    EXPECT_NEAR(hi, c.hi, 1e-9) << c.what;
    EXPECT_EQ(curve_lengths(*f.h.drawing.page->data_list), std::vector<int>{static_cast<int>(c.kept.size())})
        << c.what;
    // The export: the abscissas, then the values of the same points (12 significant digits,
    // a line end after the fifth and after the last).
    auto rows = [](const std::vector<double>& v, double scale) {
      std::string text;
      for (size_t k = 0; k < v.size(); ++k) {
        BString number;
        format_significant(number, 12, false, false, scale * v[k]);
        char field[32];
        std::snprintf(field, sizeof field, "%15s", number.c_str());
        text += field;
        if (k % 5 == 4) text += "\n";
      }
      return text + "\n";
    };
    const std::string want = "\n T  " + std::to_string(c.kept.size()) + "\n" + rows(c.kept, 1) +
                             "\n DATA { ten t : t }\n" + rows(c.kept, 10);
    EXPECT_EQ(f.exported(), want) << c.what;
  }
}

TEST(HistoryPlot, TwoExpressionsAtThreePointsAreTaggedAndLettered) {
  for (uint8_t notags : {0, 1}) {
    HistoryFrame f;
    f.expression("u");
    f.expression("v");
    for (double x : {0.25, 0.5, 0.75}) f.h.at_points.push(tb::bin(treeop::pointval, tb::num(x), tb::num(0.5)));
    f.gather({0, 1, 2}, 2, 3, [](int g, int i, double t) { return g * 10 + i + t; });
    f.h.notags = notags;
    f.h.do_plot(1, &f.ev, &f.ev);
    const std::vector<std::string> data = shown_texts(*f.h.drawing.page->data_list);
    const std::vector<std::string> labels = shown_texts(*f.h.drawing.page->label_list);
    EXPECT_EQ(curve_lengths(*f.h.drawing.page->data_list), std::vector<int>(6, 3));
    for (const char* tag : {"1a", "1b", "1c", "2a", "2b", "2c"})
      EXPECT_EQ(std::count(data.begin(), data.end(), std::string(tag)), notags ? 0 : 1) << tag;
    for (const char* text : {"a", "b", "c", "HISTORY", "1: u", "2: v"})
      EXPECT_EQ(std::count(labels.begin(), labels.end(), std::string(text)), 1) << text;
    // Six curves in six colours, tagged or not.
    std::vector<uint32_t> colours;
    for (const DrawOpWords& o : decode_ops(display_words(*f.h.drawing.page->data_list)))
      if (o.op == DLpencolorop) colours.push_back(o.args.at(0));
    std::sort(colours.begin(), colours.end());
    EXPECT_GE(std::unique(colours.begin(), colours.end()) - colours.begin(), 6);
  }
}

TEST(HistoryPlot, ExportRowsIntegralsAndPlotTimes) {
  {
    // Ten points: two full lines and an empty one.
    HistoryFrame f;
    f.expression("t");
    std::vector<double> times;
    for (int k = 0; k < 10; ++k) times.push_back(k);
    f.gather(times, 1, 1, [](int, int, double t) { return t; });
    f.h.export_ = 1;
    f.h.noheader = 1;
    f.h.print_only = 1;
    f.h.do_plot(1, &f.ev, &f.ev);
    const std::string text = f.exported();
    const std::string row1 = text.substr(text.find("\n T  10\n") + 8, 76);
    EXPECT_EQ(row1.substr(0, 15), "   0.0000000000");
    EXPECT_EQ(row1[75], '\n');
    EXPECT_EQ(text.substr(text.find("\n T  10\n") + 8 + 76 + 75, 3), "\n\n\n");
  }
  {
    // t^2 at 0, 0.5 and 2: the parabola's integral 8/3, exact under Simpson's rule.
    HistoryFrame f;
    f.expression("t^2");
    f.h.titles.push_text("T2");
    f.h.at_points.push(tb::bin(treeop::pointval, tb::num(0.5), tb::num(0.25)));
    f.gather({0, 0.5, 2}, 1, 1, [](int, int, double t) { return t * t; });
    f.h.export_ = 1;
    f.h.noheader = 1;
    f.h.integrate = 1;
    f.h.do_plot(1, &f.ev, &f.ev);
    EXPECT_NEAR(f.h.history_integrals[1][1], 8.0 / 3.0, 1e-12);
    EXPECT_NE(f.exported().find("\n DATA { T2 : t^2 AT (0.5,0.25) }\n{ Integral=2.6666666667e+00 }\n"),
              std::string::npos)
        << f.exported();
  }
  {
    // Plot times match gathered times to a relative 1e-9; the count is what is written.
    HistoryFrame f;
    f.expression("t");
    f.gather({0, 0.1 + 0.2, 1, 2}, 1, 1, [](int, int, double t) { return t; });
    f.h.plot_times.push(0.3);
    f.h.plot_times.push(2);
    f.h.plot_times.push(7);  // never reached
    f.h.export_ = 1;
    f.h.noheader = 1;
    f.h.print_only = 1;
    f.h.do_plot(1, &f.ev, &f.ev);
    EXPECT_EQ(f.exported(), "\n T  2\n   0.3000000000   2.0000000000\n\n DATA {  : t }\n"
                            "   0.3000000000   2.0000000000\n");
  }
}

TEST(HistoryPlot, OnePointDrawsOnlyItsLabels) {
  HistoryFrame f;
  f.expression("t");
  f.gather({0}, 1, 1, [](int, int, double t) { return t; });
  f.h.do_plot(1, &f.ev, &f.ev);
  EXPECT_TRUE(curve_lengths(*f.h.drawing.page->data_list).empty());
  EXPECT_TRUE(shown_texts(*f.h.drawing.page->label_list).empty());
}

}  // namespace
