// The edge tagging of a circle of n arc sides (n from 1,000 to 16,000), which locates probe
// points beside every side and measures their room against the nearby sides: the complexity
// fit reports the growth, near linear with the band lists of the regions' edges and the grid
// of the edges' boxes. Beside it the same point location with the band
// lists and, as the reference, by a pass over all of the region's edges per point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "domain/BCTable.h"
#include "support/BuiltPolygon.h"

namespace {

// The unit circle as n arcs between n points on it.
std::unique_ptr<BuiltPolygon> arc_circle(int n) {
  auto b = std::make_unique<BuiltPolygon>();
  const std::vector<std::pair<double, double>> points = BuiltPolygon::circle_points(n);
  b->d.polygon(points, std::vector<double>(static_cast<size_t>(n), 1.0));
  b->d.fit(0);
  return b;
}

// Times the edge tagging alone: the surgery, the joints' edge lists and the region boxes are
// made before the timing.
void ArcCircleTagging(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::unique_ptr<BuiltPolygon> b = arc_circle(n);
  Domain& domain = b->d.domain;
  domain.split_edges();
  BCTable bcs;
  domain.merge_edges(bcs, 0);
  b->d.edges.joinings();
  domain.bound_regions();
  for (auto _ : state) domain.tag_edges();
  int outer = 0;
  for (int e = 1; e <= b->d.edges.count; ++e) outer += b->d.edges[e].alive() && b->d.edges[e].left_region == 1;
  state.counters["outer_edges"] = outer;
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(ArcCircleTagging)->RangeMultiplier(2)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity();

// Locates 1,000 points on a diameter of the circle of n arcs.
void locate(benchmark::State& state, bool bands) {
  const int n = static_cast<int>(state.range(0));
  std::unique_ptr<BuiltPolygon> b = arc_circle(n);
  Domain& domain = b->d.domain;
  if (!bands) domain.ray_bands.clear();
  int inside = 0;
  for (auto _ : state)
    for (int k = 0; k < 1000; ++k) inside += domain.find_region({0.3, -0.999 + 1.998 * k / 1000, 0}) == 1;
  benchmark::DoNotOptimize(inside);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.SetComplexityN(n);
}
void LocateWithBands(benchmark::State& state) { locate(state, true); }
void LocateByAllEdges(benchmark::State& state) { locate(state, false); }
BENCHMARK(LocateWithBands)->RangeMultiplier(4)->Range(1000, 16000)->Complexity();
BENCHMARK(LocateByAllEdges)->RangeMultiplier(4)->Range(1000, 16000)->Complexity();

}  // namespace
