// The whole steady run of a script on a job thread (parse, mesh, analysis, initial values,
// the steady driver with REGRID off, stage end): -Laplace u = 2 pi^2 sin(pi x) sin(pi y) on
// the unit square with u = 0, quadratic basis, NGRID n. Counters: cells, unknowns, the L2
// error against the exact solution and the Newton/linear steps; "vs_initial" is the run's
// time over the same job stopped after its initial values (DBINIT 3), measured in the same
// binary, so the share of the solve, measure and stage end shows as a ratio. The label sums
// the job's "Timing:" lines by what they time (the run is made with timing on). The adaptive
// runs report refine's share of the whole run at about 10^4, 10^5 and 10^6 cells.
// With VARNOKE_STEADY_SCRIPT naming a script file of the same problem (bench/peers/
// steady_vs_freefem.sh writes one), BM_ScriptRun runs that script instead, on
// VARNOKE_STEADY_WORKERS worker threads (default 8), and leaves the job's log and debug
// files beside it for the caller to read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "base/ThreadTable.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "job/Config.h"
#include "job/PDEThread.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEndCalls.h"
#include "problem/PDEData.h"
#include "problem/TaskList.h"
#include "support/FieldL2.h"

namespace {

constexpr double pi = 3.14159265358979323846;
using clock_type = std::chrono::steady_clock;

std::map<int, double> initial_seconds;  // by NGRID: the run stopped after its initial values

PDEThread* closed = nullptr;
void close_job(const TaskRecord& r) {
  auto* thread = static_cast<PDEThread*>(r.pointer2);
  thread->wait();
  closed = thread;
}

int idles() {
  const auto calls = front_end_calls();
  return static_cast<int>(std::count(calls.begin(), calls.end(), "activetab 0"));
}

void drain(const std::function<bool()>& done) {
  while (!done())
    if (task_list().pushes().wait_timeout("bench", 1)) task_list().run_all(gui_thread_index);
  task_list().run_all(gui_thread_index);
}

std::string script_text(int n, bool initial_only) {
  std::ostringstream s;
  s << "VARIABLES u\nSELECT REGRID = OFF ORDER = 2 NGRID = " << n << (initial_only ? " DEBUG(INIT = 3)" : "")
    << "\nEQUATIONS u: -div(grad(u)) = 2*pi^2*sin(pi*x)*sin(pi*y)\nBOUNDARIES\n"
       "REGION 1 START(0,0) VALUE(u) = 0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";
  return s.str();
}

int count_in(const std::string& path, const std::string& needle) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// One job: seconds from the start command to the idle job; the record's figures.
struct Run {
  double seconds = 0, l2 = 0, centre = 0;
  int cells = 0, unknowns = 0, steps = 0;
  std::map<std::string, double> ms;  // "Timing: <label> ... ms=<n>" lines of the debug file, summed
};

// Sums the debug file's timing lines by label (the words before "ms=" or the first number).
std::map<std::string, double> timing_lines(const std::string& path) {
  std::map<std::string, double> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("Timing: "), ms = line.find("ms=");
    if (at == std::string::npos || ms == std::string::npos) continue;
    std::string label = line.substr(at + 8, ms - at - 8);
    const size_t digit = label.find_first_of("0123456789");
    if (digit != std::string::npos) label.resize(digit);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    out[label] += std::atof(line.c_str() + ms + 3);
  }
  return out;
}

// Runs the script file `script` (job files beside it, named after it) as one job.
Run run_script(const std::string& script, bool initial_only) {
  Basis::init_tables();
  if (!QuadratureTable) Quadrature::build_table();
  task_list().set_handler(task_close_job, close_job);
  Run r;
  const std::filesystem::path path(script);
  const std::string stem = (path.parent_path() / path.stem()).string();
  clear_front_end_calls();
  closed = nullptr;
  JobOptions options;
  options.quiet = true;
  options.timing = true;
  auto thread = PDEThread::create(BString(script.c_str()), false, nullptr, options);
  const auto t0 = clock_type::now();
  thread->run_command(0);
  // The first idle comes with the thread's start, the second when the run has ended.
  drain([] { return idles() >= 2; });
  r.seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
  if (thread->problem && thread->problem->mesh) {
    r.cells = thread->problem->mesh->ncells;
    r.unknowns = thread->problem->mesh->meshdof;
    if (!initial_only) {
      r.l2 = field_l2_error(thread->problem, 1, [](double x, double y) { return std::sin(pi * x) * std::sin(pi * y); });
      r.centre = field_value_at(thread->problem, 1, 0.5, 0.5);
    }
  }
  r.steps = count_in(stem + "_log.txt", "Linear Step") + count_in(stem + "_log.txt", "Newton Step");
  thread->request_close();
  drain([&] { return closed == thread.get(); });
  thread.reset();
  r.ms = timing_lines(stem + "_debug.txt");
  return r;
}

// The sine problem at NGRID n in a fresh folder, removed afterwards.
// Runs a script text as one job in a folder of its own (removed afterwards); without the
// sine solution (no_exact) no error against it is taken.
Run run_text(const std::string& text, bool no_exact) {
  char folder[] = "/tmp/varnoke-steady-XXXXXX";
  if (!mkdtemp(folder)) return Run{};
  const std::string dir = folder, script = dir + "/job.pde";
  std::ofstream(script) << text;
  Run r = run_script(script, no_exact);
  std::filesystem::remove_all(dir);
  return r;
}

Run run_job(int n, bool initial_only) { return run_text(script_text(n, initial_only), initial_only); }

// An adaptive steady run: -Laplace u = f with f peaked at (0.3, 0.6), u = 0 on the unit
// square, quadratic basis, from NGRID 10. The error limit is out of reach, so the mesh is
// refined until the cell limit stops it.
std::string adaptive_text(int cell_limit) {
  std::ostringstream s;
  s << "VARIABLES u\nSELECT ERRLIM = 1e-9 ORDER = 2 NGRID = 10 GRIDLIMIT = 40 CELL_LIMIT = " << cell_limit
    << "\nEQUATIONS u: -div(grad(u)) = exp(-((x-0.3)^2 + (y-0.6)^2)/0.002)\nBOUNDARIES\n"
       "REGION 1 START(0,0) VALUE(u) = 0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";
  return s.str();
}

void BM_InitialValuesOnly(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    seconds += run_job(n, true).seconds;
    ++runs;
  }
  initial_seconds[n] = seconds / std::max<int64_t>(runs, 1);
}

void report(benchmark::State& state, const Run& last, double mean, int n) {
  state.counters["cells"] = last.cells;
  state.counters["unknowns"] = last.unknowns;
  state.counters["L2"] = last.l2;
  state.counters["centre"] = last.centre;
  state.counters["steps"] = last.steps;
  state.counters["us_per_unknown"] = last.unknowns > 0 ? 1e6 * mean / last.unknowns : 0;
  if (initial_seconds.count(n) && initial_seconds[n] > 0) state.counters["vs_initial"] = mean / initial_seconds[n];
  std::string breakdown;
  for (const auto& [label, ms] : last.ms) breakdown += label + " " + std::to_string(static_cast<int>(ms)) + " ms; ";
  state.SetLabel(breakdown);
}

void BM_SteadyRun(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Run last;
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    last = run_job(n, false);
    seconds += last.seconds;
    ++runs;
  }
  report(state, last, seconds / std::max<int64_t>(runs, 1), n);
}

// Refine's share of an adaptive run: "refine_share" is the time of the refinement passes
// (the "Split_Check" timing lines: choosing the cells, refining and invalidating what the
// new mesh changes) over the whole run.
void BM_AdaptiveRun(benchmark::State& state) {
  const int limit = static_cast<int>(state.range(0));
  Run last;
  for (auto _ : state) last = run_text(adaptive_text(limit), true);
  state.counters["cells"] = last.cells;
  state.counters["unknowns"] = last.unknowns;
  const double ms = 1000 * last.seconds;
  if (ms > 0) state.counters["refine_share"] = last.ms["Split_Check"] / ms;
  std::string breakdown;
  for (const auto& [label, t] : last.ms) breakdown += label + " " + std::to_string(static_cast<int>(t)) + " ms; ";
  state.SetLabel(breakdown);
}

// Peak resident bytes of the process so far.
double peak_rss_bytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return 1024.0 * static_cast<double>(usage.ru_maxrss);
}

// The outside script: one run on the given workers. "peak_rss_mb" is the process's peak
// resident memory (the run is the only one in the process), "bytes_per_unknown" that peak
// over the run's unknowns.
void BM_ScriptRun(benchmark::State& state, std::string script) {
  const char* workers = std::getenv("VARNOKE_STEADY_WORKERS");
  config().threads = workers && std::atoi(workers) > 0 ? std::atoi(workers) : 8;
  Run last;
  for (auto _ : state) last = run_script(script, false);
  state.counters["workers"] = config().threads;
  const double peak = peak_rss_bytes();
  state.counters["peak_rss_mb"] = peak / 1e6;
  state.counters["bytes_per_unknown"] = last.unknowns > 0 ? peak / last.unknowns : 0;
  report(state, last, last.seconds, 0);
}

// Registered only when a script is named, so the default run keeps its fixed sizes.
const bool script_registered = [] {
  const char* script = std::getenv("VARNOKE_STEADY_SCRIPT");
  if (!script || !*script) return false;
  benchmark::RegisterBenchmark("BM_ScriptRun", BM_ScriptRun, std::string(script))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  return true;
}();

BENCHMARK(BM_InitialValuesOnly)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SteadyRun)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_AdaptiveRun)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
