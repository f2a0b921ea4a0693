// Periodic consistency: factors +1, -1 and 0 give the exact half-sum, half-difference and no
// change; inactive maps and coordinate movers are left alone.
#include "solve/Residual.h"

#include <gtest/gtest.h>

#include <memory>

#include "domain/PairList.h"
#include "domain/Periodic.h"
#include "problem/PDEData.h"

TEST(ResidualTest, PeriodicPairsBecomeConsistent) {
  auto p = std::make_unique<PDEData>();
  for (const char* name : {"u", "v", "w", "x"}) p->variables.add(BString(name), 1);
  p->variables[4].moved_coordinate = 1;
  PeriodicList maps;
  const int m = periodic_list::one_more(maps);
  Periodic& map = maps[m];
  map.perwate.resize(4, 0);
  map.perwate[1] = 1, map.perwate[2] = -1, map.perwate[3] = 0, map.perwate[4] = 1;
  map.coefficientpairs.insert(1, 3);
  map.coefficientpairs.insert(2, 4);
  DVector2 u;
  u.Resize(4, 4);
  for (int v = 1; v <= 4; ++v) {
    u[v].resize(4, 0);
    for (int i = 1; i <= 4; ++i) u[v][i] = 0.5 * v + i;  // (a, a') = (1, 3) and (2, 4)
  }
  Residual::periodic_consistency(*p, maps, u);
  // Periodic: both take the mean.
  EXPECT_EQ(u[1][1], (1.5 + 3.5) / 2);
  EXPECT_EQ(u[1][3], u[1][1]);
  // Antiperiodic: a takes the half-difference, a' its negative.
  EXPECT_EQ(u[2][2], (3 - 5.0) / 2);
  EXPECT_EQ(u[2][4], -u[2][2]);
  // Factor 0 and a coordinate mover: unchanged.
  EXPECT_EQ(u[3][1], 2.5);
  EXPECT_EQ(u[3][3], 4.5);
  EXPECT_EQ(u[4][1], 3);
  // An inactive map changes nothing.
  map.inactive = 1;
  u[1][1] = 7;
  Residual::periodic_consistency(*p, maps, u);
  EXPECT_EQ(u[1][1], 7);
  periodic_list::destruct(maps);
}
