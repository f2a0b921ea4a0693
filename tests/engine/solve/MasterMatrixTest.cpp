// Tests of the master matrix record: row maps against their inverse over random layouts, the
// block views, coefficient blocks and their merging, and the mapping errors.
#include "solve/MasterMatrix.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "support/MasterSystems.h"
#include "support/Raised.h"

namespace {

using master_systems::map_rows;
using master_systems::Row;

// A random layout: `fields` variables over `coefficients` coefficients, each pair interior,
// boundary or absent, then the globals and constraints; rows in the mapping order.
std::vector<Row> random_layout(std::mt19937& random, int fields, int coefficients, int globals,
                               int constraints) {
  std::uniform_int_distribution<int> kind(0, 2);
  std::vector<int> kinds(static_cast<size_t>(fields * coefficients));
  // 0 leaves the pair without a row, 1 makes it interior and 2 boundary.
  for (int& k : kinds) k = kind(random);
  std::vector<Row> rows;
  // The letter is the outer loop, so all interior rows precede all boundary rows. A coefficient
  // with both kinds therefore has its rows in two places unless it sits at the seam.
  for (char letter : {'I', 'B'})
    for (int c = 1; c <= coefficients; ++c)
      for (int v = 1; v <= fields; ++v)
        if (kinds[static_cast<size_t>((c - 1) * fields + v - 1)] == (letter == 'I' ? 1 : 2))
          rows.push_back({letter, v, c});
  // Variable numbers run on past the fields while the second number restarts at 1: with 2 fields
  // and 1 global, the global is variable 3 and the first constraint variable 4.
  for (int g = 1; g <= globals; ++g) rows.push_back({'G', fields + g, g});
  for (int k = 1; k <= constraints; ++k) rows.push_back({'K', fields + globals + k, k});
  return rows;
}

// The check runs both ways. Going from each row to its owner and back proves that no row is lost;
// going from each variable and coefficient to a row and back catches entries left for pairs that
// have none.
TEST(MasterMatrix, RowMapsInvertRowOwnersOverRandomLayouts) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 40; ++trial) {
    const int fields = 1 + trial % 3, coefficients = 1 + trial % 7;
    const int globals = trial % 2, constraints = (trial / 2) % 3;
    const std::vector<Row> rows = random_layout(random, fields, coefficients, globals, constraints);
    MasterMatrix m;
    map_rows(m, fields, coefficients, globals, constraints, rows);
    ASSERT_EQ(m.nT, static_cast<int>(rows.size()));
    EXPECT_EQ(m.nI + m.nB + m.nG + m.nK, m.nT);
    for (int r = 1; r <= m.nT; ++r) {
      const RowOwner o = m.row_owner(r);
      const Row& expected = rows[static_cast<size_t>(r - 1)];
      EXPECT_EQ(o.variable, expected.variable);
      EXPECT_EQ(o.number, expected.number);
      // Rows are numbered mesh first (up to nM), then globals (up to offset_K), then constraints,
      // and each range has its own inverse lookup.
      if (r <= m.nM) EXPECT_EQ(m.row_of(o.variable, o.number), r);
      else if (r <= m.offset_K) EXPECT_EQ(m.global_row(o.number), r);
      else EXPECT_EQ(m.constraint_row(o.number), r);
    }
    // Every mapped entry of the maps points back at its owner.
    for (int v = 1; v <= fields; ++v)
      for (int c = 1; c <= coefficients; ++c)
        if (const int r = m.row_of(v, c)) {
          EXPECT_EQ(m.row_owner(r).variable, v);
          EXPECT_EQ(m.row_owner(r).number, c);
        }
    int total = 0;
    for (int b = 1; b <= m.block_sizes.length; ++b) {
      EXPECT_GT(m.block_sizes[b], 0);
      total += m.block_sizes[b];
    }
    EXPECT_EQ(total, m.nT);
    // Small layouts can come out empty, for instance one field on one coefficient drawn as absent
    // with no globals or constraints. The block sum is still checked for them.
    if (m.nT == 0) continue;
    EXPECT_EQ(m.rI.length, m.nI);
    EXPECT_EQ(m.rB.length, m.nB);
    EXPECT_EQ(m.rG.length, m.nG);
    EXPECT_EQ(m.uK.length, m.nK);
    EXPECT_EQ(m.uM.length, m.nM);
    // Every constraint row holds its diagonal.
    for (int r = m.offset_K + 1; r <= m.nT; ++r) {
      // Starting from 1 shows that find_element wrote the 0: the diagonal is a stored entry with
      // value zero, not a missing one.
      double value = 1;
      EXPECT_GT(m.Tmx.find_element(r, r, value), 0);
      EXPECT_EQ(value, 0.0);
    }
  }
}

TEST(MasterMatrix, ViewsShareTheRightSideAndSolution) {
  MasterMatrix m;
  map_rows(m, 1, 3, 1, 1, {{'I', 1, 1}, {'I', 1, 2}, {'B', 1, 3}, {'G', 2, 1}, {'K', 3, 1}});
  // Rows 1 and 2 are interior, 3 boundary, 4 global and 5 constraint, so each view's first element
  // equals the row where it starts. The write through uG then has to appear in U at row 4.
  for (int r = 1; r <= 5; ++r) m.RHS[r] = r;
  EXPECT_EQ(m.rB[1], 3.0);
  EXPECT_EQ(m.rG[1], 4.0);
  EXPECT_EQ(m.rK[1], 5.0);
  m.uG[1] = 9;
  EXPECT_EQ(m.U[4], 9.0);
}

TEST(MasterMatrix, RemappingWithoutRowsEmptiesTheViews) {
  MasterMatrix m;
  map_rows(m, 1, 3, 1, 1, {{'I', 1, 1}, {'I', 1, 2}, {'B', 1, 3}, {'G', 2, 1}, {'K', 3, 1}});
  // Mapping again on the same matrix must also reset the views, or they would keep the lengths of
  // the five-row layout.
  map_rows(m, 1, 3, 0, 0, {});
  EXPECT_EQ(m.nT, 0);
  for (const DVector* view : {&m.rI, &m.rB, &m.rG, &m.rK, &m.rM, &m.uI, &m.uB, &m.uG, &m.uK, &m.uM})
    EXPECT_EQ(view->length, 0);
}

TEST(MasterMatrix, NoGlobalsOrConstraintsGiveEmptyViewsAndNoBlocks) {
  MasterMatrix m;
  map_rows(m, 2, 2, 0, 0, {{'I', 1, 1}, {'I', 2, 1}, {'B', 1, 2}, {'B', 2, 2}});
  EXPECT_EQ(m.rG.length, 0);
  EXPECT_EQ(m.rK.length, 0);
  EXPECT_EQ(m.uG.length, 0);
  EXPECT_EQ(m.uK.length, 0);
  // Block numbers start at 1, so 0 stands for no such block.
  EXPECT_EQ(m.g_block, 0);
  EXPECT_EQ(m.k_block, 0);
  ASSERT_EQ(m.block_sizes.length, 2);
  EXPECT_EQ(m.block_sizes[1], 2);
  EXPECT_EQ(m.block_sizes[2], 2);
}

TEST(MasterMatrix, BlockStraddlingTheLastInteriorRowIsAnInteriorBlock) {
  // Coefficient 2 has the last interior row and the first boundary row.
  MasterMatrix m;
  map_rows(m, 2, 3, 1, 1,
           {{'I', 1, 1}, {'I', 2, 1}, {'I', 1, 2}, {'B', 2, 2}, {'B', 1, 3}, {'G', 3, 1},
            {'K', 4, 1}});
  ASSERT_EQ(m.block_sizes.length, 5);
  // The seam lies inside block 2: it covers rows 3 and 4, while the last interior row is 3. It
  // counts as interior, which leaves block 3 as the only purely boundary one.
  const int sizes[] = {2, 2, 1, 1, 1};
  for (int b = 1; b <= 5; ++b) EXPECT_EQ(m.block_sizes[b], sizes[b - 1]) << b;
  EXPECT_EQ(m.interior_blocks, 2);
  EXPECT_EQ(m.mesh_blocks, 3);
  EXPECT_EQ(m.g_block, 4);
  EXPECT_EQ(m.k_block, 5);
  // k_start is the number of rows ahead of the constraint block, 2 + 2 + 1 + 1 = 6; its first row
  // is 7.
  EXPECT_EQ(m.k_start, 6);
}

// Neighbouring interior blocks are joined while their sum stays within the limit. At 4 this gives
// 3 + 1 and 2 + 2, at 8 all four together. A block already above the limit, such as 3 under a
// limit of 1 or 2, is kept whole. The boundary and G blocks stay apart even at 2, where 1 + 1
// would fit.
TEST(MasterMatrix, MergingNeverMakesAnEmptyBlock) {
  struct Case {
    int limit;
    std::vector<int> merged;
  };
  // Interior coefficient blocks 3, 1, 2, 2, then one boundary block of 1 and a G block of 1.
  const Case cases[] = {{1, {3, 1, 2, 2, 1, 1}},
                        {2, {3, 1, 2, 2, 1, 1}},
                        {4, {4, 4, 1, 1}},
                        {8, {8, 1, 1}}};
  for (const Case& c : cases) {
    MasterMatrix m;
    SolverStrategy strategy;
    strategy.lublocksize = c.limit;
    // The limit has to be set before map_rows, because the merged sizes are worked out during the
    // mapping.
    m.set_strategy(strategy);
    std::vector<Row> rows;
    const int interior[] = {3, 1, 2, 2};
    for (int coefficient = 1; coefficient <= 4; ++coefficient)
      for (int v = 1; v <= interior[coefficient - 1]; ++v) rows.push_back({'I', v, coefficient});
    rows.push_back({'B', 1, 5});
    rows.push_back({'G', 4, 1});
    map_rows(m, 3, 5, 1, 0, rows);
    ASSERT_EQ(m.merged_sizes.length, static_cast<int>(c.merged.size())) << c.limit;
    for (int b = 1; b <= m.merged_sizes.length; ++b)
      EXPECT_EQ(m.merged_sizes[b], c.merged[static_cast<size_t>(b - 1)]) << c.limit << " " << b;
    EXPECT_EQ(m.merged_g_block, m.merged_sizes.length);
  }
}

TEST(MasterMatrix, MappingErrors) {
  MasterMatrix m;
  // One variable over two coefficients: coefficient 3 is thus the first one out of range in the
  // index check below.
  m.create_row_maps(1, 2, 0, 0);
  int category = 0;
  std::string text;
  try {
    m.map_block('X', 1, 1);
  } catch (const RTException& e) {
    category = e.category();
    text = e.message();
  }
  EXPECT_EQ(category, stop_parse);
  EXPECT_EQ(text, "Map Illegal Block X");
  EXPECT_EQ(raised([&] { m.map_block('I', 1, 3); }), "Index Error [3] of 2 in MasterMatrix::map_block (VCRowmap)");
  SolverStrategy strategy;
  strategy.lublocksize = 70000;
  // The oversize limit is accepted here and refused only in map_matrix, whatever the real block
  // sizes are: the single mapped row makes a block of 1.
  m.set_strategy(strategy);
  m.clear_maps();
  m.create_row_maps(1, 2, 0, 0);
  m.map_block('I', 1, 1);
  EXPECT_EQ(raised([&] { m.map_matrix(); }),
            "BLOCKPRECON 70000 exceeds the largest block size 65535");
}

TEST(MasterMatrix, StrategyCopiesItsSettings) {
  SolverStrategy strategy;
  strategy.Method = krylov_codes::orthomin;
  strategy.Precon = krylov_codes::block_inv;
  strategy.direct = 1;
  strategy.MKL = 0;
  strategy.directlimit = 77;
  MasterMatrix m;
  EXPECT_EQ(m.small_limit, 20);
  m.set_strategy(strategy);
  // Settings are not all taken over literally: orthomin arrives as lanczos, and small_limit rises
  // from its initial 20 to 50.
  EXPECT_EQ(m.method, krylov_codes::lanczos);
  EXPECT_EQ(m.preconditioner, krylov_codes::block_inv);
  EXPECT_EQ(m.direct, 1);
  EXPECT_EQ(m.use_lapack, 0);
  EXPECT_EQ(m.direct_limit, 77);
  EXPECT_EQ(m.small_limit, 50);
}

TEST(MasterMatrix, FallbackFollowsTheProcessSettingAtConstruction) {
  MasterMatrix before;
  MasterMatrix::set_fallback_setting(true);
  MasterMatrix after;
  // The setting is shared by the whole process, so it is put back before the checks; matrices
  // built by later tests would otherwise start with the fallback on. Both existing matrices keep
  // the value they read when constructed.
  MasterMatrix::set_fallback_setting(false);
  EXPECT_EQ(before.fallback, 0);
  EXPECT_EQ(after.fallback, 1);
}

}  // namespace
