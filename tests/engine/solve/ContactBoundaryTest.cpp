// Contact (jump) boundaries from script to solution: steady heat through two slabs with a
// contact conductance gives the piecewise linear answer with the jump flux/h at the
// interface; a jump side loads its flux fully from both of its cells; the continuity rows of
// variables without a jump come from the lower-numbered side only and tie the two copies;
// the kept-boundary Jacobian agrees with the central difference of the residual on jump sides
// of a structured and of a generated mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "solve/BCTabulation.h"
#include "solve/Coupling.h"
#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/JacobianOracle.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"
#include "support/SteadyJob.h"

namespace {

// Slabs [0,1] and [1,2] of unit conductivity, u = 0 at x = 0 and u = 1 at x = 2, the contact
// flux h (u1 - u2) across x = 1 (orders 1 to 3: cubic meshes keep side reference nodes). The flux q = -u' is the same in both slabs: u = a x on the
// left and 1 - a (2 - x) on the right with a = h / (1 + 2 h); the jump u1 - u2 = q / h.
double slope(double h) { return h / (1 + 2 * h); }
double slabs(double h, double x) { return x < 1 ? slope(h) * x : 1 - slope(h) * (2 - x); }

std::string plane_slabs(double h, int order) {
  char text[900];
  snprintf(text, sizeof text,
           "VARIABLES u\nSELECT REGRID = OFF NGRID = 6 ORDER = %d\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\n"
           "REGION 1 START(1,0) LINE TO (1,1) NATURAL(u)=0 LINE TO (0,1) VALUE(u)=0 LINE TO (0,0) NATURAL(u)=0 "
           "LINE TO CLOSE\n"
           "REGION 2 START(1,0) NATURAL(u)=0 LINE TO (2,0) VALUE(u)=1 LINE TO (2,1) NATURAL(u)=0 LINE TO (1,1) "
           "CONTACT(u)=%g*JUMP(u) LINE TO CLOSE\nEND\n",
           order, h);
  return text;
}

std::string line_slabs(double h, int order) {
  char text[600];
  snprintf(text, sizeof text,
           "COORDINATES CARTESIAN1\nVARIABLES u\nSELECT REGRID = OFF NGRID = 6 ORDER = %d\n"
           "EQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\n"
           "REGION 1 START(0) POINT VALUE(u)=0 LINE TO (1) POINT CONTACT(u)=%g*JUMP(u)\n"
           "REGION 2 START(1) LINE TO (2) POINT VALUE(u)=1\nEND\n",
           order, h);
  return text;
}

using ContactSolve = SteadyJob;

}  // namespace

TEST_F(ContactSolve, TwoSlabsWithAContactConductanceGiveTheJumpFluxOverH) {
  for (const int dimension : {1, 2})
    for (const double h : {1.0, 0.25})
      for (const int order : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << dimension << "D h " << h << " order " << order);
        ASSERT_TRUE(run(dimension == 1 ? line_slabs(h, order) : plane_slabs(h, order))) << log();
        const CompMesh& m = *problem().mesh;
        const DVector& u = problem().current_solution->nodal[1];
        // Every node on the answer, each copy of an interface node on its own slab's line.
        ASSERT_GT(m.jumpsource.length, 0);
        for (int n = 1; n <= m.nnodes; ++n) {
          if (!m.node_live(n) || m.nodecells[n].length == 0) continue;
          const int region = m.cellreg[m.nodecells[n][1]];
          const double x = m.pos[n].x + (region == 1 ? -1e-12 : 1e-12);
          EXPECT_NEAR(u[m.nodecoflist[1][n]], slabs(h, x), 1e-8) << "node " << n;
        }
        for (int k = 1; k <= m.jumpsource.length; ++k) {
          const double left = u[m.nodecoflist[1][m.jumpsource[k]]], right = u[m.nodecoflist[1][m.jumpclone[k]]];
          // The flux on each side (u' from the fixed ends) and the jump it drives.
          const double q1 = -(left - 0) / 1, q2 = -(1 - right) / 1;
          EXPECT_NEAR(q1, q2, 1e-8);
          EXPECT_NEAR(left - right, q1 / h, 1e-8);
        }
        if (dimension == 2) {
          EXPECT_LT(l2_error(1, [h](double x, double) { return slabs(h, x); }), 1e-8);
        }
      }
}

namespace {

// The unit square as two halves meeting at x = 1/2, the shared edge a contact boundary of u
// with the given flux; v (when listed) has no condition there and stays continuous.
std::string halves(const std::string& variables, const std::string& equations, const std::string& contact) {
  return "VARIABLES " + variables + "\nEQUATIONS " + equations +
         "\nBOUNDARIES\nREGION 1 START(0.5,0) LINE TO (0.5,1) TO (0,1) TO (0,0) TO CLOSE\n"
         "REGION 2 START(0.5,0) LINE TO (1,0) TO (1,1) TO (0.5,1) " +
         contact + " LINE TO CLOSE\nEND";
}

// The structured n by n square of the script, split along its contact boundary.
PoissonScript::MeshMaker split_square(int n) {
  return [n](PoissonScript& s) {
    s.square_mesh(n, s.problem.working_order);
    if (s.error.empty()) s.mesh->split_jumps();
  };
}

// The residual at the current solution, unreduced and unscaled.
std::string residual(PoissonScript& s) {
  return raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); });
}

}  // namespace

TEST(ContactAssembly, AJumpSideCountsFullyFromEachOfItsCells) {
  // A constant contact flux of 1 on the interface of length 1 adds 1 from each of the two
  // coincident sides, where an internal natural side adds 1/2 from each cell; on the
  // structured square and on the mesher's mesh.
  const struct {
    const char* condition;
    double total;
  } cases[] = {{"CONTACT(u)=FLUX", 2.0}, {"NATURAL(u)=FLUX", 1.0}};
  for (const bool generated : {false, true})
    for (const auto& c : cases) {
      double sums[2] = {0, 0};
      for (int with_flux : {0, 1}) {
        std::string condition = c.condition;
        condition.replace(condition.find("FLUX"), 4, with_flux ? "1" : "0");
        PoissonScript s(halves("u", "div(grad(u)) = 0", condition), 1,
                        generated ? PoissonScript::generated() : split_square(4));
        ASSERT_EQ(s.error, "") << c.condition;
        Loading::map_active_coefficients(s.problem);
        Loading::map_master(s.problem);
        s.set_solution(1, [](double, double) { return 0.0; });
        ASSERT_EQ(residual(s), "");
        for (int r = 1; r <= s.master.nT; ++r) sums[with_flux] += s.master.RHS[r];
      }
      EXPECT_NEAR(std::fabs(sums[1] - sums[0]), c.total, 1e-12) << c.condition << (generated ? " generated" : "");
    }
}

TEST(ContactAssembly, ContinuityRowsComeFromTheLowerNumberedSideAndTieTheCopies) {
  PoissonScript s(halves("u v", "u: div(grad(u)) = 0 v: div(grad(v)) = 0", "CONTACT(u)=2*JUMP(u)"), 1, split_square(4));
  ASSERT_EQ(s.error, "");
  const CompMesh& m = *s.mesh;
  Loading::map_active_coefficients(s.problem);
  Loading::map_master(s.problem);
  const BCTabulation& t = *s.problem.bc_tables;
  // One row per node pair of the interface (5 nodes at n = 4), keyed on the lower-numbered
  // side of its side pair, the mate on the other copy; u jumps there, v does not.
  ASSERT_EQ(m.jumpsource.length, 5);
  ASSERT_EQ(t.nonjumpcofs.count, 5);
  ASSERT_EQ(t.nonjumpimages.length, 5);
  for (int k = 1; k <= t.nonjumpcofs.count; ++k) {
    const int a = t.nonjumpcofs.keys[k], b = t.nonjumpimages[k];
    const int na = m.ucofindex[a], nb = m.ucofindex[b];
    EXPECT_EQ(m.pos[na].x, 0.5);
    EXPECT_EQ(m.pos[na].y, m.pos[nb].y);
    EXPECT_NE(na, nb);
    EXPECT_FALSE(t.nonjumpcofs.test(k, 1)) << "u has its jump";
    EXPECT_TRUE(t.nonjumpcofs.test(k, 2)) << "v stays continuous";
    // a lies on a side below its mate.
    bool lower = false;
    for (int sd = 1; sd <= m.nsides; ++sd) {
      const int mate = m.sideimage[sd];
      if (mate <= sd) continue;
      int p = 0, q = 0;
      m.side_endpoints(p, q, sd);
      lower = lower || p == na || q == na;
    }
    EXPECT_TRUE(lower) << "row " << k;
  }
  // The residual's continuity row of each mate: (v[a] - v[a']) times the weight the matrix
  // recorded, with v stepping by 0.125 across the interface.
  for (int v : {1, 2}) s.set_solution(v, [](double x, double y) { return 0.3 + x * y; });
  for (int k = 1; k <= m.jumpclone.length; ++k) s.uset->nodal[2][m.nodecoflist[1][m.jumpclone[k]]] += 0.125;
  ASSERT_EQ(raised([&] { Coupling::build_matrix(s.problem, *s.uset, 0); }), "");
  ASSERT_EQ(residual(s), "");
  for (int k = 1; k <= t.nonjumpcofs.count; ++k) {
    const int a = t.nonjumpcofs.keys[k], b = t.nonjumpimages[k];
    const double w = t.nonjumpwate[k][2];
    EXPECT_NE(w, 0.0);
    const double expected = (s.uset->nodal[2][a] - s.uset->nodal[2][b]) * w;
    EXPECT_NEAR(s.master.rhs_value(2, b), expected, 1e-12 * std::fabs(w)) << "row " << k;
  }
}

TEST(ContactAssembly, TheKeptBoundaryJacobianMatchesTheDifferencedResidualOnJumpSides) {
  // u jumps across the interface, v is continuous: the matrix folds the row of each mate of v
  // into the row of its key with the mate's column merged into the key's (the two unknowns
  // are one), so those two entries hold the sum of the differenced pair and zero; every other
  // entry, the continuity rows of the mates included, is the central difference.
  // On the structured square split by hand and on the mesher's own mesh (split by its driver).
  const char* contacts[] = {"CONTACT(u)=2*JUMP(u)", "CONTACT(u)=2*JUMP(u)+0.3*JUMP(u)^3"};
  for (const bool generated : {false, true})
    for (const char* contact : contacts)
      for (int order : {1, 2}) {
        SCOPED_TRACE(testing::Message() << contact << " order " << order << (generated ? " generated" : " square"));
        const char* equations = "u: div(grad(u)) = u*v v: div(grad(v)) = 0\nSELECT NGRID = 2";
        PoissonScript s(halves("u v", equations, contact), order, generated ? PoissonScript::generated() : split_square(4));
        ASSERT_EQ(s.error, "");
        ASSERT_EQ(jacobian_oracle::assemble_kept_boundary(s), "");
        // A jump in u that varies along the interface: the clone copies move off the first
        // copies by 0.2 + 0.3 y; v keeps one value on both.
        const CompMesh& m = *s.mesh;
        ASSERT_GT(m.jumpclone.length, 0);
        for (int k = 1; k <= m.jumpclone.length; ++k)
          s.uset->nodal[1][m.nodecoflist[1][m.jumpclone[k]]] += 0.2 + 0.3 * m.pos[m.jumpclone[k]].y;
        ASSERT_EQ(raised([&] { Coupling::build_matrix(s.problem, *s.uset, 0); }), "");
        const jacobian_oracle::Comparison c(s);
        const BCTabulation& t = *s.problem.bc_tables;
        const MasterMatrix& M = s.master;
        std::vector<std::vector<bool>> folded(c.size() + 1, std::vector<bool>(c.size() + 1, false));
        ASSERT_GT(t.nonjumpcofs.count, 0);
        for (int k = 1; k <= t.nonjumpcofs.count; ++k) {
          const int r1 = M.row_of(2, t.nonjumpcofs.keys[k]), r2 = M.row_of(2, t.nonjumpimages[k]);
          ASSERT_GT(r1, 0);
          ASSERT_GT(r2, 0);
          const double big = std::max(std::fabs(c.D[r1][r1]), std::fabs(c.D[r1][r2]));
          EXPECT_NEAR(c.T[r1][r1], c.D[r1][r1] + c.D[r1][r2], 1e-6 * big) << "key " << k;
          EXPECT_EQ(c.T[r1][r2], 0.0) << "key " << k;
          folded[r1][r1] = folded[r1][r2] = true;
        }
        double worst = 0;
        for (int j = 1; j <= c.size(); ++j) {
          double big = 0, diff = 0;
          for (int i = 1; i <= c.size(); ++i) {
            if (folded[i][j]) continue;
            big = std::max({big, std::fabs(c.T[i][j]), std::fabs(c.D[i][j])});
            diff = std::max(diff, std::fabs(c.T[i][j] - c.D[i][j]));
          }
          if (big > 0) worst = std::max(worst, diff / big);
        }
        EXPECT_LT(worst, 1e-6);
      }
}

TEST_F(ContactSolve, RegriddingKeepsTheContact) {
  // A source peaked at the interface makes the error measure regrid, splitting interface
  // cells too: the mesh stays sound and every live side on the interface keeps its image.
  const std::string script =
      "VARIABLES u\nSELECT ERRLIM = 1e-6 NGRID = 4\nEQUATIONS u: div(grad(u)) + 50*exp(-20*(x-1)^2) = 0\nBOUNDARIES\n"
      "REGION 1 START(1,0) LINE TO (1,1) NATURAL(u)=0 LINE TO (0,1) VALUE(u)=0 LINE TO (0,0) NATURAL(u)=0 "
      "LINE TO CLOSE\n"
      "REGION 2 START(1,0) NATURAL(u)=0 LINE TO (2,0) VALUE(u)=1 LINE TO (2,1) NATURAL(u)=0 LINE TO (1,1) "
      "CONTACT(u)=2*JUMP(u) LINE TO CLOSE\nEND\n";
  ASSERT_TRUE(run(script)) << log();
  EXPECT_GT(count("GRID "), 1) << log();
  const CompMesh& m = *problem().mesh;
  EXPECT_EQ(const_cast<CompMesh&>(m).check_mesh("REFINED", 0x13f, 0), "");
  int images = 0;
  for (int s = 1; s <= m.nsides; ++s)
    if (m.side_live(s) && m.sideimage[s] > 0) {
      ++images;
      EXPECT_EQ(m.sideimage[m.sideimage[s]], s);
    }
  // Every live side on the interface has its image.
  int interface = 0;
  for (int s = 1; s <= m.nsides; ++s) {
    int a = 0, b = 0;
    if (!m.side_live(s) || !m.side_endpoints(a, b, s)) continue;
    if (std::fabs(m.pos[a].x - 1) < 1e-12 && std::fabs(m.pos[b].x - 1) < 1e-12) ++interface;
  }
  EXPECT_EQ(images, interface);
  EXPECT_GT(interface, 16) << "the interface was refined (8 sides at NGRID 4)";
}
