// 3D view paint benchmark: the GL canvas of a plot window paints a wavy grid of about 10^5
// and 10^6 indexed, vertex-coloured triangles (the Data list replayed in immediate mode
// under the view's camera, then swapped and finished); milliseconds per paint and
// triangles per second. Needs an X display with GLX (run it through
// tests/support/gui-session.sh with GALLIUM_DRIVER=llvmpipe, Mesa's LLVM software renderer,
// which the figures are measured with).
#include "GuiBench.h"
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <map>
#include <memory>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "base/Platform.h"
#include "draw/PageList.h"
#include "support/GLLists.h"
#include "support/GuiLoop.h"
#include "view/GLCanvas.h"
#include "view/PlotWindow.h"

namespace {

// A shown plot window 640 x 560 whose canvas holds the grid of m x m squares.
struct CanvasFixture {
  wxFrame* frame;
  wxw::PlotWindow* window;
  explicit CanvasFixture(int m) {
    frame = new wxFrame(nullptr, wxID_ANY, "paint", wxPoint(0, 0), wxSize(700, 600));
    window = new wxw::PlotWindow(frame, "grid", 0);
    frame->Show();
    frame->SetClientSize(640, 560);
    window->SetSize(0, 0, 640, 560);
    window->set_gl(true);
    window->make_own_page();
    window->own_page()->data_list = gl_lists::grid_list(m, 20);
    wxw::GLCanvas* canvas = window->gl_canvas();
    run_until([&] { return canvas->IsShownOnScreen() && canvas->GetClientSize().x > 100; }, 5);
    run_until([] { return false; }, 0.2);
  }
  ~CanvasFixture() { frame->Destroy(); }
};

// The windows, made before the benchmarks run.
std::map<int, std::unique_ptr<CanvasFixture>> fixtures;

void BM_CanvasPaint(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  wxw::GLCanvas* canvas = fixtures.at(m)->window->gl_canvas();
  if (!canvas->make_current() || !glGetString(GL_VERSION)) {
    state.SkipWithError("the canvas has no usable OpenGL context");
    return;
  }
  for (auto _ : state) {
    wxClientDC dc(canvas);
    if (!canvas->render(dc)) {
      state.SkipWithError("nothing was drawn");
      break;
    }
    glFinish();
  }
  const double triangles = 2.0 * m * m;
  state.counters["triangles"] = triangles;
  state.counters["triangles_per_second"] = benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// 2 x 224^2 = 100352 and 2 x 707^2 = 999698 triangles.
BENCHMARK(BM_CanvasPaint)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!gui_bench::start_toolkit(argc, argv)) return 1;
  platform::set_signals();
  for (int m : {224, 707}) fixtures[m] = std::make_unique<CanvasFixture>(m);
  const int status = gui_bench::run_benchmarks(argc, argv);
  fixtures.clear();
  wxEntryCleanup();
  return status;
}
