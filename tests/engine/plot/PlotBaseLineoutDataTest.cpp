// Lineout data along a straight path: every expression at every plot node (its exact value
// there), the path's normal and tangent on the evaluation point, one range for all
// expressions with the first node keeping equal extremes, the empty range of a mesh without
// cells, and an evaluation error logged under its heading and raised at the expression.
// Also the grid plot data of a 1D problem: ordinates 1 .. N and the range with RANGE.
#include <gtest/gtest.h>

#include <cmath>

#include "expr/TreeVector.h"
#include "mesh/MeshTables.h"
#include "support/MeshFixtures.h"
#include "support/PlotSquare.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "text/TextFile.h"
#include "vector/DVector2.h"

using namespace tb;
using namespace treeop;

namespace {

constexpr double empty_big = 9.999999933815813e36;

// The plain expressions of a plot, one tree each (no per-region rows).
struct Plain {
  treeVECTOR list;
  treeVECTOR2 rows;
  Plain(std::initializer_list<Tree*> trees) {
    for (Tree* t : trees) list.push(t);
  }
};

void path(PlotSquare& sq, double x1, double y1, double x2, double y2, int npointx) {
  PlotBase& b = sq.base;
  b.fromto = 1;
  b.fromtree = bin(pointval, num(x1), num(y1));
  b.totree = bin(pointval, num(x2), num(y2));
  b.npointx = npointx;
  ASSERT_TRUE(b.validate_1d_plotmesh(sq.mesh, &sq.ev));
}

}  // namespace

TEST(PlotBaseLineoutData, EveryExpressionHasItsValueAtEveryNodeAndOneRange) {
  PlotSquare sq(4);
  path(sq, 0.1, 0.2, 0.9, 0.6, 10);
  Plain e{add(coord(1), coord(2)), mul(num(3), coord(1)), leaf(unormx), leaf(unormy), leaf(utanx)};
  DVector2 values;
  ValueRange range;
  Evaluator far;
  far.bind(&sq.slot);
  far.set_mesh(sq.mesh);
  ASSERT_TRUE(sq.base.build_lineout_data(sq.mesh, values, range, e.rows, &sq.ev, &far, &e.list));
  const PlotMesh& m = *sq.base.pmesh;
  ASSERT_EQ(values.length, 5);
  const double L = std::sqrt(0.8 * 0.8 + 0.4 * 0.4);
  double lo = 1e300, hi = -1e300;
  for (int n = 1; n <= m.nnodes; ++n) {
    const DPoint3& p = m.refpos[n];
    EXPECT_NEAR(values[1][n], p.x + p.y, 1e-12) << n;
    EXPECT_NEAR(values[2][n], 3 * p.x, 1e-12) << n;
    // The normal of a FROM/TO path is its plane's: (dy, -dx) / L; the tangent runs along it.
    EXPECT_NEAR(values[3][n], 0.4 / L, 1e-12) << n;
    EXPECT_NEAR(values[4][n], -0.8 / L, 1e-12) << n;
    EXPECT_NEAR(values[5][n], 0.8 / L, 1e-12) << n;
    for (int k = 1; k <= 5; ++k) lo = std::min(lo, values[k][n]), hi = std::max(hi, values[k][n]);
  }
  EXPECT_EQ(range.min, lo);
  EXPECT_EQ(range.max, hi);
  EXPECT_NEAR(range.max, 2.7, 1e-12);  // 3x at the path's end
  EXPECT_NEAR(range.max_at.x, L, 1e-12);  // the end's distance along the path
  // The evaluation point is left without the far-side link and marks.
  EXPECT_EQ(sq.ev.point->neighbour, nullptr);
  EXPECT_EQ(sq.ev.point->vertex, 0);
}

TEST(PlotBaseLineoutData, EqualValuesKeepTheFirstNodeAndNoCellsKeepTheEmptyRange) {
  PlotSquare sq(4);
  path(sq, 0.1, 0.5, 0.9, 0.5, 10);
  Plain e{num(2.5), num(2.5)};
  DVector2 values;
  ValueRange range;
  ASSERT_TRUE(sq.base.build_lineout_data(sq.mesh, values, range, e.rows, &sq.ev, nullptr, &e.list));
  const PlotMesh& m = *sq.base.pmesh;
  EXPECT_EQ(range.min, 2.5);
  EXPECT_EQ(range.max, 2.5);
  const int first = m.nodix(1, 1);
  EXPECT_EQ(range.min_at.x, m.pos[first].x);
  EXPECT_EQ(range.max_at.x, m.pos[first].x);
  // A plot mesh without cells evaluates nothing: the range stays empty (single-precision 1e37).
  for (int c = 1; c <= sq.base.pmesh->ncells; ++c) sq.base.pmesh->cellflags[c] = 0;
  ASSERT_TRUE(sq.base.build_lineout_data(sq.mesh, values, range, e.rows, &sq.ev, nullptr, &e.list));
  EXPECT_EQ(range.min, empty_big);
  EXPECT_EQ(range.max, -empty_big);
  for (int n = 1; n <= values[1].length; ++n) EXPECT_EQ(values[1][n], 0) << n;
}

TEST(PlotBaseLineoutData, AnEvaluationErrorIsLoggedAndRaisedAtTheExpression) {
  PlotSquare sq(2);
  path(sq, 0.1, 0.5, 0.9, 0.5, 4);
  TextFile file;
  // 1/(x - 0.5) fails at the node on x = 0.5.
  Plain e{coord(1), un(recipop, sub(coord(1), num(0.5)))};
  e.list[2]->where.file = &file;
  e.list[2]->where.start_line = 7;
  e.list[2]->where.start_column = 12;
  DVector2 values;
  ValueRange range;
  std::string log;
  EXPECT_EQ(raised([&] { sq.base.build_lineout_data(sq.mesh, values, range, e.rows, &sq.ev, nullptr, &e.list); },
                   &log),
            "category 100: Line 7 Col 12: Reciprocal of Zero");
  EXPECT_NE(log.find("build_lineout_data: Line 7 Col 12: Reciprocal of Zero\nEVALUATING"), std::string::npos) << log;
  // The nodes before the failing one keep their values.
  EXPECT_EQ(values[1][1], 0.1);
}

TEST(PlotBaseGridData, OrdinatesCountTheNodesAndTheRangeReachesTheCount) {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  PDEData& problem = *slot;
  problem.dimension = 1;
  Basis::init_tables();
  Quadrature::build_table();
  TestMesh line(&problem);
  line.set_dim_order(1, 1, 1);
  for (int i = 0; i <= 10; ++i) line.new_node(DPoint3{i * 0.1, 0, 0}, 0);
  for (int i = 1; i <= 10; ++i) line.make_segment(i, i + 1, 1);
  line.resolve_nabors1();
  Evaluator ev;
  ev.bind(&slot);
  PlotBase base(&problem, 1);
  base.gridplot = 1;
  base.pdelink = &problem;
  ev.set_mesh(line);
  ASSERT_TRUE(base.validate_1d_plotmesh(line, &ev));
  ASSERT_EQ(base.pmesh->nnodes, 11);
  treeVECTOR exprs;
  exprs.push(mul(num(2), coord(1)));
  struct Case {
    double lo, hi, want_lo, want_hi;
  } cases[] = {{1e300, -1e300, 0, 11}, {-5, 5, -5, 11}};
  for (const Case& c : cases) {
    DVector ordinates;
    ValueRange range;
    range.lo = c.lo;
    range.hi = c.hi;
    base.build_meshplot1(line, ordinates, range, exprs, &ev);
    ASSERT_EQ(ordinates.length, 11);
    for (int j = 1; j <= 11; ++j) EXPECT_EQ(ordinates[j], j);
    EXPECT_EQ(range.lo, c.want_lo);
    EXPECT_EQ(range.min, c.want_lo);
    EXPECT_EQ(range.hi, c.want_hi);
    EXPECT_EQ(range.max, c.want_hi);
  }
  // Each node stands at the expression's value there, and the abscissa is that value.
  for (int n = 1; n <= 11; ++n) {
    EXPECT_NEAR(base.pmesh->pos[n].x, 2 * base.pmesh->refpos[n].x, 1e-12) << n;
    EXPECT_EQ(base.plot_spot(n, false), base.pmesh->pos[n].x);
  }
  EXPECT_NEAR(base.fitbox.xmax, 2, 1e-12);
}

// A plot cell on a jump side of its cell: the second evaluator is placed in the cell across
// the jump; a path that is not FROM/TO takes its normal right of its direction with
// `rightnormal`, left of it without.
TEST(PlotBaseLineoutData, AJumpSideLoadsTheFarCellAndAPathNormalFollowsRightnormal) {
  PlotSquare sq(2);
  CoreMesh& mesh = sq.mesh;
  int s = 0, d = 0;
  for (int k = 1; k <= 3 && !d; ++k)
    if (mesh.nabor(1, k) > 0) s = k, d = mesh.nabor(1, k);
  ASSERT_GT(d, 0);
  mesh.nabor(1, s) = -d;
  for (int k = 1; k <= 3; ++k)
    if (mesh.nabor(d, k) == 1) mesh.nabor(d, k) = -1;
  mesh.sideflags[mesh.sidix(1, s)] |= SideFlag::JBC;
  // The side's two vertices: the cell's vertices other than vertex s.
  const int a = mesh.nodix(1, s % 3 + 1), b = mesh.nodix(1, (s + 1) % 3 + 1);
  PlotMesh* pm = new PlotMesh(sq.slot.get(), 1, mesh.domain);
  sq.base.pmesh = pm;
  pm->set_dim_order(1, 1, 1);
  const int u = pm->new_node(DPoint3{0, 0, 0}, 0), v = pm->new_node(DPoint3{1, 0, 0}, 0);
  pm->refpos[u] = mesh.pos[a];
  pm->refpos[v] = mesh.pos[b];
  const int seg = pm->make_segment(u, v, 1);
  pm->refcell[seg] = 1;
  pm->refside[seg] = static_cast<uint8_t>(s);
  Evaluator far;
  far.bind(&sq.slot);
  far.set_mesh(mesh);
  Plain e{leaf(unormx), leaf(unormy)};
  const DPoint3 t{mesh.pos[b].x - mesh.pos[a].x, mesh.pos[b].y - mesh.pos[a].y, 0};
  const double L = std::sqrt(t.x * t.x + t.y * t.y);
  for (uint8_t right : {1, 0}) {
    sq.base.rightnormal = right;
    DVector2 values;
    ValueRange range;
    ASSERT_TRUE(sq.base.build_lineout_data(mesh, values, range, e.rows, &sq.ev, &far, &e.list));
    EXPECT_EQ(far.cell->cell, d);
    const double sign = right ? 1 : -1;
    for (int n : {u, v}) {
      EXPECT_NEAR(values[1][n], sign * t.y / L, 1e-12) << n;
      EXPECT_NEAR(values[2][n], -sign * t.x / L, 1e-12) << n;
    }
  }
}
