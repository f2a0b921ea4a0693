// Screen replay benchmark: a painted contour page of about 10^4 and 10^5 plot cells replayed
// into a pane-sized memory bitmap (gathered fills and one polygon a fill; through the DC's
// calls, stroked on its cairo context, or outlines of the fill colour grown into the fill),
// beside the SVG page writer on the same page; plot cells per second. Needs an X display (run it through
// tests/support/gui-session.sh).
#include "GuiBench.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include "base/Platform.h"
#include "draw/PageExport.h"
#include "draw/Palette.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "support/PaintedPage.h"
#include "view/WPlayList.h"

namespace {

PaintedPage& page_of(int n) {
  static PaintedPage small(71), large(224);
  return n == 71 ? small : large;
}

void set_rate(benchmark::State& state, double cells) {
  state.counters["plot_cells_per_second"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

// The Data list into a 640 x 480 bitmap (range(1): 1 gathered fills, 0 one polygon a fill;
// range(2): 0 through the DC, 1 stroked on cairo, 2 grown fills).
void BM_Replay(benchmark::State& state) {
  PaintedPage& p = page_of(static_cast<int>(state.range(0)));
  wxBitmap bitmap(640, 480, 24);
  wxMemoryDC dc(bitmap);
  for (auto _ : state) {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxw::WPlayList player(640, 480, 0, 1);
    player.set_batch_fills(state.range(1) != 0);
    player.set_direct_cairo(state.range(2) != 0);
    player.set_grow_outlines(state.range(2) == 2);
    player.replay(p.page().data_list.get(), dc, true);
  }
  dc.SelectObject(wxNullBitmap);
  set_rate(state, p.cells());
}

// The same page as an SVG file 640 wide.
void BM_WriteSvg(benchmark::State& state) {
  PaintedPage& p = page_of(static_cast<int>(state.range(0)));
  const std::string path = p.dir.file("bench");
  for (auto _ : state) {
    PageExporter writer(640, 1, process_palette());
    writer.write_svg(path.c_str(), p.page());
  }
  set_rate(state, p.cells());
}

}  // namespace

BENCHMARK(BM_Replay)
    ->Args({71, 1, 0})
    ->Args({71, 1, 1})
    ->Args({71, 1, 2})
    ->Args({71, 0, 2})
    ->Args({224, 1, 0})
    ->Args({224, 1, 1})
    ->Args({224, 1, 2})
    ->Args({224, 0, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSvg)->Arg(71)->Arg(224)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!gui_bench::start_toolkit(argc, argv)) return 1;
  platform::set_signals();
  if (!QuadratureTable) Quadrature::build_table();
  Basis::init_tables();
  const int status = gui_bench::run_benchmarks(argc, argv);
  wxEntryCleanup();
  return status;
}
