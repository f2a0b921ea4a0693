// Tests of the per-thread table of local fits: for every cell of a numbered square, every
// basis order and several fitted sets, the table's fit gives the element's own fit to the bit,
// in the coefficients and in the fit work space it leaves, and it holds one entry per key.
#include <gtest/gtest.h>

#include <cstdint>

#include "eval/CellElement.h"
#include "mesh/LocalFitCache.h"
#include "support/CompMeshFixtures.h"

namespace {

void expect_same_work_space(const CellElement& a, const CellElement& b, int m) {
  for (int k = 1; k <= m; ++k) {
    for (int i = 1; i <= a.ncof; ++i) EXPECT_EQ(a.basis_rows[k][i], b.basis_rows[k][i]) << k << "," << i;
    for (int l = 1; l <= m; ++l) EXPECT_EQ(a.fit_matrix(k, l), b.fit_matrix(k, l)) << k << "," << l;
    EXPECT_EQ(a.pivots[k], b.pivots[k]) << k;
    EXPECT_EQ(a.solution[k], b.solution[k]) << k;
    EXPECT_EQ(a.rhs[k], b.rhs[k]) << k;
  }
  EXPECT_EQ(a.fit_matrix.I, b.fit_matrix.I);
  EXPECT_EQ(a.pivots.length, b.pivots.length);
  EXPECT_EQ(a.solution.length, b.solution.length);
  EXPECT_EQ(a.rhs.length, b.rhs.length);
}

TEST(LocalFitCache, GivesTheElementsOwnFitBitForBit) {
  const int masks[] = {mask_interior, vertex_bit(2) | side_bit(1) | side_bit(3) | mask_interior,
                       vertex_bit(1) | vertex_bit(2) | vertex_bit(3) | side_bit(1) | side_bit(2) | side_bit(3) |
                           mask_interior,
                       side_bit(2)};
  for (int order = 1; order <= 3; ++order) {
    SCOPED_TRACE(testing::Message() << "order " << order);
    local_fit_cache::clear();
    NumberedSquare s(3, order);
    CompMesh& m = s.mesh;
    uint32_t seed = 5;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    };
    for (int c = 1; c <= m.meshdof; ++c) s.u[c] = next();
    CellElement own, cached;
    LVector fitted;
    int keys_seen = 0;
    for (int pass = 1; pass <= 2; ++pass)
      for (int c = 1; c <= m.ncells; ++c)
        for (int mask : masks) {
          m.select_coefficients(fitted, mask, 3);
          if (fitted.length == 0) continue;
          DVector2 values;
          values.resize_all(2, m.basis->Ndof);
          for (int k = 1; k <= 2; ++k)
            for (int j = 1; j <= m.basis->Ndof; ++j) values[k][j] = next();
          m.load_element(own, c);
          m.load_element(cached, c);
          own.gather_slices(m.ucoflist, m.ucofnum);
          cached.gather_slices(m.ucoflist, m.ucofnum);
          own.fit_slices(values, fitted);
          local_fit_cache::fit_slices(cached, values, fitted);
          ASSERT_EQ(own.cslices.length, cached.cslices.length);
          for (int k = 1; k <= own.cslices.length; ++k)
            for (int i = 1; i <= own.ncof; ++i)
              EXPECT_EQ(own.cslices[k][i], cached.cslices[k][i]) << "cell " << c << " slice " << k << " " << i;
          expect_same_work_space(own, cached, fitted.length);
          if (pass == 1) keys_seen = local_fit_cache::size();
        }
    // The second pass meets no new key, and there are far fewer keys than fits.
    EXPECT_EQ(local_fit_cache::size(), keys_seen);
    EXPECT_LT(keys_seen, m.ncells);
    EXPECT_GE(keys_seen, 2);
  }
  local_fit_cache::clear();
  EXPECT_EQ(local_fit_cache::size(), 0);
}

TEST(LocalFitCache, NothingFittedChangesNothing) {
  NumberedSquare s(1, 2);
  CellElement e;
  s.mesh.load_element(e, 1);
  e.gather_slices(s.mesh.ucoflist, s.mesh.ucofnum);
  for (int i = 1; i <= e.ncof; ++i) e.cslices[1][i] = i;
  DVector2 values;
  values.resize_all(1, e.ncof);
  local_fit_cache::clear();
  local_fit_cache::fit_slices(e, values, LVector());
  for (int i = 1; i <= e.ncof; ++i) EXPECT_EQ(e.cslices[1][i], i);
  EXPECT_EQ(local_fit_cache::size(), 0);
}

}  // namespace
