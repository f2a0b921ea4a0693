// The analysis of plot expressions through the plot-record interface: per-region analysis,
// regions with a layer word, the regional-parameter mark, the FIT set, report lists, and the
// plot table of the summary compared whole.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "support/AnalysisProblem.h"
#include "expr/TreeVector.h"
#include "problem/PlotItems.h"
#include "support/PrintCapture.h"
#include "support/Raised.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"

using namespace tb;

namespace {

// Plot records held by the test, answering as the plot list does.
struct OnePlot {
  int kind = 6;
  treeVECTOR exprs;
  treeVECTOR2 analysed;
  LVector2 complexity;
  NVector fits, dependencies;
  uint8_t regional = 0;
  treeVECTOR points;
  LVector tags;
  treeVECTOR2 reports, analysed_reports;
};

struct Plots : PlotItems {
  std::deque<OnePlot> plots;
  int plot_count() const override { return static_cast<int>(plots.size()); }
  PlotItem plot_item(int i) override {
    OnePlot& p = plots[i - 1];
    return PlotItem{p.kind,    &p.exprs,  &p.analysed, &p.complexity, &p.fits,    &p.dependencies,
                    &p.regional, &p.points, &p.tags,   &p.reports,    &p.analysed_reports};
  }
  // The problem's report record, when the test gives one.
  OnePlot* record = nullptr;
  bool report_item(PlotItem& out) override {
    if (!record) return false;
    out = PlotItem{0, nullptr, nullptr, nullptr, &record->fits, nullptr, nullptr, nullptr,
                   nullptr, &record->reports, &record->analysed_reports};
    return true;
  }
  OnePlot& add(int kind, std::initializer_list<Tree*> trees) {
    plots.emplace_back();
    plots.back().kind = kind;
    for (Tree* t : trees) plots.back().exprs.push(t);
    return plots.back();
  }
};

std::string summary(AnalysisProblem& a) {
  return captured([&](FILE* f) { a.formulas.summarize_plots(f, false); });
}

const std::string heading =
    "\n===============================\n  SUMMARIZE PLOTS\n===============================\n"
    "                      REGION/       BASE        CSE\n"
    "  PLOT    TYPE     COMPARTMENT  COMPLEXITY  COMPLEXITY    MEMORY    DEFINITION\n" +
    std::string(78, '-') + "\n";

}  // namespace

TEST(FormulasPlots, ExpressionsAreAnalysedPerRegionAndListed) {
  AnalysisProblem a({"u"});
  Plots plots;
  a.problem.plot_items = &plots;
  OnePlot& contour = plots.add(6, {add(var("u"), mul(num(2), num(3)))});
  plots.add(11, {});
  a.formulas.build_plots(false);
  ASSERT_EQ(contour.analysed.length, 1);
  ASSERT_EQ(contour.analysed[1].length, 1);
  EXPECT_EQ(infix(contour.analysed[1][1]), "u+ 6");  // numbers print with their sign place
  EXPECT_EQ(contour.complexity[1][1], 3);
  EXPECT_EQ(contour.regional, 0);
  EXPECT_EQ(a.problem.progress.label, "Analyze Plots");
  EXPECT_EQ(a.problem.progress.steps.load(), 2);
  EXPECT_EQ(summary(a), heading +
                            "     1     CONTOUR          0          3          3          192 : u+ 6\n"
                            "     2     SUMMARY\n");
}

TEST(FormulasPlots, ARegionalParameterGivesOneRowPerRegion) {
  AnalysisProblem a({"u"});
  a.problem.region_count = 2;
  const int k = a.define("k", num(1));
  a.formulas.params.define(k, 2, 0, num(5));
  a.formulas.params.entry(k)->regional = 1;
  Plots plots;
  a.problem.plot_items = &plots;
  OnePlot& p = plots.add(7, {mul(a.ref(k), var("u"))});
  a.formulas.build_plots(false);
  EXPECT_EQ(p.regional, 1);
  ASSERT_EQ(p.dependencies.length, 1);
  EXPECT_EQ(p.dependencies.data[1], k);
  EXPECT_EQ(infix(p.analysed[1][1]), "u");
  EXPECT_EQ(infix(p.analysed[1][2]), " 5*u");
  EXPECT_EQ(summary(a), heading +
                            "     1     SURFACE          1          1          1           64 : u\n"
                            "                            2          3          3          192 :  5*u\n");
}

TEST(FormulasPlots, ReportListsAreAnalysedInTheGlobalCompartment) {
  AnalysisProblem a({"u"});
  Plots plots;
  a.problem.plot_items = &plots;
  OnePlot& p = plots.add(15, {var("u")});
  p.reports.create(1);
  p.reports[1].push(sub(num(4), num(1)));
  a.formulas.build_plots(false);
  ASSERT_EQ(p.analysed_reports.length, 1);
  ASSERT_EQ(p.analysed_reports[1].length, 1);
  EXPECT_EQ(infix(p.analysed_reports[1][1]), " 3");
  EXPECT_EQ(summary(a), heading +
                            "     1       TABLE          0          1          1           64 : u\n"
                            "             Report         0          3          1           64 :  3\n");
}

TEST(FormulasPlots, TheProblemsReportRecordIsAnalysedToo) {
  AnalysisProblem a({"u"});
  Plots plots;
  a.problem.plot_items = &plots;
  const int k = a.define("k", num(2));
  OnePlot record;
  plots.record = &record;
  record.reports.create(2);
  record.reports[1].push(mul(a.ref(k), num(3)));
  record.reports[2].push(add(num(1), num(1)));
  record.reports[2].push(var("u"));
  a.formulas.build_plots(false);
  ASSERT_EQ(record.analysed_reports.length, 2);
  ASSERT_EQ(record.analysed_reports[2].length, 2);
  // Definitions are expanded and the trees simplified, as for a plot's reports.
  EXPECT_EQ(infix(record.analysed_reports[1][1]), " 6");
  EXPECT_EQ(infix(record.analysed_reports[2][1]), " 2");
  EXPECT_EQ(infix(record.analysed_reports[2][2]), "u");
  // The record's parameters are not marked as a plot's are.
  EXPECT_EQ(a.formulas.params.used.length, 0);
}

// SELECT FULLTREES draws the plot table's trees sideways, as in the other tables.
TEST(FormulasPlots, FullTreesDrawThePlotTableSideways) {
  AnalysisProblem a({"u"});
  a.problem.settings.FULLTREES = 1;
  Plots plots;
  a.problem.plot_items = &plots;
  OnePlot& p = plots.add(6, {add(var("u"), num(1))});
  a.formulas.build_plots(false);
  EXPECT_EQ(summary(a), heading + "     1     CONTOUR          0          3          3          192\n" +
                            drawing(p.analysed[1][1]));  // under an empty heading
}

// A plot expression the simplifier refuses: the error names it, and the expression's
// working copy goes with the failed analysis (the sanitizer build's leak check holds it).
TEST(FormulasPlots, ARefusedExpressionLeavesNothingBehind) {
  AnalysisProblem a({"u"});
  Plots plots;
  a.problem.plot_items = &plots;
  plots.add(6, {dvd(var("u"), num(0))});
  // (The test tree has no source range, so the error comes without a position.)
  EXPECT_EQ(raised([&] { a.formulas.build_plots(false); }), "Error: DIVIDE BY ZERO!\n");
}

// Vector operators the expansion refuses in a plot or report expression: the error names the
// operator, and the expression's working copy goes with the failed analysis (the sanitizer
// build's leak check holds every case to it).
TEST(FormulasPlots, ARefusedVectorOperatorLeavesNothingBehind) {
  struct Case {
    const char* what;
    Tree* (*tree)();
    bool report;  // in the problem's report record instead of a plot
    const char* message;
  };
  const Case cases[] = {
      {"div of a scalar", [] { return divergence(var("u")); }, false,
       "Error: Divergence requires a Vector argument\n"},
      {"div of a scalar in a sum", [] { return add(num(1), divergence(var("u"))); }, false,
       "Error: Divergence requires a Vector argument\n"},
      {"div of a scalar reported", [] { return divergence(var("u")); }, true,
       "Error: Divergence requires a Vector argument\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnalysisProblem a({"u"});
    Plots plots;
    a.problem.plot_items = &plots;
    OnePlot& p = plots.add(6, {c.report ? var("u") : c.tree()});
    if (c.report) {
      p.reports.create(1);
      p.reports[1].push(c.tree());
    }
    EXPECT_EQ(raised([&] { a.formulas.build_plots(false); }), c.message);
  }
}
