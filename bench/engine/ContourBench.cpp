// Contour benchmark: x^2 + y^2 on a square of about 10^4 and 10^6 plot cells. One level traced
// and drawn (plot cells per second) beside the reference, a plain loop over the cells' node
// values; then whole frames of 20 levels, drawn and painted, in plot cells per second per
// level, with the bytes of the frame's plot record and SVG page.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <string>

#include "draw/Drawing.h"
#include "plot/PlotMesh.h"
#include "support/ContourFrame.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"
#include "text/BFile.h"

using namespace tb;

namespace {

constexpr int frame_levels = 20;

void set_rate(benchmark::State& state, const char* name, double cells) {
  state.counters[name] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

// The paraboloid's values on the plot mesh of an n x n square (2 n^2 cells).
struct Paraboloid {
  ContourFrame f;
  DVector values;
  explicit Paraboloid(int n) : f(n) {
    f.base->validate_plotmesh(f.mesh, &f.ev);
    const PlotMesh& m = *f.base->pmesh;
    values.resize(m.nnodes, m.nnodes);
    for (int i = 1; i <= m.nnodes; ++i) values[i] = m.pos[i].x * m.pos[i].x + m.pos[i].y * m.pos[i].y;
  }
  PlotMesh& mesh() { return *f.base->pmesh; }
};

void BM_OneLevel(benchmark::State& state) {
  Paraboloid s(static_cast<int>(state.range(0)));
  Drawing d;
  d.set_window_xy(false, 0, 0, 1, 1);
  DPoint2Vector placed;
  int lines = 0;
  for (auto _ : state) {
    lines = s.mesh().draw_contour(d, s.values, placed, "a", nullptr, 1.0);
    state.PauseTiming();
    d.init();
    d.set_window_xy(false, 0, 0, 1, 1);
    placed.resize(0, placed.limit());
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(lines);
  set_rate(state, "plot_cells_per_second", s.mesh().ncells);
}

// The reference: every cell's three node values read and compared with the level.
void BM_PlainCellLoop(benchmark::State& state) {
  Paraboloid s(static_cast<int>(state.range(0)));
  const PlotMesh& m = s.mesh();
  int crossed = 0;
  for (auto _ : state) {
    crossed = 0;
    for (int c = 1; c <= m.ncells; ++c) {
      const double a = s.values[m.nodix(c, 1)], b = s.values[m.nodix(c, 2)], e = s.values[m.nodix(c, 3)];
      crossed += (a < 1.0) != (b < 1.0) || (b < 1.0) != (e < 1.0);
    }
    benchmark::DoNotOptimize(crossed);
  }
  set_rate(state, "plot_cells_per_second", m.ncells);
}

long file_size(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : 0;
}

// A whole frame: the data gathered on the kept plot mesh, 20 levels drawn (range(1) 0) or
// painted (1), the legend and labels, the plot record and the SVG page.
void BM_Frame(benchmark::State& state) {
  TempDir dir;
  ContourFrame f(static_cast<int>(state.range(0)));
  PDEData& p = *f.slot;
  p.problem_name = "bench";
  p.output_folder.assign_text((dir.path() + "/").c_str());
  f.plot_expression(add(mul(coord(1), coord(1)), mul(coord(2), coord(2))));
  ContourPlot& plot = *f.plot;
  plot.list_index = 1;
  plot.contours = frame_levels;
  plot.painted = static_cast<uint8_t>(state.range(1));
  plot.svg_size = 800;
  const std::string record = dir.file("bench.pg8");
  long record_bytes = 0;
  for (auto _ : state) {
    BFile stream;
    stream.create(1 << 20, record.c_str());
    p.plot_stream = &stream;
    plot.do_plot(1, &f.ev, &f.ev);
    plot.write_pgx();
    p.plot_stream = nullptr;
    stream.close_output();
    record_bytes = file_size(record);
  }
  const double cells = f.base->pmesh ? f.base->pmesh->ncells : 0;
  set_rate(state, "plot_cells_per_second_per_level", cells * frame_levels);
  state.counters["pg8_bytes"] = static_cast<double>(record_bytes);
  state.counters["svg_bytes"] = static_cast<double>(file_size(dir.file("bench_01.svg")));
}

}  // namespace

BENCHMARK(BM_OneLevel)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCellLoop)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->Args({71, 0})->Args({71, 1})->Args({707, 0})->Args({707, 1})->Unit(benchmark::kMillisecond)->Iterations(2);
