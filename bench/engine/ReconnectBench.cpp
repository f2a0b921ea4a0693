// Reconnection benchmark: one call of the driver (three passes of swaps, splits, inserts,
// purges and recentrings) on a jittered moving P1 mesh of the unit square of about 10^5 and
// 10^6 triangles whose nodes turn with a swirl. Reported as cells per second per pass, so that
// the per-cell cost at 10^6 reads against the 10^5 run of the same binary; the counters give
// the operations carried out and the smallest angle before and after (degrees).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "ShapeShares.h"
#include "refine/ReconnectTags.h"
#include "support/ReconnectFixtures.h"

namespace {

std::unique_ptr<ReconnectMesh> jittered(int n) {
  auto [points, cells] = ReconnectMesh::square(n);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> shift(-0.2, 0.2);
  for (int j = 1; j < n; ++j)
    for (int i = 1; i < n; ++i) {
      auto& p = points[j * (n + 1) + i];
      p.first += shift(random) / n;
      p.second += shift(random) / n;
    }
  auto f = std::make_unique<ReconnectMesh>(points, cells, 1.0 / n);
  CompMesh& m = f->mesh;
  m.moving = 1;
  m.nodevel.resize(m.nnodes, m.nnodes);
  for (int k = 1; k <= m.nnodes; ++k) {
    const DPoint3& p = m.pos[k];
    const double s = std::sin(M_PI * p.x), t = std::sin(M_PI * p.y);
    m.nodevel[k] = DPoint3{s * s * std::sin(2 * M_PI * p.y), -std::sin(2 * M_PI * p.x) * t * t, 0};
  }
  f->pde.dt_next = 0.2 / n;
  f->pde.settings.adjust_passes = {reconnect::SWAP, reconnect::SPLIT, reconnect::INSERT, reconnect::PURGE,
                                   reconnect::RECENTER};
  return f;
}

// The shape figures of the live cells: shares with the smallest angle below 20 and 30
// degrees, and the mean and largest Rout/Rin (2 for an equilateral cell).
constexpr ShapeShares bounds{20, 30};

ShapeShares shapes(const CompMesh& m) {
  ShapeShares s = bounds;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    const DPoint3 &a = m.pos[m.nodix(c, 1)], &b = m.pos[m.nodix(c, 2)], &d = m.pos[m.nodix(c, 3)];
    TriangleMeasure t;
    t.compute(DPoint2{a.x, a.y}, DPoint2{b.x, b.y}, DPoint2{d.x, d.y});
    auto corner = [](const DPoint3& p, const DPoint3& q, const DPoint3& r) {
      const double ux = q.x - p.x, uy = q.y - p.y, vx = r.x - p.x, vy = r.y - p.y;
      return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180 / M_PI;
    };
    s.add(std::min({corner(a, b, d), corner(b, d, a), corner(d, a, b)}), t.ratio);
  }
  s.finish();
  return s;
}

void BM_ReconnectJittered(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double cells = 0, done = 0, before = 0, after = 0;
  ShapeShares first = bounds, last = bounds;
  for (auto _ : state) {
    state.PauseTiming();
    auto f = jittered(n);
    cells = f->live_cells();
    before = f->mesh.smallest_cell_angle();
    first = shapes(f->mesh);
    if (f->smallest_area() <= 0) state.SkipWithError("an inverted starting cell");
    state.ResumeTiming();
    done = f->mesh.do_reconnections(nullptr);
    state.PauseTiming();
    after = f->mesh.smallest_cell_angle();
    last = shapes(f->mesh);
    f.reset();
    state.ResumeTiming();
  }
  state.counters["cells"] = cells;
  state.counters["operations"] = done;
  state.counters["min_angle_before"] = before * 180 / M_PI;
  state.counters["min_angle_after"] = after * 180 / M_PI;
  report_shapes(state, first, last, cells);
}

}  // namespace

// 2 n^2 triangles: 100 352 and 1 000 000 (n = 224, 707).
BENCHMARK(BM_ReconnectJittered)->Arg(224)->Arg(500)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
