// The set-up of a Krylov solve on a system the engine solves (bench_system: the file named by
// VARNOKE_SPLIT_SYSTEM; every benchmark is skipped without it), as the engine repeats it for
// each solve of a grid: set_strategy and set_blocks, then cg with the automatic choice (the
// symmetry test, "ILU" for a symmetric matrix).
//
//  BM_SolveAgain/<workers>/<keep>/<round>  one solve after the first on the same matrix, all
//                       of it timed: keep 1 keeps the first build (SparseCG::keep_builds), 0
//                       builds again as every solve used to; the two alternate over rounds:
//                       "builds" per solve, "iterations", "load"
//  BM_Symmetry/<workers>/<team>  the symmetry test of the whole matrix, serially (team 0) or
//                       in row chunks on the team (team 1)
//  BM_Snapshot/<workers>/<op>  the solver's copy of the matrix: taken (op 0) or compared
//                       with the matrix (op 1); "MB" of the copy
//  BM_FirstSolve/<workers>/<round>  the first solve of a new matrix as the engine makes it on
//                       a new grid: a fresh solver on a fresh copy of the system whose rows lie
//                       scattered over the heap (grown in a shuffled row order), cg limited to
//                       one iteration, so that the time is the set-up (the symmetry test, the
//                       in-order copy, the ILU build, the kept copy, the start) and one
//                       iteration with the end check
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/MatrixSnapshot.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseMatrixAnalysis.h"
#include "vector/DVector.h"
#include "vector/DVectorPool.h"
#include "vector/NVector.h"
#include "BenchLoad.h"
#include "BenchTriad.h"
#include "SystemFile.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

bool skipped(benchmark::State& state, const bench_system::System& s) {
  if (s.error.empty()) return false;
  state.SkipWithError(s.error.c_str());
  return true;
}

void BM_SolveAgain(benchmark::State& state, int workers, bool keep) {
  bench_system::System& s = bench_system::once();
  if (skipped(state, s)) return;
  auto team = bench_triad::make_team(workers);
  ServiceThreadVector* cell = team.get();
  DVectorPool pool;
  SolverStrategy strategy(&pool, &cell);
  strategy.set_limits(100000, 1e-8, 0);
  SparseCG solver;
  solver.set_matrix(s.A, "engine");
  const NVector no_blocks;
  DVector x;
  const bool saved = SparseCG::set_keep_builds(keep);
  auto solve = [&] {
    solver.set_strategy(strategy);
    solver.set_blocks(0, 0, 0, no_blocks);
    return solver.cg(x, s.b);
  };
  int status = solve();
  long iterations = 0;
  const int builds = solver.builds();
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    status = solve();
    state.SetIterationTime(seconds_since(t0));
    iterations += solver.iterations();
  }
  SparseCG::set_keep_builds(saved);
  state.SetLabel(solver.label());
  state.counters["status"] = status;
  state.counters["builds"] = static_cast<double>(solver.builds() - builds) / state.iterations();
  state.counters["iterations"] = static_cast<double>(iterations) / state.iterations();
  state.counters["load"] = bench_load::load_average();
}

void BM_Symmetry(benchmark::State& state, int workers, bool on_team) {
  bench_system::System& s = bench_system::once();
  if (skipped(state, s)) return;
  auto team = bench_triad::make_team(workers);
  bool symmetric = false;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    symmetric = on_team ? sparse_analysis::check_symmetry_team(s.A, 0, 0, 1e-6, team.get())
                        : sparse_analysis::check_symmetry(s.A, 0, 0, 1e-6);
    state.SetIterationTime(seconds_since(t0));
  }
  state.counters["symmetric"] = symmetric;
  state.counters["load"] = bench_load::load_average();
}

void BM_Snapshot(benchmark::State& state, int workers, int op) {
  bench_system::System& s = bench_system::once();
  if (skipped(state, s)) return;
  auto team = bench_triad::make_team(workers);
  MatrixSnapshot copy;
  copy.take(s.A, team.get());
  bool same = false;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    if (op == 0)
      copy.take(s.A, team.get());
    else
      same = copy.matches(s.A, team.get());
    state.SetIterationTime(seconds_since(t0));
  }
  state.counters["same"] = same;
  state.counters["MB"] = static_cast<double>(copy.bytes()) / 1e6;
  state.counters["load"] = bench_load::load_average();
}

// A copy of A whose rows are allocated in a shuffled order, as rows grown pair by pair lie.
void scattered_copy(SparseMatrix& M, const SparseMatrix& A) {
  const int n = A.nrows();
  M.construct1(n, A.ncols());
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i + 1;
  uint32_t state = 12345;
  for (int i = n - 1; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(state % (i + 1))]);
  }
  for (int i : order) {
    const LDVector& a = A.row(i);
    LDVector& r = M.edit_row(i);
    r.xresize(a.length, a.length);
    for (int p = 1; p <= a.length; ++p) {
      r.keys[p] = a.keys[p];
      r.values[p] = a.values[p];
    }
  }
}

void BM_FirstSolve(benchmark::State& state, int workers) {
  bench_system::System& s = bench_system::once();
  if (skipped(state, s)) return;
  auto team = bench_triad::make_team(workers);
  ServiceThreadVector* cell = team.get();
  DVectorPool pool;
  SolverStrategy strategy(&pool, &cell);
  strategy.set_limits(1, 1e-8, 0);
  const NVector no_blocks;
  DVector x;
  int builds = 0;
  for (auto _ : state) {
    SparseMatrix M;
    scattered_copy(M, s.A);
    SparseCG solver;
    solver.set_matrix(M, "engine");
    const auto t0 = clock_type::now();
    solver.set_strategy(strategy);
    solver.set_blocks(0, 0, 0, no_blocks);
    solver.cg(x, s.b);
    state.SetIterationTime(seconds_since(t0));
    builds += solver.builds();
    state.SetLabel(solver.label());
  }
  state.counters["builds"] = static_cast<double>(builds) / state.iterations();
  state.counters["load"] = bench_load::load_average();
}

bool register_all() {
  for (int round = 1; round <= 3; ++round)
    for (int workers : {8, 1})
      benchmark::RegisterBenchmark(("BM_FirstSolve/" + std::to_string(workers) + "/" +
                                    std::to_string(round)).c_str(),
                                   BM_FirstSolve, workers)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
  for (int workers : {8, 1}) {
    for (int round = 1; round <= 3; ++round)
      for (bool keep : {false, true})
        benchmark::RegisterBenchmark(("BM_SolveAgain/" + std::to_string(workers) + "/" +
                                      std::to_string(keep) + "/" + std::to_string(round))
                                         .c_str(),
                                     BM_SolveAgain, workers, keep)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    for (bool on_team : {false, true, false, true})
      benchmark::RegisterBenchmark(("BM_Symmetry/" + std::to_string(workers) + "/" +
                                    std::to_string(on_team)).c_str(),
                                   BM_Symmetry, workers, on_team)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
    for (int op : {0, 1, 0, 1})
      benchmark::RegisterBenchmark(("BM_Snapshot/" + std::to_string(workers) + "/" +
                                    std::to_string(op)).c_str(),
                                   BM_Snapshot, workers, op)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
  }
  return true;
}

const bool registered = register_all();

}  // namespace
