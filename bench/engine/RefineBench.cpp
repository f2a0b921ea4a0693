// Refinement benchmark: P2 meshes of the unit square of about 10^4, 10^5 and 10^6 cells
// refined by the driver under a measure peaked at one point (about a twentieth of the cells
// above the split limit), and P1 Kuhn cubes of the same counts under a peaked measure in 3D. Reported as time per created cell, so that the cost per cell at
// 10^6 reads against the 10^4 run of the same binary; the team runs read against the runs
// without one. The calling thread's processor time per created cell is reported beside the
// wall time: the splits run on that thread, and its time holds on a busy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "refine/CompRefine.h"
#include "refine/HeapOrder.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "support/CompMeshFixtures.h"
#include "support/MeshFixtures.h"
#include "support/MeshQuality.h"
#include "support/TetFiles.h"

namespace {

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Cells within the radius of (0.3, 0.6) holding a twentieth of the area get errors from 2 S
// at the rim to 16 S at the centre; every other cell is below S.
void peak(CompMesh& m, double S) {
  const double rho2 = 0.05 / M_PI;
  for (int c = 1; c <= m.ncells; ++c) {
    DPoint3 p;
    for (int k = 1; k <= 3; ++k) {
      p.x += m.pos[m.nodix(c, k)].x / 3;
      p.y += m.pos[m.nodix(c, k)].y / 3;
    }
    const double r2 = (p.x - 0.3) * (p.x - 0.3) + (p.y - 0.6) * (p.y - 0.6);
    m.measure[c] = r2 < rho2 ? S * (2 + 14 * (1 - r2 / rho2)) : 0.5 * S;
  }
}

// Workers 0: no team (the transfers run at once, split by split); else a team of that many
// workers, on which the transfers run after each split pass.
void refine_peaked(benchmark::State& state, int workers) {
  const int n = static_cast<int>(state.range(0));
  std::unique_ptr<ServiceThreadVector> team;
  if (workers >= 2) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
  double seconds = 0, cpu = 0;
  int64_t created = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto square = std::make_unique<NumberedSquare>(n, 2);
    square->fill([](const DPoint3& p) { return p.x * p.x + p.x * p.y; });
    peak(square->mesh, 1.0);
    square->pde.service_team = team.get();
    const int before = square->mesh.ncells;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_seconds();
    benchmark::DoNotOptimize(square->mesh.refine(1 << 30, false, 1.0, 0.01));
    cpu += thread_seconds() - cpu_start;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    created += square->mesh.ncells - before;
    square.reset();
    state.ResumeTiming();
  }
  state.counters["cells"] = 2.0 * n * n;
  state.counters["created"] = static_cast<double>(created) / static_cast<double>(state.iterations());
  state.counters["ns_per_created_cell"] = created > 0 ? 1e9 * seconds / static_cast<double>(created) : 0;
  state.counters["cpu_ns_per_created_cell"] = created > 0 ? 1e9 * cpu / static_cast<double>(created) : 0;
}

void BM_RefinePeaked(benchmark::State& state) { refine_peaked(state, 0); }
void BM_RefinePeakedTeam8(benchmark::State& state) { refine_peaked(state, 8); }

// A P1 computational mesh of the Kuhn cube (6 n^3 cells) with faces, legs and one solution.
struct NumberedCube {
  PDEData pde;
  CompMesh mesh{&pde};
  DVector u;
  explicit NumberedCube(int n) {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    fill_kuhn_cube(mesh, n);
    mesh.set_basis(3, 1, 1);
    mesh.resolve_nabors3(0);
    mesh.build_side_lists(false);
    mesh.build_leg_lists(false);
    u.name = "ucof";
    mesh.ucoflist.push(&u);
    mesh.ucofnum.push(mesh.basis->Ndof);
    mesh.build_coefficients();
    for (int c = 1; c <= mesh.meshdof; ++c) u[c] = mesh.pos[mesh.ucofindex[c]].x;
    mesh.measure.resize(mesh.ncells, mesh.ncells);
  }
};

// Cells within the radius of (0.3, 0.6, 0.4) holding a twentieth of the volume get errors
// from 2 S at the rim to 16 S at the centre; every other cell is below S.
void peak3(CompMesh& m, double S) {
  const double rho2 = std::pow(0.05 * 3 / (4 * M_PI), 2.0 / 3);
  for (int c = 1; c <= m.ncells; ++c) {
    DPoint3 p;
    for (int k = 1; k <= 4; ++k) {
      p.x += m.pos[m.nodix(c, k)].x / 4;
      p.y += m.pos[m.nodix(c, k)].y / 4;
      p.z += m.pos[m.nodix(c, k)].z / 4;
    }
    const double r2 = (p.x - 0.3) * (p.x - 0.3) + (p.y - 0.6) * (p.y - 0.6) + (p.z - 0.4) * (p.z - 0.4);
    m.measure[c] = r2 < rho2 ? S * (2 + 14 * (1 - r2 / rho2)) : 0.5 * S;
  }
}

// With VARNOKE_REFINE3_DUMP set to a folder, the 3D run writes its starting and refined
// meshes there as start-N and refined-N (.node/.ele) for bench/peers/refine3d_vs_tetgen.sh.
void BM_RefinePeaked3(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double seconds = 0, cpu = 0;
  int64_t created = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto cube = std::make_unique<NumberedCube>(n);
    peak3(cube->mesh, 1.0);
    const int before = cube->mesh.ncells;
    const char* dump = std::getenv("VARNOKE_REFINE3_DUMP");
    if (dump) write_node_ele(cube->mesh, std::string(dump) + "/start-" + std::to_string(n));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_seconds();
    benchmark::DoNotOptimize(cube->mesh.refine(1 << 30, false, 1.0, 0.01));
    cpu += thread_seconds() - cpu_start;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    created += cube->mesh.ncells - before;
    if (dump) write_node_ele(cube->mesh, std::string(dump) + "/refined-" + std::to_string(n));
    // Shape of the refined mesh: its smallest dihedral and its share of slivers (below 10).
    const auto [least, share] = mesh_quality::dihedral_shape(cube->mesh);
    state.counters["min_dihedral_deg"] = least;
    state.counters["sliver_share"] = share;
    cube.reset();
    state.ResumeTiming();
  }
  state.counters["cells"] = 6.0 * n * n * n;
  state.counters["created"] = static_cast<double>(created) / static_cast<double>(state.iterations());
  state.counters["ns_per_created_cell"] = created > 0 ? 1e9 * seconds / static_cast<double>(created) : 0;
  state.counters["cpu_ns_per_created_cell"] = created > 0 ? 1e9 * cpu / static_cast<double>(created) : 0;
}

// The order a split pass reads: the largest three quarters of n random keys, extracted one
// by one from the heap after its build (no team). Items are extracted keys.
void BM_HeapOrderTop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DVector keys;
  keys.resize(n, n);
  uint64_t x = 88172645463325252ull;
  for (int i = 1; i <= n; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    keys[i] = static_cast<double>(x >> 11) * 0x1p-53;
  }
  HeapOrder order;
  for (auto _ : state) {
    order.start(keys);
    int64_t sum = 0;
    for (int p = n; p > n / 4; --p) sum += order.at(p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (n - n / 4));
}
BENCHMARK(BM_HeapOrderTop)->Arg(14000)->Arg(100000);

// 2 n^2 cells: 10082, 100352, 1000000 (n = 71, 224, 707).
BENCHMARK(BM_RefinePeaked)->Arg(71)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RefinePeakedTeam8)->Arg(71)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(2);
// 6 n^3 cells: 10368, 105456, 998250 (n = 12, 26, 55).
BENCHMARK(BM_RefinePeaked3)->Arg(12)->Arg(26)->Arg(55)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
