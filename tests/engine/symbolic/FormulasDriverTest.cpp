// The analysis driver: the listing banner with DEBUG FORMULAS, the summaries, the
// common-subexpression count and the unused-parameter list also without it, the line breaks
// of that list, the self-reference error and repeated runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/AnalysisProblem.h"
#include "support/Raised.h"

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
