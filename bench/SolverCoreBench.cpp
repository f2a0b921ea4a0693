// The solver core on an assembled system: the quadratic-triangle Poisson matrix of a 401 x 401
// square grid (641,601 rows, about 7.2 million stored pairs), solved to a relative residual of
// about 1e-8, each figure read against a STREAM-style triad run on the same team right before
// it. Both row layouts are measured once: rows in order as assembly lays them, and rows grown
// pair by pair (scattered over the heap). A solve on a team reads either through the in-order
// copy; the products show each layout with and without it.
//
//  BM_Triad/<workers>                 a = b + s c over 8 million doubles
//  BM_Product/<layout>/<workers>      y = A x; "of_triad" is its bytes per second over the
//                                     triad's, "best_of_triad" the fastest product over the
//                                     fastest triad (steadier on a busy machine), "best_ms"
//                                     the fastest product; "grown"
//                                     without the copy, "grown_copy" with it, "ordered_copy"
//                                     the rows in order through the copy a team solve reads
//  BM_RowSums/<rows>/<workers>       the product's row sums over the in-order copy, one row at a
//                                     time (1) or in groups of 2 or 4 rows (each row's own
//                                     chain, the same bits): "pairs_per_ns", min of the runs
//  BM_Solve/<layout>/<precon>/<workers>  Orthomin with "No", "DInv" or "ILU": one build and
//                                     one solve per iteration; "iteration_ms", and the
//                                     bandwidth bound of one iteration (the matrix's values
//                                     and columns and six vector passes, over the triad's
//                                     bytes per second): "bound_ms" and "over_bound"
//
// With Eigen (the SolverCoreEigenBench program, built when Eigen 3 is installed) the same
// binary also runs Eigen's ConjugateGradient with its diagonal preconditioner on the same
// matrix (BM_EigenCG/<threads>), so "over_eigen" of the solves reads the two side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "base/ServiceThreadVector.h"
#include "sparse/HookedProduct.h"
#include "sparse/OrderedRows.h"
#include "sparse/ProductRows.h"
#include "sparse/RowGroups.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "support/AssembledLayout.h"
#include "support/KrylovSystems.h"
#include "support/PoissonSystems.h"
#include "vector/DVector.h"
#include "vector/DVectorPool.h"
#include "BenchTriad.h"

#ifdef VARNOKE_WITH_EIGEN
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#endif

namespace {

namespace codes = krylov_codes;
using clock_type = std::chrono::steady_clock;

constexpr int grid = 401;
constexpr int triad_length = 8'000'000;
// The relative residual every solve is taken to: the driver ends "Ok" only once the true
// residual of its result is within it, and Eigen's runs stop at the same relative residual.
constexpr double relerr = 1e-8;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// The system in both layouts with a known solution and its right side.
struct Systems {
  SparseMatrix grown, ordered;
  DVector exact, b;
  Systems() {
    poisson_systems::p2_poisson_2d_grown(grown, grid);
    SparseMatrix copy;
    copy.copy_rows(grown, 0, 0);
    assembled_layout::lay_out(ordered, copy);
    krylov_systems::pseudo_random(exact, grown.nrows(), 5);
    ordered.mv(b, exact);
  }
  SparseMatrix& layout(bool in_order) { return in_order ? ordered : grown; }
};

Systems& systems() {
  static Systems s;
  return s;
}

using bench_triad::make_team;

// Triad bytes per second on the team: the best of five runs.
double triad_rate(ServiceThreadVector* team) {
  static bench_triad::TriadVectors v(triad_length);
  bench_triad::TriadData t = v.data();
  double best = 1e30;
  for (int k = 0; k < 5; ++k) {
    const auto t0 = clock_type::now();
    bench_triad::run_triad(team, t, triad_length);
    best = std::min(best, seconds_since(t0));
  }
  return triad_length * 3.0 * sizeof(double) / best;
}

void report_triad(benchmark::State& state, double rate) {
  state.counters["triad_GBps"] = rate / 1e9;
}

void BM_Triad(benchmark::State& state) {
  auto team = make_team(static_cast<int>(state.range(0)));
  double rate = 0;
  for (auto _ : state) {
    rate = triad_rate(team.get());
    state.SetIterationTime(triad_length * 3.0 * sizeof(double) / rate);
  }
  report_triad(state, rate);
}

// Bytes one product moves: values and columns, x read and y written once.
int64_t product_bytes(const SparseMatrix& A) {
  return A.stored_pairs() * static_cast<int64_t>(sizeof(double) + sizeof(int32_t)) +
         2 * static_cast<int64_t>(A.nrows()) * static_cast<int64_t>(sizeof(double));
}

enum Layout : int { grown = 0, ordered = 1, grown_copy = 2, ordered_copy = 3 };
const char* layout_name(int l) {
  static const char* const names[] = {"grown", "ordered", "grown_copy", "ordered_copy"};
  return names[l];
}
bool in_order(int l) { return l == ordered || l == ordered_copy; }

void BM_Product(benchmark::State& state, int layout, int workers) {
  Systems& s = systems();
  SparseMatrix& A = s.layout(in_order(layout));
  auto team = make_team(workers);
  std::unique_ptr<SparseMatrix::OrderedScope> scope;
  if (layout == grown_copy || layout == ordered_copy)
    scope = std::make_unique<SparseMatrix::OrderedScope>(A, team.get());
  DVector y;
  double total = 0, rate = 0, best = 1e30, best_rate = 0;
  for (auto _ : state) {
    rate = triad_rate(team.get());
    best_rate = std::max(best_rate, rate);
    const auto t0 = clock_type::now();
    A.mvthread(y, s.exact, team.get());
    benchmark::ClobberMemory();
    const double t = seconds_since(t0);
    total += t;
    best = std::min(best, t);
    state.SetIterationTime(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * product_bytes(A));
  report_triad(state, rate);
  state.counters["of_triad"] = product_bytes(A) / (total / n) / rate;
  state.counters["best_of_triad"] = product_bytes(A) / best / best_rate;
  state.counters["best_ms"] = best * 1e3;
  state.counters["copy_in_use"] = A.ordered_in_use();
  state.counters["scattered"] = OrderedRows::scattered(&A.row(0), A.nrows());
}

// The row sums of y = A x over the in-order copy with groups of the given size, written out
// here so that the group sizes are timed side by side with nothing else changed.
template <int G>
void row_sums(const product_rows::CompactRows& rows, double* y, const double* x, int first,
              int last) {
  if constexpr (G == 1) {
    for (int i = first; i <= last; ++i)
      y[i] = static_cast<double>(product_rows::dot_dense(rows, i, x));
  } else {
    row_groups::each_sum<G>(
        first, last,
        [&](int64_t i) {
          const int ii = static_cast<int>(i);
          return row_groups::Span{rows.keys(ii) + 1, rows.values(ii) + 1, rows.length(ii)};
        },
        row_groups::Dense{x}, [&](int64_t i, long double s) { y[i] = static_cast<double>(s); });
  }
}

void BM_RowSums(benchmark::State& state, int group, int workers) {
  Systems& s = systems();
  SparseMatrix& A = s.ordered;
  auto team = make_team(workers);
  auto copier = make_team(8);  // a scope makes the copy only for a team
  SparseMatrix::OrderedScope scope(A, copier.get());
  const OrderedRows* copy = A.ordered_copy();
  if (!copy) {
    state.SkipWithError("no in-order copy");
    return;
  }
  const product_rows::CompactRows rows{copy->starts(), copy->keys(), copy->values()};
  const int n = A.nrows();
  DVector y(n);
  double best = 1e30;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    auto body = [&](int first, int last, int) {
      if (group == 4)
        row_sums<4>(rows, y.data, s.exact.data, first, last);
      else if (group == 2)
        row_sums<2>(rows, y.data, s.exact.data, first, last);
      else
        row_sums<1>(rows, y.data, s.exact.data, first, last);
    };
    sparse_products::run(team.get(), n, "BM_RowSums", body);
    benchmark::ClobberMemory();
    const double t = seconds_since(t0);
    best = std::min(best, t);
    state.SetIterationTime(t);
  }
  state.counters["pairs_per_ns"] = static_cast<double>(A.stored_pairs()) / (best * 1e9);
  state.counters["best_ms"] = best * 1e3;
}

// Bytes one Orthomin iteration moves at least: the product's matrix arrays and six vector
// passes (the diagonal's vector read once more with "DInv").
int64_t iteration_bytes(const SparseMatrix& A, int precon) {
  const int64_t n = A.nrows();
  return A.stored_pairs() * static_cast<int64_t>(sizeof(double) + sizeof(int32_t)) +
         (6 + (precon == codes::dinv)) * n * static_cast<int64_t>(sizeof(double));
}

// Milliseconds per iteration of the last "ordered No" run on 8 workers, for over_eigen.
double& no_iteration_ms() {
  static double ms = 0;
  return ms;
}

void BM_Solve(benchmark::State& state, int layout, int precon, int workers) {
  Systems& s = systems();
  SparseMatrix& A = s.layout(in_order(layout));
  auto team = make_team(workers);
  ServiceThreadVector* cell = team.get();
  DVectorPool pool;
  SolverStrategy strategy(&pool, &cell);
  strategy.Method = codes::orthomin;
  strategy.Precon = precon;
  strategy.set_limits(100000, relerr, 0);
  SparseCG solver;
  DVector x;
  double setup_total = 0, solve_total = 0, rate = 0;
  long iterations = 0;
  int status = 0;
  for (auto _ : state) {
    rate = triad_rate(team.get());
    solver.set_strategy(strategy);
    solver.set_matrix(A, "P2Poisson");
    solver.test_symmetry();
    auto t0 = clock_type::now();
    solver.build_precon();
    const double setup = seconds_since(t0);
    t0 = clock_type::now();
    status = solver.cg(x, s.b);
    const double solve = seconds_since(t0);
    setup_total += setup;
    solve_total += solve;
    iterations += solver.iterations();
    state.SetIterationTime(setup + solve);
  }
  const double runs = static_cast<double>(state.iterations());
  const double iteration_ms = solve_total / static_cast<double>(iterations) * 1e3;
  const double bound_ms = static_cast<double>(iteration_bytes(A, precon)) / rate * 1e3;
  if (layout == ordered && precon == codes::no_precon && workers == 8)
    no_iteration_ms() = iteration_ms;
  state.SetLabel(solver.label());
  report_triad(state, rate);
  state.counters["status"] = status;
  state.counters["iterations"] = static_cast<double>(iterations) / runs;
  state.counters["setup_ms"] = setup_total / runs * 1e3;
  state.counters["solve_s"] = solve_total / runs;
  state.counters["iteration_ms"] = iteration_ms;
  state.counters["bound_ms"] = bound_ms;
  state.counters["over_bound"] = iteration_ms / bound_ms;
  state.counters["residual"] = krylov_systems::relative_residual(s.ordered, x, s.b);
}

#ifdef VARNOKE_WITH_EIGEN
// The peer: Eigen's ConjugateGradient with its diagonal preconditioner on the same matrix,
// lower and upper triangles given (Eigen multiplies with several threads only then), to the
// relative residual the Orthomin runs reach.
struct EigenSystem {
  Eigen::SparseMatrix<double, Eigen::RowMajor> A;
  Eigen::VectorXd b;
  EigenSystem() {
    Systems& s = systems();
    const SparseMatrix& M = s.ordered;
    const int n = M.nrows();
    A.resize(n, n);
    A.reserve(M.stored_pairs());
    Eigen::VectorXi sizes(n);
    for (int i = 1; i <= n; ++i) sizes[i - 1] = M.row(i).length;
    A.reserve(sizes);
    for (int i = 1; i <= n; ++i) {
      const LDVector& r = M.row(i);
      for (int p = 1; p <= r.length; ++p) A.insert(i - 1, r.keys[p] - 1) = r.values[p];
    }
    A.makeCompressed();
    b.resize(n);
    for (int i = 1; i <= n; ++i) b[i - 1] = s.b[i];
  }
};

void BM_EigenCG(benchmark::State& state, int threads) {
  static EigenSystem e;
  Eigen::setNbThreads(threads);
  auto team = make_team(threads);
  Eigen::ConjugateGradient<Eigen::SparseMatrix<double, Eigen::RowMajor>,
                           Eigen::Lower | Eigen::Upper, Eigen::DiagonalPreconditioner<double>>
      cg;
  cg.setTolerance(relerr);
  cg.setMaxIterations(100000);
  Eigen::VectorXd x;
  double solve_total = 0, rate = 0;
  long iterations = 0;
  for (auto _ : state) {
    rate = triad_rate(team.get());
    const auto t0 = clock_type::now();
    cg.compute(e.A);
    x = cg.solve(e.b);
    const double t = seconds_since(t0);
    solve_total += t;
    iterations += cg.iterations();
    state.SetIterationTime(t);
  }
  const double iteration_ms = solve_total / static_cast<double>(iterations) * 1e3;
  report_triad(state, rate);
  state.counters["iterations"] = static_cast<double>(iterations) / state.iterations();
  state.counters["solve_s"] = solve_total / state.iterations();
  state.counters["iteration_ms"] = iteration_ms;
  state.counters["residual"] = cg.error();
  if (threads == 8 && no_iteration_ms() > 0)
    state.counters["no_over_eigen"] = no_iteration_ms() / iteration_ms;
}
#endif

bool register_all() {
  auto finish = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  for (int workers : {1, 8})
    finish(benchmark::RegisterBenchmark(("BM_Triad/" + std::to_string(workers)).c_str(),
                                        BM_Triad)
               ->Arg(workers));
  for (int layout : {grown, grown_copy, ordered, ordered_copy})
    for (int workers : {1, 8})
      finish(benchmark::RegisterBenchmark(
          (std::string("BM_Product/") + layout_name(layout) + "/" + std::to_string(workers))
              .c_str(),
          BM_Product, layout, workers));
  for (int group : {1, 2, 4})
    for (int workers : {1, 8})
      finish(benchmark::RegisterBenchmark(
          ("BM_RowSums/" + std::to_string(group) + "/" + std::to_string(workers)).c_str(),
          BM_RowSums, group, workers));
  struct Run {
    int layout, precon, workers;
  };
  const Run runs[] = {
      {grown, codes::no_precon, 8}, {ordered, codes::no_precon, 8}, {ordered, codes::dinv, 8},
      {ordered, codes::no_precon, 1}, {ordered, codes::ilu, 8},
  };
  for (const Run& r : runs)
    finish(benchmark::RegisterBenchmark(
               (std::string("BM_Solve/") + layout_name(r.layout) + "/" +
                codes::precon_name(r.precon) + "/" + std::to_string(r.workers))
                   .c_str(),
               BM_Solve, r.layout, r.precon, r.workers)
               ->Iterations(1));
#ifdef VARNOKE_WITH_EIGEN
  for (int threads : {8, 1})
    finish(benchmark::RegisterBenchmark(("BM_EigenCG/" + std::to_string(threads)).c_str(),
                                        BM_EigenCG, threads)
               ->Iterations(1));
#endif
  return true;
}

const bool registered = register_all();

}  // namespace
