// The boundary walks the residual and the Jacobian share, on squares whose corner cells have
// two sides on the boundary: every boundary coefficient receives the exact natural-side
// integral, or its value row once per (cell, side) visit, in both twins alike.
#include "solve/BoundaryWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "solve/Coupling.h"
#include "solve/Loading.h"
#include "solve/MasterMatrix.h"
#include "solve/Residual.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace {

std::string square(const char* condition) {
  return std::string("VARIABLES u\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) ") + condition +
         " LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";
}

bool on_boundary(const DPoint3& p) {
  auto at = [](double a, double b) { return std::fabs(a - b) < 1e-12; };
  return at(p.x, 0) || at(p.x, 1) || at(p.y, 0) || at(p.y, 1);
}

// Whether coefficient c is a vertex (kind 1) or a side coefficient (kind 2) on the boundary.
int boundary_kind(const CompMesh& M, int c) {
  const int kind = M.ucofflags[c] & 7, e = M.ucofindex[c];
  if (kind == 1) return on_boundary(M.pos[e]) ? 1 : 0;
  if (kind != 2) return 0;
  int a = 0, b = 0;
  M.side_endpoints(a, b, e);
  const DPoint3 mid{(M.pos[a].x + M.pos[b].x) / 2, (M.pos[a].y + M.pos[b].y) / 2, 0};
  return on_boundary(mid) ? 2 : 0;
}

// Some cell of the mesh has two sides on the boundary.
bool has_two_sided_corner(const CompMesh& M) {
  for (int c = 1; c <= M.ncells; ++c) {
    int outer = 0;
    for (int k = 1; k <= 3; ++k) outer += M.nabor(c, k) == 0;
    if (outer == 2) return true;
  }
  return false;
}

struct Walked {
  PoissonScript s;
  DVector rhs;     // the unscaled, unreduced right side at u = 1
  DVector t_of_1;  // the unscaled matrix times u = 1
  Walked(const std::string& script, int n, int order) : s(script, n, order) {
    if (!s.error.empty()) return;
    s.problem.settings.FULLBMATRIX = 1;
    Loading::map_active_coefficients(s.problem);
    Loading::map_master(s.problem);
    s.set_solution(1, [](double, double) { return 1.0; });
    s.error = raised([&] {
      Coupling::build_matrix(s.problem, *s.uset, 0);
      s.master.remove_scaling();
      Residual::build_residual(s.problem, *s.uset, false, false, 0);
    });
    rhs.copy(s.master.RHS);
    DVector one(s.master.nT);
    for (int r = 1; r <= s.master.nT; ++r) one[r] = s.uset->nodal[1][s.master.row_owner(r).number];
    s.master.Tmx.mv(t_of_1, one);
  }
};

}  // namespace

TEST(BoundaryWalkTest, NaturalSidesGiveEveryBoundaryCoefficientItsExactIntegral) {
  // NATURAL(u) = u at u = 1: the right side at a boundary coefficient is minus the integral of
  // its basis function along the boundary: h at every vertex (corners included: half a side
  // on each of the two sides of the corner cell), 2h/3 at a quadratic side coefficient.
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    const int n = 2;
    const double h = 1.0 / n;
    Walked w(square("NATURAL(u)=u"), n, order);
    ASSERT_EQ(w.s.error, "");
    ASSERT_TRUE(has_two_sided_corner(*w.s.mesh));
    MasterMatrix& M = w.s.master;
    ASSERT_EQ(M.nB, 0);
    for (int r = 1; r <= M.nT; ++r) {
      const int kind = boundary_kind(*w.s.mesh, M.row_owner(r).number);
      const double expected = kind == 1 ? -h : kind == 2 ? -2 * h / 3 : 0;
      EXPECT_NEAR(w.rhs[r], expected, 1e-13) << r;
      // The matrix twin: the residual is linear in u, so T u = -RHS.
      EXPECT_NEAR(w.t_of_1[r], -w.rhs[r], 1e-13) << r;
    }
  }
}

TEST(BoundaryWalkTest, ValueSidesLoadEachCoefficientOncePerCellSideVisit) {
  // VALUE(u) = 0 at u = 1: a vertex lies on two listed sides (a corner vertex on the two
  // sides of one cell) and its row carries 2 bige (u - 0); a side coefficient lies on one.
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    Walked w(square("VALUE(u)=0"), 2, order);
    ASSERT_EQ(w.s.error, "");
    MasterMatrix& M = w.s.master;
    const double bige = Residual::tables(w.s.problem).bige[1];
    ASSERT_LT(bige, 0);  // the negative-definite form
    ASSERT_GT(M.nB, 0);
    for (int r = M.nI + 1; r <= M.nM; ++r) {
      const int kind = boundary_kind(*w.s.mesh, M.row_owner(r).number);
      ASSERT_NE(kind, 0) << r;
      EXPECT_NEAR(w.rhs[r], -(kind == 1 ? 2 : 1) * bige, 1e-12) << r;
      EXPECT_NEAR(w.t_of_1[r], -w.rhs[r], 1e-12) << r;
    }
  }
}
