// The plot passes: interval throttling, group layout, recording of groups, errors of the
// listed kinds, guards released on errors, exports mode by mode, the eigenmode plot and
// monitor passes (a failing REPORT among them) and the status line.
#include "plot/DoPlot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/GlobalData.h"
#include "eval/EvaluatorPool.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "expr/TreeOp.h"
#include "plot/DataExport.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "plot/PlotPanel.h"
#include "plot/SummaryPlot.h"
#include "problem/FrontEnd.h"
#include "problem/FrontEndCalls.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"
#include "text/BFile.h"

namespace {

uint32_t fake_now = 1000;
uint32_t fake_clock() { return fake_now; }

// A plot kind that only notes its frames (and may fail while drawing).
class NotingPlot : public Plot {
public:
  NotingPlot(int kind, PDEData* problem, std::vector<std::string>* log) : log_(log) {
    Plot_init(kind, problem);
  }
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override {
    if (fail) Exec_Error("draw failed");
    if (new_frame) ++sequence;
    log_->push_back(std::to_string(plot_index) + ":" + std::to_string(new_frame) + ":" +
                    std::to_string(problem->current_mode) + (eval && eval2 ? "" : " no evaluators"));
  }
  bool fail = false;

private:
  std::vector<std::string>* log_;
};

struct PassFixture : ::testing::Test {
  PDEData problem;
  std::vector<std::string> frames;
  BFile stream;
  void SetUp() override {
    DoPlot::clock = &fake_clock;
    fake_now = 1000;
    clear_front_end_calls();
    dialog_texts().clear();
    make_plot_lists(&problem);
    stream.create_memory(1 << 16);
    problem.plot_stream = &stream;
  }
  void TearDown() override { DoPlot::clock = &GlobalData::clock_ms; }
  NotingPlot* add(int kind) {
    auto* plot = new NotingPlot(kind, &problem, &frames);
    plot->plot_index = static_cast<int16_t>(Plot::push(*problem.plot_list, plot));
    plot->record_id = plot->plot_index;
    return plot;
  }
  static LVector list_of(std::initializer_list<int> items) {
    LVector list;
    for (int i : items) list.push(i);
    return list;
  }
  int pool_top() { return ThreadWorkspace::of_thread(-1).pool->top; }
  // A pane menu on another thread: takes the plot lock, lets it go 50 ms later; returns once
  // the lock is held.
  std::thread hold_plot_lock(std::atomic<bool>& held, std::atomic<bool>& released) {
    std::thread menu([&] {
      problem.plot_lock.lock("pane menu", 1);
      held = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      released = true;
      problem.plot_lock.unlock("pane menu");
    });
    while (!held) std::this_thread::yield();
    return menu;
  }
};

TEST_F(PassFixture, EmptyMonitorListReturnsAtOnceWithoutTheLock) {
  problem.plot_lock.lock("elsewhere", 0);  // a held lock would make the pass wait
  EXPECT_EQ(DoPlot::show_monitors(problem, LVector(), 0), 0);
  problem.plot_lock.unlock("elsewhere");
  EXPECT_TRUE(front_end_calls().empty());
}

// A pass that finds the plot lock held (a pane menu of the desktop) shows "Wait for Plot Action"
// with its plot count on the gauge and draws once the lock is free; a free lock shows no
// wait, and the console waits without a label.
TEST_F(PassFixture, AHeldPlotLockShowsTheWaitOnTheGauge) {
  add(6);
  add(8);
  const LVector list = list_of({1, 2});
  for (const bool console : {false, true}) {
    problem.console = console;
    const int starts = problem.progress.starts.load();
    std::atomic<bool> held{false}, released{false};
    std::thread menu = hold_plot_lock(held, released);
    // The pass's try fails while the menu holds the lock; it then waits for it.
    DoPlot::show_plots(problem, list);
    menu.join();
    EXPECT_TRUE(released) << "the pass drew only after the menu let go";
    const int waits = console ? 0 : 1;
    // One start for the wait (desktop only), one for the plot meshes ("Plots").
    EXPECT_EQ(problem.progress.starts.load() - starts, waits + 1) << (console ? "console" : "desktop");
  }
  problem.console = false;
  const int starts = problem.progress.starts.load();
  DoPlot::show_monitors(problem, list, 0);
  EXPECT_EQ(problem.progress.starts.load() - starts, 1) << "a free lock is taken without a wait";
}

TEST_F(PassFixture, TheWaitLabelAndCountReachTheGauge) {
  add(6);
  const LVector list = list_of({1});
  std::atomic<bool> held{false}, released{false};
  std::thread menu = hold_plot_lock(held, released);
  // The plot mesh list starts its own run after the wait: the wait's label is seen in the
  // gauge's calls of a bound panel.
  int panel = 0;
  problem.progress.panel = &panel;
  side_panel_calls().clear();
  DoPlot::show_monitors(problem, list, 0);
  menu.join();
  problem.progress.panel = nullptr;
  ASSERT_FALSE(side_panel_calls().empty());
  EXPECT_EQ(side_panel_calls().front(), "progress 1 Wait for Plot Action 2");
}

TEST_F(PassFixture, MonitorIntervalHoldsBackUnlessBusymonitor) {
  add(6);
  LVector list = list_of({1});
  EXPECT_EQ(DoPlot::show_monitors(problem, list, 50), 0);  // the first pass is never held
  EXPECT_EQ(frames.size(), 1u);
  fake_now += 10;
  EXPECT_EQ(DoPlot::show_monitors(problem, list, 50), 0);
  EXPECT_EQ(frames.size(), 1u);
  problem.settings.BUSYMON = 1;
  EXPECT_EQ(DoPlot::show_monitors(problem, list, 50), 0);
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], "1:0:0");  // monitors do not start new frames without HARDMONITOR
  EXPECT_EQ(stream.memory_length(), 0);  // nor are they recorded
}

TEST_F(PassFixture, SteadyPassesSwitchGroupsAndTimeDependentShowsAllOnce) {
  add(6);
  LVector list = list_of({1});
  DoPlot::show_monitors(problem, list, 0);
  DoPlot::show_plots(problem, list);
  DoPlot::show_monitors(problem, list, 0);
  DoPlot::show_monitors(problem, list, 0);
  EXPECT_EQ(front_end_calls(),
            (std::vector<std::string>{"displayplotgroup 1", "displayplotgroup 0",
                                      "displayplotgroup 1"}));
  PDEData timed;
  make_plot_lists(&timed);
  timed.time_dependent = 1;
  Plot::push(*timed.plot_list, new NotingPlot(6, &timed, &frames));
  clear_front_end_calls();
  DoPlot::show_monitors(timed, list, 0);
  DoPlot::show_plots(timed, list);
  EXPECT_EQ(front_end_calls(), std::vector<std::string>{"displayall"});
}

TEST_F(PassFixture, PlotGroupIsRecordedAfterEveryFrameAndHardMonitorsToo) {
  add(6);
  add(1);
  LVector list = list_of({1, 2});
  problem.settings.PAUSEPLOTS = 1;
  problem.problem_name = "heat";
  DoPlot::show_plots(problem, list);
  EXPECT_EQ(frames, (std::vector<std::string>{"1:1:0", "2:1:0"}));
  EXPECT_EQ(dialog_texts(), std::vector<std::string>{"askok heat: Pause"});
  // The group: header (40 bytes), two untitled records (identity, empty title, kind, four
  // empty lists), the end word.
  const int record = 8 + 2 + 4 + 4 * 12;
  EXPECT_EQ(stream.memory_length(), 40 + 2 * record + 2);
  const uint8_t* bytes = stream.memory_bytes();
  EXPECT_EQ(bytes[40], 1);           // the first record's number
  EXPECT_EQ(bytes[40 + record], 2);  // then the second's
  EXPECT_EQ(bytes[40 + 2 * record] | bytes[41 + 2 * record], 0);

  problem.settings.HARDMONITOR = 1;
  int before = stream.memory_length();
  DoPlot::show_monitors(problem, list, 0);
  EXPECT_EQ(frames[2], "1:1:0");
  EXPECT_EQ(stream.memory_length() - before, 40 + 2 * record + 2);
}

TEST_F(PassFixture, FailedFrameLeavesLockFreePoolFullAndNoGroup) {
  add(6);
  NotingPlot* bad = add(6);
  bad->fail = true;
  int top = pool_top();
  EXPECT_EQ(raised([&] { DoPlot::show_plots(problem, list_of({1, 2})); }),
            "Error: draw failed\n");
  EXPECT_EQ(frames.size(), 1u);  // the frame drawn before stays drawn
  EXPECT_EQ(stream.memory_length(), 0);
  EXPECT_EQ(pool_top(), top);
  EXPECT_TRUE(problem.plot_lock.trylock("test", 0));
  problem.plot_lock.unlock("test");
}

TEST_F(PassFixture, ExportsAndImpossibleKindsInPlotLists) {
  for (int kind : {13, 15, 19}) {
    PDEData p;
    make_plot_lists(&p);
    auto* plot = new NotingPlot(kind, &p, &frames);
    plot->position = TextLoc(nullptr, 14, 3, 14, 8);
    Plot::push(*p.plot_list, plot);
    EXPECT_EQ(raised([&] { DoPlot::show_plots(p, list_of({1})); }),
              "category 100: Line 14 Col 3: Export in plotlist")
        << kind;
  }
  add(9);
  EXPECT_EQ(raised([&] { DoPlot::show_plots(problem, list_of({1})); }),
            "Error: Plot type not handled in Show_Plots!\n");
}

TEST_F(PassFixture, EigenExportsRunModeByModeAndCopiesContinueTheirSource) {
  problem.eigenvalue_problem = 1;
  problem.eigen_real = {0, 1, 2};
  NotingPlot* first = add(15);
  first->mode = 1;
  first->sequence = 4;
  first->file_name.assign_text("heat_01.tbl");
  NotingPlot* copy = add(15);
  copy->mode = 2;
  copy->source = first;
  NotingPlot* other = add(15);
  other->mode = 1;
  DoPlot::do_exports(problem, list_of({2, 3, 1}));
  EXPECT_EQ(frames, (std::vector<std::string>{"3:1:1", "1:1:1", "2:1:2"}));
  EXPECT_STREQ(copy->file_name.c_str(), "heat_01.tbl");
  EXPECT_EQ(copy->sequence, 6);   // continued from the source's 5
  EXPECT_EQ(first->sequence, 6);  // and handed back
  EXPECT_EQ(stream.memory_length(), 0);
}

// An eigenvalue run of two modes (the subspace holds three) with plots of mode 1, of mode 2
// and of no mode.
struct EigenPassFixture : PassFixture {
  void SetUp() override {
    PassFixture::SetUp();
    problem.eigenvalue_problem = 1;
    problem.settings.MODES = 2;
    problem.eigen_real = {0, 0.5, 3, 9};
    problem.eigu.reset(new SolutionSetList);
    problem.eigu->create(3);
    add(6)->mode = 1;
    add(6)->mode = 2;
    add(10)->mode = 0;
  }
  bool recorded(const char* text) {
    const std::string bytes(reinterpret_cast<const char*>(stream.memory_bytes()),
                            static_cast<size_t>(stream.memory_length()));
    return bytes.find(text) != std::string::npos;
  }
};

// Each mode's plots on that mode, the plots of no mode last, still on the last mode; the
// group holds the eigenvalue page first and every frame, and the pass leaves mode 1 current.
TEST_F(EigenPassFixture, ThePlotPassDrawsModeByModeAndRecordsThePageFirst) {
  for (int i : {1, 2, 3}) problem.plots.push(i);
  problem.current_mode = 0;
  DoPlot::show_eig_plots(problem);
  EXPECT_EQ(frames, (std::vector<std::string>{"1:1:1", "2:1:2", "3:1:2"}));
  EXPECT_EQ(problem.current_mode, 1);
  ASSERT_GT(stream.memory_length(), 40);
  EXPECT_TRUE(recorded("Eigenvalues:"));
  EXPECT_EQ(stream.memory_bytes()[40], 1);  // the page is the group's first record
  EXPECT_TRUE(problem.plot_lock.trylock("test", 0));
  problem.plot_lock.unlock("test");
}

// The monitor pass runs the same mode loop without new frames (with them under
// HARDMONITOR) and is never recorded; with no monitors it does nothing.
TEST_F(EigenPassFixture, TheMonitorPassRunsTheModeLoopAndIsNeverRecorded) {
  DoPlot::show_eig_monitors(problem);
  EXPECT_TRUE(frames.empty());
  for (int i : {3, 2, 1}) problem.monitors.push(i);
  DoPlot::show_eig_monitors(problem);
  EXPECT_EQ(frames, (std::vector<std::string>{"1:0:1", "2:0:2", "3:0:2"}));
  problem.settings.HARDMONITOR = 1;
  frames.clear();
  DoPlot::show_eig_monitors(problem);
  EXPECT_EQ(frames, (std::vector<std::string>{"1:1:1", "2:1:2", "3:1:2"}));
  EXPECT_EQ(problem.current_mode, 1);
  EXPECT_EQ(stream.memory_length(), 0);
}

// A REPORT of the page that fails ends the pass with its error: no frame drawn, no group,
// the lock free, the evaluators back and the summary's file (opened first) closed.
TEST_F(EigenPassFixture, AFailingReportEndsThePassAndHoldsNothing) {
  TempDir dir;
  problem.output_folder.assign_text((dir.path() + "/").c_str());
  problem.problem_name = "modes";
  for (int i : {1, 2, 3}) problem.plots.push(i);
  auto* summary = new SummaryPlot(kind_summary, &problem);
  summary->export_ = 1;
  summary->report_names.push_text("bad");
  summary->report_values.push();
  summary->report_values[1].push(tb::un(treeop::asinop, tb::num(2)));
  problem.modal_summary.reset(summary);
  const int top = pool_top();
  EXPECT_EQ(raised([&] { DoPlot::show_eig_plots(problem); }), "Error: ASIN Argument Out of Range (2)\n");
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(stream.memory_length(), 0);
  EXPECT_EQ(pool_top(), top);  // every evaluator back
  EXPECT_FALSE(summary->text_output.is_open());
  EXPECT_EQ(access(dir.file("modes.p00").c_str(), F_OK), 0);  // opened, then finished by its guard
  EXPECT_TRUE(problem.plot_lock.trylock("test", 0));
  problem.plot_lock.unlock("test");
}

TEST_F(PassFixture, MeshListSharesBasesAndCountsTheGauge) {
  PlotBase shared(&problem, 7), other(&problem, 9), valid(&problem, 11);
  valid.pvalid = 1;
  NotingPlot* a = add(6);
  NotingPlot* b = add(8);
  NotingPlot* c = add(1);
  NotingPlot* d = add(6);
  NotingPlot* e = add(10);  // histories need no plot mesh
  a->plotbase = &shared;
  b->plotbase = &shared;
  c->plotbase = &other;
  d->plotbase = &valid;
  e->plotbase = &other;
  DoPlot::get_mesh_list(problem, list_of({1, 2, 3, 4, 5}), "Plots", nullptr);
  ASSERT_EQ(problem.mesh_bases.length, 2);
  EXPECT_EQ(problem.mesh_bases[1], 7);
  EXPECT_EQ(problem.mesh_bases[2], 9);
  EXPECT_EQ(problem.mesh_dims[1], 2);
  EXPECT_EQ(problem.mesh_dims[2], 1);
  ASSERT_EQ(problem.mesh_base_plots[1].length, 2);
  EXPECT_EQ(problem.mesh_base_plots[1][1], 1);
  EXPECT_EQ(problem.mesh_base_plots[1][2], 2);
  EXPECT_EQ(problem.mesh_base_plots[2].length, 1);
  EXPECT_EQ(problem.progress.label, "Plots");
  EXPECT_EQ(problem.progress.maximum, 2 + 5);
  for (NotingPlot* p : {a, b, c, d, e}) p->plotbase = nullptr;
}

TEST_F(PassFixture, StatusLines) {
  problem.problem_name = "heat";
  problem.grid = 3;
  problem.rms_error = 0.00125;
  BString text, work;
  DoPlot::status_line(problem, text, work);
  EXPECT_STREQ(text.c_str(), "heat:  Grid#3  P0  Nodes=0 Cells=0 RMS Err= 0.0013");
  problem.time_dependent = 1;
  problem.cycle = 12;
  problem.time = 0.5;
  problem.dt_try = 0.025;
  DoPlot::status_line(problem, text, work);
  EXPECT_STREQ(text.c_str(),
               "heat:  Cycle=12  Time= 0.5000  dt= 0.0250  P0  Nodes=0 Cells=0 RMS Err= 0.0013");
}

}  // namespace
