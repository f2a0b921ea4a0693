// Tests of the refinement of the computational mesh: random bisections of a 4x4 grid keep the
// mesh consistent, conforming and of the same area while the solution is carried exactly;
// the driver splits only where the error is large, caps errors, keeps to the cell limit and
// counts what it did; the 1D split and merge share and add errors; the merge entries refuse
// cells without history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/RTException.h"
#include "eval/CellElement.h"
#include "refine/CompRefine.h"
#include "refine/CoreRefine.h"
#include "support/CompMeshFixtures.h"
#include "support/LogCapture.h"

namespace {

double linear(const DPoint3& p) { return 1 + 2 * p.x + 3 * p.y; }
double quadratic(const DPoint3& p) { return p.x * p.x + p.x * p.y; }

DPoint3 centroid(const CompMesh& m, int c) {
  DPoint3 p;
  for (int k = 1; k <= 3; ++k) {
    p.x += m.pos[m.nodix(c, k)].x / 3;
    p.y += m.pos[m.nodix(c, k)].y / 3;
  }
  return p;
}

double cell_area(const CompMesh& m, int c) {
  const DPoint3 &a = m.pos[m.nodix(c, 1)], &b = m.pos[m.nodix(c, 2)], &d = m.pos[m.nodix(c, 3)];
  return 0.5 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
}

// Every neighbour shares exactly the side's two vertices and links back, every cell is
// counter-clockwise, and the areas add up to the unit square's.
void expect_conforming(const CompMesh& m) {
  double total = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    ASSERT_GT(cell_area(m, c), 0) << c;
    total += cell_area(m, c);
    for (int k = 1; k <= 3; ++k) {
      const int n = m.nabor(c, k);
      const int p = m.nodix(c, k % 3 + 1), q = m.nodix(c, (k + 1) % 3 + 1);
      if (n > 0) {
        const int back = m.nabor_index(n, c);
        ASSERT_GT(back, 0) << c << " " << n;
        const int np = m.nodix(n, back % 3 + 1), nq = m.nodix(n, (back + 1) % 3 + 1);
        EXPECT_TRUE(np == q && nq == p) << "cells " << c << " and " << n << " share no whole side";
      } else {
        // A boundary side: no other live cell may hold a node inside it (a hanging node).
        for (int node = 1; node <= m.nnodes; ++node) {
          if (!m.node_live(node) || node == p || node == q) continue;
          const DPoint3 &a = m.pos[p], &b = m.pos[q], &x = m.pos[node];
          const double cross = (b.x - a.x) * (x.y - a.y) - (b.y - a.y) * (x.x - a.x);
          const double t = ((x.x - a.x) * (b.x - a.x) + (x.y - a.y) * (b.y - a.y)) /
                           ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
          EXPECT_FALSE(std::fabs(cross) < 1e-14 && t > 1e-9 && t < 1 - 1e-9) << "node " << node << " hangs on " << c;
        }
      }
    }
  }
  EXPECT_NEAR(total, 1.0, 1e-12);
}

struct FieldCase {
  const char* name;
  int order;
  double (*f)(const DPoint3&);
};

TEST(CompRefineTest, RandomBisectionsKeepTheMeshConsistentAndTheFieldExact) {
  const FieldCase cases[] = {{"linear on P1", 1, linear}, {"quadratic on P2", 2, quadratic}, {"linear on P2", 2, linear}};
  for (const FieldCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    NumberedSquare s(4, fc.order);
    CompMesh& m = s.mesh;
    represent(s, fc.f);
    m.measure.fill(1.0);
    uint32_t seed = 12345;
    LogCapture log(true);
    for (int step = 1; step <= 40; ++step) {
      seed = seed * 1103515245u + 12345u;
      int c = 1 + static_cast<int>((seed >> 8) % static_cast<uint32_t>(m.ncells));
      while (!m.cell_live(c)) c = c % m.ncells + 1;
      ASSERT_GT(CoreRefine::bisect_cell2(m, c, 1), 0) << "step " << step;
      ASSERT_EQ(m.check_mesh("REFINE", 0x13f, 0), "") << "step " << step;
    }
    EXPECT_GT(m.ncells, 72);
    expect_conforming(m);
    EXPECT_LT(field_error(s, fc.f), 1e-12);
    // A refine that compacts the mesh keeps everything consistent as well.
    m.mesh_compress(0x13F, 0);
    EXPECT_EQ(m.check_mesh("REFINE", 0x13f, 0), "");
    EXPECT_LT(field_error(s, fc.f), 1e-12);
  }
}

// A measure concentrated at a point: the cell's area times 1000 exp(-r^2 / 0.01), r the
// distance of its centroid from the point.
void peak_measure(CompMesh& m, const DPoint3& peak) {
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    const DPoint3 p = centroid(m, c);
    const double r2 = (p.x - peak.x) * (p.x - peak.x) + (p.y - peak.y) * (p.y - peak.y);
    m.measure[c] = 1000 * cell_area(m, c) * std::exp(-r2 / 0.01);
  }
}

TEST(CompRefineTest, APeakedMeasureRefinesOnlyNearItsPoint) {
  NumberedSquare s(8, 2);
  CompMesh& m = s.mesh;
  represent(s, quadratic);
  const DPoint3 peak{0.8, 0.3, 0};
  peak_measure(m, peak);
  const double S = 0.1;
  const int over = CoreRefine::count_refine_cells(m, m.measure, S, 0);
  ASSERT_GT(over, 4);
  const int cells = m.ncells;
  const int changes = m.refine(100000, false, S, 0.01 * S);
  EXPECT_GT(changes, 0);
  EXPECT_GE(m.ncells - cells, changes) << "every counted split adds a cell at least";
  EXPECT_EQ(m.deadcells, 0);
  EXPECT_EQ(m.check_mesh("REFINE", 0x13f, 0), "");
  expect_conforming(m);
  EXPECT_LT(field_error(s, quadratic), 1e-12);
  int near = 0;
  double smallest = 1;
  for (int c = 1; c <= m.ncells; ++c) {
    EXPECT_LE(m.measure[c], S) << c;
    const DPoint3 p = centroid(m, c);
    const double r = std::hypot(p.x - peak.x, p.y - peak.y);
    if (r > 0.45) {
      EXPECT_DOUBLE_EQ(cell_area(m, c), 1.0 / 128) << "far cell " << c << " was split";
    }
    if (r < 0.1) {
      ++near;
      smallest = std::min(smallest, cell_area(m, c));
    }
  }
  EXPECT_GT(near, 16);
  // The cell at the peak (capped at 16.16 S) was split three times over.
  EXPECT_LE(smallest, 1.0 / 1024);
  EXPECT_EQ(CoreRefine::count_refine_cells(m, m.measure, S, 0), 0);
}

TEST(CompRefineTest, DriverCapsErrorsKeepsTheCellLimitAndClearsMarks) {
  struct Case {
    const char* name;
    double first;   // error of cell 1 (S = 1)
    int cell_limit;
    int changes;    // expected result
    int cells;      // live cells afterwards
  };
  const Case cases[] = {
      {"all below the split limit", 0.5, 1000, 0, 32},
      {"a cell limit below the live count", 50, 10, 0, 32},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NumberedSquare s(4, 1);
    CompMesh& m = s.mesh;
    m.measure.fill(0.5);
    m.measure[1] = k.first;
    for (int c = 1; c <= m.ncells; ++c) m.cellflags[c] |= CellFlag::SPLITTED | CellFlag::MERGED;
    EXPECT_EQ(m.refine(k.cell_limit, false, 1.0, 0.01), k.changes);
    EXPECT_EQ(m.ncells - m.deadcells, k.cells);
    for (int c = 1; c <= m.ncells; ++c) {
      EXPECT_EQ(m.cellflags[c] & (CellFlag::SPLITTED | CellFlag::MERGED), 0) << c;
      EXPECT_LE(m.measure[c], 16.16 + 1e-12);
    }
  }
  // A cell at 100 S is capped to 16.16 S; its first split leaves halves at 4.04 S, which
  // later splits share out until every cell is below S.
  NumberedSquare s(4, 1);
  CompMesh& m = s.mesh;
  m.measure.fill(0.0);
  m.measure[1] = 100;
  const int changes = m.refine(1000, false, 1.0, 0.0);
  EXPECT_GE(changes, 3);
  double total = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    EXPECT_LE(m.measure[c], 1.0);
    total += m.measure[c];
  }
  EXPECT_GT(total, 0);
  EXPECT_EQ(m.check_mesh("REFINE", 0x13f, 0), "");
}

TEST(CompRefineTest, EmptyMeshAndTimingLines) {
  PDEData pde;
  pde.quiet = true;
  CompMesh empty(&pde);
  empty.set_basis(2, 1, 1);
  EXPECT_EQ(empty.refine(100, true, 1, 0.1), 0);

  NumberedSquare s(2, 1);
  s.pde.timing = true;
  s.mesh.measure.fill(0.1);
  LogCapture log(true);
  EXPECT_EQ(s.mesh.refine(100, false, 1, 0.01), 0);
  const std::string text = log.text();
  EXPECT_NE(text.find("Timing: Merge ms="), std::string::npos);
  EXPECT_NE(text.find("Timing: Split ms="), std::string::npos);
  EXPECT_NE(text.find("Timing: Refine ms="), std::string::npos);
}

TEST(CompRefineTest, AHaltDuringRefineLeavesAConsistentMesh) {
  NumberedSquare s(16, 2);  // 512 cells: the split pass polls after its first cell
  CompMesh& m = s.mesh;
  represent(s, quadratic);
  m.measure.fill(2.0);
  s.pde.interrupt_word = 4;
  bool raised = false;
  try {
    m.refine(100000, false, 1.0, 0.0);
  } catch (const RTException&) {
    raised = true;
  }
  EXPECT_TRUE(raised);
  EXPECT_GT(m.ncells, 512);
  EXPECT_LT(m.ncells, 1024);
  EXPECT_EQ(m.check_mesh("HALT", 0x13f, 0), "");
  expect_conforming(m);
  EXPECT_LT(field_error(s, quadratic), 1e-12);
}

TEST(CompRefineTest, CountRefineCells) {
  NumberedSquare s(1, 1);  // two cells
  DVector e;
  e.resize(2, 2);
  struct Case {
    double e1, e2, S, M;
    int expected;
  };
  const Case cases[] = {{2, 0.5, 1, 0, 1}, {2, 0.5, 1, 0.6, 2}, {1, 0.5, 1, 0.5, 0}, {0.2, 3, 1, 0.3, 2}};
  for (const Case& c : cases) {
    e[1] = c.e1;
    e[2] = c.e2;
    EXPECT_EQ(CoreRefine::count_refine_cells(s.mesh, e, c.S, c.M), c.expected) << c.e1 << " " << c.e2;
  }
  s.mesh.delete_cell(1);
  e[1] = 5;
  e[2] = 0.5;
  EXPECT_EQ(CoreRefine::count_refine_cells(s.mesh, e, 1, 0), 0);
}

TEST(CompRefineTest, SplitCodesAndErrorShares) {
  NumberedSquare s(2, 1);
  CompMesh& m = s.mesh;
  m.splithistory = 1;
  m.measure.fill(8.0);
  split_error_factor = 0.25;
  // Cell 3 shares its diagonal with cell 4: a pair split.
  const int N = CoreRefine::bisect_cell2(m, 3, 1);
  ASSERT_GT(N, 0);
  const int d = m.ncells - 1, db = m.ncells;
  const int b = 4;
  for (int c : {3, b, d, db}) {
    EXPECT_DOUBLE_EQ(m.measure[c], 2.0) << c;
    EXPECT_TRUE(m.cellflags[c] & CellFlag::SPLITTED) << c;
    ASSERT_EQ(m.splitnode[c].length, 1) << c;
    const int code = m.splitnode[c][1];
    EXPECT_EQ(m.nodix(c, code & 15), N) << c;
  }
  EXPECT_EQ(m.splitnode[3][1] >> 4, 1);
  EXPECT_EQ(m.splitnode[b][1] >> 4, 2);
  EXPECT_EQ(m.splitnode[db][1] >> 4, 3);
  EXPECT_EQ(m.splitnode[d][1] >> 4, 4);
  // A boundary split: the kept cell 32 + place, the new one 16 + place.
  const int cells = m.ncells;
  int c = 0;
  for (int k = 1; k <= m.ncells && !c; ++k)
    if (m.nabor(k, CoreRefine::choose_split_side(m, k, 0, 1)) == 0) c = k;
  ASSERT_GT(c, 0);
  const int M = CoreRefine::bisect_cell2(m, c, 1);
  ASSERT_EQ(m.ncells, cells + 1);
  EXPECT_EQ(m.splitnode[c][m.splitnode[c].length], 32 + m.vertex_index(c, M));
  EXPECT_EQ(m.splitnode[m.ncells][1], 16 + m.vertex_index(m.ncells, M));
  // The merge entries refuse cells without history (and split cells).
  NumberedSquare fresh(2, 1);
  fresh.mesh.measure.fill(0.0);
  for (int k = 1; k <= fresh.mesh.ncells; ++k) EXPECT_EQ(fresh.mesh.merge_cell2(k, 1.0), 0);
  EXPECT_EQ(m.merge_cell2(3, 100.0), 0);  // marked SPLITTED
}

// A 1D computational mesh of two segments on [0, 2] with sides (end points) built.
struct Line {
  PDEData pde;
  CompMesh mesh{&pde};
  DVector u;
  Line() {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    mesh.set_basis(1, 1, 1);
    for (int i = 0; i <= 2; ++i) mesh.new_node(DPoint3{double(i), 0, 0}, 0);
    mesh.nodekind[1] = mesh.nodekind[3] = EntityKind::Joint;
    mesh.make_segment(1, 2, 1);
    mesh.make_segment(2, 3, 1);
    mesh.resolve_nabors1();
    mesh.build_side_lists(false);
    u.name = "ucof";
    mesh.ucoflist.push(&u);
    mesh.ucofnum.push(mesh.basis->Ndof);
    mesh.build_coefficients();
    for (int c = 1; c <= mesh.meshdof; ++c) u[c] = 1 + 3 * mesh.pos[mesh.ucofindex[c]].x;
  }
};

TEST(CompRefineTest, OneDimensionalSplitAndMergeShareAndAddErrors) {
  Line l;
  CompMesh& m = l.mesh;
  m.splithistory = 1;
  m.measure.fill(8.0);
  split_error_factor = 0.25;
  const int N = CoreRefine::split_cell1(m, 2);
  const int right = m.ncells;
  EXPECT_EQ(m.pos[N].x, 1.5);
  EXPECT_EQ(m.nodix(2, 2), N);
  EXPECT_EQ(m.nodix(right, 1), N);
  EXPECT_EQ(m.nodix(right, 2), 3);
  EXPECT_EQ(m.nabor(2, 1), right);
  EXPECT_EQ(m.nabor(right, 2), 2);
  EXPECT_EQ(m.nabor(right, 1), 0);
  EXPECT_TRUE(m.cellflags[right] & CellFlag::BOUNDING);
  EXPECT_DOUBLE_EQ(m.measure[2], 2.0);
  EXPECT_DOUBLE_EQ(m.measure[right], 2.0);
  EXPECT_EQ(m.splitnode[2][1], 0x12);
  EXPECT_EQ(m.splitnode[right][1], 0x21);
  // The new node's value is the linear field's.
  EXPECT_NEAR(l.u[m.nodecoflist[1][N]], 1 + 3 * 1.5, 1e-12);
  EXPECT_EQ(m.check_mesh("SPLIT1", 0x13f, 0), "");

  m.cellflags[2] &= static_cast<uint16_t>(~CellFlag::SPLITTED);
  EXPECT_EQ(m.merge_cell1(2, 1.0), 0);  // errors above the merge limit
  EXPECT_EQ(m.merge_cell1(2, 3.0), 1);
  EXPECT_DOUBLE_EQ(m.measure[2], 4.0);
  EXPECT_EQ(m.splitnode[2].length, 0);
  EXPECT_TRUE(m.cellflags[2] & CellFlag::MERGED);
  EXPECT_FALSE(m.cell_live(right));
  EXPECT_EQ(m.nodix(2, 2), 3);
  EXPECT_EQ(m.nabor(2, 1), 0);
  m.mesh_compress(0x13F, 0);
  EXPECT_EQ(m.ncells, 2);
  EXPECT_EQ(m.nnodes, 3);
  EXPECT_EQ(m.check_mesh("MERGE1", 0x13f, 0), "");
  EXPECT_EQ(m.merge_cell1(2, 100.0), 0);  // no history left
}

}  // namespace
