// Expose-to-paint latency of the script editor: a window covering the main window is hidden
// and the time until the editor's next paint is taken, idle and while eight worker threads
// flood the task queue (each task a short body, as a solve's status and plot tasks are).
// Counters p50, p95 and max in milliseconds. Needs an X display: run it through
// tests/support/gui-session.sh.
#include "GuiBench.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "job/Config.h"
#include "problem/TaskList.h"
#include "shell/DesktopTasks.h"
#include "shell/EditPage.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/PrintSettings.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int flood_code = 49;  // a free task code: the workers' stand-in body

void flood_body(const TaskRecord&) {
  // Spins for 50 microseconds instead of sleeping, so the thread that runs the task stays busy for
  // that long.
  const auto end = clock_type::now() + std::chrono::microseconds(50);
  while (clock_type::now() < end) {
  }
}

// Runs the event loop until done() or seconds pass.
bool loop_until(const std::function<bool()>& done, double seconds) {
  if (done()) return true;
  const auto limit = clock_type::now() + std::chrono::duration<double>(seconds);
  bool met = false;
  wxEventLoop loop;
  wxTimer timer;
  // The condition is polled once a millisecond while the loop keeps dispatching window events. It
  // is tested before the time limit, so a condition that comes true by the last tick still counts
  // as met.
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (done()) met = true;
    if (met || clock_type::now() > limit) loop.Exit();
  });
  timer.Start(1);
  loop.Run();
  return met;
}

void BM_ExposeToPaint(benchmark::State& state) {
  const bool flooded = state.range(0) != 0;
  auto* window = new wxw::MainWindow(wxw::DisplayArea{0, 0, 1000, 800}, "Varnoke8");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* book = new wxw::PageStack(window);
  global_data().notebook = book;
  sizer->Add(book, 1, wxEXPAND, 0);
  window->SetSizer(sizer);
  window->Show();
  const std::string path = "/tmp/expose_bench_" + std::to_string(getpid()) + ".pde";
  std::ifstream in(EXAMPLES_DIR "/poisson_square.pde");
  std::ofstream(path) << in.rdbuf();
  BString p;
  p.assign_text(path.c_str());
  PageItem* item = book->GUIcreatejob(p, PageItem::text_job, false, false);
  std::atomic<int64_t> painted{0};
  // The stamp is taken when the paint event arrives, before the editor draws. Skip passes the
  // event on, without which the editor's own paint handling would not run.
  item->editor->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
    painted = clock_type::now().time_since_epoch().count();
    e.Skip();
  });
  auto* cover = new wxFrame(nullptr, wxID_ANY, "cover", window->GetPosition(), window->GetSize());
  // The condition is never true, so this only dispatches events for half a second, letting the
  // first paints pass before any worker starts.
  loop_until([] { return false; }, 0.5);

  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  if (flooded)
    for (int w = 0; w < 8; ++w)
      workers.emplace_back([&] {
        while (!stop) {
          // The cap bounds the backlog to about 2000 x 50 microseconds, or 100 ms of work. Test
          // and push are separate steps, so workers that see 1999 together can overshoot it
          // slightly.
          if (task_list().count() < 2000)
            task_list().push(flood_code, nullptr, 0, nullptr, 0, nullptr, nullptr, 1);
          else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      });

  std::vector<double> ms;
  for (auto _ : state) {
    cover->Show();
    cover->Raise();
    loop_until([] { return false; }, 0.05);
    // Read after the 50 ms of event handling, so that paints caused by showing the cover are not
    // taken for the answer to hiding it.
    const int64_t before = painted;
    const auto t0 = clock_type::now();
    cover->Hide();
    const bool seen = loop_until([&] { return painted.load() != before; }, 3);
    // Uses the paint handler's stamp, as the loop notices a paint only at its next timer tick.
    // Without a paint the sample is the full wait, about 3 seconds, and it stays in the figures.
    const auto t1 = seen ? clock_type::time_point(clock_type::duration(painted.load())) : clock_type::now();
    const double elapsed = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(elapsed);
    ms.push_back(elapsed * 1000);
  }
  // The workers are joined before the queue is run, so none of them can push behind it.
  stop = true;
  for (std::thread& t : workers) t.join();
  task_list().run_all(gui_thread_index);
  std::sort(ms.begin(), ms.end());
  // With 60 samples, 0.5 picks index 30 and 0.95 index 57 of the sorted times; the min keeps a q
  // of 1 inside the array.
  auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p95_ms"] = at(0.95);
  state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
  cover->Destroy();
  book->closefile(item, true);
  window->Destroy();
  // A top-level window is deleted later, from the event loop, so the loop has to run here for the
  // deletion to happen.
  loop_until([] { return wxw::main_frame() == nullptr; }, 2);
  std::remove(path.c_str());
}

// Manual time counts only the span from hiding to paint, leaving out the settling time in each
// iteration.
BENCHMARK(BM_ExposeToPaint)->Arg(0)->Arg(1)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  config().auto_backup = 0;
  wxw::make_print_settings();
  wxw::make_fonts(false);
  wxw::install_desktop_tasks(task_list());
  task_list().set_handler(flood_code, flood_body);
  const int status = gui_bench::run_benchmarks(argc, argv);
  wxEntryCleanup();
  return status;
}
