// MONITORS, PLOTS and HISTORIES through whole scripts: the plot requests each statement lists,
// shared plot bases, plot times, argument expansion, modal replication, histories, reports
// and the exact messages of bad statements.
#include "script/PDEPlotActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotKinds.h"
#include "plot/PlotList.h"
#include "plot/PlotTimeList.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"

namespace {

// Parses one-line scripts made of a head, plot sections and END, then checks the plots, plot bases
// and plot time records left in the problem. The Plots class runs its script in its constructor
// and offers accessors into those lists, which count from 1; helpers copy them into vectors for
// comparison. Message cases run a bare ScriptRun instead. A problem may therefore be changed
// before a bare run, but not before a Plots run. Heads end with a blank and stand on the first
// line, so changing their length shifts the expected columns.
constexpr const char steady[] = "VARIABLES u EQUATIONS u: div(grad(u)) + 1 = 0 BOUNDARIES ";
// The dt term and the TIME section make this problem time dependent, so a PLOTS section under this
// head needs a FOR clause. Its text begins at column 70.
constexpr const char timed[] = "VARIABLES u EQUATIONS u: dt(u) = div(grad(u)) TIME 0 TO 1 BOUNDARIES ";

// The constructor cannot return the run's message, so a test checks s.message first: the accessors
// below follow pointers that a failed parse may not have filled.
class Plots : public ScriptRun {
public:
  Plots(const char* head, const std::string& sections) { run(head + sections + " END"); }
  // A script that lists no plots may leave the list null, which counts as 0 here.
  int count() const { return problem.plot_list ? problem.plot_list->count : 0; }
  Plot& plot(int i) const { return *(*problem.plot_list)[i]; }
  // Not for plots without a base, such as the modal summary, whose plotbase stays null.
  PlotBase& base(int i) const { return *plot(i).plotbase; }
  const PlotTime& times(int i) const { return (*problem.plottime_list)[i]; }
  std::vector<std::string> names(int i) const {
    std::vector<std::string> out;
    for (int k = 1; k <= plot(i).expr_names.length(); ++k) out.push_back(plot(i).expr_names[k].c_str());
    return out;
  }
  std::vector<std::string> titles(int i) const {
    std::vector<std::string> out;
    for (int k = 1; k <= plot(i).titles.length(); ++k) out.push_back(plot(i).titles[k].c_str());
    return out;
  }
};

std::vector<double> values(const DVector& v) {
  std::vector<double> out;
  for (int i = 1; i <= v.length; ++i) out.push_back(v[i]);
  return out;
}

// A template, because it serves integer lists of more than one owner: the problem's plot lists,
// the plot time records and the AT numbers. It needs only a length and an index that starts at 1.
// An empty list gives an empty vector.
template <class IntegerList>
std::vector<int> numbers(const IntegerList& v) {
  std::vector<int> out;
  for (int i = 1; i <= v.length; ++i) out.push_back(v[i]);
  return out;
}

TEST(PDEPlotActions, ContourAndTableOfTheMainRoad) {
  Plots s("SELECT CONTOURGRID = 40 VARIABLES u EQUATIONS u: div(grad(u)) + 1 = 0 BOUNDARIES ",
          "PLOTS CONTOUR(u) TABLE(u)");
  ASSERT_EQ(s.message, "");
  ASSERT_EQ(s.count(), 2);
  EXPECT_EQ(s.plot(1).kind, kind_contour);
  // The kind is only a number in the plot; the cast proves that an object of the matching class
  // was made.
  EXPECT_NE(dynamic_cast<ContourPlot*>(&s.plot(1)), nullptr);
  EXPECT_EQ(s.plot(1).plot_index, 1);
  EXPECT_EQ(s.base(1).npointx, 40);
  EXPECT_EQ(s.base(1).splittable, 1);
  EXPECT_EQ(s.titles(1), (std::vector<std::string>{"u"}));
  EXPECT_EQ(s.names(1), (std::vector<std::string>{"u"}));
  EXPECT_EQ(s.plot(1).exprs[1]->op, treeop::varble);
  EXPECT_EQ(s.plot(2).kind, kind_table);
  EXPECT_NE(dynamic_cast<DataExport*>(&s.plot(2)), nullptr);
  EXPECT_EQ(s.plot(2).plot_index, 2);
  EXPECT_EQ(s.base(2).npointx, 40);
  // The table's base differs from the contour's in this field, although both take 40 points from
  // CONTOURGRID.
  EXPECT_EQ(s.base(2).splittable, 0);
  EXPECT_EQ(s.names(2), (std::vector<std::string>{"u"}));
  EXPECT_EQ(numbers(s.problem.plots), (std::vector<int>{1}));
  EXPECT_EQ(numbers(s.problem.exports), (std::vector<int>{2}));
  // Two numberings meet here: plot_index is the place among all plots, 2, while list_index is the
  // place among the exports, 1.
  EXPECT_EQ(s.plot(2).list_index, 1);
  EXPECT_EQ(s.problem.plotbase_list->count, 2);
}

TEST(PDEPlotActions, EqualPlotBasesAreShared) {
  Plots s("SELECT SURFACEGRID = 20 VARIABLES u EQUATIONS u: div(grad(u)) + 1 = 0 BOUNDARIES ",
          "PLOTS CONTOUR(u) SURFACE(u) CONTOUR(u*2) GRID(x, y) CONTOUR(u) ZOOM(0, 0, 1)");
  ASSERT_EQ(s.message, "");
  ASSERT_EQ(s.count(), 5);
  // The plotted expression is no part of a base, so CONTOUR(u) and CONTOUR(u*2) can share one.
  EXPECT_EQ(&s.base(1), &s.base(3));
  EXPECT_NE(&s.base(1), &s.base(2));  // SURFACEGRID and CONTOURGRID bases are kept apart
  EXPECT_NE(&s.base(1), &s.base(4));
  EXPECT_NE(&s.base(1), &s.base(5));  // a zoom window makes a domain of its own
  // Five plots with one shared pair leave four bases.
  EXPECT_EQ(s.problem.plotbase_list->count, 4);
}

TEST(PDEPlotActions, EveryStatementKind) {
  struct Case {
    const char* statement;
    int kind;
    std::vector<std::string> names;
  };
  // An elevation has one name for each function, because each is a curve of its own. The field
  // plots put all arguments into one name, as in "x, y, u". GRID(u) is named for what it plots,
  // and its argument goes to the axis label. The summaries have no names.
  const std::vector<Case> cases = {
      {"ELEVATION(u, 2*u) FROM (0,0) TO (1,1)", kind_elevation, {"u", "2*u"}},
      {"GRID(u)", kind_grid1d, {"Mesh Node Count"}},
      {"GRID(x, y)", kind_grid2, {"x, y"}},
      {"GRID(x, y, u)", kind_grid3_2d, {"x, y, u"}},
      {"CONTOUR(u, 2*u)", kind_contour, {"u, 2*u"}},
      {"CONTOUR FIELDMAP(u)", kind_contour, {"u"}},
      {"FIELDMAP(u)", kind_contour, {"u"}},
      {"GLCONTOUR(u)", kind_glcontour, {"u"}},
      {"SURFACE(u)", kind_surface, {"u"}},
      {"GLSURFACE(u)", kind_glsurface, {"u"}},
      {"VECTOR(dx(u), dy(u))", kind_vector, {"dx(u), dy(u)"}},
      {"VECTOR(grad(u))", kind_vector, {"grad(u)"}},
      {"SUMMARY", kind_summary, {}},
      {"MODAL SUMMARY('modes')", kind_summary_listed, {}},
      {"GLGRID(x, y, u)", kind_glmesh, {"x, y, u"}},
  };
  for (const Case& c : cases) {
    Plots s(steady, std::string("PLOTS ") + c.statement);
    ASSERT_EQ(s.message, "") << c.statement;
    ASSERT_EQ(s.count(), 1) << c.statement;
    EXPECT_EQ(s.plot(1).kind, c.kind) << c.statement;
    EXPECT_EQ(s.names(1), c.names) << c.statement;
    // SUMMARY gets a base here too, unlike the modal summary of a problem with MODES.
    EXPECT_NE(s.plot(1).plotbase, nullptr) << c.statement;
  }
  Plots v(steady, "PLOTS VECTOR(dx(u), dy(u))");
  const Tree* vector = v.plot(1).exprs[1];
  // The two scalar arguments are folded into one vector tree with two leaves, so the plot holds a
  // single expression.
  ASSERT_EQ(v.plot(1).exprs.length, 1);
  EXPECT_EQ(vector->op, treeop::vector);
  EXPECT_EQ(vector->nleaf, 2);
  EXPECT_EQ(v.base(1).vectors, 1);
  Plots g(steady, "PLOTS GRID(u) GRID(x, y) SUMMARY('all')");
  // compare_text gives 0 for equal texts.
  EXPECT_EQ(g.base(1).axlabel.compare_text("u"), 0);
  EXPECT_EQ(g.base(1).gridplot, 1);
  EXPECT_EQ(g.base(1).axistag, 8);
  // GRID(x, y) keeps two expressions although it has a single name.
  EXPECT_EQ(g.plot(2).exprs.length, 2);
  EXPECT_EQ(g.titles(3), (std::vector<std::string>{"all"}));
}

// An argument is split by the class of its variable: a complex one into real and imaginary part, a
// vector into its X and Y parts, an array into its elements. ELEVATION(c, p, a) thus becomes 2 + 2
// + 3 = 7 functions, in the order of the arguments.
TEST(PDEPlotActions, ArgumentsExpandByClass) {
  Plots s("VARIABLES a = ARRAY[3] c = COMPLEX(cr, ci) p = VECTOR(px, py)\n"
          "EQUATIONS a_1: a_1 = 0 a_2: a_2 = 0 a_3: a_3 = 0 c: c = 1 p: p = VECTOR(1, 2)\n"
          "BOUNDARIES ",
          "PLOTS ELEVATION(c, p, a) FROM (0,0) TO (1,0) CONTOUR(c) CONTOUR(p) TABLE(p)");
  ASSERT_EQ(s.message, "");
  EXPECT_EQ(s.names(1), (std::vector<std::string>{"Re(c)", "Im(c)", "p.X", "p.Y", "a(1)", "a(2)",
                                                  "a(3)"}));
  const Plot& e = s.plot(1);
  EXPECT_EQ(e.exprs[1]->op, treeop::realpart);
  EXPECT_EQ(e.exprs[2]->op, treeop::imagpart);
  EXPECT_EQ(e.exprs[3]->op, treeop::vxcomp);
  EXPECT_EQ(e.exprs[4]->op, treeop::vycomp);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(e.exprs[5 + i]->op, treeop::varble);
    // The array is declared first, so its elements are variables 1 to 3 and the trees refer to
    // them directly.
    EXPECT_EQ(e.exprs[5 + i]->index, 1 + i);
  }
  // Contours of a complex and of a vector argument plot both parts.
  ASSERT_EQ(s.plot(2).exprs.length, 2);
  EXPECT_EQ(s.plot(2).exprs[1]->op, treeop::realpart);
  EXPECT_EQ(s.plot(3).exprs[2]->op, treeop::vycomp);
  // A table lists the vector's parts as separate columns, with a name for each, where a contour
  // plot would need both in one picture.
  EXPECT_EQ(s.names(4), (std::vector<std::string>{"p.X", "p.Y"}));
}

TEST(PDEPlotActions, PlotTimes) {
  struct Case {
    const char* clause;
    std::vector<double> times;
    int cycle;
  };
  // The end time always closes a BY list. From 0 by 0.3 the values reach 0.9, the next would be
  // 1.2, and so 1 itself is added. By 0.25 the last step lands on 1, which is not entered twice.
  // CYCLE stores its count in cycle and leaves the time list empty.
  const std::vector<Case> cases = {
      {"FOR T = 0 BY 0.3 TO 1", {0, 0.3, 0.6, 0.9, 1}, 0},
      {"FOR T = 0 BY 0.25 TO 1", {0, 0.25, 0.5, 0.75, 1}, 0},
      {"FOR TIME = 0.5 0.7, 0.9", {0.5, 0.7, 0.9}, 0},
      {"FOR CYCLE = 10", {}, 10},
  };
  for (const Case& c : cases) {
    Plots s(timed, std::string("PLOTS ") + c.clause + " CONTOUR(u) TABLE(u)");
    ASSERT_EQ(s.message, "") << c.clause;
    ASSERT_EQ(s.problem.plottime_list->count, 1);
    const PlotTime& t = s.times(1);
    ASSERT_EQ(t.times.length, static_cast<int>(c.times.size())) << c.clause;
    for (int i = 1; i <= t.times.length; ++i) {
      // Steps such as 0.3 have no exact binary form, so the times are compared with a small
      // tolerance.
      EXPECT_NEAR(t.times[i], c.times[i - 1], 1e-15) << c.clause;
    }
    EXPECT_EQ(t.cycle, c.cycle) << c.clause;
    // The record holds plot numbers, sorted into two lists: the contour is plot 1, and the table,
    // plot 2, is an export.
    EXPECT_EQ(numbers(t.plots), (std::vector<int>{1}));
    EXPECT_EQ(numbers(t.exports), (std::vector<int>{2}));
    EXPECT_EQ(t.monitor, 0);
  }
  // Two FOR clauses: each covers the plots up to the next; MONITORS mark their records.
  Plots m(timed, "MONITORS FOR CYCLE = 5 CONTOUR(u) PLOTS FOR T = 1 CONTOUR(u) FOR T = 2 SURFACE(u)");
  ASSERT_EQ(m.message, "");
  // One record for each FOR clause, in the order written, across both sections.
  ASSERT_EQ(m.problem.plottime_list->count, 3);
  EXPECT_EQ(m.times(1).monitor, 1);
  EXPECT_EQ(numbers(m.times(2).plots), (std::vector<int>{2}));
  EXPECT_EQ(numbers(m.times(3).plots), (std::vector<int>{3}));
  EXPECT_EQ(numbers(m.problem.monitors), (std::vector<int>{1}));
  EXPECT_EQ(numbers(m.problem.plots), (std::vector<int>{2, 3}));
  EXPECT_EQ(m.plot(1).monitor, 1);
  // The largest of T = 1 and T = 2; the CYCLE clause has no time to add.
  EXPECT_EQ(m.problem.largest_plot_time, 2);
  // HISTORIES without any FOR clause are drawn at the end time.
  Plots h("VARIABLES u EQUATIONS u: dt(u) = div(grad(u)) TIME 0 TO 4 BOUNDARIES ",
          "HISTORIES HISTORY(u) AT (0, 0)");
  ASSERT_EQ(h.message, "");
  // The end time 4 comes from the TIME section and stands as the only entry.
  EXPECT_EQ(values(h.times(1).times), (std::vector<double>{4}));
}

TEST(PDEPlotActions, ModalProblemsReplicatePlots) {
  // With four modes, CONTOUR(u) becomes plots 1 to 4 and GRID(x, y) plots 5 to 8, one for each
  // mode. The summaries take no number, which is why the grid follows the contour directly and the
  // count is 8 and not 10.
  Plots s("SELECT MODES = 4 VARIABLES u EQUATIONS u: div(grad(u)) + lambda*u = 0 BOUNDARIES ",
          "PLOTS CONTOUR(u) SUMMARY REPORT(lambda) SUMMARY('second') GRID(x, y)");
  ASSERT_EQ(s.message, "");
  ASSERT_EQ(s.count(), 8);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(s.plot(i).kind, kind_contour);
    EXPECT_EQ(s.plot(i).mode, i);
    EXPECT_EQ(s.plot(i).plot_index, i);
    // The copies differ in mode and number but point to the same plot base.
    EXPECT_EQ(s.plot(i).plotbase, s.plot(1).plotbase);
  }
  EXPECT_EQ(s.plot(5).kind, kind_grid2);
  EXPECT_EQ(s.plot(8).mode, 4);
  // The first SUMMARY is the modal summary, unlisted; the second is not kept.
  ASSERT_NE(s.problem.modal_summary, nullptr);
  EXPECT_EQ(s.problem.modal_summary->titles[1].compare_text("SUMMARY"), 0);
  // REPORT(lambda) follows SUMMARY in the script and so attaches to the summary, even though that
  // is kept outside the plot list.
  EXPECT_EQ(std::string(s.problem.modal_summary->report_names[1].c_str()), "lambda");
  EXPECT_EQ(s.problem.modal_summary->plotbase, nullptr);
}

TEST(PDEPlotActions, Histories) {
  Plots s(timed, "HISTORIES HISTORY(u, 2*u) AT (0, 0) (1, 1) WINDOW = 0.5 START = 0.1 "
                 "TIME_HISTORY(u) WINDOW(0.2, 0.4) VS 2*t");
  ASSERT_EQ(s.message, "");
  ASSERT_EQ(s.count(), 2);
  // HISTORY makes a HistoryPlot object, and the fields for points, window and abscissa exist only
  // in that class.
  auto& h = static_cast<HistoryPlot&>(s.plot(1));
  EXPECT_EQ(h.kind, kind_history);
  EXPECT_EQ(h.abscissa_kind, 'T');
  EXPECT_EQ(h.abscissa_label.compare_text("Time"), 0);
  EXPECT_EQ(s.names(1), (std::vector<std::string>{"u", "2*u"}));
  EXPECT_EQ(h.at_points.length, 2);
  EXPECT_EQ(h.at_names[2].compare_text("(1, 1)"), 0);
  // WINDOW = 0.5 gives a width, while WINDOW(0.2, 0.4) in the second statement gives a fixed range
  // and fills other fields.
  EXPECT_EQ(h.history_window, 0.5);
  EXPECT_EQ(h.history_start, 0.1);
  // Storage is laid out by function and then by point: two functions, each with a place for two
  // points.
  EXPECT_EQ(h.history_values.length, 2);
  EXPECT_EQ(h.history_values[1].length, 2);
  auto& t = static_cast<HistoryPlot&>(s.plot(2));
  EXPECT_EQ(t.history_from, 0.2);
  EXPECT_EQ(t.history_to, 0.4);
  EXPECT_EQ(t.has_versus_expr, 1);
  // The label is the text of the VS expression and replaces "Time".
  EXPECT_EQ(t.abscissa_label.compare_text("2*t"), 0);
  EXPECT_EQ(numbers(s.problem.histories), (std::vector<int>{1, 2}));
  EXPECT_EQ(numbers(s.problem.stage_histories), (std::vector<int>{}));
  // A staged problem's histories are stage histories.
  Plots g("SELECT STAGES = 3 VARIABLES u EQUATIONS u: div(grad(u)) + stage = 0 BOUNDARIES ",
          "HISTORIES HISTORY(u) AT (0, 0)");
  ASSERT_EQ(g.message, "");
  auto& gh = static_cast<HistoryPlot&>(g.plot(1));
  // In a problem that is staged and has no time, the abscissa is the stage number, so both the
  // kind and the label change without any VS clause.
  EXPECT_EQ(gh.abscissa_kind, 'S');
  EXPECT_EQ(gh.abscissa_label.compare_text("Stage"), 0);
  EXPECT_EQ(numbers(g.problem.stage_histories), (std::vector<int>{1}));
}

// A named AT point keeps its parameter number in the AT numbers and the tags (the analysis
// ties a tagged point to a mesh node); written points have 0; a movable point's tree is a
// Movable Point node carrying that number.
TEST(PDEPlotActions, NamedAtPointsKeepTheirParameterNumber) {
  Plots s("VARIABLES u DEFINITIONS P = POINT(1, 1) Q = MOVABLE POINT(0.5, 0.25) "
          "EQUATIONS u: dt(u) = div(grad(u)) TIME 0 TO 1 BOUNDARIES ",
          "HISTORIES HISTORY(u) AT P (0.25, 0.5), (Q)");
  ASSERT_EQ(s.message, "");
  auto& h = static_cast<HistoryPlot&>(s.plot(1));
  // The parameter numbers are taken from the symbol records and not written as constants, so the
  // test does not depend on how the parse numbers its names.
  const int p = s.record("P")->index, q = s.record("Q")->index;
  ASSERT_GT(p, 0);
  ASSERT_GT(q, 0);
  // The written point between the two names must keep its 0: each list has one entry for each AT
  // point and is read by the same index.
  EXPECT_EQ(numbers(h.at_index), (std::vector<int>{p, 0, q}));
  EXPECT_EQ(numbers(h.at_tags), (std::vector<int>{p, 0, q}));
  ASSERT_EQ(h.at_points.length, 3);
  EXPECT_EQ(h.at_points[1]->op, treeop::pointval);
  // The left leaf of the point tree holds the first coordinate of P, which is 1.
  EXPECT_EQ(h.at_points[1]->left->val, 1.0);
  EXPECT_EQ(h.at_points[3]->op, treeop::movepoint);
  EXPECT_EQ(h.at_points[3]->index, q);
  EXPECT_EQ(h.at_names[1].compare_text("P"), 0);
  // The name is the text as written, so the parentheses around Q remain while P has none.
  EXPECT_EQ(h.at_names[3].compare_text("(Q)"), 0);
}

TEST(PDEPlotActions, Reports) {
  Plots s(steady, "PLOTS CONTOUR(u) REPORT (integral(u)) REPORT u AS 'value' REPORT 'text' "
                  "REPORT(u, 2*u) AS 'both' SUMMARY REPORT(u, 3*u)");
  ASSERT_EQ(s.message, "");
  const Plot& c = s.plot(1);
  // A report belongs to the plot before it. Four stand after CONTOUR and count here; the one after
  // SUMMARY goes to plot 2.
  ASSERT_EQ(c.report_names.length(), 4);
  // Without AS the name is the text of the expression, and the outer parentheses of REPORT (...)
  // are not part of it.
  EXPECT_EQ(std::string(c.report_names[1].c_str()), "integral(u)");
  EXPECT_EQ(c.report_exprs[1].length, 1);
  EXPECT_EQ(c.report_names[2].compare_text("value"), 0);
  EXPECT_EQ(c.report_names[3].compare_text("text"), 0);
  // A report of plain text has a name but an empty expression list, so the two lists keep the same
  // index.
  EXPECT_EQ(c.report_exprs[3].length, 0);
  EXPECT_EQ(c.report_names[4].compare_text("both"), 0);
  // One REPORT with two arguments stays one report with two expressions under a single name.
  EXPECT_EQ(c.report_exprs[4].length, 2);
  EXPECT_EQ(s.plot(2).report_names[1].compare_text("u, 3*u"), 0);
}

TEST(PDEPlotActions, BadStatements) {
  struct Case {
    const char* head;
    const char* sections;
    const char* message;
  };
  // A step of -0.5 from 2 to 3 leads away from the end and is refused like a step of 0. A step of
  // 1e-9 would ask for a thousand million times, far past the limit of 100000. The row with an
  // empty message shows that VS after a contour is accepted. The last row asks for two modes and
  // two functions at once, and only one of modes, functions and points may have several.
  const std::vector<Case> cases = {
      {timed, "PLOTS CONTOUR(u)", "Line 1 Col 84: No Plot Time Specified"},
      {timed, "PLOTS FOR CYCLE = 10 20 CONTOUR(u)", "Line 1 Col 91: Mixed Plot Time Forms"},
      {timed, "PLOTS FOR CYCLE = 10 BY 1 TO 2", "Line 1 Col 94: Mixed Plot Time Forms"},
      {timed, "PLOTS FOR T = 0 BY 0 TO 1", "Line 1 Col 89: ZERO time interval"},
      {timed, "PLOTS FOR T = 2 BY -0.5 TO 3", "Line 1 Col 89: ZERO time interval"},
      {timed, "PLOTS FOR T = 0 BY 1e-9 TO 1", "Line 1 Col 89: A plot time list may hold at most 100000 values"},
      {timed, "PLOTS FOR STEP = 1", "Line 1 Col 80: Illegal name\nSTEP"},
      {steady, "PLOTS ELEVATION(u)", "Line 1 Col 64: ELEVATION has no path specification"},
      {steady, "PLOTS CONTOUR(u) VS 2*u", ""},
      {steady, "PLOTS GLCONTOUR(grad(u))", "Line 1 Col 74: Illegal Expression for GLContour"},
      {steady, "HISTORIES HISTORY(u)", "Line 1 Col 68: Problem is neither time dependent nor staged."},
      {"VARIABLES u EQUATIONS u: div(grad(u)) + 1 = 0 BOUNDARIES ",
       "PLOTS CONTOUR(vector(1, 2, 3))", "Line 1 Col 72: Scalar or two-component Vector Argument Required"},
      {"SELECT MODES = 2 STAGES = 2 VARIABLES u EQUATIONS u: div(grad(u)) + lambda*u = 0 BOUNDARIES ",
       "HISTORIES HISTORY(u, 2*u) AT (0, 0)", "Line 1 Col 103: Plot is too complex.\nEither Modes, Functions and ATs must have one or zero selections."},
  };
  for (const Case& c : cases) {
    ScriptRun s;
    // The prefix is added only where an error is expected, so accepted statements can share the
    // table.
    const std::string expected = *c.message ? std::string("category 100: ") + c.message : "";
    EXPECT_EQ(s.run(std::string(c.head) + c.sections + " END"), expected) << c.sections;
  }
}

TEST(PDEPlotActions, ThePaneLimitHoldsInTheDesktopProgramOnly) {
  std::string plots = "PLOTS";
  for (int i = 0; i < 2000; ++i) plots += "\nCONTOUR(u)";
  ScriptRun desktop;
  EXPECT_EQ(desktop.run(std::string(steady) + plots + " END"),
            "category 100: Line 2001 Col 9: Too many plot panes.\nTry using non-GUI version Varnoke8n.");
  ScriptRun console;
  // The flag must be set before the run, because the limit is checked while the script is parsed.
  console.problem.console = true;
  EXPECT_EQ(console.run(std::string(steady) + plots + " END"), "");
  EXPECT_EQ(console.problem.plot_list->count, 2000);
  // Exports take plot numbers too but never raise it.
  std::string exports = "PLOTS";
  for (int i = 0; i < 2000; ++i) exports += "\nTABLE(u)";
  ScriptRun tables;
  EXPECT_EQ(tables.run(std::string(steady) + exports + " END"), "");
}

// A contour in 3D needs a surface or a plane to lie on, given by an ON clause. GLCONTOUR, a grid
// of three coordinates and a table work on the whole body and pass without one.
TEST(PDEPlotActions, ThreeDimensionalPlotsNeedLocalization) {
  const std::string head =
      "COORDINATES CARTESIAN3 VARIABLES u EQUATIONS u: div(grad(u)) + 1 = 0 EXTRUSION z = 0, 1 BOUNDARIES ";
  ScriptRun a;
  EXPECT_EQ(a.run(head + "PLOTS CONTOUR(u) END"), "category 100: Line 1 Col 114: 2D Localization Required");
  ScriptRun b;
  EXPECT_EQ(b.run(head + "PLOTS GLCONTOUR(u) GRID(x, y, z) CONTOUR(u) ON x = 0.5 TABLE(u) END"), "");
}

}  // namespace
