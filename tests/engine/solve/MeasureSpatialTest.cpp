// The steady spatial measure on numbered meshes of the unit square and cube: exactness of the
// two estimators, cells without admissible neighbours, the power mean against RMS and
// maximum, root-sum-square accumulation, equal results on 1 and 8 workers, the z curvature
// of the 3D linear method, the largest cell error, the FRONT merge, the fall of the estimate
// under uniform refinement and the items the equations read brought up to date first.
#include "solve/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "base/ServiceThreadVector.h"
#include "base/ThreadRecord.h"
#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "eval/Quadrature.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "problem/FitList.h"
#include "support/MeshFixtures.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

namespace {

using Function = std::function<double(const DPoint3&)>;

void bind_worker(void* slot, int, int, int, ThreadIndex index) {
  ThreadWorkspace::of_thread(index).bind(static_cast<const std::unique_ptr<PDEData>*>(slot));
}
void release_worker(void*, int, int, int, ThreadIndex index) {
  ThreadRecord* record = get_thread_record(index);
  if (record->workspace && ThreadRecord::delete_workspace) ThreadRecord::delete_workspace(record->workspace);
  record->workspace = nullptr;
}

// One field variable u on a numbered n x n square (2D) or n^3 Kuhn cube (3D) of the order.
struct MeasureBench {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  PDEData& p = *slot;
  CompMesh mesh{slot.get()};
  SolutionSet set{1, 0, false};
  std::unique_ptr<ServiceThreadVector> team;

  MeasureBench(int d, int n, int order) {
    Basis::init_tables();
    Quadrature::build_table();
    p.quiet = true;
    p.dimension = d;
    if (d == 2) fill_square(mesh, n);
    else fill_kuhn_cube(mesh, n);
    mesh.set_basis(d, order, 1);
    if (d == 2) {
      mesh.resolve_nabors2();
      mesh.build_side_lists(order == 3);
    } else {
      mesh.resolve_nabors3(0);
      mesh.build_side_lists(false);
      mesh.build_leg_lists(true);
    }
    mesh.ucoflist.push(&set.nodal[1]);
    mesh.ucofnum.push(mesh.basis->Ndof);
    mesh.build_coefficients();
    mesh.bounding_box();
    p.mesh = &mesh;
    p.variable_count = 1;
    p.variables.add(BString("u"), 1);
    p.vcofnum.push(mesh.basis->Ndof);
    set.nodal[1].resize(mesh.meshdof, 0);
    ThreadWorkspace::of_thread(-1).bind(&slot);
  }
  ~MeasureBench() {
    if (team) team->parallel_service(release_worker, nullptr, 0, "release");
    ThreadWorkspace::of_thread(-1).bind(nullptr);
  }
  void use_workers(int n) {
    team = std::make_unique<ServiceThreadVector>(n, stdout, nullptr);
    team->parallel_service(bind_worker, &slot, 0, "bind");
    p.service_team = team.get();
  }
  // Coefficients of the interpolant of f: every cell fits its own functions from the values
  // at its basis nodes (shared coefficients agree for functions the basis holds exactly and
  // are otherwise taken from the last cell).
  void interpolate(const Function& f) {
    CellElement e;
    for (int c = 1; c <= mesh.ncells; ++c) {
      mesh.load_element(e, c);
      DVector values(e.ncof, 0);
      for (int i = 1; i <= e.ncof; ++i) values[i] = f(e.map_point(mesh.basis->points + 5 * i));
      const DVector& coefficients = e.fit_all(values);
      for (int i = 1; i <= e.ncof; ++i) set.nodal[1][e.ecofix[i]] = coefficients[i];
    }
  }
  double measure(bool accumulate = false) { return Measure::measure_ss(p, set, accumulate, nullptr); }
  // The linear-method estimate B of cell c.
  double linear_estimate(int c) {
    DVector A, B;
    Evaluator* E = Evaluator::get_mesh_evaluator(mesh, &set, -1, 0);
    measure::linerr(c, A, B, set, *E);
    Evaluator::release_evaluator(E);
    return B[1];
  }
};

double power_mean(const CompMesh& m, int p) {
  double s = 0;
  int n = 0;
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c)) s += std::pow(m.measure[c], p), ++n;
  return std::pow(s / n, 1.0 / p);
}

const Function linear = [](const DPoint3& q) { return 2 * q.x - 3 * q.y + 1; };
const Function smooth = [](const DPoint3& q) { return std::sin(M_PI * q.x) * std::sin(M_PI * q.y) + 1; };

}  // namespace

TEST(MeasureSpatialTest, LinearSolutionsAreResolvedByBothMethods) {
  for (int order : {1, 2}) {
    MeasureBench b(2, 4, order);
    b.interpolate(linear);
    EXPECT_NEAR(b.measure(), 0, 1e-12) << "order " << order;
    EXPECT_NEAR(Measure::max_measure(b.mesh), 0, 1e-12);
  }
  MeasureBench b(2, 4, 1);
  b.interpolate([](const DPoint3& q) { return q.x * q.x; });
  EXPECT_GT(b.measure(), 1e-4);
}

TEST(MeasureSpatialTest, CellWithoutAdmissibleNeighboursHasNoError) {
  MeasureBench b(2, 1, 1);  // two triangles
  b.interpolate([](const DPoint3& q) { return q.x * q.y; });
  EXPECT_GT(b.linear_estimate(1), 0);
  b.mesh.cellmat[2] = 2;  // the only neighbour is of another material
  EXPECT_EQ(b.linear_estimate(1), 0);
  b.measure();
  EXPECT_EQ(b.mesh.measure[1], 0);
  EXPECT_EQ(b.mesh.measure[2], 0);
}

TEST(MeasureSpatialTest, PowerMeanLiesBetweenRmsAndMaximum) {
  MeasureBench b(2, 6, 1);
  b.interpolate([](const DPoint3& q) { return std::exp(3 * q.x) * q.y; });
  const double result = b.measure();
  EXPECT_NEAR(result, power_mean(b.mesh, 8), 1e-12 * result);
  EXPECT_GT(result, power_mean(b.mesh, 2));
  EXPECT_LT(result, Measure::max_measure(b.mesh));
  EXPECT_EQ(b.p.max_space_error.tag, 'C');
  EXPECT_GT(b.p.max_space_error.error, 0);
}

TEST(MeasureSpatialTest, AccumulateCombinesByRootSumSquare) {
  MeasureBench b(2, 4, 2);
  b.interpolate([](const DPoint3& q) { return q.x * q.x * q.y; });
  b.measure();
  DVector first;
  first.copy(b.mesh.measure);
  b.measure(true);
  for (int c = 1; c <= b.mesh.ncells; ++c) EXPECT_NEAR(b.mesh.measure[c], std::sqrt(2.0) * first[c], 1e-15);
}

TEST(MeasureSpatialTest, OneAndEightWorkersGiveBitwiseEqualCellErrors) {
  DVector serial;
  double serial_result = 0;
  {
    MeasureBench b(2, 8, 2);
    b.interpolate(smooth);
    serial_result = b.measure();
    serial.copy(b.mesh.measure);
  }
  MeasureBench b(2, 8, 2);
  b.use_workers(8);
  b.interpolate(smooth);
  EXPECT_EQ(b.measure(), serial_result);
  ASSERT_EQ(b.mesh.measure.length, serial.length);
  for (int c = 1; c <= serial.length; ++c) EXPECT_EQ(b.mesh.measure[c], serial[c]) << "cell " << c;
}

TEST(MeasureSpatialTest, CurvatureMethodSeesOnlyTheHighestOrderCoefficients) {
  MeasureBench b(2, 2, 2);
  b.interpolate([](const DPoint3& q) { return q.x * q.x; });
  Evaluator* E = Evaluator::get_mesh_evaluator(b.mesh, &b.set, -1, 0);
  BVector methods(1);
  methods[1] = 2;
  DVector A(1, 0), B(1, 0);
  b.mesh.load_element(*E->cell, 1);
  E->load_slices();
  measure::curverr(1, A, B, b.set, *E, methods);
  EXPECT_GT(B[1], 0);
  EXPECT_GT(A[1], 0);
  // A variable above every order of the basis: no highest-order functions, a finite
  // magnitude and no estimate.
  b.p.vorder.push(3);
  measure::curverr(1, A, B, b.set, *E, methods);
  EXPECT_EQ(B[1], 0);
  EXPECT_TRUE(std::isfinite(A[1]));
  Evaluator::release_evaluator(E);
}

TEST(MeasureSpatialTest, ThreeDimensionalLinearMethodSeesCurvatureAlongZ) {
  MeasureBench b(3, 2, 2);
  b.p.settings.ERROR_MEASURE = 1;
  b.interpolate([](const DPoint3& q) { return q.z * q.z * q.z; });
  double largest = 0;
  for (int c = 1; c <= b.mesh.ncells; ++c) largest = std::max(largest, b.linear_estimate(c));
  EXPECT_GT(largest, 1e-3);
  EXPECT_GT(b.measure(), 0);
}

TEST(MeasureSpatialTest, LargestCellErrorSkipsDeadCells) {
  MeasureBench b(2, 2, 1);
  b.mesh.measure.resize(b.mesh.ncells, 0);
  b.mesh.measure[3] = 0.5;
  b.mesh.measure[5] = 7;
  b.mesh.cellflags[5] &= ~CellFlag::LIVE;
  EXPECT_EQ(Measure::max_measure(b.mesh), 0.5);
}

TEST(MeasureSpatialTest, EstimateFallsWithTheMeshSizeAtTheExpectedRate) {
  struct Case {
    int order, method;
    double slope;
  };
  // Linear method: gradient jumps times r give h^2 at order 1, second-derivative jumps times
  // r^2 give h^3 at order 2; the curvature method's top coefficients fall as h^2 at order 2.
  for (const Case& k : {Case{1, 0, 2.0}, Case{2, 1, 3.0}, Case{2, 0, 2.0}}) {
    double previous = 0, slope = 0;
    for (int n : {4, 8, 16}) {
      MeasureBench b(2, n, k.order);
      b.p.settings.ERROR_MEASURE = k.method;
      b.interpolate(smooth);
      const double e = b.measure();
      if (previous > 0) slope = std::log2(previous / e);
      previous = e;
    }
    printf("order %d method %d: slope %.3f\n", k.order, k.method, slope);
    EXPECT_NEAR(slope, k.slope, 0.3) << "order " << k.order << " method " << k.method;
  }
}

TEST(MeasureSpatialTest, FrontRaisesTheErrorsOfTheCellsItCrosses) {
  using namespace tb;
  MeasureBench b(2, 4, 1);
  FitList fits;
  b.p.fits = &fits;
  b.measure();  // u = 0: every cell error 0
  const int item = fits.enter_pair(sub(coord(1), num(0.55)), num(0.1), treeop::fitfun);
  b.p.front_items.push_back(item);
  Evaluator* E = Evaluator::get_mesh_evaluator(b.mesh, &b.set, -1, 0);
  // Crossed cells span x in [0.5, 0.75]: (0.25 * ERRLIM / 0.1) each.
  EXPECT_DOUBLE_EQ(Measure::map_fronts(b.p, *E), 0.25 * 0.002 / 0.1);
  int crossed = 0;
  for (int c = 1; c <= b.mesh.ncells; ++c) {
    if (b.mesh.measure[c] == 0) continue;
    EXPECT_DOUBLE_EQ(b.mesh.measure[c], 0.005) << c;
    ++crossed;
  }
  EXPECT_EQ(crossed, 8);
  // A front outside the domain crosses nothing; a resolution that is not positive is refused.
  Evaluator::release_evaluator(E);
  MeasureBench c(2, 2, 1);
  FitList none;
  c.p.fits = &none;
  c.p.front_items.push_back(none.enter_pair(add(coord(1), num(2)), num(0.1), treeop::fitfun));
  Evaluator* F = Evaluator::get_mesh_evaluator(c.mesh, &c.set, -1, 0);
  EXPECT_EQ(Measure::map_fronts(c.p, *F), 0);
  c.p.front_items.push_back(none.enter_pair(sub(coord(1), num(0.3)), num(0), treeop::fitfun));
  EXPECT_EQ(raised([&] { Measure::map_fronts(c.p, *F); }), "Error: FRONT resolution must be positive (0 in cell 1)\n");
  Evaluator::release_evaluator(F);
}

TEST(MeasureSpatialTest, TheItemsTheEquationsReadAreBroughtUpToDate) {
  PoissonScript s("VARIABLES u\nEQUATIONS div(grad(u)) = integral(u)\nBOUNDARIES\n"
                  "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND",
                  4, 1);
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(s.problem.equation_fits.length, 1);
  FitItem* item = s.problem.fits->item(s.problem.equation_fits[1]);
  ASSERT_NE(item, nullptr);
  // A stale value the measure must not leave in place: the integral of x + y over region 1.
  s.set_solution(1, [](double x, double y) { return x + y; });
  item->region_set.set(1);
  item->valid = 0;
  item->value = -7;
  EXPECT_EQ(raised([&] { Measure::measure_ss(s.problem, *s.uset, false, nullptr); }), "");
  EXPECT_EQ(item->valid, 1);
  EXPECT_NEAR(item->value, 1.0, 1e-12);
}
