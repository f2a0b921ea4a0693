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
#include "support/JacobianOracle.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace {

// The sides run counterclockwise from (0,0), and a condition is written at the corner where its
// side begins. So bottom_right covers the sides up to (1,1), top the side to (0,1), and left the
// closing side. A POINT condition in bottom_right therefore sits at (0,0), and one in top at
// (1,1).
std::string square(const char* variables, const char* equations, const char* bottom_right, const char* top,
                   const char* left) {
  return std::string("VARIABLES ") + variables + "\nEQUATIONS " + equations + "\nBOUNDARIES\nREGION 1 START(0,0) " +
         bottom_right + " LINE TO (1,0) TO (1,1) " + top + " LINE TO (0,1) " + left + " LINE TO CLOSE\nEND";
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
    // A failed ASSERT returns from the whole test body, so the remaining cases are not run either.
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(jacobian_oracle::assemble_kept_boundary(s), "");
    // These two checks keep the comparison from being vacuous: the boundary rows must still be in
    // the matrix and there must be some, or the value rows would go untested.
    EXPECT_EQ(s.master.boundary_eliminated, 0);
    EXPECT_GT(s.master.nB, 0);
    // Central differences carry truncation and rounding error, so the columns agree to a
    // tolerance, not exactly.
    EXPECT_LE(jacobian_oracle::worst_column(s), 1e-6);
  }
}
