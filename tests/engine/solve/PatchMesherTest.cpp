// Patch tests of the residual on meshes the grid driver makes: an L-shape and a disc with a
// square hole, meshed with straight cells. At the interpolant of the exact solution (x + y at
// order 1, x^2 + y^2 with source 4 at order 2) every interior row, every value row and every
// row next to a natural condition that equals the exact flux vanishes to rounding; a solution
// off by a bump does not. The Jacobian of a nonlinear problem on such a mesh matches the
// residual's central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "mesh/CompMesh.h"
#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/JacobianOracle.h"
#include "support/LargestMagnitude.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace {

struct Exact {
  int order;
  const char* equation;
  std::function<double(double, double)> u;
  // The condition texts of u: the value, and the flux grad(u).n for the outward normal n.
  std::string value;
  std::string (*flux)(double nx, double ny);
};

std::string number(double v) {
  char text[32];
  snprintf(text, sizeof text, "%.17g", v);
  return text[0] == '-' ? "(" + std::string(text) + ")" : std::string(text);
}

const Exact linear{1, "div(grad(u)) = 0", [](double x, double y) { return x + y; }, "x+y",
                   [](double nx, double ny) { return number(nx + ny); }};
const Exact quadratic{2, "div(grad(u)) = 4", [](double x, double y) { return x * x + y * y; }, "x^2+y^2",
                      [](double nx, double ny) { return "2*x*" + number(nx) + "+2*y*" + number(ny); }};

// A closed polygon path: each edge carries the value (natural = false) or the exact flux.
struct PolyEdge {
  double x, y;  // the edge's end
  bool natural;
};

std::string path(const Exact& e, double x0, double y0, const std::vector<PolyEdge>& edges) {
  std::string s = "START(" + number(x0) + "," + number(y0) + ")";
  double x = x0, y = y0;
  for (const PolyEdge& edge : edges) {
    const double dx = edge.x - x, dy = edge.y - y, L = std::hypot(dx, dy);
    // Counter-clockwise outer paths: the outward normal is the direction turned clockwise;
    // the hole's path runs clockwise, so the same turn points out of the domain into the hole.
    s += edge.natural ? " NATURAL(u)=" + e.flux(dy / L, -dx / L) : " VALUE(u)=" + e.value;
    s += " LINE TO (" + number(edge.x) + "," + number(edge.y) + ")";
    x = edge.x;
    y = edge.y;
  }
  return s;
}

std::string lshape(const Exact& e) {
  return std::string("SELECT NGRID=12\nVARIABLES u\nEQUATIONS ") + e.equation + "\nBOUNDARIES\nREGION 1 " +
         path(e, 0, 0, {{2, 0, false}, {2, 1, true}, {1, 1, true}, {1, 2, true}, {0, 2, false}, {0, 0, true}}) +
         "\nEND";
}

std::string holed_disc(const Exact& e) {
  return std::string("SELECT NGRID=12\nVARIABLES u\nEQUATIONS ") + e.equation + "\nBOUNDARIES\nREGION 1 START(1,0) VALUE(u)=" +
         e.value + " ARC(CENTER=0,0) ANGLE=360\nEXCLUDE " +
         path(e, -0.3, -0.3, {{-0.3, 0.3, true}, {0.3, 0.3, true}, {0.3, -0.3, true}, {-0.3, -0.3, true}}) + "\nEND";
}

}  // namespace

TEST(PatchMesher, GeneratedMeshesPassThePatchTests) {
  struct Case {
    const char* name;
    std::string (*script)(const Exact&);
  } shapes[] = {{"L-shape", lshape}, {"disc with a square hole", holed_disc}};
  for (const Case& shape : shapes)
    for (const Exact* e : {&linear, &quadratic}) {
      SCOPED_TRACE(std::string(shape.name) + " order " + std::to_string(e->order));
      PoissonScript s(shape.script(*e), e->order, PoissonScript::generated());
      ASSERT_EQ(s.error, "");
      const CompMesh& M = *s.mesh;
      EXPECT_GT(M.ncells, 40) << "a mesh of the driver, not a handful of cells";
      ASSERT_EQ(s.residual_at(e->u), "");
      const MasterMatrix& T = s.master;
      ASSERT_GT(T.nI, 0);
      ASSERT_GT(T.nB, 0);
      EXPECT_LT(largest_magnitude(T.RHS, 1, T.nI), 1e-12) << "interior rows, naturals included";
      EXPECT_LT(largest_magnitude(T.RHS, T.nI + 1, T.nT), 1e-12) << "value rows";
      // A bump off the exact solution shows in the rows.
      ASSERT_EQ(s.residual_at([e](double x, double y) { return e->u(x, y) + 0.01 * std::sin(3 * x + 2 * y); }), "");
      EXPECT_GT(largest_magnitude(T.RHS, 1, T.nI), 1e-5);
    }
}

TEST(PatchMesher, JacobianColumnsAreTheResidualsDifferencesOnAGeneratedMesh) {
  // A nonlinear problem on the L-shape: nonlinear values on two edges, nonlinear naturals on
  // the others.
  const std::string script =
      "SELECT NGRID=6\nVARIABLES u\nEQUATIONS div((1+u^2)*grad(u)) + u*x = 1\nBOUNDARIES\nREGION 1 START(0,0) "
      "VALUE(u)=0.2+0.1*u^2 LINE TO (2,0) NATURAL(u)=u^2 LINE TO (2,1) NATURAL(u)=x*u LINE TO (1,1) TO (1,2) "
      "VALUE(u)=y*u^3 LINE TO (0,2) NATURAL(u)=0.5*u^3 LINE TO CLOSE\nEND";
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    PoissonScript s(script, order, PoissonScript::generated());
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(jacobian_oracle::assemble_kept_boundary(s), "");
    EXPECT_GT(s.master.nB, 0);
    EXPECT_LT(jacobian_oracle::worst_column(s), 1e-6);
  }
}
