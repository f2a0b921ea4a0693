// The master matrix around its Krylov solve, with 8 workers: the quadratic-triangle Poisson
// problem of the unit square (m = 400, about 640,000 inner unknowns) mapped as one variable,
// inner nodes as interior rows and boundary nodes as value rows bige (u - g) = 0, solved
// through reduce, scale, right-side scaling and reduction, solve and unscale.
//
// One benchmark iteration is that whole cycle; the matrix is restored from a copy outside the
// timing. "solve_ms" is the time of MasterMatrix::solve (the preconditioner build and the
// Krylov iterations, with the strategy and block hand-over), "around_ms" the time of every
// other step, and "around_over_solve" their ratio, the figure the cycle is judged by (at most
// 0.1). The label names the method and preconditioner the solver actually used.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "base/ServiceThreadVector.h"
#include "solve/MasterMatrix.h"
#include "sparse/SolverStrategy.h"
#include "support/AssembledLayout.h"
#include "support/PoissonSystems.h"
#include "vector/DVector.h"
#include "vector/DVectorPool.h"

namespace {

namespace codes = krylov_codes;
using clock_type = std::chrono::steady_clock;

constexpr int workers = 8;
constexpr int grid = 400;
constexpr double bige = 1e3;  // the equation scale of the value rows

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// The master matrix's rows of the problem: the row of lattice point (I, J).
struct Layout {
  explicit Layout(int m) : m(m), side(poisson_systems::p2_side(m)), inner((2 * m - 1) * (2 * m - 1)) {}
  int row(int I, int J) const {
    const int r = poisson_systems::p2_inner_row(m, I, J);
    if (r) return r;
    return inner + boundary_index(I, J);
  }
  // Boundary points numbered 1.. in lattice order.
  int boundary_index(int I, int J) const {
    const int n = side - 1;
    if (J == 0) return I + 1;
    if (J == n) return side + 2 * (n - 1) + I + 1;
    return side + 2 * (J - 1) + (I == 0 ? 1 : 2);
  }
  int m, side, inner;
};

// The loaded system, built once: Tmx values and right side after assembly.
struct System {
  System() : layout(grid) {
    const int total = layout.side * layout.side;
    SparseMatrix grown(total, total);
    DVector b(total);
    poisson_systems::detail::for_each_triangle(
        grid, [&](const int* I, const int* J, const double (*E)[6]) {
          int rows[6];
          for (int a = 0; a < 6; ++a) rows[a] = layout.row(I[a], J[a]);
          for (int a = 0; a < 6; ++a) {
            if (rows[a] > layout.inner) continue;
            for (int c = 0; c < 6; ++c) grown.add_element(rows[a], rows[c], 0, E[a][c]);
          }
          double x[3], y[3], F[6];
          for (int k = 0; k < 3; ++k) {
            x[k] = poisson_systems::p2_coordinate(grid, I[k]);
            y[k] = poisson_systems::p2_coordinate(grid, J[k]);
          }
          poisson_systems::p2_element_load(x, y, 1.0, F);
          for (int a = 0; a < 6; ++a)
            if (rows[a] <= layout.inner) b[rows[a]] += F[a];
        });
    // Value rows bige (u - g) with g = x + y: the right side is the negative residual at u = 0.
    for (int J = 0; J < layout.side; ++J)
      for (int I = 0; I < layout.side; ++I) {
        const int r = layout.row(I, J);
        if (r <= layout.inner) continue;
        grown.add_element(r, r, 0, bige);
        b[r] = bige * (poisson_systems::p2_coordinate(grid, I) + poisson_systems::p2_coordinate(grid, J));
      }
    assembled_layout::lay_out(A, grown);
    rhs.copy(b);
  }
  Layout layout;
  SparseMatrix A;
  DVector rhs;
};

System& system() {
  static std::unique_ptr<System> s = std::make_unique<System>();
  return *s;
}

void BM_MasterCycle(benchmark::State& state, int precon) {
  System& s = system();
  ServiceThreadVector team(workers, stdout, stdout);
  ServiceThreadVector* cell = &team;
  DVectorPool pool;
  SolverStrategy strategy(&pool, &cell);
  strategy.Method = codes::orthomin;
  strategy.Precon = precon;
  strategy.set_limits(100000, 1e-8, 0);
  MasterMatrix m;
  m.set_strategy(strategy);
  // Map: the inner lattice points as interior rows, then the boundary points as value rows.
  const int total = s.layout.side * s.layout.side;
  m.clear_maps();
  m.create_row_maps(1, total, 0, 0);
  std::vector<int> owner(static_cast<size_t>(total) + 1);
  for (int J = 0; J < s.layout.side; ++J)
    for (int I = 0; I < s.layout.side; ++I)
      owner[static_cast<size_t>(s.layout.row(I, J))] = poisson_systems::p2_full_row(grid, I, J);
  for (int r = 1; r <= total; ++r)
    m.map_block(r <= s.layout.inner ? 'I' : 'B', 1, owner[static_cast<size_t>(r)]);
  m.map_matrix();
  DVector ranges(1), globals, signs(1);
  ranges[1] = 4.0;
  signs[1] = 1.0;
  double solve_total = 0, around_total = 0;
  long iterations = 0;
  int status = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.reset_values();
    m.Tmx.copy_rows(s.A, 0, 0);
    state.ResumeTiming();
    auto t0 = clock_type::now();
    m.reduce(false);
    m.scale_factors(ranges, globals, signs, 11);
    m.apply_scaling();
    m.RHS.copy(s.rhs);
    m.scale_rhs();
    if (!m.reduce_rhs()) state.SkipWithError("boundary solve failed");
    double around = seconds_since(t0);
    t0 = clock_type::now();
    status = m.solve();
    const double solve = seconds_since(t0);
    t0 = clock_type::now();
    m.unscale_solution();
    around += seconds_since(t0);
    solve_total += solve;
    around_total += around;
    iterations += m.solver.iterations();
  }
  const double runs = static_cast<double>(state.iterations());
  state.SetLabel(m.solver.label());
  state.counters["unknowns"] = m.nT;
  state.counters["iterations"] = static_cast<double>(iterations) / runs;
  state.counters["status"] = status;
  state.counters["solve_ms"] = 1e3 * solve_total / runs;
  state.counters["around_ms"] = 1e3 * around_total / runs;
  state.counters["around_over_solve"] = around_total / solve_total;
}

BENCHMARK_CAPTURE(BM_MasterCycle, No, codes::no_precon)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_MasterCycle, DInv, codes::dinv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_MasterCycle, BInv, codes::binv)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
