// Page export of large pictures: 10^6 contour-like segments and 10^5 painted faces written
// as EPS and SVG (items per second and file bytes), and the face painter's sort at 10^4 and
// 10^5 faces (the growth ratio is read from the two times).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "draw/Drawing.h"
#include "draw/FaceList.h"
#include "draw/PageExport.h"

namespace {

std::string temp_base(const char* what) { return "/tmp/varnoke-export-bench-" + std::to_string(getpid()) + what; }

double file_bytes(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? double(st.st_size) : 0;
}

// Segments of a family of circles over the unit square, as a contour plot draws them.
void contour_segments(Drawing& d, int n) {
  const int per_circle = 1000;
  for (int i = 0; i < n; ++i) {
    const int ring = i / per_circle, k = i % per_circle;
    const double r = 0.02 + 0.45 * ring / (n / per_circle), a = 2 * M_PI * k / per_circle,
                 b = 2 * M_PI * (k + 1) / per_circle;
    if (k == 0) d.pen_color(14 + ring % 127);
    d.line_xy(0.5 + r * std::cos(a), 0.5 + r * std::sin(a), 0.5 + r * std::cos(b), 0.5 + r * std::sin(b));
  }
}

// A wavy surface of n triangles over a grid, with its faces added to a face list.
void surface(FaceList& f, int n) {
  const int m = int(std::sqrt(n / 2.0)) + 1;
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= m; ++i) {
      const double x = double(i) / m, y = double(j) / m;
      f.add_node_point({x, y, 0.2 * std::sin(6 * x) * std::cos(5 * y)});
    }
  int added = 0;
  for (int j = 0; j < m && added < n; ++j)
    for (int i = 0; i < m && added < n; ++i) {
      const int a = 1 + i + j * (m + 1), b = a + 1, c = a + m + 1, e = c + 1;
      f.add_triangle(a, b, e, 14 + (i + j) % 127);
      if (++added < n) f.add_triangle(a, e, c, 14 + (i * j) % 127), ++added;
    }
  f.compute_normals();
  f.update_bounds(1);
}

void BM_ExportSegments(benchmark::State& state) {
  const int n = int(state.range(0)), format = int(state.range(1));
  Drawing d;
  contour_segments(d, n);
  d.page->swap_lists();
  const std::string base = temp_base("-segments");
  const std::string path = base + (format == page_eps ? ".eps" : ".svg");
  for (auto _ : state) d.export_page(base.c_str(), format, 800, 1);
  state.counters["segments_per_second"] = benchmark::Counter(double(n) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["file_bytes"] = file_bytes(path);
  remove(path.c_str());
}

void BM_ExportFaces(benchmark::State& state) {
  const int n = int(state.range(0)), format = int(state.range(1));
  Drawing d;
  FaceList f;
  surface(f, n);
  d.set_box3d(f.bounds, 0, false, false, 0, 1.1f);
  Viewpoint v;
  v.init();
  // Painted without the pairwise reordering, whose cost BM_FaceSort measures.
  d.set_view3d(v);
  f.view = &d.view3;
  f.eye = {v.eye_x, v.eye_y, v.eye_z};
  f.prepare();
  d.set_window(d.frame_box, true);
  const int black = process_palette().black;
  for (int i = 1; i <= f.face_count(); ++i)
    d.fill_triangle(f.projected_nodes[f.corners[0][i]], f.projected_nodes[f.corners[1][i]],
                    f.projected_nodes[f.corners[2][i]], f.colour[i], black, 7);
  d.page->swap_lists();
  const std::string base = temp_base("-faces");
  const std::string path = base + (format == page_eps ? ".eps" : ".svg");
  for (auto _ : state) d.export_page(base.c_str(), format, 800, 1);
  state.counters["faces_per_second"] = benchmark::Counter(double(n) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["file_bytes"] = file_bytes(path);
  remove(path.c_str());
}

void BM_FaceSort(benchmark::State& state) {
  const int n = int(state.range(0));
  FaceList f;
  surface(f, n);
  Drawing d;
  d.set_box3d(f.bounds, 0, false, false, 0, 1.1f);
  Viewpoint v;
  v.init();
  for (auto _ : state) {
    state.PauseTiming();
    Drawing fresh;
    fresh.set_box3d(f.bounds, 0, false, false, 0, 1.1f);
    Viewpoint w = v;
    state.ResumeTiming();
    f.draw(fresh, w, true);
  }
  state.counters["faces"] = n;
}

BENCHMARK(BM_ExportSegments)->Args({1000000, page_eps})->Args({1000000, page_svg})->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFaces)->Args({100000, page_eps})->Args({100000, page_svg})->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceSort)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
