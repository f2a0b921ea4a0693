// Residual and Jacobian of parsed 3D problems on Kuhn cubes made by the test: patch tests
// (x + y + z at order 1, x^2 + y^2 + z^2 with source 6 at order 2) with a value face, exact
// fluxes on the other faces and a value condition on a cube edge (four workers give the serial
// rows); and the assembled Jacobian against central differences of the residual with
// nonlinear face, natural-leg and value-leg conditions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "domain/BCTable.h"
#include "mesh/CompMesh.h"
#include "solve/BCTabulation.h"
#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/CubeScript.h"
#include "support/JacobianOracle.h"
#include "support/LargestMagnitude.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

using cube_script::face;

namespace {

// The script's conditions become entries 1..6 in this order: the bottom's value, the top's
// natural, then the path's sides y = 0, x = 1, y = 1, x = 0.
std::string cube(const std::string& equation, const std::string& bottom, const std::string& top,
                 const std::string (&sides)[4]) {
  return "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS " + equation +
         "\nEXTRUSION z = 0, 1\nBOUNDARIES\nSURFACE 1 VALUE(u) = " + bottom + "\nSURFACE 2 NATURAL(u) = " + top +
         "\nREGION 1 START(0,0) NATURAL(u) = " + sides[0] + " LINE TO (1,0) NATURAL(u) = " + sides[1] +
         " LINE TO (1,1) NATURAL(u) = " + sides[2] + " LINE TO (0,1) NATURAL(u) = " + sides[3] +
         " LINE TO CLOSE\nEND";
}

// Faces to the entries of cube(): x = 0 gets 6, x = 1 4, y = 0 3, y = 1 5, bottom 1, top 2.
cube_script::Conditions faces_as_written() {
  cube_script::Conditions c;
  c.faces[face(0, 0)] = 6;
  c.faces[face(0, 1)] = 4;
  c.faces[face(1, 0)] = 3;
  c.faces[face(1, 1)] = 5;
  c.faces[face(2, 0)] = 1;
  c.faces[face(2, 1)] = 2;
  return c;
}

// The table as the test expects it: six entries of the kinds written.
void expect_entries(const PoissonScript& s) {
  const BCTable& t = s.problem.formulas->bcs;
  ASSERT_EQ(t.count, 6);
  EXPECT_EQ(t.entry(1).kind, bc_value);
  for (int b = 2; b <= 6; ++b) EXPECT_EQ(t.entry(b).kind, bc_natural) << b;
}

// The nonlinear problem of the oracle on a cube of the order, with a value condition on one
// cube edge and, when asked, natural conditions on two more.
std::unique_ptr<PoissonScript> leg_problem(int order, bool natural_legs) {
  const std::string script =
      cube("div((1+u^2)*grad(u)) + u = x*z", "0.2+0.1*u^2", "u^2-x", {"0.5*u*y+z", "0.1*u^3", "-u*x", "z*u"});
  cube_script::Conditions bc = faces_as_written();
  bc.edges[{face(0, 1), face(2, 1)}] = 1;  // a nonlinear value on the top edge at x = 1
  if (natural_legs) {
    bc.edges[{face(1, 0), face(2, 1)}] = 4;  // a nonlinear natural on the top edge at y = 0
    bc.edges[{face(0, 0), face(1, 1)}] = 2;  // another on the upright edge at x = 0, y = 1
  }
  return std::make_unique<PoissonScript>(script, order, cube_script::kuhn_cube(order == 3 ? 1 : 2, bc));
}

}  // namespace

TEST(CubePatch, ExactSolutionsLeaveEveryRowZero) {
  struct Case {
    int order;
    std::string script;
    std::function<double(double, double, double)> u;
  } cases[] = {
      {1, cube("div(grad(u)) = 0", "x+y+z", "z", {"y-1", "x", "y", "x-1"}),
       [](double x, double y, double z) { return x + y + z; }},
      {2, cube("div(grad(u)) = 6", "x^2+y^2+z^2", "2*z", {"-2*y", "2*x", "2*y", "-2*x"}),
       [](double x, double y, double z) { return x * x + y * y + z * z; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    cube_script::Conditions bc = faces_as_written();
    bc.edges[{face(0, 1), face(2, 1)}] = 1;  // the value on the top edge at x = 1, from no face
    PoissonScript s(c.script, c.order, cube_script::kuhn_cube(2, bc));
    ASSERT_EQ(s.error, "");
    expect_entries(s);
    Loading::map_active_coefficients(s.problem);
    Loading::map_master(s.problem);
    const BCTabulation& t = *s.problem.bc_tables;
    EXPECT_EQ(t.vbclegs.length, 2) << "the edge's two legs carry the value";
    EXPECT_EQ(t.nbclegs.length, 0);
    EXPECT_GT(t.nbcsides.length, 0);
    s.set_solution(1, c.u);
    ASSERT_EQ(raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); }), "");
    const MasterMatrix& T = s.master;
    ASSERT_GT(T.nI, 0);
    ASSERT_GT(T.nB, 0);
    EXPECT_LT(largest_magnitude(T.RHS, 1, T.nI), 1e-12) << "interior rows, exact fluxes included";
    EXPECT_LT(largest_magnitude(T.RHS, T.nI + 1, T.nT), 1e-12) << "value rows of the bottom and the edge";
    // Off the exact solution the rows show it.
    s.set_solution(1, [&](double x, double y, double z) { return c.u(x, y, z) + 0.01 * x * y * z * z; });
    ASSERT_EQ(raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); }), "");
    EXPECT_GT(largest_magnitude(T.RHS, 1, T.nI), 1e-6);
    EXPECT_GT(largest_magnitude(T.RHS, T.nI + 1, T.nT), 1e-6);
    // Four workers give the serial rows.
    DVector serial;
    serial.copy(T.RHS);
    auto team = s.team(4);
    s.problem.service_team = team.get();
    ASSERT_EQ(raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); }), "");
    s.problem.service_team = nullptr;
    const double scale = largest_magnitude(serial);
    for (int r = 1; r <= serial.length; ++r) EXPECT_NEAR(T.RHS[r], serial[r], 1e-14 * scale) << r;
  }
}

TEST(CubePatch, JacobianColumnsAreTheResidualsDifferencesWithLegConditions) {
  for (int order : {1, 2, 3}) {
    SCOPED_TRACE(order);
    auto with = leg_problem(order, true), without = leg_problem(order, false);
    for (auto* s : {with.get(), without.get()}) {
      ASSERT_EQ(s->error, "");
      expect_entries(*s);
      ASSERT_EQ(jacobian_oracle::assemble_kept_boundary(*s), "");
    }
    const BCTabulation& t = *with->problem.bc_tables;
    const int legs_per_edge = order == 3 ? 1 : 2;
    EXPECT_EQ(t.vbclegs.length, legs_per_edge);
    EXPECT_EQ(t.nbclegs.length, 2 * legs_per_edge);
    EXPECT_EQ(without->problem.bc_tables->nbclegs.length, 0);
    const jacobian_oracle::Comparison a(*with), b(*without);
    EXPECT_LT(a.worst_column(), 1e-6);
    EXPECT_LT(b.worst_column(), 1e-6);
    // The natural legs are in both: they change the matrix well beyond the agreement.
    ASSERT_EQ(a.size(), b.size());
    double big = 0, change = 0;
    for (int i = 1; i <= a.size(); ++i)
      for (int j = 1; j <= a.size(); ++j) {
        big = std::max(big, std::fabs(a.T[i][j]));
        change = std::max(change, std::fabs(a.T[i][j] - b.T[i][j]));
      }
    EXPECT_GT(change, 1e-3 * big);
  }
}
