// Initial values on numbered meshes of the unit square: exact projection of what the basis
// holds, the mean on shared coefficients, zeros on the coefficients above a variable's order,
// boundary values over INITIAL VALUES, the second pass for values that use a variable, the
// global values, the initial rates and the stage rule.
#include "solve/InitialVal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "eval/Quadrature.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "support/MeshFixtures.h"
#include "job/Control.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "symbolic/Formulas.h"

namespace {
using namespace tb;

// Field variables u (and v) and one global g on an n x n square of the order.
struct InitialBench {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  PDEData& p = *slot;
  CompMesh mesh{slot.get()};
  Formulas formulas{slot.get()};
  SolutionSet set;
  InitialVal::BoundaryValues saved = InitialVal::boundary_values();

  InitialBench(int n, int order, int fields = 1) {
    Basis::init_tables();
    Quadrature::build_table();
    p.quiet = true;
    p.dimension = 2;
    fill_square(mesh, n);
    mesh.set_basis(2, order, 1);
    mesh.resolve_nabors2();
    mesh.build_side_lists(order == 3);
    set.setup(fields, 1, true, nullptr);
    for (int v = 1; v <= fields; ++v) {
      mesh.ucoflist.push(&set.nodal[v]);
      mesh.ucofnum.push(mesh.basis->Ndof);
    }
    mesh.build_coefficients();
    p.mesh = &mesh;
    p.formulas = &formulas;
    p.current_solution = &set;
    p.variable_count = fields;
    p.global_count = 1;
    const char* names[] = {"u", "v"};
    for (int v = 1; v <= fields; ++v) {
      p.variables.add(BString(names[v - 1]), 1);
      p.variables[v].basis_order = order;
      p.vcofnum.push(mesh.basis->Ndof);
    }
    p.variables.add(BString("g"), 2);
    for (int v = 1; v <= fields; ++v) set.nodal[v].resize(mesh.meshdof, 0);
    ThreadWorkspace::of_thread(-1).bind(&slot);
    // No boundary conditions unless a test gives some.
    InitialVal::boundary_values().tabulate = [](PDEData&) {};
    InitialVal::boundary_values().value_tree = [](PDEData&, int, int, int) -> const Tree* { return nullptr; };
    InitialVal::boundary_values().release = [](PDEData&) {};
  }
  ~InitialBench() {
    InitialVal::boundary_values() = saved;
    p.formulas = nullptr;
    ThreadWorkspace::of_thread(-1).bind(nullptr);
  }
  // The value of variable v at physical point q of cell c from the set's coefficients.
  double value(int v, int c, const DPoint3& q) {
    CellElement e;
    mesh.load_element(e, c);
    e.point.attach(e);
    e.point.localize(q);
    e.gather_set(set.nodal, p.vcofnum);
    return e.point.value(e.cslices[v]);
  }
  void run() { InitialVal::initial_val(p, 0); }
};

}  // namespace

TEST(InitialValTest, ProjectsWhatTheBasisHoldsExactly) {
  InitialBench b(3, 2);
  b.formulas.define_initial_value(1, add(mul(coord(1), coord(1)), mul(num(3), coord(2))));
  b.formulas.define_initial_value(2, num(4.5));  // the global
  b.run();
  EXPECT_EQ(b.set.global_values[1], 4.5);
  for (int c : {1, 7, 18})
    for (const DPoint3& q : {DPoint3{0.1, 0.05, 0}, DPoint3{0.5, 0.4, 0}, DPoint3{0.9, 0.8, 0}}) {
      CellElement e;
      b.mesh.load_element(e, c);
      const DPoint3 centre = e.center();
      const DPoint3 at{0.8 * centre.x + 0.2 * q.x, 0.8 * centre.y + 0.2 * q.y, 0};
      EXPECT_NEAR(b.value(1, c, at), at.x * at.x + 3 * at.y, 1e-12) << c;
    }
}

// Number values go in without a point or an evaluation: a constant start holds its number
// everywhere, at orders 1 and 2, and a zero start after it clears exactly every coefficient the
// projection reaches (the others keep what they held).
TEST(InitialValTest, NumberStartsAreExactOnEveryCoefficient) {
  for (int order : {1, 2}) {
    InitialBench b(4, order);
    DVector& u = b.set.nodal[1];
    for (int a = 1; a <= u.length; ++a) u[a] = 7 + a;
    b.formulas.define_initial_value(1, num(2.5));
    b.run();
    for (int c : {1, 9, 32}) {
      CellElement e;
      b.mesh.load_element(e, c);
      EXPECT_NEAR(b.value(1, c, e.center()), 2.5, 1e-12) << "order " << order << " cell " << c;
    }
    std::vector<double> before(u.length + 1);
    for (int a = 1; a <= u.length; ++a) before[a - 1] = u[a];
    b.formulas.define_initial_value(1, num(0));
    b.run();
    int cleared = 0;
    for (int a = 1; a <= b.mesh.meshdof; ++a) {
      if (before[a - 1] == 7 + a) {
        EXPECT_EQ(u[a], 7 + a) << "order " << order << " coefficient " << a;
      } else {
        EXPECT_EQ(u[a], 0.0) << "order " << order << " coefficient " << a;
        ++cleared;
      }
    }
    EXPECT_EQ(cleared, order == 1 ? 25 : 25 + 56);
  }
}

// Binds every worker of a team to the bench's problem for the test's life.
void bind_workers(ServiceThreadVector& team, const std::unique_ptr<PDEData>* slot) {
  team.parallel_service(
      [](void* data, int, int, int, ThreadIndex index) {
        ThreadWorkspace::of_thread(index).bind(static_cast<const std::unique_ptr<PDEData>*>(data));
      },
      const_cast<std::unique_ptr<PDEData>*>(slot), 0, "bind_workers");
}

// On a team the cells are fitted in blocks by the workers and summed in cell order: every
// coefficient is bitwise the serial projection's, across block ends and for a starting value
// that refers to the other variable (the second pass).
TEST(InitialValTest, TeamProjectionIsBitwiseTheSerialOne) {
  const auto start = [](InitialBench& b) {
    b.formulas.define_initial_value(1, add(mul(coord(1), coord(2)), un(treeop::sinop, mul(num(3), coord(1)))));
    b.formulas.define_initial_value(2, mul(var("u"), coord(2)));
  };
  for (int n : {12, 100}) {  // 288 cells, and 20,000 cells: two blocks
    InitialBench serial(n, 2, 2);
    start(serial);
    serial.run();
    InitialBench teamed(n, 2, 2);
    start(teamed);
    ServiceThreadVector team(3, stdout, stdout);
    bind_workers(team, &teamed.slot);
    teamed.p.service_team = &team;
    teamed.run();
    teamed.p.service_team = nullptr;
    bind_workers(team, nullptr);
    for (int v = 1; v <= 2; ++v) {
      const DVector &a = serial.set.nodal[v], &b = teamed.set.nodal[v];
      ASSERT_EQ(a.length, b.length);
      int differ = 0;
      for (int i = 1; i <= a.length; ++i) differ += std::memcmp(&a[i], &b[i], sizeof(double)) != 0;
      EXPECT_EQ(differ, 0) << "variable " << v << ", " << n << " x " << n;
    }
    double size = 0;
    for (int i = 1; i <= serial.set.nodal[2].length; ++i) size += std::fabs(serial.set.nodal[2][i]);
    EXPECT_GT(size, 0) << "the second pass projected v";
  }
}

TEST(InitialValTest, SharedCoefficientsTakeTheMeanOfTheirCells) {
  InitialBench b(1, 1);  // two triangles sharing the diagonal (nodes 1 and 4)
  b.mesh.cellreg[2] = 2;
  b.formulas.analysed_initial_values.resize(2, 2);
  b.formulas.analysed_initial_values[1].resize(2, 2);
  b.formulas.analysed_initial_values[1].set(1, num(1));
  b.formulas.analysed_initial_values[1].set(2, num(3));
  b.run();
  const DVector& u = b.set.nodal[1];
  EXPECT_EQ(u[b.mesh.nodecoflist[1][1]], 2);  // shared
  EXPECT_EQ(u[b.mesh.nodecoflist[1][4]], 2);  // shared
  EXPECT_EQ(u[b.mesh.nodecoflist[1][2]], 1);  // cell 1 only
  EXPECT_EQ(u[b.mesh.nodecoflist[1][3]], 3);  // cell 2 only
}

TEST(InitialValTest, QuadraticVariableOnACubicMeshIsZeroOnTheCubicCoefficients) {
  InitialBench b(2, 3);
  b.p.variables[1].basis_order = 2;
  b.formulas.define_initial_value(1, mul(coord(1), mul(coord(1), coord(2))));
  b.run();
  int cubic = 0, other = 0;
  for (int a = 1; a <= b.mesh.meshdof; ++a) {
    const int level = (b.mesh.ucofflags[a] >> 8) & 3;
    if (level == 3) {
      EXPECT_EQ(b.set.nodal[1][a], 0) << a;
      ++cubic;
    } else if (b.set.nodal[1][a] != 0) {
      ++other;
    }
  }
  EXPECT_GT(cubic, 0);
  EXPECT_GT(other, 0);
}

TEST(InitialValTest, ValueConditionOverridesTheInitialValueAndOtherVariablesGetASecondPass) {
  InitialBench b(2, 1, 2);
  b.formulas.define_initial_value(1, coord(1));
  b.formulas.define_initial_value(2, add(var("u", 1), num(1)));
  // Nodes on x = 0 carry a value condition u = 5.
  Owned five(num(5));
  int tabulations = 0;
  InitialVal::boundary_values().tabulate = [&](PDEData&) { ++tabulations; };
  InitialVal::boundary_values().value_tree = [&](PDEData&, int v, int a, int) -> const Tree* {
    const int node = b.mesh.ucofindex[a];
    return v == 1 && (b.mesh.ucofflags[a] & 7) == 1 && b.mesh.pos[node].x == 0 ? five.t : nullptr;
  };
  b.run();
  EXPECT_EQ(tabulations, 2);
  for (int node = 1; node <= b.mesh.nnodes; ++node) {
    const int a = b.mesh.nodecoflist[1][node];
    const double x = b.mesh.pos[node].x;
    const double u = x == 0 ? 5 : x;
    EXPECT_DOUBLE_EQ(b.set.nodal[1][a], u) << node;
    EXPECT_DOUBLE_EQ(b.set.nodal[2][a], u + 1) << node;  // the second pass read u
  }
}

TEST(InitialValTest, InitialRatesAndTheStageRule) {
  InitialBench b(2, 1, 2);
  b.p.time_dependent = 1;
  b.p.variables[1].has_initial_rate = 1;
  b.formulas.define_initial_value(1, num(2));
  b.formulas.define_initial_value(1, mul(num(2), coord(2)), true);
  b.run();
  ASSERT_EQ(b.set.nodal_rates.length, 2);
  for (int node = 1; node <= b.mesh.nnodes; ++node) {
    const int a = b.mesh.nodecoflist[1][node];
    EXPECT_DOUBLE_EQ(b.set.nodal_rates[1][a], 2 * b.mesh.pos[node].y);
    EXPECT_EQ(b.set.nodal_rates[2][a], 0);  // no initial rate: zeros
    EXPECT_EQ(b.set.nodal[1][a], 2);
  }
  // A later stage of a steady problem keeps the values of the stage before.
  b.p.time_dependent = 0;
  b.p.stage = 2;
  b.set.nodal[1].fill(7.0);
  b.run();
  EXPECT_EQ(b.set.nodal[1][1], 7);
  b.p.settings.REINITIALIZE = 1;
  b.run();
  EXPECT_EQ(b.set.nodal[1][1], 2);
}

namespace {
// Live cells of the bench's mesh.
int live_cells(const CompMesh& mesh) {
  int n = 0;
  for (int c = 1; c <= mesh.ncells; ++c) n += mesh.cell_live(c) ? 1 : 0;
  return n;
}

// Cells after the start of a time-dependent problem whose initial value peaks at the centre,
// with the given regrid pass limit and CELL_LIMIT.
int cells_after_start(int limit, int cell_limit = 100000) {
  InitialBench b(4, 1);
  b.p.settings.CELL_LIMIT = cell_limit;
  b.p.time_dependent = 1;
  b.p.working_order = 1;
  Control::set_quadratures(&b.p);
  b.p.settings.INITGRIDLIMIT = limit;
  b.p.xerrlim = 1e-3;
  auto dx = [] { return sub(coord(1), num(0.5)); };
  auto dy = [] { return sub(coord(2), num(0.5)); };
  b.formulas.define_initial_value(1, dvd(num(1), add(num(0.05), add(mul(dx(), dx()), mul(dy(), dy())))));
  EXPECT_EQ(raised([&] { b.run(); }), "");
  // The projection of a linear basis takes the value at every node, on the refined mesh too.
  for (int node = 1; node <= b.mesh.nnodes; ++node) {
    if (!b.mesh.node_live(node)) continue;
    const DPoint3& q = b.mesh.pos[node];
    const double r2 = (q.x - 0.5) * (q.x - 0.5) + (q.y - 0.5) * (q.y - 0.5);
    EXPECT_NEAR(b.set.nodal[1][b.mesh.nodecoflist[1][node]], 1 / (0.05 + r2), 1e-9) << q.x << " " << q.y;
  }
  return live_cells(b.mesh);
}
}  // namespace

TEST(InitialValTest, ATimeDependentStartRefinesUntilThePassLimit) {
  const int none = cells_after_start(0), one = cells_after_start(1), three = cells_after_start(3);
  EXPECT_EQ(none, 32) << "no regrid without passes";
  EXPECT_GT(one, none);
  EXPECT_GT(three, one);
  // A mesh that has grown to ten times its cells is not refined again.
  const int many = cells_after_start(50);
  EXPECT_GE(many, 10 * none);
  EXPECT_LT(many, 40 * none);
}

TEST(InitialValTest, CellLimitStopsTheInitialRegrid) {
  // Without a cell limit the start refines to 90, 245, then 599 cells (the ten-times rule);
  // CELL_LIMIT stops the refinement at the split that reaches it (a split adds two cells)
  // and no later pass refines again, whatever the pass limit.
  const int unlimited = cells_after_start(50);
  for (int cell_limit : {33, 60, 130, 200}) {
    const int cells = cells_after_start(50, cell_limit);
    EXPECT_GE(cells, cell_limit) << cell_limit;
    EXPECT_LE(cells, cell_limit + 2) << cell_limit;
    EXPECT_LT(cells, unlimited) << cell_limit;
  }
  // A limit at or below the starting mesh refines nothing.
  EXPECT_EQ(cells_after_start(50, 32), 32);
}

TEST(InitialValTest, ScriptValueConditionOverridesTheInitialValues) {
  PoissonScript s(
      "VARIABLES u\nINITIAL VALUES u = x*y + 1\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\n"
      "REGION 1 START(0,0) VALUE(u)=5 LINE TO (1,0) NATURAL(u)=0 LINE TO (1,1) TO (0,1) TO CLOSE\nEND",
      4, 2);
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(raised([&] { InitialVal::initial_val(s.problem, 0); }), "");
  const CompMesh& M = *s.mesh;
  int on_value_edge = 0;
  for (int n = 1; n <= M.nnodes; ++n) {
    const DPoint3& q = M.pos[n];
    const double u = s.uset->nodal[1][M.nodecoflist[1][n]];
    if (q.y == 0 && q.x > 0 && q.x < 1) {
      EXPECT_DOUBLE_EQ(u, 5) << n;
      ++on_value_edge;
    } else if (q.y > 0) {
      EXPECT_NEAR(u, q.x * q.y + 1, 1e-12) << n;
    }
  }
  EXPECT_EQ(on_value_edge, 3);
  EXPECT_EQ(s.problem.bc_tables->cofvbc.length, 0);  // the value tags are released
}

// The eigenvalue start: TRIGINIT gives set j sin(x j pi / 2) sin(y j pi / 2) over the unit
// square's box at every node; ONEINIT the subspace size in set 1 and the sines in the others
// (a constant in every set would leave the subspace rank one); the random start repeats from
// its seed and differs between sets. The estimates are the estimate tree's value, else 1.
TEST(InitialValTest, EigenvalueStartsAreSinesAConstantAndASeededRandom) {
  InitialBench b(3, 1);
  PDEData& p = b.p;
  const int q = 3;
  p.settings.MODES = 2;
  p.working_subspace = q;
  p.eigen_real.assign(q + 1, 0);
  p.eigen_imag.assign(q + 1, 5);
  p.eigu.reset(new SolutionSetList());
  p.eigu->create(q);
  for (int j = 1; j <= q; ++j) (*p.eigu)[j].setup(1, 1, false, nullptr);
  auto start = [&] {
    Evaluator* e = Evaluator::get_mesh_evaluator(b.mesh, &b.set, -1, 0);
    InitialVal::init_eigen(p, *e);
    Evaluator::release_evaluator(e);
  };
  auto node_value = [&](int j, int n) { return (*p.eigu)[j].nodal[1][b.mesh.nodecoflist[1][n]]; };
  auto sines = [&](int j, int n) {
    const DPoint3& x = b.mesh.pos[n];
    return std::sin(x.x * j * M_PI / 2) * std::sin(x.y * j * M_PI / 2);
  };
  p.settings.TRIGINIT = 1;
  start();
  for (int j = 1; j <= q; ++j) {
    EXPECT_EQ(p.eigen_real[j], 1);
    EXPECT_EQ(p.eigen_imag[j], 0);
    EXPECT_EQ((*p.eigu)[j].nodal[1].length, b.mesh.meshdof);
    for (int n = 1; n <= b.mesh.nnodes; ++n) EXPECT_NEAR(node_value(j, n), sines(j, n), 1e-15) << j << "," << n;
  }
  p.settings.TRIGINIT = 0;
  p.settings.ONEINIT = 1;
  b.formulas.initial_lambda.resize(1);
  b.formulas.initial_lambda.set(1, tb::num(7));
  start();
  for (int n = 1; n <= b.mesh.nnodes; ++n) {
    EXPECT_EQ(node_value(1, n), q);
    for (int j = 2; j <= q; ++j) EXPECT_NEAR(node_value(j, n), sines(j, n), 1e-15);
  }
  for (int j = 1; j <= q; ++j) EXPECT_EQ(p.eigen_real[j], 7);
  p.settings.ONEINIT = 0;
  p.settings.RANDOM_SEED = 5;
  start();
  std::vector<double> first;
  for (int j = 1; j <= q; ++j)
    for (int n = 1; n <= b.mesh.nnodes; ++n) first.push_back(node_value(j, n));
  start();
  size_t k = 0;
  for (int j = 1; j <= q; ++j)
    for (int n = 1; n <= b.mesh.nnodes; ++n) {
      EXPECT_EQ(node_value(j, n), first[k++]);
      EXPECT_GE(node_value(j, n), 0);
      EXPECT_LT(node_value(j, n), 1);
    }
  EXPECT_NE(node_value(1, 1), node_value(2, 1));
}
