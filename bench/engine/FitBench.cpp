// The FIT projection and the LUMP cell means of a smooth function on quadratic triangles of
// the unit square: n x n squares of two cells each, n from VARNOKE_FIT_GRIDS (default
// "224 707": about 10^5 and 10^6 cells). BM_Fit is one whole fit: the matrix assembly (mass
// form) and the right side and conjugate-gradient solve to ERRLIM * OVERSHOOT (2e-7); its
// counters give the cells, unknowns, iterations, the two phases' milliseconds and the wall
// time per cell. BM_Lump is one LUMP of the same function at 1, 4 and 8 service workers
// ("speedup": the 1-worker time of this grid over this one; "load": the machine's one-minute
// load average, which shows where workers could not get a processor).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "../BenchLoad.h"

#include "eval/Fit.h"
#include "eval/FitSystem.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "support/AssemblyBench.h"
#include "support/TreeBuild.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::vector<int> grids() {
  const char* text = std::getenv("VARNOKE_FIT_GRIDS");
  std::istringstream in(text ? text : "224 707");
  std::vector<int> out;
  for (int n; in >> n;) out.push_back(n);
  return out;
}

// sin(pi x) sin(pi y) + x y.
Tree* smooth() {
  using namespace tb;
  Tree* px = mul(num(3.14159265358979323846), coord(1));
  Tree* py = mul(num(3.14159265358979323846), coord(2));
  return add(mul(un(treeop::sinop, px), un(treeop::sinop, py)), mul(coord(1), coord(2)));
}

struct FitCase {
  AssemblyBench b;
  FitItem item;
  explicit FitCase(int n) : b(2, n, 2) {
    b.p.errlim = 0.002;
    item.op = treeop::LUMP;
    item.tree = smooth();
    item.owner = &b.p;
  }
};

FitCase& fit_case(int n) {
  static std::map<int, std::unique_ptr<FitCase>> cases;
  if (cases.count(n) == 0) {
    cases.clear();  // one mesh at a time
    cases[n] = std::make_unique<FitCase>(n);
  }
  return *cases[n];
}

double ms_since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

void BM_Fit(benchmark::State& state) {
  FitCase& c = fit_case(static_cast<int>(state.range(0)));
  AssemblyBench& b = c.b;
  b.workers(1);
  tb::Owned f(smooth());
  DVector out;
  double assemble = 0, solve = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    auto t0 = clock_type::now();
    Fit::fit_matrix(b.p, 0, nullptr, 0, false);
    assemble += ms_since(t0);
    t0 = clock_type::now();
    Fit::fit_field(b.p, out, 0, {f.t}, 0, false);
    solve += ms_since(t0);
    ++runs;
  }
  const double r = static_cast<double>(runs);
  state.counters["cells"] = b.mesh.ncells;
  state.counters["unknowns"] = b.p.fit_system->list.length;
  state.counters["assemble_ms"] = assemble / r;
  state.counters["rhs_solve_ms"] = solve / r;
  state.counters["ns_per_cell"] = 1e6 * (assemble + solve) / r / b.mesh.ncells;
  state.counters["iterations"] = b.p.fit_system->iterations;
  state.counters["unconverged"] = b.p.fit_system->unconverged;
}

std::map<int, double> serial_ms;

void BM_Lump(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), workers = static_cast<int>(state.range(1));
  FitCase& c = fit_case(n);
  AssemblyBench& b = c.b;
  b.workers(workers);
  DVector out;
  Evaluator* E = Evaluator::get_mesh_evaluator(b.mesh, &b.S, -1, 0);
  double ms = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    Fit::lump(c.item, out, *E);
    ms += ms_since(t0);
    ++runs;
  }
  Evaluator::release_evaluator(E);
  b.workers(1);
  const double per_run = ms / static_cast<double>(runs);
  if (workers == 1) serial_ms[n] = per_run;
  state.counters["cells"] = b.mesh.ncells;
  state.counters["ns_per_cell"] = 1e6 * per_run / b.mesh.ncells;
  if (serial_ms[n] > 0) state.counters["speedup"] = serial_ms[n] / per_run;
  state.counters["load"] = bench_load::load_average();
}

void register_all() {
  for (int n : grids()) {
    benchmark::RegisterBenchmark("BM_Fit", BM_Fit)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    for (int w : {1, 4, 8})
      benchmark::RegisterBenchmark("BM_Lump", BM_Lump)
          ->Args({n, w})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(3);
  }
}

const bool registered = (register_all(), true);

}  // namespace
