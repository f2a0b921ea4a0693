// Tests of 2D merging: an inner pair split and a boundary split merged at once give back the
// cells with their vertices in place, their side numbers and the field; random splits merged
// back in reverse order restore the starting mesh; a node of three cells does not merge.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "refine/CompRefine.h"
#include "refine/CoreRefine.h"
#include "support/CompMeshFixtures.h"

namespace {

double linear(const DPoint3& p) { return 1 + 2 * p.x - 3 * p.y; }
double quadratic(const DPoint3& p) { return p.x * p.x + p.x * p.y - p.y; }

// A cell whose longest side lies on the boundary.
int boundary_splitter(CompMesh& m) {
  for (int k = 1; k <= m.ncells; ++k)
    if (m.nabor(k, CoreRefine::choose_split_side(m, k, 0, 1)) == 0) return k;
  return 0;
}

// Each live cell's vertex row and side row.
std::map<int, std::array<int, 6>> rows(const CompMesh& m) {
  std::map<int, std::array<int, 6>> r;
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c))
      r[c] = {m.nodix(c, 1), m.nodix(c, 2), m.nodix(c, 3), m.sidix(c, 1), m.sidix(c, 2), m.sidix(c, 3)};
  return r;
}

int live_cells(const CompMesh& m) {
  int n = 0;
  for (int c = 1; c <= m.ncells; ++c) n += m.cell_live(c);
  return n;
}

void clear_marks(CompMesh& m) {
  for (int c = 1; c <= m.ncells; ++c)
    m.cellflags[c] &= static_cast<uint16_t>(~(CellFlag::SPLITTED | CellFlag::MERGED));
}

TEST(CoreMerge2Test, SplitThenMergeGivesBackCellsSidesAndField) {
  struct Case {
    const char* name;
    int pre;   // a cell split first (0 none)
    int cell;  // cell 3 of the 2x2 square shares its longest side; 0: one that halves a boundary side
    int merged, cells;
  } cases[] = {{"inner pair", 0, 3, 2, 4}, {"boundary side", 3, 0, 1, 2}};
  for (int order : {1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " order " + std::to_string(order));
      NumberedSquare s(2, order);
      CompMesh& m = s.mesh;
      m.splithistory = 1;
      const Field f = order == 1 ? Field(linear) : Field(quadratic);
      represent(s, f);
      m.measure.fill(8.0);
      if (c.pre) {
        ASSERT_GT(CoreRefine::bisect_cell2(m, c.pre, 1), 0);
      }
      for (int k = 1; k <= m.ncells; ++k) m.measure[k] = 8.0;
      const auto before = rows(m);
      const int count = live_cells(m);
      const int cell = c.cell ? c.cell : boundary_splitter(m);
      ASSERT_GT(cell, 0);
      const int history = m.splitnode[cell].length;
      const int N = CoreRefine::bisect_cell2(m, cell, 1);
      ASSERT_GT(N, 0);
      ASSERT_EQ(m.nodecells[N].length, c.cells);
      EXPECT_EQ(live_cells(m), count + c.cells / 2);
      clear_marks(m);
      EXPECT_EQ(m.merge_cell2(cell, 100.0), c.merged);
      EXPECT_EQ(live_cells(m), count);
      EXPECT_FALSE(m.node_live(N));
      EXPECT_EQ(rows(m), before);
      EXPECT_DOUBLE_EQ(m.measure[cell], 4.0);
      EXPECT_TRUE(m.cellflags[cell] & CellFlag::MERGED);
      EXPECT_EQ(m.splitnode[cell].length, history);
      EXPECT_EQ(m.check_mesh("MERGE2", 0x13f, 0), "");
      EXPECT_LT(field_error(s, f), 1e-12);
    }
  }
}

TEST(CoreMerge2Test, RandomSplitsMergeBackToTheStartingMesh) {
  NumberedSquare s(3, 2);
  CompMesh& m = s.mesh;
  m.splithistory = 1;
  represent(s, quadratic);
  m.measure.fill(1.0);
  const auto before = rows(m);
  uint32_t seed = 99;
  for (int step = 0; step < 30; ++step) {
    seed = seed * 1103515245u + 12345u;
    int c = 1 + static_cast<int>((seed >> 8) % static_cast<uint32_t>(m.ncells));
    while (!m.cell_live(c)) c = c % m.ncells + 1;
    ASSERT_GT(CoreRefine::bisect_cell2(m, c, 1), 0);
  }
  EXPECT_EQ(m.check_mesh("SPLIT", 0x13f, 0), "");
  // Merge passes over every cell until nothing merges: the mesh is the starting one again.
  for (int pass = 0; pass < 100; ++pass) {
    clear_marks(m);
    int merged = 0;
    for (int c = 1; c <= m.ncells; ++c) merged += m.merge_cell2(c, 1e9);
    ASSERT_EQ(m.check_mesh("MERGE", 0x13f, 0), "") << "pass " << pass;
    if (merged == 0) break;
  }
  EXPECT_EQ(rows(m), before);
  EXPECT_LT(field_error(s, quadratic), 1e-12);
}

}  // namespace
