// Mesh query benchmark: point location in structured triangle meshes of about 10^4 and 10^6
// cells (random points walked from a fixed start, and coherent points walked from the
// previous answer), and the border spacing query with 10^3 to 10^5 entries through the border
// tree, with the full scan of the same query as the reference in the same binary: random
// points inside the disc, and marching points (each one border spacing on from the last, ten
// spacings in from the border, as the mesher's front queries come). Reported as ns per query;
// the coherent walk and the tree query should cost about the same at every size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "eval/BasisPoint.h"
#include "mesh/BorderTree.h"
#include "support/MeshFixtures.h"

namespace {

void per_query(benchmark::State& state, int64_t queries) {
  state.counters["ns_per_query"] =
      benchmark::Counter(static_cast<double>(queries) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One mesh per size, built once for all runs.
TestMesh& square_mesh(int n) {
  static std::vector<std::pair<int, std::unique_ptr<TestMesh>>> meshes;
  for (auto& [size, mesh] : meshes)
    if (size == n) return *mesh;
  auto mesh = std::make_unique<TestMesh>(nullptr);
  fill_square(*mesh, n);
  mesh->resolve_nabors2();
  meshes.emplace_back(n, std::move(mesh));
  return *meshes.back().second;
}

constexpr int batch = 1000;

void BM_LocateRandom(benchmark::State& state) {
  TestMesh& m = square_mesh(static_cast<int>(state.range(0)));
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<DPoint3> points(batch);
  for (auto& p : points) p = {u(rng), u(rng), 0};
  BasisPoint bp;
  int64_t found = 0;
  for (auto _ : state)
    for (const DPoint3& p : points) found += m.search_point_cell(p, 1, bp, 1e-9) > 0;
  benchmark::DoNotOptimize(found);
  per_query(state, batch);
  state.counters["cells"] = m.ncells;
}

void BM_LocateCoherent(benchmark::State& state) {
  TestMesh& m = square_mesh(static_cast<int>(state.range(0)));
  // A point moving along a curve by about a third of a cell per step.
  const double h = 1.0 / static_cast<double>(state.range(0));
  std::vector<DPoint3> points(batch);
  for (int i = 0; i < batch; ++i) {
    const double a = i * h / 3;
    points[i] = {0.5 + 0.3 * std::cos(a * 10), 0.5 + 0.3 * std::sin(a * 7), 0};
  }
  BasisPoint bp;
  // Every batch starts from the cell of its first point, so no batch pays the walk back.
  const int first = std::abs(m.search_point_cell(points[0], 1, bp, 1e-9));
  int cell = first;
  for (auto _ : state) {
    cell = first;
    for (const DPoint3& p : points) cell = std::abs(m.search_point_cell(p, cell > 0 ? cell : 1, bp, 1e-9));
  }
  benchmark::DoNotOptimize(cell);
  per_query(state, batch);
}

// Border entries on the unit circle at their own spacing; query points inside the disc.
struct Border {
  PDEData pde;
  TestMesh mesh{&pde};
  LDVector entries;
  BorderTree tree;
  std::vector<DPoint3> points, marching;
  explicit Border(int n) {
    mesh.set_dim_order(2, 1, 1);
    mesh.default_spacing = 0.2;
    const double h = 2 * M_PI / n;
    for (int i = 0; i < n; ++i)
      entries.push(mesh.new_node({std::cos(i * h), std::sin(i * h), 0}, 0), h * (1 + 0.5 * std::sin(3.0 * i * h)));
    tree.build(entries, mesh.pos);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-0.7, 0.7);
    points.resize(batch);
    for (auto& p : points) p = {u(rng), u(rng), 0};
    marching.resize(batch);
    for (int i = 0; i < batch; ++i) marching[i] = {(1 - 10 * h) * std::cos(i * h), (1 - 10 * h) * std::sin(i * h), 0};
  }
};

Border& border_of(int n) {
  static std::vector<std::unique_ptr<Border>> borders;
  for (auto& b : borders)
    if (b->entries.length == n) return *b;
  borders.push_back(std::make_unique<Border>(n));
  return *borders.back();
}

void run_spacing(benchmark::State& state, bool with_tree, bool marching = false) {
  Border& b = border_of(static_cast<int>(state.range(0)));
  NVector controls;
  double sum = 0, mean = 0;
  for (auto _ : state)
    for (const DPoint3& p : marching ? b.marching : b.points)
      sum += b.mesh.bspace_feature(p, b.entries, controls, nullptr, &mean, with_tree ? &b.tree : nullptr);
  benchmark::DoNotOptimize(sum);
  per_query(state, batch);
}

void BM_SpacingTree(benchmark::State& state) { run_spacing(state, true); }
void BM_SpacingScan(benchmark::State& state) { run_spacing(state, false); }
void BM_SpacingTreeMarching(benchmark::State& state) { run_spacing(state, true, true); }
void BM_SpacingScanMarching(benchmark::State& state) { run_spacing(state, false, true); }

BENCHMARK(BM_LocateRandom)->Arg(71)->Arg(707)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateCoherent)->Arg(71)->Arg(707)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpacingTree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpacingScan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpacingTreeMarching)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpacingScanMarching)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
