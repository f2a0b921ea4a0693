// The incomplete factorisations and their solves on the 2D 5-point Laplacian of m x m grids
// up to 1000 x 1000 (a million rows), read beside one serial matrix-vector product of the
// same matrix. Items are the stored pairs of the matrix, so a factorisation or solve whose
// cost is linear in them keeps its items per second as the grid grows; "of_mv" is the time
// in serial products. The team forms of the solves (level schedules, 8 workers) run beside
// the serial ones, as do the transposed LU solve and the Cholesky factorisation with its rows
// on the team; ilu_factor_of runs at about 10^5 (316^2) and 10^6 rows among the sizes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

#include "base/ServiceThreadVector.h"
#include "sparse/LevelSchedule.h"
#include "support/AssembledLayout.h"
#include "support/KrylovSystems.h"
#include "vector/DVector.h"
#include "sparse/SparseMatrix.h"

namespace {

// The Laplacian of an m x m grid, a right side, and both factors, built once per size.
struct System {
  SparseMatrix A, cholesky, lu;
  DVector b, d;
  explicit System(int m) {
    krylov_systems::laplacian_2d(A, m);
    krylov_systems::pseudo_random(b, A.nrows(), 5);
  }
  void need_cholesky() {
    if (cholesky.nrows() == 0) cholesky.icholesky_of(A, 0);
  }
  void need_lu() {
    if (lu.nrows() == 0) lu.ilu_factor_of(A, d);
  }
};

System& system_of(int m) {
  static std::map<int, std::unique_ptr<System>> systems;
  auto& s = systems[m];
  if (!s) s = std::make_unique<System>(m);
  return *s;
}

using clock_type = std::chrono::steady_clock;

// Seconds of one serial product, the best of five.
double mv_seconds(const System& s) {
  DVector y;
  double best = 1e30;
  for (int k = 0; k < 5; ++k) {
    const auto t0 = clock_type::now();
    s.A.mv(y, s.b);
    benchmark::DoNotOptimize(y.data);
    best = std::min(best, std::chrono::duration<double>(clock_type::now() - t0).count());
  }
  return best;
}

// Runs body once per iteration under manual timing and reports pairs per second and the
// time in matrix-vector products.
template <class Body>
void timed(benchmark::State& state, System& s, Body body) {
  double total = 0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    body();
    const double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
    total += seconds;
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * s.A.stored_pairs());
  state.counters["of_mv"] = total / static_cast<double>(state.iterations()) / mv_seconds(s);
  state.counters["rows"] = s.A.nrows();
}

void BM_Mv(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  DVector y;
  timed(state, s, [&] {
    s.A.mv(y, s.b);
    benchmark::DoNotOptimize(y.data);
  });
}

void BM_IcholeskyOf(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  SparseMatrix F;
  bool ok = true;
  timed(state, s, [&] { ok = F.icholesky_of(s.A, 0) && ok; });
  state.counters["ok"] = ok;
}

void BM_IluFactorOf(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  SparseMatrix F;
  DVector d;
  timed(state, s, [&] { F.ilu_factor_of(s.A, d); });
}

void BM_LuSolve(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  s.need_cholesky();
  DVector y;
  timed(state, s, [&] {
    s.cholesky.lu_solve(y, s.b);
    benchmark::DoNotOptimize(y.data);
  });
}

void BM_IluSolve(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  s.need_lu();
  DVector y;
  timed(state, s, [&] {
    s.lu.ilu_solve(y, s.d, s.b);
    benchmark::DoNotOptimize(y.data);
  });
}

// The triangular solves of a factor on a team (args: grid, workers, packed, blocks per
// worker) by its level schedules, used whether or not the schedule's own estimate would take
// the team ("chosen" tells); "levels", "waits" and "estimate" (team time over serial time)
// are the forward schedule's.
template <class Solve>
void team_solve(benchmark::State& state, System& s, const SparseMatrix& F,
                LevelSchedule::Form lower_form, LevelSchedule::Form upper_form, Solve solve) {
  const int workers = static_cast<int>(state.range(1));
  const int blocks = static_cast<int>(state.range(3));
  ServiceThreadVector team(workers, stdout, stdout);
  LevelSchedule lower, upper, chosen;
  const int width = LevelSchedule::default_min_rows_per_worker;
  lower.build(F, LevelSchedule::forward, workers, width, LevelSchedule::always, blocks);
  upper.build(F, LevelSchedule::backward, workers, width, LevelSchedule::always, blocks);
  if (state.range(2)) {
    lower.pack(F, lower_form);
    upper.pack(F, upper_form);
  }
  chosen.build(F, LevelSchedule::forward, workers, width, LevelSchedule::when_faster, blocks);
  DVector y;
  timed(state, s, [&] {
    solve(y, lower, upper, &team);
    benchmark::DoNotOptimize(y.data);
  });
  state.counters["levels"] = lower.levels();
  state.counters["blocks"] = lower.blocks();
  state.counters["waits"] = static_cast<double>(lower.waits());
  state.counters["estimate"] = chosen.estimate();
  state.counters["chosen"] = chosen.usable(&team);
}

void BM_LuSolveTeam(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  s.need_cholesky();
  team_solve(state, s, s.cholesky, LevelSchedule::cholesky_forward,
             LevelSchedule::cholesky_backward, [&](DVector& y, auto& lower, auto& upper, auto* team) {
    s.cholesky.lu_solve(y, s.b, lower, upper, team);
  });
}

void BM_IluSolveTeam(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  s.need_lu();
  team_solve(state, s, s.lu, LevelSchedule::lu_forward, LevelSchedule::lu_backward, [&](DVector& y, auto& lower, auto& upper, auto* team) {
    s.lu.ilu_solve(y, s.d, s.b, lower, upper, team);
  });
}

// The transposed LU solve on a team by the transposed schedules (args as above).
void BM_IluSolveTransposedTeam(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  s.need_lu();
  const int workers = static_cast<int>(state.range(1));
  const int blocks = static_cast<int>(state.range(3));
  ServiceThreadVector team(workers, stdout, stdout);
  LevelSchedule upper, lower;
  const int width = LevelSchedule::default_min_rows_per_worker;
  upper.build_transposed(s.lu, LevelSchedule::forward, workers, width, LevelSchedule::always,
                         blocks);
  lower.build_transposed(s.lu, LevelSchedule::backward, workers, width, LevelSchedule::always,
                         blocks);
  if (state.range(2)) {
    upper.pack(s.lu, LevelSchedule::transposed);
    lower.pack(s.lu, LevelSchedule::transposed);
  }
  DVector y;
  timed(state, s, [&] {
    s.lu.ilu_solve_transposed(y, s.d, s.b, upper, lower, &team);
    benchmark::DoNotOptimize(y.data);
  });
  state.counters["waits"] = static_cast<double>(upper.waits());
}

// The incomplete Cholesky factorisation with its rows on a team (args: grid, workers).
void BM_IcholeskyOfTeam(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  const int workers = static_cast<int>(state.range(1));
  ServiceThreadVector team(workers, stdout, stdout);
  SparseMatrix F;
  LevelSchedule lower;
  bool ok = true;
  timed(state, s, [&] { ok = F.icholesky_of(s.A, 0, lower, &team) && ok; });
  state.counters["ok"] = ok;
  state.counters["team"] = lower.usable(&team);
}

// The 7-point Laplacian of a k^3 grid (k^2 rows a level: wide levels), incomplete Cholesky
// factor; the serial and team solves side by side (args: k, workers; 1 worker is serial).
struct Grid3 {
  SparseMatrix A, F;
  DVector b;
  explicit Grid3(int k) {
    const int n = k * k * k;
    SparseMatrix grown(n, n);
    for (int z = 0; z < k; ++z)
      for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
          const int i = (z * k + y) * k + x + 1;
          if (z > 0) grown.add_element(i, i - k * k, 0, -1.0);
          if (y > 0) grown.add_element(i, i - k, 0, -1.0);
          if (x > 0) grown.add_element(i, i - 1, 0, -1.0);
          grown.add_element(i, i, 0, 6.0);
          if (x < k - 1) grown.add_element(i, i + 1, 0, -1.0);
          if (y < k - 1) grown.add_element(i, i + k, 0, -1.0);
          if (z < k - 1) grown.add_element(i, i + k * k, 0, -1.0);
        }
    assembled_layout::lay_out(A, grown);
    F.icholesky_of(A, 0);
    krylov_systems::pseudo_random(b, n, 5);
  }
};

void BM_LuSolve3D(benchmark::State& state) {
  static std::map<int, std::unique_ptr<Grid3>> grids;
  auto& g = grids[static_cast<int>(state.range(0))];
  if (!g) g = std::make_unique<Grid3>(static_cast<int>(state.range(0)));
  const int workers = static_cast<int>(state.range(1));
  std::unique_ptr<ServiceThreadVector> team;
  if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
  LevelSchedule lower, upper;
  const int width = LevelSchedule::default_min_rows_per_worker;
  lower.build(g->F, LevelSchedule::forward, workers, width, LevelSchedule::always);
  upper.build(g->F, LevelSchedule::backward, workers, width, LevelSchedule::always);
  DVector y;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    g->F.lu_solve(y, g->b, lower, upper, team.get());
    benchmark::DoNotOptimize(y.data);
    state.SetIterationTime(std::chrono::duration<double>(clock_type::now() - t0).count());
  }
  state.SetItemsProcessed(state.iterations() * g->F.stored_pairs());
  state.counters["levels"] = lower.levels();
  state.counters["team"] = lower.usable(team.get());
}

void BM_IluSolveTransposed(benchmark::State& state) {
  System& s = system_of(static_cast<int>(state.range(0)));
  s.need_lu();
  DVector y;
  timed(state, s, [&] {
    s.lu.ilu_solve_transposed(y, s.d, s.b);
    benchmark::DoNotOptimize(y.data);
  });
}

#define SIZES \
  ->Arg(250)->Arg(316)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Mv) SIZES;
BENCHMARK(BM_IcholeskyOf) SIZES;
BENCHMARK(BM_IluFactorOf) SIZES->Iterations(1);
BENCHMARK(BM_LuSolve) SIZES;
BENCHMARK(BM_IluSolve) SIZES;
// Solves: args grid, workers, packed (1: the schedules' own copies of the rows, 0: the
// factor's rows read in place), blocks per worker (the default, and one block a worker
// beside it at 8 workers, packed).
void team_args(benchmark::internal::Benchmark* b) {
  for (int grid : {250, 316, 1000}) {
    for (int workers : {2, 4, 8})
      for (int packed : {1, 0}) b->Args({grid, workers, packed, LevelSchedule::default_blocks_per_worker});
    b->Args({grid, 8, 1, 1});
  }
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LuSolveTeam)->Apply(team_args);
BENCHMARK(BM_IluSolveTeam)->Apply(team_args);
BENCHMARK(BM_IluSolveTransposedTeam)->Apply(team_args);
BENCHMARK(BM_IcholeskyOfTeam)
    ->ArgsProduct({{316, 1000}, {2, 4, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuSolve3D)
    ->ArgsProduct({{100}, {1, 2, 4, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IluSolveTransposed) SIZES;
#undef SIZES

}  // namespace
