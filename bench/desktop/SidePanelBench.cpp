// The run-status side panel's costs on a real window (run it on an X display, for instance
// through tests/support/gui-session.sh): one status tick's repaint of a full panel (18 lines,
// four plots of five 201-point traces, the gauge) against the 200 ms tick, and the rate of
// plot points pushed by a worker while the GUI thread paints against the idle rate.
#include "GuiBench.h"
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include "base/Platform.h"
#include "problem/FrontEnd.h"
#include "problem/StatusPlot.h"
#include "problem/TaskList.h"
#include "shell/DesktopTasks.h"
#include "status/ProgressGauge.h"
#include "status/SidePanelWindow.h"
#include "status/StatusPad.h"
#include "status/StatusPlotView.h"

namespace {

struct Window {
  wxFrame* frame = nullptr;
  wxw::SidePanelWindow* panel = nullptr;
};

Window& window() {
  static Window w;
  if (!w.frame) {
    w.frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(400, 1000));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    w.panel = new wxw::SidePanelWindow(w.frame, 180);
    sizer->Add(w.panel, 0, wxEXPAND);
    w.frame->SetSizer(sizer);
    w.frame->Show();
    w.panel->resizesidepanel(31, 4);
    for (int i = 1; i <= 18; ++i) SidePanel::report(w.panel, 0, "Line", i * 1.5, false);
    for (int kind = 0; kind < 4; ++kind) {
      StatusPlot& plot = *w.panel->plot(kind);
      plot.setup(nullptr, 5, kind != StatusPlot::nodes_plot, 0, 0);
      for (int k = 0; k < 5; ++k)
        for (int x = 1; x <= 250; ++x) plot.push_xy(k, x, 1.0 + k + 0.01 * x);
      plot.sync();
    }
    w.panel->gauge()->call(Progress::op_start, "Bench", 100 * 2);
    w.frame->Layout();
    wxTheApp->Yield();
  }
  return w;
}

// Runs the repaints that were requested, now.
void paint_now(wxw::SidePanelWindow& panel) {
  panel.pad()->Update();
  panel.gauge()->Update();
  for (int kind = 0; kind < 4; ++kind) panel.plot_view(kind)->area()->Update();
}

// Marks every widget and repaints them at once, as one status tick does when all changed.
void mark_all(wxw::SidePanelWindow& panel) {
  panel.lines().changed = true;
  panel.gauge()->state().changed = true;
  for (int kind = 0; kind < 4; ++kind) panel.plot(kind)->changed = true;
}

void BM_CheckRefreshFullPanel(benchmark::State& state) {
  wxw::SidePanelWindow& panel = *window().panel;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    mark_all(panel);
    panel.check_refresh();
    paint_now(panel);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // One tick's repaint as a share of the tick, in percent.
  state.counters["tick_share_pct"] =
      100.0 * seconds / static_cast<double>(state.iterations()) / (wxw::SidePanelWindow::tick_ms * 1e-3);
}
BENCHMARK(BM_CheckRefreshFullPanel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// A worker pushes points (with a sync every 200) while the GUI thread paints (painting: 1)
// or sits idle (0).
void BM_PushWhilePainting(benchmark::State& state) {
  wxw::SidePanelWindow& panel = *window().panel;
  StatusPlot& plot = *panel.plot(StatusPlot::conv_plot);
  const bool painting = state.range(0) != 0;
  for (auto _ : state) {
    std::atomic<bool> over{false};
    std::atomic<int64_t> pushed{0};
    std::thread worker([&] {
      double x = 1000;
      while (!over.load(std::memory_order_relaxed)) {
        plot.push_xy(0, ++x, 0.5);
        if (static_cast<int64_t>(x) % 200 == 0) plot.sync();
        pushed.fetch_add(1, std::memory_order_relaxed);
      }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
      if (painting) {
        mark_all(panel);
        panel.check_refresh();
        paint_now(panel);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    over = true;
    worker.join();
    state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(pushed.load()) / 0.5);
  }
}
BENCHMARK(BM_PushWhilePainting)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!gui_bench::start_toolkit(argc, argv)) return 1;
  platform::set_signals();
  wxw::install_desktop_tasks(task_list());
  const int status = gui_bench::run_benchmarks(argc, argv);
  if (window().frame) window().frame->Destroy();
  wxEntryCleanup();
  return status;
}
