// Team passes on a matrix whose rows carry unequal work, beside one whose rows are alike: the
// quadratic-triangle Poisson matrix of a 401 x 401 square grid (641,601 rows, about 7.2 million
// pairs) numbered in lattice order (about 11 pairs in every row), and the same matrix with the
// unknowns numbered as the engine numbers its mesh nodes, the vertices first (about 19 pairs a
// row) and then the edge midpoints (about 9). Each figure is taken with the team's chunks cut
// to equal row counts ("rows") and to equal work ("work", WorkSplit::set_enabled),
// the two alternating over rounds, so that "before" and "after" meet the same machine load.
//
//  BM_Product/<order>/<split>/<workers>/<round>  y = A x through the in-order copy:
//                       "ms", "ns_per_pair" (the best of the iterations)
//  BM_Iteration/<order>/<precon>/<split>/<workers>/<round>  Orthomin with "DInv" or "ILU",
//                       300 iterations from the same start: "iteration_ms" and
//                       "ns_per_pair" (one iteration over the matrix's pairs), the best of
//                       the runs, "load"
//
// order: lattice or vertices_first; split: rows or work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "base/ServiceThreadVector.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "sparse/WorkSplit.h"
#include "support/KrylovSystems.h"
#include "support/PoissonSystems.h"
#include "vector/DVector.h"
#include "vector/DVectorPool.h"
#include "BenchLoad.h"
#include "BenchTriad.h"

namespace {

namespace codes = krylov_codes;
using clock_type = std::chrono::steady_clock;

constexpr int grid = 401;
constexpr int rounds = 3;
// Iterations a timed solve runs (its tolerance is out of reach).
constexpr int iterations = 300;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

struct System {
  SparseMatrix A;
  DVector exact, b;
};

enum Order : int { lattice = 0, vertices_first = 1 };
const char* order_name(int order) { return order == lattice ? "lattice" : "vertices_first"; }
const char* split_name(bool work) { return work ? "work" : "rows"; }

System& system_of(int order) {
  static System systems[2];
  System& s = systems[order];
  if (s.A.nrows() == 0) {
    if (order == lattice)
      poisson_systems::p2_poisson_2d(s.A, grid);
    else
      poisson_systems::p2_poisson_2d_vertices_first(s.A, grid);
    krylov_systems::pseudo_random(s.exact, s.A.nrows(), 5);
    s.A.mv(s.b, s.exact);
  }
  return s;
}

// Sets the split for the scope of one benchmark and restores it after.
struct SplitScope {
  bool old;
  explicit SplitScope(bool work) : old(WorkSplit::set_enabled(work)) {}
  ~SplitScope() { WorkSplit::set_enabled(old); }
};

void BM_Product(benchmark::State& state, int order, bool work, int workers) {
  System& s = system_of(order);
  SplitScope split(work);
  auto team = bench_triad::make_team(workers);
  auto copier = bench_triad::make_team(std::max(workers, 2));  // the copy needs a team
  SparseMatrix::OrderedScope scope(s.A, copier.get());
  DVector y;
  double best = 1e30;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    s.A.mvthread(y, s.exact, team.get());
    benchmark::ClobberMemory();
    const double t = seconds_since(t0);
    best = std::min(best, t);
    state.SetIterationTime(t);
  }
  state.counters["ms"] = best * 1e3;
  state.counters["ns_per_pair"] = best * 1e9 / static_cast<double>(s.A.stored_pairs());
  state.counters["load"] = bench_load::load_average();
}

void BM_Iteration(benchmark::State& state, int order, int precon, bool work, int workers) {
  System& s = system_of(order);
  SplitScope split(work);
  auto team = bench_triad::make_team(workers);
  ServiceThreadVector* cell = team.get();
  DVectorPool pool;
  SolverStrategy strategy(&pool, &cell);
  strategy.Method = codes::orthomin;
  strategy.Precon = precon;
  strategy.set_limits(iterations, 1e-30, 0);
  SparseCG solver;
  solver.set_strategy(strategy);
  solver.set_matrix(s.A, "P2Poisson");
  solver.test_symmetry();
  solver.build_precon();
  DVector x;
  double best = 1e30;
  int done = 0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    solver.cg(x, s.b);
    const double t = seconds_since(t0);
    done = solver.iterations();
    best = std::min(best, t / std::max(done, 1));
    state.SetIterationTime(t);
  }
  state.SetLabel(solver.label());
  state.counters["iterations"] = done;
  state.counters["iteration_ms"] = best * 1e3;
  state.counters["ns_per_pair"] = best * 1e9 / static_cast<double>(s.A.stored_pairs());
  state.counters["load"] = bench_load::load_average();
}

bool register_all() {
  auto finish = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  for (int round = 1; round <= rounds; ++round)
    for (int order : {lattice, vertices_first})
      for (int workers : {1, 2, 4, 8})
        for (bool work : {false, true}) {
          if (workers == 1 && work) continue;  // one chunk either way
          const std::string tail = std::string(split_name(work)) + "/" +
                                   std::to_string(workers) + "/" + std::to_string(round);
          finish(benchmark::RegisterBenchmark(
                     (std::string("BM_Product/") + order_name(order) + "/" + tail).c_str(),
                     BM_Product, order, work, workers)
                     ->Iterations(20));
          for (int precon : {codes::dinv, codes::ilu})
            finish(benchmark::RegisterBenchmark(
                       (std::string("BM_Iteration/") + order_name(order) + "/" +
                        codes::precon_name(precon) + "/" + tail)
                           .c_str(),
                       BM_Iteration, order, precon, work, workers)
                       ->Iterations(2));
        }
  return true;
}

const bool registered = register_all();

}  // namespace
