// The Jacobian against the residual it differentiates: on parsed, meshed and analysed
// squares, with the boundary block kept and the scaling removed, every column of the matrix
// equals the central difference of the unreduced, unscaled residual by that unknown.
#include "solve/Coupling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solve/BCTabulation.h"
#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace {

std::string square(const char* variables, const char* equations, const char* bottom_right, const char* top,
                   const char* left) {
  return std::string("VARIABLES ") + variables + "\nEQUATIONS " + equations + "\nBOUNDARIES\nREGION 1 START(0,0) " +
         bottom_right + " LINE TO (1,0) TO (1,1) " + top + " LINE TO (0,1) " + left + " LINE TO CLOSE\nEND";
}

// The negative residual (the right side) at the current solution.
DVector residual_rhs(PoissonScript& s) {
  Residual::build_residual(s.problem, *s.uset, false, false, 0);
  DVector r;
  r.copy(s.master.RHS);
  return r;
}

// Largest deviation of a column from the difference quotient, relative to the largest entry of
// either, over every column.
double worst_column(PoissonScript& s) {
  MasterMatrix& M = s.master;
  const int n = M.nT;
  M.remove_scaling();
  std::vector<std::vector<double>> T(n + 1, std::vector<double>(n + 1, 0));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) T[i][j] = M.Tmx.get_element(i, j);
  double worst = 0;
  for (int j = 1; j <= n; ++j) {
    const RowOwner o = M.row_owner(j);
    const int nf = s.problem.variables.count() - s.problem.global_count;
    if (o.variable < 1 || o.variable > nf + s.problem.global_count) continue;
    // The unknown of the column: a field coefficient or a global value.
    double& u = o.variable <= nf ? s.uset->nodal[o.variable][o.number] : s.uset->global_values[o.variable - nf];
    const double saved = u, h = 1e-6 * (1 + std::fabs(saved));
    u = saved + h;
    const DVector plus = residual_rhs(s);
    u = saved - h;
    const DVector minus = residual_rhs(s);
    u = saved;
    double big = 0, diff = 0;
    for (int i = 1; i <= n; ++i) {
      const double d = -(plus[i] - minus[i]) / (2 * h);
      big = std::max({big, std::fabs(T[i][j]), std::fabs(d)});
      diff = std::max(diff, std::fabs(T[i][j] - d));
    }
    if (big > 0) worst = std::max(worst, diff / big);
  }
  return worst;
}

}  // namespace

TEST(CouplingBoundaryTest, TheJacobianIsTheDerivativeOfTheResidual) {
  struct Case {
    const char* name;
    std::string script;
    int order;
  } cases[] = {
      {"linear, value rows", square("u", "div(grad(u)) = 1", "VALUE(u)=x+y", "", ""), 1},
      {"nonlinear interior, natural sides", square("u", "div((1+u^2)*grad(u)) + u^3 = 1", "VALUE(u)=x*y", "NATURAL(u)=u^2", "NATURAL(u)=1-u"), 2},
      {"upwinded convection", square("u", "div(grad(u)) - 20*dx(u) - 10*dy(u) = 0", "VALUE(u)=x", "NATURAL(u)=0", ""), 2},
      {"nonlinear value rows, cubic", square("u", "div(grad(u)) = u", "VALUE(u)=u^2+x", "", "NATURAL(u)=u"), 3},
      {"coupled pair", square("u v", "u: div(grad(u)) = u*v v: div(grad(v)) + u^2 = 0", "VALUE(u)=0 VALUE(v)=x", "", "NATURAL(v)=u"), 2},
      {"nonlinear point value and point load", square("u", "div(grad(u)) = u", "POINT VALUE(u)=u^2+1 NATURAL(u)=u", "POINT LOAD(u)=u^3", ""), 2},
      {"negative-definite value rows", square("u", "-div(grad(u)) + u = 1", "VALUE(u)=u^3-x", "", ""), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoissonScript s(c.script, 3, c.order);
    ASSERT_EQ(s.error, "");
    s.problem.settings.FULLBMATRIX = 1;
    Loading::map_active_coefficients(s.problem);
    Loading::map_master(s.problem);
    for (int v = 1; v <= s.problem.variable_count; ++v)
      s.set_solution(v, [v](double x, double y) { return 0.3 + 0.5 * v * x * y + 0.2 * x * x; });
    ASSERT_EQ(raised([&] { Coupling::build_matrix(s.problem, *s.uset, 0); }), "");
    EXPECT_EQ(s.master.boundary_eliminated, 0);
    EXPECT_GT(s.master.nB, 0);
    EXPECT_LE(worst_column(s), 1e-6);
  }
}
