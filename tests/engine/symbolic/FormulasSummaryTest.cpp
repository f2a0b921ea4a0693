// The analysis summaries: the equation table of the Poisson problem compared whole, the
// FULLTREES form, the own-variable row of a zero Jacobian and the parameter dependencies.
#include <gtest/gtest.h>

#include <string>

#include "support/AnalysisProblem.h"
#include "support/PoissonSummaries.h"

using namespace treeop;
using namespace tb;

namespace {

// Builds small equation systems and checks the text that the equation summary prints for them.
// Each test declares its variables and equations, runs the equation analysis and only then asks
// for the summary, which reads the analysed forms. Some tests compare the whole table, others
// search it for one row or drawing.
std::string summary(AnalysisProblem& a) {
  return captured([&](FILE* f) { a.formulas.summarize_equations(f, false); });
}

Tree* poisson() { return add(divergence(gradient(var("u"))), num(1)); }

TEST(Summaries, PoissonEquationTable) {
  AnalysisProblem a({"u"});
  a.group({1});
  a.equation(1, poisson());
  a.build_equations();
  EXPECT_EQ(summary(a), poisson_equation_table);
}

TEST(Summaries, FullTreesAreDrawnSideways) {
  AnalysisProblem a({"u"});
  a.problem.settings.FULLTREES = 1;
  a.group({1});
  a.equation(1, poisson());
  a.build_equations();
  const std::string text = summary(a);
  // One-line definitions follow a " : " in the table, so its absence shows that no form was
  // printed that way.
  EXPECT_EQ(text.find(" : "), std::string::npos);
  EXPECT_NE(text.find(drawing(a.problem.equations[1]->volume_form[1])), std::string::npos);
}

TEST(Summaries, OwnVariableRowShownWhenItsJacobianIsZero) {
  AnalysisProblem a({"u", "v"});
  a.group({1, 2});
  a.equation(1, poisson());
  a.equation(2, sub(divergence(gradient(var("u"))), num(1)));  // no v
  a.build_equations();
  const std::string text = summary(a);
  const size_t second = text.find("     2        v ");
  ASSERT_NE(second, std::string::npos);
  // The search starts at the second equation's row, so a similar row of the first equation cannot
  // satisfy it.
  EXPECT_NE(text.find("                              v   Space Jacobian          1          1         64 :  0\n",
                      second),
            std::string::npos)
      << text;
}

TEST(Summaries, ParameterDependenciesOfEachEquation) {
  AnalysisProblem a({"u"});
  const int k = a.define("kappa", num(2));
  a.equation(1, divergence(mul(a.ref(k), gradient(var("u")))));
  a.build_equations();
  // No group is declared here, and the expected text goes from the heading straight to the
  // dependency list.
  EXPECT_EQ(summary(a), equations_heading + "\nEQUATION 1 PARAMETER DEPENDENCIES:\n        kappa\n");
}

}  // namespace
