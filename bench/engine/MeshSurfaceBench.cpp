// The boundary of a tetrahedral mesh as a picture: gathering the boundary faces and turning
// them into painter triangles on Kuhn cubes of about 10^5 and 10^6 cells, reported per
// boundary face (the two sizes should cost the same per face); and the whole 3D status picture
// of a 10^6-cell mesh (faces gathered, mapped, shaded, depth sorted and painted) beside one
// refinement pass of that mesh, reported as its share of the pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "draw/Drawing.h"
#include "draw/FaceList.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "plot/DoPlot.h"
#include "support/TwoLayerTets.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Cube sides n: 6 n^3 cells.
void BM_SurfaceList(benchmark::State& state) {
  TwoLayerTets t(static_cast<int>(state.range(0)));
  LBVector faces;
  for (auto _ : state) {
    DoPlot::surface_list(t.mesh, faces, NVector(), NVector());
    benchmark::DoNotOptimize(faces.length);
  }
  state.counters["cells"] = t.mesh.ncells;
  state.counters["faces"] = faces.length;
  // The scan visits every cell: its cost per cell is what stays flat.
  state.counters["ns_per_cell"] =
      benchmark::Counter(static_cast<double>(t.mesh.ncells) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ns_per_face"] =
      benchmark::Counter(static_cast<double>(faces.length) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MapPlotSurface(benchmark::State& state) {
  TwoLayerTets t(static_cast<int>(state.range(0)));
  LBVector faces;
  DoPlot::surface_list(t.mesh, faces, NVector(), NVector());
  Drawing d;
  PlotStyle style;
  d.style = &style;
  FaceList painter;
  for (auto _ : state) {
    painter.clear();
    DoPlot::map_plot_surface(t.mesh, d, painter, nullptr, faces, false, true, true, 0, 2, &t.ev);
    benchmark::DoNotOptimize(painter.face_count());
  }
  state.counters["faces"] = faces.length;
  state.counters["ns_per_face"] =
      benchmark::Counter(static_cast<double>(faces.length) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One refinement pass of the cells within 0.2 of (0.3, 0.6, 0.4) (their error above the split
// limit, every other cell's below it).
void BM_StatusPictureShareOfRefinement(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double picture = 0, pass = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<TwoLayerTets>(n);
    Drawing d;
    PlotStyle style;
    d.style = &style;
    Viewpoint view;
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    DoPlot::show_3d_mesh(t->mesh, d, view, nullptr, true, true, true, 0, 0, 0, 0, true);
    picture += seconds_since(start);
    state.PauseTiming();
    t->mesh.measure.resize(t->mesh.ncells, t->mesh.ncells);
    for (int c = 1; c <= t->mesh.ncells; ++c) {
      DPoint3 p;
      for (int k = 1; k <= 4; ++k) {
        const DPoint3& q = t->mesh.pos[t->mesh.nodix(c, k)];
        p = DPoint3{p.x + q.x / 4, p.y + q.y / 4, p.z + q.z / 4};
      }
      const double r2 = (p.x - 0.3) * (p.x - 0.3) + (p.y - 0.6) * (p.y - 0.6) + (p.z - 0.4) * (p.z - 0.4);
      t->mesh.measure[c] = r2 < 0.04 ? 2.0 : 0.5;
    }
    state.ResumeTiming();
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(t->mesh.refine(1 << 30, false, 1.0, 0.01));
    pass += seconds_since(start);
  }
  state.counters["picture_ms"] = 1e3 * picture / static_cast<double>(state.iterations());
  state.counters["refine_pass_ms"] = 1e3 * pass / static_cast<double>(state.iterations());
  state.counters["cells"] = 6.0 * n * n * n;
  state.counters["picture_share"] = pass > 0 ? picture / pass : 0;
}

}  // namespace

BENCHMARK(BM_SurfaceList)->Arg(26)->Arg(55)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPlotSurface)->Arg(26)->Arg(55)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusPictureShareOfRefinement)->Arg(55)->Iterations(1)->Unit(benchmark::kMillisecond);
