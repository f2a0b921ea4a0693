// The power-basis fit on a worker team: point values that no polynomial of the basis takes
// (so every kept coefficient changes the fitted ones) give the serial fit's coefficients bit
// for bit on 2, 3 and 8 workers, quadratic and cubic, over all cells and one material's; a
// mesh too small for the team is fitted by the serial loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/ServiceThreadVector.h"
#include "eval/CellElement.h"
#include "support/CompMeshFixtures.h"

namespace {

// Values of no polynomial: a smooth field with a deterministic ripple per coefficient.
DVector2 rough_values(CompMesh& m) {
  DVector2 in = point_values(m, [](const DPoint3& p) { return std::sin(3 * p.x) * std::exp(p.y); });
  for (int g = 1; g <= in[1].length; ++g) in[1][g] += 1e-3 * std::sin(12.9898 * g);
  // A second field and one of a single value (left at 0 by either form).
  in.Resize(3, 3);
  in[2].resize(in[1].length, in[1].length);
  for (int g = 1; g <= in[2].length; ++g) in[2][g] = std::cos(0.37 * g);
  in[3].resize(1, 1);
  in[3][1] = 5;
  return in;
}

void expect_same_bits(const DVector2& a, const DVector2& b) {
  ASSERT_EQ(a.length, b.length);
  for (int k = 1; k <= a.length; ++k) {
    ASSERT_EQ(a[k].length, b[k].length) << k;
    for (int g = 1; g <= a[k].length; ++g)
      EXPECT_EQ(std::memcmp(&a[k][g], &b[k][g], sizeof(double)), 0) << k << " " << g << " " << a[k][g] << " " << b[k][g];
  }
}

}  // namespace

TEST(CompMeshConvertTeamTest, TheTeamFitsTheSerialCoefficients) {
  struct Case {
    int n, order, workers, material;
  };
  const Case cases[] = {{24, 2, 2, 0}, {24, 2, 3, 0}, {24, 2, 8, 0}, {24, 3, 8, 0}, {24, 2, 3, 1}, {24, 3, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " P" << c.order << " on " << c.workers << " material " << c.material);
    NumberedSquare s(c.n, c.order);
    CompMesh& m = s.mesh;
    // Two materials in bands, so that one material's cells leave gaps in the cell order.
    for (int k = 1; k <= m.ncells; ++k) m.cellmat[k] = (k / 7) % 2 + 1;
    const DVector2 in = rough_values(m);
    DVector2 serial, team;
    CellElement e;
    m.convert_to_power_basis(e, serial, in, c.material);
    ServiceThreadVector workers(c.workers, stdout, stdout);
    m.convert_to_power_basis(e, team, in, c.material, &workers);
    expect_same_bits(serial, team);
    int set = 0;
    for (int g = 1; g <= team[1].length; ++g) set += team[1][g] != 0;
    EXPECT_GT(set, m.meshdof / 3);
    EXPECT_EQ(team[3].length, 1);
    EXPECT_EQ(team[3][1], 0);
  }
}

TEST(CompMeshConvertTeamTest, ASmallMeshIsFittedSerially) {
  NumberedSquare s(3, 2);
  const DVector2 in = rough_values(s.mesh);
  DVector2 serial, team;
  CellElement e;
  s.mesh.convert_to_power_basis(e, serial, in, 0);
  ServiceThreadVector workers(8, stdout, stdout);
  s.mesh.convert_to_power_basis(e, team, in, 0, &workers);
  expect_same_bits(serial, team);
}
