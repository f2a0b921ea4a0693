// 2D front search benchmark: the lens test, the nearest node ahead, the wall hit and the
// vertex pick on star-shaped fronts of 10^3, 10^4 and 10^5 segments with their spacing, through
// the front's bins and queue, and the whole-front scans of the same queries at 10^3 as the
// reference in the same binary. Reported as ns per call; the binned calls should cost about
// the same at every size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "mesh/CompMesh.h"
#include "meshgen/NodeFront2d.h"
#include "problem/PDEData.h"
#include "support/FrontFixture.h"

namespace {

void per_call(benchmark::State& state, int64_t calls) {
  state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(calls) * 1e-9,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

struct Setup {
  PDEData pde;
  CompMesh mesh{&pde};
  std::unique_ptr<NodeFront2d> m;
  std::vector<DPoint3> a, b, c, dir;
  std::vector<int> node;
  explicit Setup(int count) {
    mesh.set_dim_order(2, 1, 1);
    const double s = 2 * M_PI * 5 / count;
    mesh.default_spacing = s;
    m = std::make_unique<NodeFront2d>(pde, &mesh, nullptr, s, s);
    m->region = 1;
    std::vector<std::pair<double, double>> pts;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < count; ++i) {
      const double t = 2 * M_PI * i / count, r = 5 + std::sin(5 * t) + 0.1 * s * u(rng);
      pts.push_back({r * std::cos(t), r * std::sin(t)});
    }
    front_fixture::add_loop(*m, pts, s);
    m->index_front();
    for (int k = 1; k <= count; ++k) m->vertex_data(k, nullptr);
    // Queries about one spacing long at the front's own nodes, as the moves ask them.
    for (int q = 0; q < 1000; ++q) {
      const int k = 1 + static_cast<int>(u(rng) * count);
      const DPoint3 p = m->front->pos[k];
      a.push_back(p);
      b.push_back(p + s * DPoint3{u(rng) - 0.5, u(rng) - 0.5, 0});
      c.push_back(p + s * DPoint3{u(rng) - 0.5, u(rng) - 0.5, 0});
      dir.push_back(m->protodir[k]);
      node.push_back(k);
    }
  }
};

Setup& setup(int count) {
  static std::vector<std::pair<int, std::unique_ptr<Setup>>> all;
  for (auto& [n, s] : all)
    if (n == count) return *s;
  all.emplace_back(count, std::make_unique<Setup>(count));
  return *all.back().second;
}

template <class Query>
void run(benchmark::State& state, bool scans, Query query) {
  Setup& s = setup(static_cast<int>(state.range(0)));
  s.m->use_scans = scans;
  int64_t sum = 0;
  for (auto _ : state)
    for (size_t q = 0; q < s.a.size(); ++q) sum += query(s, q);
  s.m->use_scans = false;
  benchmark::DoNotOptimize(sum);
  per_call(state, static_cast<int64_t>(s.a.size()));
}

auto validate = [](Setup& s, size_t q) { return int64_t(s.m->validate(s.a[q], s.b[q], 0, 0, 0, 0)); };
auto close_node = [](Setup& s, size_t q) { return int64_t(s.m->close_node(s.a[q], s.b[q], s.c[q], s.node[q], 0, 0)); };
auto hit_wall = [](Setup& s, size_t q) {
  return int64_t(s.m->hit_wall(s.node[q], s.dir[q], 0, 3 * s.mesh.default_spacing) > 0);
};
// A vertex whose data changed goes back into the queue, then the sharpest one is picked.
auto pick = [](Setup& s, size_t q) {
  const int k = s.node[q];
  if (!s.m->use_scans) s.m->index.queue(k, s.m->vcosine[k]);
  double best;
  int live;
  return int64_t(s.m->pick_vertex(best, live));
};

void BM_Validate(benchmark::State& st) { run(st, false, validate); }
void BM_CloseNode(benchmark::State& st) { run(st, false, close_node); }
void BM_HitWall(benchmark::State& st) { run(st, false, hit_wall); }
void BM_PickVertex(benchmark::State& st) { run(st, false, pick); }
void BM_ValidateScan(benchmark::State& st) { run(st, true, validate); }
void BM_CloseNodeScan(benchmark::State& st) { run(st, true, close_node); }
void BM_HitWallScan(benchmark::State& st) { run(st, true, hit_wall); }
void BM_PickVertexScan(benchmark::State& st) { run(st, true, pick); }

}  // namespace

BENCHMARK(BM_Validate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloseNode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitWall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickVertex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidateScan)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloseNodeScan)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitWallScan)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickVertexScan)->Arg(1000)->Unit(benchmark::kMicrosecond);
