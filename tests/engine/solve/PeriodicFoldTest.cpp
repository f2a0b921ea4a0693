// A parsed PERIODIC boundary on the structured square (the side images paired here, as the
// mesher pairs them): the folded Jacobian is the derivative of the folded residual on the tied
// unknowns, and the solved field repeats across the mapped sides and approaches the exact
// periodic solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "eval/BorrowedEvaluator.h"
#include "domain/Periodic.h"
#include "solve/CGSolve.h"
#include "solve/Coupling.h"
#include "solve/Loading.h"
#include "support/JacobianOracle.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The right side (x = 1) is the image of the left one under x - 1; the bottom and the top
// carry values, the left side (whose rows take the right side's) none.
std::string periodic_square(const char* equation, const char* clause) {
  return std::string("VARIABLES u\nEQUATIONS u: ") + equation +
         "\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) " + clause +
         "(X-1) LINE TO (1,1) VALUE(u)=0 LINE TO (0,1) NATURAL(u)=0 LINE TO CLOSE\nEND";
}

// Pairs every boundary side on x = 1 with the side on x = 0 at the same height.
int pair_sides(CompMesh& M) {
  M.imaging = 1;
  M.sideimage.resize(M.nsides, M.nsides);
  M.sideimage.fill(0);
  int pairs = 0;
  for (int a = 1; a <= M.nsides; ++a) {
    int p = 0, q = 0;
    M.side_endpoints(p, q, a);
    if (M.pos[p].x != 1 || M.pos[q].x != 1) continue;
    for (int b = 1; b <= M.nsides; ++b) {
      int r = 0, t = 0;
      M.side_endpoints(r, t, b);
      if (M.pos[r].x == 0 && M.pos[t].x == 0 && M.pos[p].y + M.pos[q].y == M.pos[r].y + M.pos[t].y) {
        M.sideimage[a] = b;
        M.sideimage[b] = a;
        ++pairs;
      }
    }
  }
  return pairs;
}

// The vertex coefficient at (x, y), 0 when no node is there.
int vertex_at(const CompMesh& M, double x, double y) {
  for (int n = 1; n <= M.nnodes; ++n)
    if (std::fabs(M.pos[n].x - x) < 1e-12 && std::fabs(M.pos[n].y - y) < 1e-12) return n;
  return 0;
}


// The folded system is exact on the tied unknowns: the image row of a pair (a, b) ties u_b to
// f u_a, and every other row, moved along a master unknown together with its image, changes as
// the folded residual does. Returns the largest relative deviation over those directions and
// checks the tie rows.
double tied_worst(PoissonScript& s) {
  const jacobian_oracle::Comparison c(s);
  const Periodic& map = s.problem.domain->maps[1];
  const double f = map.perwate[1];
  const PairList& pairs = map.coefficientpairs;
  std::vector<int> image_of(c.size() + 1, 0);
  std::vector<bool> image(c.size() + 1, false);
  for (int i = 1; i <= pairs.count; ++i) {
    const int ra = s.master.row_of(1, pairs.key(i)), rb = s.master.row_of(1, pairs.value(i));
    if (ra < 1 || rb < 1 || ra > s.master.nI || rb > s.master.nI) continue;  // value rows stay apart
    image_of[ra] = rb;
    image[rb] = true;
    EXPECT_NE(c.T[rb][rb], 0) << rb;
    EXPECT_NEAR(c.T[rb][ra], -f * c.T[rb][rb], 1e-12) << rb;
    for (int j = 1; j <= c.size(); ++j) {
      if (j != ra && j != rb) {
        EXPECT_EQ(c.T[rb][j], 0) << rb << " " << j;
      }
      EXPECT_EQ(c.D[rb][j], 0) << "the image row's residual is folded away";
    }
  }
  EXPECT_GT(std::count(image.begin(), image.end(), true), 0);
  double worst = 0;
  for (int j = 1; j <= c.size(); ++j) {
    if (image[j]) continue;
    const int b = image_of[j];
    double big = 0, diff = 0;
    for (int i = 1; i <= c.size(); ++i) {
      if (image[i]) continue;
      const double t = c.T[i][j] + (b ? f * c.T[i][b] : 0), d = c.D[i][j] + (b ? f * c.D[i][b] : 0);
      big = std::max({big, std::fabs(t), std::fabs(d)});
      diff = std::max(diff, std::fabs(t - d));
    }
    if (big > 0) worst = std::max(worst, diff / big);
  }
  return worst;
}

}  // namespace

TEST(PeriodicFoldTest, TheParsedMapCarriesTheImageEdge) {
  PoissonScript s(periodic_square("div(grad(u)) = 0", "PERIODIC"), 2, 1);
  ASSERT_EQ(s.error, "");
  const Domain& d = *s.problem.domain;
  ASSERT_EQ(d.map_count(), 1);
  int mapped = 0;
  for (int e = 1; e <= d.edges->count; ++e) mapped += (*d.edges)[e].pimage_map == 1;
  EXPECT_EQ(mapped, 1);
}

TEST(PeriodicFoldTest, TheFoldedJacobianIsTheDerivativeOnTheTiedUnknowns) {
  for (const char* clause : {"PERIODIC", "ANTIPERIODIC"}) {
    for (int order : {1, 2}) {
      SCOPED_TRACE(std::string(clause) + " order " + std::to_string(order));
      PoissonScript s(periodic_square("div((1+u^2)*grad(u)) = u", clause), 3, order);
      ASSERT_EQ(s.error, "");
      EXPECT_EQ(pair_sides(*s.mesh), 3);
      ASSERT_EQ(jacobian_oracle::assemble_kept_boundary(s), "");
      EXPECT_LE(tied_worst(s), 1e-6);
    }
  }
}

TEST(PeriodicFoldTest, TheSolutionRepeatsAcrossTheMappedSides) {
  // -Laplace u = 5 pi^2 sin(2 pi x) sin(pi y), u = 0 at the bottom and the top, period 1 in
  // x: u = sin(2 pi x) sin(pi y). Antiperiodic with sin(pi x) sin(pi y) and 2 pi^2.
  struct Case {
    const char* clause;
    const char* equation;
    double factor;  // u on the right side = factor * u on the left side
    double (*exact)(double, double);
  } cases[] = {
      {"PERIODIC", "-div(grad(u)) = 5*pi^2*sin(2*pi*x)*sin(pi*y)", 1,
       [](double x, double y) { return std::sin(2 * pi * x) * std::sin(pi * y); }},
      {"ANTIPERIODIC", "-div(grad(u)) = 2*pi^2*sin(pi*x)*sin(pi*y)", -1,
       [](double x, double y) { return std::sin(pi * x) * std::sin(pi * y); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clause);
    PoissonScript s(periodic_square(c.equation, c.clause), 8, 2);
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(pair_sides(*s.mesh), 8);
    s.strategy.direct = 1;
    s.master.set_strategy(s.strategy);
    ASSERT_EQ(raised([&] { CGSolve::do_nonlinear(s.problem, *BorrowedEvaluator(-1, *s.mesh, s.uset.get(), 0), 1); }),
              "");
    const CompMesh& M = *s.mesh;
    const DVector& u = s.uset->nodal[1];
    double tie = 0, error = 0;
    for (int k = 0; k <= 8; ++k) {
      const double y = k / 8.0;
      const int a = vertex_at(M, 1, y), b = vertex_at(M, 0, y);
      ASSERT_GT(a * b, 0);
      tie = std::max(tie, std::fabs(u[a] - c.factor * u[b]));
    }
    for (int n = 1; n <= M.nnodes; ++n) error = std::max(error, std::fabs(u[n] - c.exact(M.pos[n].x, M.pos[n].y)));
    EXPECT_LE(tie, 1e-10);
    EXPECT_LE(error, 5e-3);
  }
}

// The same oracle on meshes the grid driver makes: the mesher links the mapped sides itself (no
// pairing by hand), and the folded Jacobian is still the derivative on the tied unknowns, cubic
// side coefficients (paired through their reference nodes) included.
TEST(PeriodicFoldTest, TheFoldIsTheDerivativeOnMesherMadePeriodicMeshes) {
  for (const char* clause : {"PERIODIC", "ANTIPERIODIC"}) {
    for (int order : {1, 2, 3}) {
      SCOPED_TRACE(std::string(clause) + " order " + std::to_string(order));
      const std::string select = "SELECT NGRID=3 ORDER=" + std::to_string(order) + "\n";
      PoissonScript s(select + periodic_square("div((1+u^2)*grad(u)) = u", clause), order, PoissonScript::generated());
      ASSERT_EQ(s.error, "");
      int linked = 0;
      for (int a = 1; a <= s.mesh->nsides; ++a) linked += s.mesh->sideimage[a] > 0 ? 1 : 0;
      EXPECT_GE(linked, 6);  // at least three sides on each of the two mapped edges
      ASSERT_EQ(jacobian_oracle::assemble_kept_boundary(s), "");
      EXPECT_LE(tied_worst(s), 1e-6);
    }
  }
}
