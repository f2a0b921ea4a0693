// The analysis driver: the listing banner with DEBUG FORMULAS, the summaries, the
// common-subexpression count and the unused-parameter list also without it, the line breaks
// of that list, the self-reference error and repeated runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/AnalysisProblem.h"
#include "support/DomainRecords.h"
#include "support/PoissonSummaries.h"
#include "support/Raised.h"
#include "domain/BCTable.h"
#include "plot/Plot.h"
#include "plot/PlotList.h"

using namespace treeop;
using namespace tb;

namespace {

const std::string banner =
    "\n----------- EQUATION ANALYSIS ---------------\n"
    "Equations in the following listings are presented as computation trees turned sideways.\n"
    "Columns represent levels of the Tree, and are delimited by '|'\n"
    "In this representation, the expression a+b*c appears as:\n"
    "|   + |   * |   C\n"
    "            |   B\n"
    "      |   A\n"
    "Derivatives are represented by appending a dot and the differentiated coordinate.\n"
    "The operator <V> represents volume integration weighted by basis function.\n"
    "A dotted volume integral represents volume integration weighted by the indicated\n"
    "derivative of the basis function.\n"
    "The operator <S.c> represents surface integration weighted by the indicated\n"
    "direction cosine.\n"
    "Vector components are listed top to bottom as Z,Y,X, so that turning\n"
    "the Tree sideways produces X,Y,Z left to right.\n\n\n";

void listing_on(PDEData& p) {
  p.dbflag_names.push(BString("FORMULAS"));
  p.dbflag_values.push(0, 1);
}

// The tail the driver ends with: the CSE count and the unused parameters.
std::string tail(int cse, const std::string& unused) {
  return "\n\n=== " + std::to_string(cse) + " STORED COMMON SUBEXPRESSIONS === \n\n" +
         "\n==UNUSED== PARAMETER DEFINITIONS:\n" + unused + "\n";
}

TEST(AnalysisDriver, BannerOnlyWithTheListingSwitch) {
  for (bool on : {false, true}) {
    AnalysisProblem a({"u"});
    if (on) listing_on(a.problem);
    a.equation(1, add(divergence(gradient(var("u"))), num(1)));
    const std::string log = a.analyze();
    EXPECT_EQ(log.rfind(banner, 0) == 0, on) << on;
    EXPECT_NE(log.find("SUMMARIZE PARAMETERS"), std::string::npos) << on;
    // Without parameters the unused list is its heading and one newline.
    ASSERT_GE(log.size(), tail(0, "").size());
    EXPECT_EQ(log.substr(log.size() - tail(0, "").size()), tail(0, "")) << on;
    EXPECT_NE(a.problem.equations[1]->volume_form[1], nullptr);
  }
}

TEST(AnalysisDriver, UnusedListBreaksAboveOneHundredTwenty) {
  AnalysisProblem a({"u"});
  std::string expected;
  for (int k = 1; k <= 30; ++k) {
    char name[8];
    std::snprintf(name, sizeof name, "p%04d", k);
    a.define(name, num(k));
    expected += std::string(" ") + name;
    if (k == 25) expected += "\n";  // running total 125 > 120; 24 names make 120
  }
  // One parameter is used by the equation and is left out of the list.
  const int used = a.define("k", num(2));
  a.equation(1, add(divergence(mul(a.ref(used), gradient(var("u")))), num(1)));
  const std::string log = a.analyze();
  EXPECT_EQ(log.substr(log.size() - tail(0, expected).size()), tail(0, expected));
}

TEST(AnalysisDriver, DirectSelfReferenceIsRecursive) {
  AnalysisProblem a({"u"});
  const int p = a.define("a", nullptr);
  a.formulas.params.define(p, 0, 0, add(a.ref(p), num(1)));
  a.equation(1, add(divergence(gradient(var("u"))), a.ref(p)));
  EXPECT_EQ(raised([&] { a.analyze(); }), "Error: Recursive Definition of a\n");
  // Nothing was built; the record runs again to the same error.
  EXPECT_EQ(a.problem.equations[1]->volume_form.length, 0);
  EXPECT_EQ(raised([&] { a.analyze(); }), "Error: Recursive Definition of a\n");
}

TEST(AnalysisDriver, SelfReferenceFoundInARegionalDefinition) {
  AnalysisProblem a({"u"});
  const int p = a.define("a", num(1));
  a.formulas.params.define(p, 2, 0, mul(a.ref(p), num(2)));
  a.equation(1, add(divergence(gradient(var("u"))), a.ref(p)));
  EXPECT_EQ(raised([&] { a.analyze(); }), "Error: Recursive Definition of a\n");
  EXPECT_EQ(a.formulas.params.self_at_region, 2);
  EXPECT_EQ(a.formulas.params.self_at_layer, 0);
}

TEST(AnalysisDriver, SecondRunCountsItsOwnCommonSubexpressions) {
  AnalysisProblem a({"u"});
  a.problem.settings.CSE = 1;
  a.equation(1, add(divergence(gradient(var("u"))),
                    mul(un(expop, var("u")), add(num(1), un(expop, var("u"))))));
  const std::string first = a.analyze();
  const int count = a.problem.common_table.length;
  EXPECT_GT(count, 0);
  const std::string second = a.analyze();
  EXPECT_EQ(a.problem.common_table.length, count);
  EXPECT_EQ(second.substr(second.size() - tail(count, "").size()), tail(count, ""));
  EXPECT_EQ(first, second);
}

TEST(AnalysisDriver, TimingLines) {
  AnalysisProblem a({"u"});
  a.problem.timing = true;
  a.equation(1, add(divergence(gradient(var("u"))), num(1)));
  const std::string log = a.analyze();
  for (const char* line : {"Timing: Parameters ", "Timing: Analyze FIELD EQUATION 1 in REGION 1 = ",
                           "Timing: Analyze EQUATIONS Total = ", "Timing: Total FORMULA processing "})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

}  // namespace

namespace {

// The main-road Poisson problem built by records: the unit square (joints 1-4 at its
// corners, edges 1-4 round it, one region), u = 0 on every edge, div(grad(u)) + 1 = 0,
// CONTOUR(u) and TABLE(u) in the problem's own plot list.
struct PoissonRun {
  AnalysisProblem a{{"u"}};
  DomainRecords d;
  PoissonRun() {
    d.regions.add_region(includereg, 0, 0);
    for (int j = 0; j < 4; ++j) {
      d.joints.add();
      d.joints[j + 1].regions.push(1);
    }
    BCTable& bcs = a.formulas.bcs;
    NVector set;
    set.push(static_cast<uint16_t>(bcs.find_or_add_entry(num(0), bc_value, 1, 0)));
    const int bcset = bcs.find_set(set);
    for (int e = 1; e <= 4; ++e) {
      d.edges.add();
      d.edges[e].start = e;
      d.edges[e].end = e % 4 + 1;
      d.edges[e].regions.push(1);
      d.edges[e].bcset = bcset;
    }
    a.problem.domain = &d.domain;
    a.group({1});
    a.equation(1, add(divergence(gradient(var("u"))), num(1)));
    make_plot_lists(&a.problem);
    for (int kind : {6, 15}) {
      Plot* plot = Plot::make_plot(kind, &a.problem);
      plot->exprs.push(var("u"));
      Plot::push(*a.problem.plot_list, plot);
    }
  }
};

}  // namespace

// Everything the analysis of the Poisson run writes, reviewed line by line: the parameter
// summary (none), the equation table, the boundary-condition table with its set, the plot
// table (one row per plot, compartment 0), no fits table (no items), the CSE count and the
// empty unused list.
const std::string poisson_log =
    "\n"
    "==========================\n"
    " SUMMARIZE PARAMETERS\n"
    "==========================\n"
    " Param      name     Type       Domain               Definition\n"
    "-------------------------------------------------------------------------------\n"
    "\n"
    "\n" +
    poisson_equation_table +
    "\n"
    "========================================================\n"
    "     SUMMARIZE BOUNDARY CONDITIONS\n"
    "========================================================\n"
    "\n"
    "BOUNDARY CONDITION TAGS with associated BC INDEX\n"
    "BC SET   1: BC(  u)= val(1)\n"
    "            \n"
    "\n"
    "    BC  KIND   DEFINES REGION  DEPENDS     FUNCTION  COMPLEXITY    MEMORY    DEFINITION\n"
    "-----------------------------------------------------------------------------------------------------\n"
    "     1   VAL        u       1         Surf Galerkin          1         64 : u\n"
    "                                  u   Surf Jacobian          1         64 : line2\n"
    "\n"
    "===============================\n"
    "  SUMMARIZE PLOTS\n"
    "===============================\n"
    "                      REGION/       BASE        CSE\n"
    "  PLOT    TYPE     COMPARTMENT  COMPLEXITY  COMPLEXITY    MEMORY    DEFINITION\n"
    "------------------------------------------------------------------------------\n"
    "     1     CONTOUR          0          1          1           64 : u\n"
    "     2       TABLE          0          1          1           64 : u\n"
    "\n"
    "\n"
    "=== 0 STORED COMMON SUBEXPRESSIONS === \n"
    "\n"
    "\n"
    "==UNUSED== PARAMETER DEFINITIONS:\n"
    "\n";

TEST(AnalysisDriver, MainRoadPoissonSummariesWhole) {
  PoissonRun run;
  EXPECT_EQ(run.a.analyze(), poisson_log);
  // The analysed trees the tables show are the records the later stages read.
  const Plot& contour = *(*run.a.problem.plot_list)[1];
  ASSERT_EQ(contour.region_exprs.length, 1);
  EXPECT_EQ(infix(contour.region_exprs[1][1]), "u");
  const BCEntry& zero = run.a.formulas.bcs.entry(1);
  ASSERT_EQ(zero.regions.length, 1);
  EXPECT_EQ(zero.regions[1], 1);
  // A second run writes the same.
  EXPECT_EQ(run.a.analyze(), poisson_log);
}

// TABLE(u) REPORT(INTEGRAL(u)): the report row in the plot table and the item's row in the
// fits table, both compared whole.
TEST(AnalysisDriver, MainRoadPoissonWithAnIntegralReport) {
  PoissonRun run;
  const int f = run.a.fits.add(var("u"));
  run.a.fits.item(f)->op = volint;
  Plot& table = *(*run.a.problem.plot_list)[2];
  table.report_exprs.create(1);
  table.report_exprs[1].push(leaf(volint, f));
  const std::string log = run.a.analyze();
  const std::string plots =
      "     2       TABLE          0          1          1           64 : u\n"
      "             Report         0          1          1           64 : Vintegral#1\n"
      "\n================================\nSUMMARIZE FITS AND INTEGRALS\n"
      "=================================\n"
      "                             REGION/       BASE        CSE\n"
      "    FIT         KIND       COMPARTMENT  COMPLEXITY  COMPLEXITY  MEMORY  DEFINITION\n" +
      std::string(89, '-') + "\n"
      "     1      Volume Integral       1           1          1         64     : u\n"
      "\n\n=== 0 STORED COMMON SUBEXPRESSIONS === \n";
  EXPECT_NE(log.find(plots), std::string::npos) << log;
  ASSERT_EQ(table.fits.length, 1);
  EXPECT_EQ(table.fits.data[1], f);
}
