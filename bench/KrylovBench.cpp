// The Krylov solver on the 2D 5-point Laplacian at 512^2 and 1024^2 unknowns with 8 workers:
// the unpreconditioned symmetric solve (Orthomin, "No") to a relative residual of 1e-8, read
// beside the time of one threaded matrix-vector product on the same matrix and team. The
// counter "iteration_over_mv" is the time of one Krylov iteration in matrix-vector products.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

#include "support/KrylovSystems.h"
#include "vector/DVector.h"
#include "vector/DVectorPool.h"
#include "base/ServiceThreadVector.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"

namespace {

constexpr int workers = 8;
// Relative tolerance of the driver's iterate-change test that brings the relative residual
// of the system of an m x m grid below 1e-8 (the driver judges convergence on the changes of
// the iterate's norm, so the tolerance is found per size; "residual" reports what it gives).
double relerr_for(int m) { return m <= 512 ? 1e-11 : 3e-12; }

// The Laplacian of an m x m grid, a known solution and its right side, built once per size.
struct System {
  SparseMatrix A;
  DVector exact, b;
  explicit System(int m) {
    krylov_systems::laplacian_2d(A, m);
    krylov_systems::pseudo_random(exact, A.nrows(), 5);
    A.mv(b, exact);
  }
};

System& system_of(int m) {
  static std::map<int, std::unique_ptr<System>> systems;
  auto& s = systems[m];
  if (!s) s = std::make_unique<System>(m);
  return *s;
}

using clock_type = std::chrono::steady_clock;

// Average seconds of one mvthread over count calls.
double mv_seconds(const System& s, DVector& y, ServiceThreadVector& team, int count) {
  const auto t0 = clock_type::now();
  for (int k = 0; k < count; ++k) s.A.mvthread(y, s.exact, &team);
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(clock_type::now() - t0).count() / count;
}

void BM_Mvthread(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  ServiceThreadVector team(workers, stdout, stdout);
  DVector y;
  for (auto _ : state) {
    s.A.mvthread(y, s.exact, &team);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * s.A.nrows());
}

// One full solve per benchmark iteration; the matrix-vector reference is timed right before
// each solve so that both see the same machine load.
void BM_OrthominSolve(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  // The team is made per run: a team must not outlive the toolkit that main sets up.
  ServiceThreadVector team(workers, stdout, stdout);
  ServiceThreadVector* cell = &team;
  DVectorPool pool;
  SolverStrategy strategy(&pool, &cell);
  strategy.Method = krylov_codes::orthomin;
  strategy.Precon = krylov_codes::no_precon;
  strategy.set_limits(100000, relerr_for(static_cast<int>(state.range(0))), 0);
  SparseCG solver;
  solver.set_strategy(strategy);
  solver.set_matrix(s.A, "Laplacian");
  DVector x, y;
  double solve_seconds = 0, mv_total = 0;
  long iterations = 0;
  int status = 0;
  for (auto _ : state) {
    mv_total += mv_seconds(s, y, team, 50);
    const auto t0 = clock_type::now();
    status = solver.cg(x, s.b);
    const double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
    solve_seconds += seconds;
    iterations += solver.iterations();
    state.SetIterationTime(seconds);
  }
  const double runs = static_cast<double>(state.iterations());
  const double per_iteration = solve_seconds / static_cast<double>(iterations);
  const double mv = mv_total / runs;
  state.counters["status"] = status;
  state.counters["iterations"] = static_cast<double>(iterations) / runs;
  state.counters["iteration_ms"] = per_iteration * 1e3;
  state.counters["mv_ms"] = mv * 1e3;
  state.counters["iteration_over_mv"] = per_iteration / mv;
  state.counters["residual"] = krylov_systems::relative_residual(s.A, x, s.b);
  state.counters["error"] = krylov_systems::relative_error(x, s.exact);
}

BENCHMARK(BM_Mvthread)->Arg(512)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrthominSolve)
    ->Arg(512)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
