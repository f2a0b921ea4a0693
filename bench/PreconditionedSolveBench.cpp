// The preconditioned symmetric Krylov solve with 8 workers to a relative residual of 1e-8 on
// two model problems, each at about a million unknowns and at a smaller size: the 5-point
// Laplacian of a square grid and the quadratic-triangle Poisson matrix of the unit square.
// Per problem the solver runs with its automatic choice, with Orthomin and ILU (as the solver
// sets it up, and with its solves on the team at every size: "ILUTeam"), Orthomin and DInv,
// and Orthomin without a preconditioner ("No"), the reference of the others.
//
// One benchmark iteration is one preconditioner build ("setup_ms", the automatic choice
// included) and one solve ("solve_ms"); the reported time is their sum. The label names the
// method and preconditioner the solver actually used (a kind that this build lacks falls back,
// and the label says to what); "precon" is its code. "over_no" is the iteration's time over
// the solve time of the "No" run of the same problem, when that ran before it, and
// "its_over_no" the iteration count over that run's (a ratio that machine load leaves alone).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "support/KrylovSystems.h"
#include "support/PoissonSystems.h"
#include "vector/DVector.h"
#include "vector/DVectorPool.h"
#include "base/ServiceThreadVector.h"
#include "sparse/IluPreconditioner.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"

namespace {

namespace codes = krylov_codes;
using clock_type = std::chrono::steady_clock;

constexpr int workers = 8;
constexpr double target_residual = 1e-8;
// A run that misses the target is repeated with a tighter tolerance, at most this often.
constexpr int max_retries = 4;

enum class Problem { laplace5, p2_poisson };

const char* problem_name(Problem p) { return p == Problem::laplace5 ? "Laplace5" : "P2Poisson"; }

// The matrix of a problem, a known solution and its right side, built once per size.
struct System {
  SparseMatrix A;
  DVector exact, b;
  System(Problem p, int m) {
    if (p == Problem::laplace5)
      krylov_systems::laplacian_2d(A, m);
    else
      poisson_systems::p2_poisson_2d(A, m);
    krylov_systems::pseudo_random(exact, A.nrows(), 5);
    A.mv(b, exact);
  }
};

System& system_of(Problem p, int m) {
  static std::map<std::pair<Problem, int>, std::unique_ptr<System>> systems;
  auto& s = systems[{p, m}];
  if (!s) s = std::make_unique<System>(p, m);
  return *s;
}

struct Config {
  const char* name;
  int method;
  int precon;
  int ilu_team_rows = IluPreconditioner::default_team_rows;  // for this run
};

// "No" first: the others read its solve time.
constexpr Config configs[] = {
    {"No", codes::orthomin, codes::no_precon},
    {"Auto", codes::undefined, codes::undefined},
    {"ILU", codes::orthomin, codes::ilu},
    // ILU with its solves on the team whatever the size (the default keeps a system below
    // IluPreconditioner::default_team_rows serial).
    {"ILUTeam", codes::orthomin, codes::ilu, 0},
    {"DInv", codes::orthomin, codes::dinv},
};

// First tolerance of the driver's iterate-change test. The driver judges convergence on the
// changes of the iterate's norm, not on the residual, so the tolerance that brings the
// relative residual below 1e-8 depends on the problem and its size; these were found with
// the unpreconditioned and diagonal runs, which converge slowest and so need the tightest
// tolerance. A run that still misses the target is repeated tighter (see tolerance_cache).
double first_relerr(Problem p, int m) {
  if (p == Problem::laplace5) return m <= 512 ? 1e-11 : 3e-12;
  return m <= 256 ? 1e-11 : 3e-12;
}

// The tolerance that met the target last, per problem, size and configuration, so that
// later iterations and repetitions start from it.
double& tolerance_cache(Problem p, int m, const char* config) {
  static std::map<std::tuple<Problem, int, std::string>, double> cache;
  auto [it, fresh] = cache.try_emplace({p, m, config}, 0.0);
  if (fresh) it->second = first_relerr(p, m);
  return it->second;
}

// Solve seconds and iterations of the "No" run per problem and size (0 before it ran).
struct Reference {
  double seconds = 0;
  double iterations = 0;
};
Reference& reference_of(Problem p, int m) {
  static std::map<std::pair<Problem, int>, Reference> references;
  return references[{p, m}];
}

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

void BM_PreconditionedSolve(benchmark::State& state, Problem problem, int m, Config config) {
  System& s = system_of(problem, m);
  const int saved_team_rows = IluPreconditioner::set_team_rows(config.ilu_team_rows);
  // The team is made per run: a team must not outlive the toolkit that main sets up.
  ServiceThreadVector team(workers, stdout, stdout);
  ServiceThreadVector* cell = &team;
  DVectorPool pool;
  SolverStrategy strategy(&pool, &cell);
  strategy.Method = config.method;
  strategy.Precon = config.precon;
  SparseCG solver;
  DVector x;
  double& relerr = tolerance_cache(problem, m, config.name);
  double setup_total = 0, solve_total = 0, symmetry_total = 0, residual = 0;
  long iterations = 0;
  int status = 0, retries = 0;
  for (auto _ : state) {
    double setup = 0, solve = 0;
    for (int attempt = 0;; ++attempt) {
      strategy.set_limits(100000, relerr, 0);
      solver.set_strategy(strategy);
      solver.set_matrix(s.A, problem_name(problem));
      // The symmetry test is the solver's, not the preconditioner's: timed apart. Its result
      // stays until the next set_strategy, so build_precon does not repeat it.
      auto t0 = clock_type::now();
      solver.test_symmetry();
      symmetry_total += seconds_since(t0);
      t0 = clock_type::now();
      solver.build_precon();
      setup = seconds_since(t0);
      // build_precon cleared the rebuild flag, so cg solves with the preconditioner just built.
      t0 = clock_type::now();
      status = solver.cg(x, s.b);
      solve = seconds_since(t0);
      residual = krylov_systems::relative_residual(s.A, x, s.b);
      if (residual <= target_residual || status != cg_status::ok || attempt == max_retries) break;
      // The residual follows the tolerance about proportionally; aim a little below.
      relerr *= std::max(0.01, std::min(0.5, 0.5 * target_residual / residual));
      ++retries;
    }
    setup_total += setup;
    solve_total += solve;
    iterations += solver.iterations();
    state.SetIterationTime(setup + solve);
  }
  IluPreconditioner::set_team_rows(saved_team_rows);
  const double runs = static_cast<double>(state.iterations());
  Reference& reference = reference_of(problem, m);
  if (config.precon == codes::no_precon)
    reference = {solve_total / runs, static_cast<double>(iterations) / runs};
  state.SetLabel(solver.label());
  state.counters["rows"] = s.A.nrows();
  state.counters["pairs"] = static_cast<double>(s.A.stored_pairs());
  state.counters["precon"] = solver.precon();
  state.counters["status"] = status;
  state.counters["iterations"] = static_cast<double>(iterations) / runs;
  state.counters["setup_ms"] = setup_total / runs * 1e3;
  state.counters["solve_ms"] = solve_total / runs * 1e3;
  state.counters["iteration_ms"] = solve_total / static_cast<double>(iterations) * 1e3;
  state.counters["symmetry_ms"] = symmetry_total / (runs + retries) * 1e3;
  if (reference.seconds > 0) {
    state.counters["over_no"] = (setup_total + solve_total) / runs / reference.seconds;
    state.counters["its_over_no"] = static_cast<double>(iterations) / runs / reference.iterations;
  }
  state.counters["residual"] = residual;
  state.counters["relerr"] = relerr;
  state.counters["retries"] = retries;
  state.counters["error"] = krylov_systems::relative_error(x, s.exact);
}

// The problems and sizes: the Laplacian of a 256^2 and a 1000^2 grid, the quadratic
// triangles of a 128^2 and a 500^2 square grid (255^2 and 999^2 inner nodes).
struct Size {
  Problem problem;
  int m;
  int iterations;
};
constexpr Size sizes[] = {
    {Problem::laplace5, 256, 3},
    {Problem::laplace5, 1000, 1},
    {Problem::p2_poisson, 128, 3},
    {Problem::p2_poisson, 500, 1},
};

bool register_all() {
  for (const Size& size : sizes)
    for (const Config& config : configs) {
      const std::string name = std::string("BM_PreconditionedSolve/") +
                               problem_name(size.problem) + "/" + std::to_string(size.m) + "/" +
                               config.name;
      benchmark::RegisterBenchmark(name.c_str(), BM_PreconditionedSolve, size.problem, size.m,
                                   config)
          ->UseManualTime()
          ->Iterations(size.iterations)
          ->Unit(benchmark::kMillisecond);
    }
  return true;
}

[[maybe_unused]] const bool registered = register_all();

}  // namespace
