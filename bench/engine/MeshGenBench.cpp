// 2D meshing benchmark: the unit square and a disc with a hole meshed at spacings that give
// about 10^4, 10^5 and 10^6 triangles, one thread, by the front alone and by the whole 2D
// driver (front, smoothing, subdivision and swaps, basis, sides, domain lists). Reported as
// triangles per second and the process's peak memory per triangle; the driver runs add the
// smallest angle, the spread of cell sizes and the cost of a point location on the result.
// Run each size in a fresh process (--benchmark_filter=Square/100000) so the peak belongs to
// that size. The time per triangle at 10^6 should stay within 1.5 times that at 10^4.
// With VARNOKE_MESH_OUT set, each driver run also writes its mesh there (plain "nv nt 0",
// vertices, triangles) for bench/peers/mesh_vs_gmsh.sh, whose one reader measures every
// mesher's output alike.
// In 3D the front mesher fills the unit cube's shell (triangles of side 1/n) with about 10^5
// and 10^6 tetrahedra, one thread: tetrahedra per second, their count, smallest dihedral
// angle and share of slivers (a dihedral below 10 degrees); the larger case reports its time
// and count over the smaller one's of the same run (10 times the tetrahedra should take at
// most 12 times the time). CubeShellRepaired adds the repairs that follow growth. With
// VARNOKE_MESH3_OUT set to a base name, each 3D run writes its mesh as base-N.node/.ele
// (base-repaired-N after repairs) for bench/peers/mesh3d_vs_gmsh_tetgen.sh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <random>
#include <vector>

#include "eval/BasisPoint.h"
#include "support/CubeRegion.h"
#include "support/MeshQuality.h"
#include "support/PolygonMeshing.h"
#include "support/TetFiles.h"

namespace {

using namespace polygon_meshing;

// The process's peak resident memory in bytes (VmHWM).
double peak_bytes() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kib = atof(line + 6);
  fclose(f);
  return kib * 1024;
}

// Nanoseconds per point location of a point moving by about a third of a cell per step,
// each search starting from the previous answer.
double locate_ns(CompMesh& m, double s) {
  constexpr int n = 20000;
  std::vector<DPoint3> points(n);
  for (int i = 0; i < n; ++i) {
    const double a = i * s / 3;
    points[i] = {0.5 + 0.3 * std::cos(a * 10), 0.5 + 0.3 * std::sin(a * 7), 0};
  }
  BasisPoint bp;
  int cell = 1;
  const auto t0 = std::chrono::steady_clock::now();
  for (const DPoint3& p : points) cell = std::abs(m.search_point_cell(p, cell > 0 ? cell : 1, bp, 1e-9));
  const auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(cell);
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
}

// The live nodes and triangles as "nv nt 0", then "x y 0" lines, then "a b c region" lines
// (nodes renumbered 1..nv over the live ones).
void write_plain_mesh(const CoreMesh& m, const char* path) {
  FILE* f = fopen(path, "w");
  if (!f) return;
  std::vector<int> number(m.nnodes + 1, 0);
  int nv = 0, nt = 0;
  for (int n = 1; n <= m.nnodes; ++n)
    if (m.node_live(n)) number[n] = ++nv;
  for (int c = 1; c <= m.ncells; ++c) nt += m.cell_live(c) ? 1 : 0;
  fprintf(f, "%d %d 0\n", nv, nt);
  for (int n = 1; n <= m.nnodes; ++n)
    if (number[n]) fprintf(f, "%.17g %.17g 0\n", m.pos[n].x, m.pos[n].y);
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c))
      fprintf(f, "%d %d %d 1\n", number[m.nodix(c, 1)], number[m.nodix(c, 2)], number[m.nodix(c, 3)]);
  fclose(f);
}

void mesh_domain(benchmark::State& state, bool disc, bool driver = false) {
  const double triangles = static_cast<double>(state.range(0));
  const double area = disc ? M_PI * (1 - 0.09) : 1.0;
  // An equilateral triangle of side s covers 0.433 s^2.
  const double s = std::sqrt(area / (0.433 * triangles));
  int64_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Meshing>();
    setup->spacing = [s](double, double) { return s; };
    if (disc) {
      const int n = static_cast<int>(2 * M_PI / s);
      setup->d.polygon(circle(0, 0, 1, n));
      hole(*setup, circle(0, 0, 0.3, static_cast<int>(0.3 * n)), 1);
    } else {
      setup->d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    }
    state.ResumeTiming();
    bool meshed;
    if (driver) {
      setup->layout();
      meshed = setup->mesh->newmesh2("bench", 3, 1, 0, nullptr);
    } else {
      meshed = setup->run();
    }
    if (!meshed) {
      state.SkipWithError("meshing failed");
      break;
    }
    made += setup->mesh->ncells;
    state.PauseTiming();
    if (driver) {
      state.counters["min_angle"] = mesh_quality::min_angle(*setup->mesh);
      state.counters["size_ratio"] = mesh_quality::size_ratio(*setup->mesh);
      // The disc's hole is centred on the origin; the location path circles (0.5, 0.5).
      if (!disc) state.counters["locate_ns"] = locate_ns(*setup->mesh, s);
      if (const char* out = std::getenv("VARNOKE_MESH_OUT")) write_plain_mesh(*setup->mesh, out);
    }
    setup.reset();
    state.ResumeTiming();
  }
  state.counters["triangles"] = benchmark::Counter(static_cast<double>(made) / state.iterations());
  state.counters["triangles_per_s"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
  state.counters["peak_bytes_per_triangle"] = peak_bytes() / (static_cast<double>(made) / state.iterations());
}

void Square(benchmark::State& state) { mesh_domain(state, false); }
void DiscWithHole(benchmark::State& state) { mesh_domain(state, true); }
void SquareDriver(benchmark::State& state) { mesh_domain(state, false, true); }
void DiscWithHoleDriver(benchmark::State& state) { mesh_domain(state, true, true); }

// Seconds and tetrahedra of each cube shell size meshed so far in this run, per case.
std::map<std::pair<bool, int>, std::pair<double, double>> cube_runs;

// The cube shell of side 1/n grown into tetrahedra; with `repair` the grown mesh is then
// compacted and repaired as the layer mesher does after growth (the hook relaxation with its
// flat-cell and long-leg scans).
void cube_shell(benchmark::State& state, bool repair) {
  const int n = static_cast<int>(state.range(0));
  double seconds = 0, made = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto s = std::make_unique<CubeRegion>(n);
    const bool grown = s->mesher->growfront3("CUBE", 1, 1);
    if (grown && repair) {
      s->target.mesh_compress(319, 0);
      s->target.resolve_nabors3(0);
      s->mesher->relax_hooks3(1);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (!grown) {
      state.SkipWithError("the cube shell was not filled");
      break;
    }
    int tets = 0;
    for (int c = 1; c <= s->target.ncells; ++c) tets += s->target.cell_live(c);
    made += tets;
    const auto [least, share] = mesh_quality::dihedral_shape(s->target);
    state.counters["min_dihedral_deg"] = least;
    state.counters["sliver_share"] = share;
    state.counters["attempts"] = s->mesher->attempts;
    if (const char* out = std::getenv("VARNOKE_MESH3_OUT"))
      write_node_ele(s->target, std::string(out) + (repair ? "-repaired-" : "-") + std::to_string(n));
    s.reset();
    state.ResumeTiming();
  }
  if (made == 0) return;
  const double runs = static_cast<double>(state.iterations());
  state.counters["tetrahedra"] = made / runs;
  state.counters["tetrahedra_per_s"] = made / seconds;
  // Against the largest smaller size of the same case meshed before in this run.
  auto smaller = cube_runs.lower_bound({repair, n});
  if (smaller != cube_runs.begin() && (--smaller)->first.first == repair) {
    state.counters["count_ratio"] = made / runs / smaller->second.second;
    state.counters["time_ratio"] = seconds / runs / smaller->second.first;
  }
  cube_runs[{repair, n}] = {seconds / runs, made / runs};
}

void CubeShell(benchmark::State& state) { cube_shell(state, false); }
void CubeShellRepaired(benchmark::State& state) { cube_shell(state, true); }

}  // namespace

// Shells of side 1/26 and 1/58: about 1.0 * 10^5 and 1.0 * 10^6 tetrahedra.
BENCHMARK(CubeShell)->Arg(26)->Arg(58)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CubeShellRepaired)->Arg(26)->Arg(58)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Square)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DiscWithHole)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SquareDriver)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DiscWithHoleDriver)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
