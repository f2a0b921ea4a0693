// Orthomin with the split ILU preconditioner on a system the engine solves: the matrix is
// read from the file named by VARNOKE_SPLIT_SYSTEM (first line the row count; then per row its
// length and that many "column value" pairs), and every benchmark is skipped without it. The
// rows are in the mesh's node order, so the factor's solves run by patches on a team.
//
//  BM_SplitSolve/<workers>/<flags>/<round>  one solve of A x = A e (e pseudo-random) to a
//                            relative residual of 1e-8 with the fused forms of the flags
//                            (SparseCG::split_fusion: 1 the vector passes, 2 the product by
//                            patches), the forms alternating over rounds:
//                            "iteration_ms", "iterations", "load"
//  BM_ProductForms/<workers>  the preconditioned product by patches and p . q: the three steps
//                            apart, the one service with its scatter, the one service gathered
//                            by the dot's chunks, in turn (microseconds each)
//  BM_SplitParts/<workers>   the steps of one iteration in the solver's order, each timed
//                            on its own: the backward solve, the product, the forward solve
//                            and the vector passes after them (one operation per pass, and
//                            fused, on alternate steps), in microseconds
//  BM_BindProduct/8/<round>  the product's layout of A by patches made again on the team:
//                            "bind_min", "bind_med" in milliseconds
//  BM_SplitBuild/<workers>/<round>  the symmetric ILU preconditioner built again (the
//                            manual time; "build"), a fresh one built ("fresh"), and the
//                            steps each timed on its own on the team: the factorisation with
//                            its patches ("factor"), the serial copy ("pack"); milliseconds,
//                            min and median of the iterations
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/IluPreconditioner.h"
#include "sparse/KrylovKernels.h"
#include "sparse/LevelSchedule.h"
#include "sparse/PackedTriangles.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "sparse/TeamTriangles.h"
#include "support/KrylovSystems.h"
#include "vector/DVector.h"
#include "vector/DVectorPool.h"
#include "BenchLoad.h"
#include "SystemFile.h"
#include "BenchTriad.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

using bench_system::System;

System& system_once() { return bench_system::once(); }

void BM_SplitSolve(benchmark::State& state, int workers, int flags) {
  System& s = system_once();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  auto team = bench_triad::make_team(workers);
  ServiceThreadVector* cell = team.get();
  DVectorPool pool;
  SolverStrategy strategy(&pool, &cell);
  strategy.Method = krylov_codes::orthomin;
  strategy.Precon = krylov_codes::ilu;
  strategy.set_limits(100000, 1e-8, 0);
  SparseCG solver;
  DVector x;
  double solve_total = 0;
  long iterations = 0;
  int status = 0;
  const int saved = SparseCG::set_split_fusion(flags);
  for (auto _ : state) {
    solver.set_strategy(strategy);
    solver.set_matrix(s.A, "engine");
    solver.test_symmetry();
    solver.build_precon();
    const auto t0 = clock_type::now();
    status = solver.cg(x, s.b);
    const double t = seconds_since(t0);
    solve_total += t;
    iterations += solver.iterations();
    state.SetIterationTime(t);
  }
  SparseCG::set_split_fusion(saved);
  state.SetLabel(solver.label());
  state.counters["status"] = status;
  state.counters["iterations"] = static_cast<double>(iterations) / state.iterations();
  state.counters["iteration_ms"] = solve_total / static_cast<double>(iterations) * 1e3;
  state.counters["load"] = bench_load::load_average();
}

// The symmetric ILU factor of the system on the team; false (the benchmark skipped) when it
// fails.
bool build_factor(benchmark::State& state, System& s, IluPreconditioner& ilu, DVectorPool& pool,
                  ServiceThreadVector* team) {
  PreconditionerSetup setup;
  setup.matrix = &s.A;
  setup.symmetric = true;
  setup.pool = &pool;
  setup.team = team;
  if (ilu.build(setup)) return true;
  state.SkipWithError("the factor failed");
  return false;
}

// The split iteration's steps on the preconditioner and vectors the solver would use.
void BM_SplitParts(benchmark::State& state, int workers) {
  System& s = system_once();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  auto team = bench_triad::make_team(workers);
  DVectorPool pool;
  IluPreconditioner ilu;
  if (!build_factor(state, s, ilu, pool, team.get())) return;
  SparseMatrix::OrderedScope ordered(s.A, team.get());
  ServiceThreadVector* T = team.get();
  const int n = s.A.nrows();
  DVector x, r, p, q, t;
  x.resize(n, -1);
  x.fill(0.0);
  ilu.apply_left(r, s.b);
  p.copy(r, T);
  double rho = r.dot(r, 0, T);
  double times[9] = {};
  long steps = 0;
  auto timed = [&](int k, auto&& f) {
    const auto t0 = clock_type::now();
    f();
    times[k] += seconds_since(t0);
  };
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    for (int k = 0; k < 50; ++k) {
      timed(0, [&] { ilu.apply_right(q, p); });
      timed(1, [&] { s.A.mvthread(t, q, T); });
      timed(2, [&] { ilu.apply_left(q, t); });
      // The passes after the product, one operation per pass (even steps) and fused (odd).
      const bool fused = k % 2 == 0;
      double alpha = 0;
      const double old = rho;
      timed(fused ? 5 : 3, [&] { alpha = rho / p.dot(q, 0, T); });
      timed(fused ? 6 : 4, [&] {
        if (fused) {
          rho = krylov_kernels::update_pass(x, r, p, q, alpha, false, 4, n, T).rr;
        } else {
          x.addw(p, alpha, T);
          r.subw(q, alpha, T);
          rho = r.dot(r, 0, T);
          krylov_kernels::norm_mean(r, 4, n, T);
          krylov_kernels::norm_mean(x, 4, n, T);
        }
      });
      timed(fused ? 7 : 8, [&] { p.zaxpy(r, p, rho / old, T); });
      ++steps;
    }
    state.SetIterationTime(seconds_since(t0));
  }
  const char* names[] = {"backward_us", "product_us", "forward_us", "dot_us", "update_us",
                         "fused_dot_us", "fused_update_us", "fused_zaxpy_us", "zaxpy_us"};
  for (int k = 0; k < 3; ++k) state.counters[names[k]] = times[k] / steps * 1e6;
  for (int k = 3; k < 9; ++k) state.counters[names[k]] = times[k] / (steps / 2) * 1e6;
  state.counters["patches"] = ilu.serial_actions() ? 0 : 1;
  state.counters["load"] = bench_load::load_average();
}

// Min and median of a list of times, in milliseconds.
void min_median(benchmark::State& state, const char* name, std::vector<double> t) {
  if (t.empty()) return;
  std::sort(t.begin(), t.end());
  state.counters[std::string(name) + "_min"] = t.front() * 1e3;
  state.counters[std::string(name) + "_med"] = t[t.size() / 2] * 1e3;
}

// The preconditioner's build as the solver makes it before every solve (the same
// preconditioner built again), a fresh one's build, and the steps of the build each timed
// on its own on the same team: the factorisation with its patches, the serial copy.
void BM_SplitBuild(benchmark::State& state, int workers) {
  System& s = system_once();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  auto team = bench_triad::make_team(workers);
  ServiceThreadVector* T = team.get();
  DVectorPool pool;
  std::vector<double> build, fresh, factor, pack;
  bool served = false;
  IluPreconditioner again;
  if (!build_factor(state, s, again, pool, T)) return;
  SparseMatrix F;
  LevelSchedule lower;
  TeamTriangles split;
  for (auto _ : state) {
    auto t0 = clock_type::now();
    if (!build_factor(state, s, again, pool, T)) return;
    const double t = seconds_since(t0);
    build.push_back(t);
    state.SetIterationTime(t);
    served = !again.serial_actions();
    IluPreconditioner ilu;
    t0 = clock_type::now();
    if (!build_factor(state, s, ilu, pool, T)) return;
    fresh.push_back(seconds_since(t0));
    ServiceThreadVector* const on = workers > 1 ? T : nullptr;
    t0 = clock_type::now();
    if (!F.icholesky_of(s.A, 0, lower, split, workers > 1 ? workers : 0, on)) {
      state.SkipWithError("the factor failed");
      return;
    }
    factor.push_back(seconds_since(t0));
    PackedTriangles packed;
    t0 = clock_type::now();
    packed.pack(F, PackedTriangles::cholesky, on);
    pack.push_back(seconds_since(t0));
  }
  min_median(state, "build", build);
  min_median(state, "fresh", fresh);
  min_median(state, "factor", factor);
  min_median(state, "pack", pack);
  state.counters["patches"] = served ? 1 : 0;
  state.counters["load"] = bench_load::load_average();
}

// The preconditioned product by patches with p . q: the three steps apart, the one service
// scattering to the rows, and the one service kept in places and gathered by the dot's chunks,
// in turn step by step on the same vectors.
void BM_ProductForms(benchmark::State& state, int workers) {
  System& s = system_once();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  auto team = bench_triad::make_team(workers);
  ServiceThreadVector* T = team.get();
  DVectorPool pool;
  IluPreconditioner ilu;
  if (!build_factor(state, s, ilu, pool, T)) return;
  const SparseMatrix& F = ilu.factor();
  TeamTriangles patches;
  patches.build(F, workers);
  if (!patches.usable(T, F.nrows()) || !patches.bind_product(s.A)) {
    state.SkipWithError("no patches for this team");
    return;
  }
  SparseMatrix::OrderedScope ordered(s.A, T);
  DVector p, q, t;
  krylov_systems::pseudo_random(p, s.A.nrows(), 3);
  q.copy(p);
  const int n = s.A.nrows();
  double times[3] = {};
  long steps = 0;
  double sum = 0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    for (int k = 0; k < 99; ++k) {
      const auto t1 = clock_type::now();
      const int form = k % 3;
      if (form == 0) {
        F.backward_solve(q, p, patches, T);
        s.A.mvthread(t, q, T);
        F.forward_solve(q, t, patches, T);
        sum += p.dot(q, 0, T);
      } else if (form == 1) {
        patches.split_product(q.data, p.data, T);
        sum += p.dot(q, 0, T);
      } else {
        patches.split_product(q.data, p.data, T, false);
        long double part[vector_ops::partial_slots] = {};
        vector_ops::run_ranges(T, n, "gather", [&](int first, int last, int worker) {
          patches.gather(q.data, first, last);
          part[worker] = DVector::dot(p, q, first, last);
        });
        sum += static_cast<double>(vector_ops::add_partials(part, workers));
      }
      times[form] += seconds_since(t1);
      ++steps;
    }
    state.SetIterationTime(seconds_since(t0));
  }
  benchmark::DoNotOptimize(sum);
  state.counters["apart_us"] = times[0] / (steps / 3) * 1e6;
  state.counters["one_service_us"] = times[1] / (steps / 3) * 1e6;
  state.counters["gathered_us"] = times[2] / (steps / 3) * 1e6;
  state.counters["load"] = bench_load::load_average();
}

// The product's layout of A by patches (TeamTriangles::bind_product) made again on the team,
// as the first solve on a new matrix makes it.
void BM_BindProduct(benchmark::State& state, int workers) {
  System& s = system_once();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  auto team = bench_triad::make_team(workers);
  ServiceThreadVector* T = team.get();
  DVectorPool pool;
  IluPreconditioner ilu;
  if (!build_factor(state, s, ilu, pool, T)) return;
  TeamTriangles patches;
  patches.build(ilu.factor(), workers);
  if (!patches.usable(T, s.A.nrows())) {
    state.SkipWithError("no patches for this team");
    return;
  }
  SparseMatrix::OrderedScope ordered(s.A, T);
  std::vector<double> t;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    if (!patches.bind_product(s.A, T)) {
      state.SkipWithError("not laid out");
      return;
    }
    t.push_back(seconds_since(t0));
    state.SetIterationTime(t.back());
  }
  min_median(state, "bind", t);
  state.counters["load"] = bench_load::load_average();
}

// The update after the product alone, back to back: fused (1) or one operation per pass (0).
void BM_UpdatePass(benchmark::State& state, int workers, bool fused) {
  auto team = bench_triad::make_team(workers);
  ServiceThreadVector* T = team.get();
  const int n = 85201;
  DVector x, r, p, q;
  krylov_systems::pseudo_random(x, n, 1);
  krylov_systems::pseudo_random(r, n, 2);
  krylov_systems::pseudo_random(p, n, 3);
  krylov_systems::pseudo_random(q, n, 4);
  double sum = 0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    for (int k = 0; k < 100; ++k) {
      const double alpha = k % 2 ? 1e-3 : -1e-3;
      if (fused) {
        sum += krylov_kernels::update_pass(x, r, p, q, alpha, true, 4, n, T).rr;
      } else {
        x.addw(p, alpha, T);
        r.subw(q, alpha, T);
        sum += r.dot(r, 0, T);
        sum += krylov_kernels::norm_mean(r, 4, n, T);
        sum += krylov_kernels::norm_mean(x, 4, n, T);
      }
    }
    state.SetIterationTime(seconds_since(t0) / 100);
  }
  benchmark::DoNotOptimize(sum);
  state.counters["load"] = bench_load::load_average();
}

bool register_all() {
  for (int round = 1; round <= 2; ++round)
    for (int workers : {8, 1, 2})
      benchmark::RegisterBenchmark(("BM_SplitBuild/" + std::to_string(workers) + "/" +
                                    std::to_string(round)).c_str(),
                                   BM_SplitBuild, workers)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
  for (int round = 1; round <= 2; ++round)
    benchmark::RegisterBenchmark(("BM_BindProduct/8/" + std::to_string(round)).c_str(),
                                 BM_BindProduct, 8)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
  for (int workers : {8, 4, 2})
    benchmark::RegisterBenchmark(("BM_ProductForms/" + std::to_string(workers)).c_str(),
                                 BM_ProductForms, workers)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
  for (int workers : {8, 1})
    for (bool fused : {false, true, false, true})
      benchmark::RegisterBenchmark(("BM_UpdatePass/" + std::to_string(workers) + "/" +
                                    std::to_string(fused)).c_str(),
                                   BM_UpdatePass, workers, fused)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(20);
  for (int workers : {8, 1}) {
    for (int round = 1; round <= 3; ++round)
      for (int flags = 0; flags <= 3; ++flags)
        benchmark::RegisterBenchmark(("BM_SplitSolve/" + std::to_string(workers) + "/" +
                                      std::to_string(flags) + "/" + std::to_string(round))
                                         .c_str(),
                                     BM_SplitSolve, workers, flags)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    benchmark::RegisterBenchmark(("BM_SplitParts/" + std::to_string(workers)).c_str(),
                                 BM_SplitParts, workers)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
  }
  return true;
}

const bool registered = register_all();

}  // namespace
