// The analysis summaries: the equation table of the Poisson problem compared whole, the
// FULLTREES form, the own-variable row of a zero Jacobian and the parameter dependencies.
#include <gtest/gtest.h>

#include <string>

#include "support/AnalysisProblem.h"

using namespace treeop;
using namespace tb;

namespace {

const std::string heading =
    "\n==========================\nSUMMARIZE EQUATIONS\n==========================\n"
    "In the following equation definitions\n"
    "Derivatives are represented by appending a dot and the differentiated coordinate.\n"
    "The operator <V> represents volume integration. \n"
    "<Vb> is weighted by basis function.\n"
    "<Vu> is weighted by the upwind modifer. \n"
    "<Vbu> is weighted by both.\n"
    "A dotted volume integral (eg, <Vb.x>) represents volume integration weighted by the "
    "indicated\n"
    "derivative of the basis function.\n"
    "'tri3', 'tet20', etc., represents a basis function in the indicated basis.\n"
    "The operator <S.c> represents surface integration weighted by the indicated\n"
    "direction cosine.\n\n" +
    std::string(98, '-') + "\n";

std::string summary(AnalysisProblem& a) {
  return captured([&](FILE* f) { a.formulas.summarize_equations(f, false); });
}

Tree* poisson() { return add(divergence(gradient(var("u"))), num(1)); }

TEST(Summaries, PoissonEquationTable) {
  AnalysisProblem a({"u"});
  a.group({1});
  a.equation(1, poisson());
  a.build_equations();
  const std::string expected =
      heading +
      "\n"
      "PRIMARY EQUATIONS\n"
      "--------------------\n"
      "        DEFINES REGION/  DEPENDS                       BASE        CSE\n"
      "EQUATION    VAR  BLOCK    ON VAR        FUNCTION  COMPLEXITY COMPLEXITY    MEMORY           DEFINITION\n"
      "--------------------------------------------------------------------------------------------------------------\n"
      "     1        u                 Generic Equation                                  : (DIV(GRAD(u)))+ 1\n"
      "                                    LHS Equation          7          7        448 : (DX(DX(u)))+(DY(DY(u)))\n"
      "                                          Source          1          2        128 : <Vb>( -1)\n"
      "                                  Space Galerkin          6          6        384 : -((<Vb.X>(u.X))+(<Vb.Y>(u.Y)))\n"
      "                              u   Space Jacobian          6          6        384 : -((<Vb.X>(line2.X))+(<Vb.Y>(line2.Y)))\n"
      "                                Surface Galerkin          5          5        320 : (<S.X>(u.X))+(<S.Y>(u.Y))\n"
      "                              u Surface Jacobian          5          5        320 : (<S.X>(line2.X))+(<S.Y>(line2.Y))\n"
      "\n";
  EXPECT_EQ(summary(a), expected);
}

TEST(Summaries, FullTreesAreDrawnSideways) {
  AnalysisProblem a({"u"});
  a.problem.settings.FULLTREES = 1;
  a.group({1});
  a.equation(1, poisson());
  a.build_equations();
  const std::string text = summary(a);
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
  EXPECT_EQ(summary(a), heading + "\nEQUATION 1 PARAMETER DEPENDENCIES:\n        kappa\n");
}

}  // namespace
