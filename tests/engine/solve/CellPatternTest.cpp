// The pattern laid out from the cells before the cell loop: the assembled matrix equals the
// one the loads grow (same columns in every row, bit for bit), at 1, 2, 3 and 8 workers, with
// and without group loading, with globals and constraints; the layout holds every coupling of
// a row's cells in ascending order, and the entries no load reached are removed again.
#include "solve/CellPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "mesh/MeshTables.h"
#include "solve/Coupling.h"
#include "support/AssemblyBench.h"
#include "support/JacobianForms.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

// A coupled nonlinear pair at a varying solution: quadratic triangles on right angles give
// element matrices with exact zeros, which the grown rows do not store.
void coupled_pair(AssemblyBench& b) {
  b.jacobian(1, 1, stiffness(2, add(num(1), mul(var("u1", 1), var("u1", 1)))));
  b.jacobian(1, 2, mass(mul(num(0.5), var("u1", 1))));
  b.jacobian(2, 2, stiffness(2, add(num(2), coord(1))));
  b.jacobian(2, 1, mass(num(-1)));
  for (int c = 1; c <= b.mesh.meshdof; ++c) {
    b.S.nodal[1][c] = std::sin(0.37 * c);
    b.S.nodal[2][c] = std::cos(0.11 * c);
  }
}

// A field u with a global g and a constraint on the integral of u.
void with_global_and_constraint(AssemblyBench& b) {
  b.jacobian(1, 1, stiffness(2, add(num(1), coord(2))));
  b.jacobian(1, 2, weighted(num(1), 1));
  Equation& G = b.equation(2);
  G.volume_jacobian[1].set(1, un(treeop::integral, basis()));
  G.flag_vregions.create(1, 1);
  G.flag_vregions.set(1);
  G.space_jacobian.set(1, num(2.5));
  const int k = b.p.equations.add(ConstraintEquation);
  Equation& C = *b.p.equations[k];
  C.volume_jacobian.resize(1);
  C.volume_jacobian[1].resize(2);
  C.volume_jacobian[1].set(1, un(treeop::integral, basis()));
  C.flag_vregions.create(1, 1);
  C.flag_vregions.set(1);
  b.p.constraints.push_back(k);
  for (int c = 1; c <= b.mesh.ncells; ++c) b.mesh.cellflags[c] |= CellFlag::CONST;
  b.map_all();
}

// The rows of the assembled total matrix (scaled, as build_matrix leaves it).
struct Rows {
  std::vector<std::vector<int>> columns;
  std::vector<std::vector<double>> values;
  int entries = 0;
};

Rows rows_of(const SparseMatrix& T) {
  Rows out;
  for (int r = 1; r <= T.nrows(); ++r) {
    const LDVector& row = T.row(r);
    out.columns.emplace_back(row.keys + 1, row.keys + 1 + row.length);
    out.values.emplace_back(row.values + 1, row.values + 1 + row.length);
    out.entries += row.length;
  }
  return out;
}

enum class Problem { pair, global };

Rows assembled(Problem problem, int workers, bool laid, bool group = true) {
  cell_pattern::set_enabled(laid);
  Rows out;
  {
    AssemblyBench b(2, 5, 2, problem == Problem::pair ? 2 : 1, problem == Problem::pair ? 0 : 1);
    if (problem == Problem::pair)
      coupled_pair(b);
    else
      with_global_and_constraint(b);
    b.p.settings.GROUPLOAD = group ? 1 : 0;
    b.workers(workers);
    EXPECT_TRUE(cell_pattern::rows_empty(b.M));
    Coupling::build_matrix(b.p, b.S, 0);
    EXPECT_FALSE(cell_pattern::rows_empty(b.M));
    out = rows_of(b.M.Tmx);
    b.workers(1);
  }
  cell_pattern::set_enabled(true);
  return out;
}

// Same columns in every row, values bit for bit.
void expect_same(const Rows& a, const Rows& b) {
  ASSERT_EQ(a.columns.size(), b.columns.size());
  for (size_t r = 0; r < a.columns.size(); ++r) {
    ASSERT_EQ(a.columns[r], b.columns[r]) << "row " << r + 1;
    const std::vector<double>& x = a.values[r];
    const std::vector<double>& y = b.values[r];
    ASSERT_EQ(0, std::memcmp(x.data(), y.data(), x.size() * sizeof(double))) << "row " << r + 1;
  }
}

TEST(CellPatternTest, LaidOutPatternGivesTheGrownMatrix) {
  struct Case {
    Problem problem;
    bool group;
  };
  const Case cases[] = {{Problem::pair, true}, {Problem::pair, false}, {Problem::global, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem == Problem::pair ? "pair" : "global");
    SCOPED_TRACE(c.group ? "group loading" : "block loads");
    const Rows grown = assembled(c.problem, 1, false, c.group);
    ASSERT_GT(grown.entries, 500);
    if (c.problem == Problem::pair) {
      // The element matrices hold exact zeros: the layout has entries the grown rows lack.
      AssemblyBench b(2, 5, 2, 2);
      const int fields[] = {1, 2};
      ASSERT_TRUE(cell_pattern::lay_out(b.M, b.mesh, fields, 2, nullptr));
      EXPECT_GT(rows_of(b.M.Tmx).entries, grown.entries);
    }
    for (int workers : {1, 2, 3, 8}) {
      SCOPED_TRACE(workers);
      expect_same(grown, assembled(c.problem, workers, true, c.group));
      expect_same(grown, assembled(c.problem, workers, false, c.group));
    }
  }
}

// Each entry takes its cells' terms in cell order at every worker count (the ranges that share
// a row add theirs after the loop, range by range), so the matrix is the one-worker matrix bit
// for bit, run after run, whatever order the workers finish in.
TEST(CellPatternTest, EveryWorkerCountGivesTheOneWorkerMatrixBitForBitRunAfterRun) {
  struct Case {
    Problem problem;
    bool group;
    bool laid;
  };
  const Case cases[] = {{Problem::pair, true, true},   {Problem::pair, false, true},
                        {Problem::pair, true, false},  {Problem::global, true, true},
                        {Problem::global, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem == Problem::pair ? "pair" : "global");
    SCOPED_TRACE(c.group ? "group loading" : "block loads");
    SCOPED_TRACE(c.laid ? "laid out" : "grown");
    const Rows serial = assembled(c.problem, 1, c.laid, c.group);
    for (int workers : {2, 3, 8})
      for (int run = 1; run <= 4; ++run) {
        SCOPED_TRACE(testing::Message() << workers << " workers, run " << run);
        expect_same(serial, assembled(c.problem, workers, c.laid, c.group));
      }
  }
}

TEST(CellPatternTest, TheLayoutHoldsEveryCouplingOfTheRowsCellsAndCompactEmptiesItUnloaded) {
  AssemblyBench b(2, 3, 2, 2);
  ASSERT_TRUE(cell_pattern::rows_empty(b.M));
  const int fields[] = {1, 2};
  ASSERT_TRUE(cell_pattern::lay_out(b.M, b.mesh, fields, 2, nullptr));
  EXPECT_FALSE(cell_pattern::rows_empty(b.M));
  // Expected: row (v, c) against (w, d) for every d on a cell with c, every w.
  std::vector<std::set<int>> expected(static_cast<size_t>(b.M.nT) + 1);
  CellElement e;
  for (int cell = 1; cell <= b.mesh.ncells; ++cell) {
    b.mesh.load_element(e, cell);
    for (int i = 1; i <= e.ncof; ++i)
      for (int v : fields)
        for (int j = 1; j <= e.ncof; ++j)
          for (int w : fields) expected[b.M.row_of(v, e.ecofix[i])].insert(b.M.row_of(w, e.ecofix[j]));
  }
  for (int r = 1; r <= b.M.nT; ++r) {
    const LDVector& row = b.M.Tmx.row(r);
    ASSERT_EQ(std::vector<int>(expected[r].begin(), expected[r].end()),
              std::vector<int>(row.keys + 1, row.keys + 1 + row.length))
        << "row " << r;
    for (int p = 1; p <= row.length; ++p) ASSERT_TRUE(row.values[p] == 0 && std::signbit(row.values[p]));
  }
  // A value added to a laid-out entry is kept exactly; the entries nothing reached go.
  const int r = b.M.row_of(1, 5), k = b.M.row_of(2, 5);
  b.M.Tmx.add_element(r, k, 0, 0.1);
  cell_pattern::compact(b.M, nullptr);
  for (int i = 1; i <= b.M.nT; ++i) {
    const LDVector& row = b.M.Tmx.row(i);
    if (i != r) {
      EXPECT_EQ(row.length, 0) << "row " << i;
      continue;
    }
    ASSERT_EQ(row.length, 1);
    EXPECT_EQ(row.keys[1], k);
    EXPECT_EQ(row.values[1], 0.1);
  }
}

TEST(CellPatternTest, ASecondAssemblyOnTheSameMappingKeepsTheFirstsPattern) {
  AssemblyBench b(2, 4, 2, 2);
  coupled_pair(b);
  b.workers(3);
  Coupling::build_matrix(b.p, b.S, 0);
  const Rows first = rows_of(b.M.Tmx);
  Coupling::build_matrix(b.p, b.S, 0);
  b.workers(1);
  expect_same(first, rows_of(b.M.Tmx));
}

}  // namespace
