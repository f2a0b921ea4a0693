// Integral items whose cells a service team shares: the parts are fixed by the mesh, each
// has its own sums and they are added in part order, so a team of any size gives the values
// of the job thread alone, bit for bit.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "base/ServiceThreadVector.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/Fit.h"
#include "problem/FitList.h"
#include "solve/Loading.h"
#include "support/PoissonScript.h"

using namespace treeop;

TEST(FitTeam, ATeamGivesTheValuesOfTheJobThreadExactly) {
  // 2 * 40^2 = 3200 cells: two parts of the cell loop.
  PoissonScript s("VARIABLES u\nDEFINITIONS a = INTEGRAL(u^2) b = BINTEGRAL(u^2)\nEQUATIONS div(grad(u)) = 4\n"
                  "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=x^2+y^2 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND",
                  40, 2);
  ASSERT_EQ(s.error, "");
  s.set_solution(1, [](double x, double y) { return std::sin(x) * std::cosh(y); });
  PDEData& p = s.problem;
  ASSERT_TRUE(p.fits);
  ASSERT_EQ(p.fits->count(), 2);
  auto values = [&] {
    BorrowedEvaluator E(-1, *s.mesh, s.uset.get(), 0);
    for (int k = 1; k <= 2; ++k) p.fits->item(k)->valid = 0;
    Fit::validate_fits(p, {1, 2}, *E, false);
    return std::make_pair(p.fits->item(1)->value, p.fits->item(2)->value);
  };
  const auto alone = values();
  // The integral of sin^2 x cosh^2 y over the square, and of u^2 around its sides.
  const double s2 = (1 - std::sin(2.0) / 2) / 2, c2 = (1 + std::sinh(2.0) / 2) / 2;
  EXPECT_NEAR(alone.first, s2 * c2, 1e-7);
  const double sides = c2 * 0 + std::sin(1.0) * std::sin(1.0) * c2 + s2 * 1 + s2 * std::cosh(1.0) * std::cosh(1.0);
  EXPECT_NEAR(alone.second, sides, 1e-7);
  for (int workers : {2, 4}) {
    std::unique_ptr<ServiceThreadVector> team = s.team(workers);
    p.service_team = team.get();
    const auto shared = values();
    p.service_team = nullptr;
    EXPECT_EQ(shared.first, alone.first) << workers;
    EXPECT_EQ(shared.second, alone.second) << workers;
  }
}
