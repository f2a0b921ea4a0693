// The plot-file viewer thread on fixture files, with a real plot panel: the load (panes of
// the first group shown, the debug file beside the file and gone at the end), back and next
// at the ends ("No More Plot Data"), last, select, navigation with an enlarged pane, a movie
// over 10 groups, Stop Movie after the next frame, swapped bytes, and the load failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "plot/PlotFileIndex.h"
#include "support/GuiLoop.h"
#include "support/LogCapture.h"
#include "support/PlotFileWrite.h"
#include "support/TempDir.h"
#include "problem/TaskList.h"
#include "view/PDEPanel.h"
#include "view/PlotTasks.h"
#include "view/ViewThread.h"

namespace {

using wxw::PDEPanel;
using wxw::ViewThread;

// Runs the event loop and the queued tasks (the viewer's panel work) until done holds.
bool pump_until(const std::function<bool()>& done) {
  return run_until([&] {
    task_list().run_all(0);
    return done();
  });
}

// Plot 3 only in groups 2, 5 and 6 of 10.
FixtureFile ten_groups() {
  return fixture_of(10, [](int g) {
    return g == 2 || g == 5 || g == 6 ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2};
  });
}

class ViewThreadTest : public testing::Test {
protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0), wxSize(1000, 800));
    panel_ = new PDEPanel(frame_, nullptr);
    wxw::install_plot_tasks(task_list());
    frame_->Show();
  }
  void TearDown() override {
    if (view_) finish();
    frame_->Destroy();
  }

  void open(const std::string& path) {
    ViewThread::Hooks hooks;
    hooks.message = [this](const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex_);
      messages_.push_back(text);
    };
    hooks.loaded = [this](const PlotFileIndex&) { loaded_ = true; };
    hooks.shown = [this](int g) {
      std::lock_guard<std::mutex> lock(mutex_);
      shown_.push_back(g);
    };
    hooks.closed = [this] { closed_ = true; };
    view_ = new ViewThread(path, panel_, hooks);
  }
  // Serves one command and waits until it is done.
  void serve(int code) {
    const int before = view_->served();
    view_->command(code);
    ASSERT_TRUE(pump_until([&] { return view_->served() > before; }));
  }
  void finish() {
    view_->command(ViewThread::close);
    pump_until([&] { return closed_.load(); });
    view_->wait();
    delete view_;
    view_ = nullptr;
  }
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> m = messages_;
    messages_.clear();
    return m;
  }
  std::vector<int> shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> s = shown_;
    shown_.clear();
    return s;
  }

  TempDir dir_;
  wxFrame* frame_ = nullptr;
  PDEPanel* panel_ = nullptr;
  ViewThread* view_ = nullptr;
  std::mutex mutex_;
  std::vector<std::string> messages_;
  std::vector<int> shown_;
  std::atomic<bool> loaded_{false}, closed_{false};
};

TEST_F(ViewThreadTest, LoadsAndSteps) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "native");
    FixtureFile f = ten_groups();
    f.swapped = swapped;
    write_plot_fixture(dir_.file("run.pg8"), f);
    loaded_ = false;
    closed_ = false;
    open(dir_.file("run.pg8"));
    EXPECT_EQ(view_->debug_path(), dir_.file("run_view_debug.txt"));
    EXPECT_TRUE(std::filesystem::exists(view_->debug_path()));
    serve(ViewThread::load);
    EXPECT_TRUE(loaded_);
    EXPECT_FALSE(view_->load_failed());
    EXPECT_EQ(view_->index().group_count(), 10);
    EXPECT_EQ(view_->current(), 1);
    EXPECT_EQ(panel_->pane_count(), 3);
    EXPECT_EQ(panel_->shown_count(), 2);
    EXPECT_EQ(shown(), std::vector<int>{1});
    EXPECT_TRUE(messages().empty());

    serve(ViewThread::back);
    EXPECT_EQ(view_->current(), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"No More Plot Data"});
    serve(ViewThread::next);
    EXPECT_EQ(view_->current(), 2);
    EXPECT_EQ(panel_->shown_count(), 3);
    serve(ViewThread::last);
    EXPECT_EQ(view_->current(), 10);
    serve(ViewThread::next);
    EXPECT_EQ(view_->current(), 10);
    EXPECT_EQ(messages(), std::vector<std::string>{"No More Plot Data"});
    view_->choose(4);
    serve(ViewThread::select);
    EXPECT_EQ(view_->current(), 4);
    EXPECT_EQ(view_->command_word(), ViewThread::idle);
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 10, 10, 4}));
    const std::string debug = view_->debug_path();
    finish();
    EXPECT_FALSE(std::filesystem::exists(debug));
  }
}

TEST_F(ViewThreadTest, EnlargedPaneVisitsItsGroups) {
  write_plot_fixture(dir_.file("big.pg8"), ten_groups());
  open(dir_.file("big.pg8"));
  serve(ViewThread::load);
  view_->choose(2);
  serve(ViewThread::select);
  panel_->GUIexplode(3);
  ASSERT_EQ(panel_->enlarged(), 3);
  shown();
  serve(ViewThread::next);
  EXPECT_EQ(view_->current(), 5);
  serve(ViewThread::next);
  EXPECT_EQ(view_->current(), 6);
  serve(ViewThread::next);
  EXPECT_EQ(view_->current(), 6);
  EXPECT_EQ(messages(), std::vector<std::string>{"No More Plot Data"});
  serve(ViewThread::restart);
  EXPECT_EQ(view_->current(), 2);
  serve(ViewThread::last);
  EXPECT_EQ(view_->current(), 6);
  EXPECT_EQ(panel_->enlarged(), 3);
  // A group without plot 3: shown whole, the enlargement ended.
  view_->choose(4);
  serve(ViewThread::select);
  EXPECT_EQ(view_->current(), 4);
  EXPECT_LT(panel_->enlarged(), 0);
  EXPECT_EQ(panel_->shown_count(), 2);
}

TEST_F(ViewThreadTest, MovieAndStopMovie) {
  write_plot_fixture(dir_.file("m.pg8"), fixture_of(10, [](int) { return std::vector<int>{1}; }));
  open(dir_.file("m.pg8"));
  serve(ViewThread::load);
  shown();
  view_->set_delay(1);
  serve(ViewThread::movie);
  EXPECT_EQ(shown(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(view_->command_word(), ViewThread::idle);

  serve(ViewThread::restart);
  shown();
  view_->set_delay(400);
  const int before = view_->served();
  view_->command(ViewThread::movie);
  ASSERT_TRUE(pump_until([&] {
    std::lock_guard<std::mutex> lock(mutex_);
    return !shown_.empty();
  }));
  view_->stop_movie();  // during the pause after frame 2
  ASSERT_TRUE(pump_until([&] { return view_->served() >= before + 1; }));
  EXPECT_EQ(shown(), (std::vector<int>{2, 3}));
  EXPECT_EQ(view_->current(), 3);
  ViewThread::set_delay(ViewThread::default_delay_ms);
}

TEST_F(ViewThreadTest, LoadFailures) {
  struct Case {
    std::string name, bytes;
    std::string message;
  };
  FixtureFile old = ten_groups();
  old.identity = "Varnoke 7.00";
  write_plot_fixture(dir_.file("old.pg8"), old);
  FixtureFile none = ten_groups();
  none.groups.clear();
  write_plot_fixture(dir_.file("none.pg8"), none);
  TempDir::write_file(dir_.file("empty.pg8"), "");
  const std::vector<Case> cases = {
      {"missing.pg8", "", "Can't open file " + dir_.file("missing.pg8")},
      {"empty.pg8", "", "Empty Plot File"},
      {"old.pg8", "", "Internal version tag (7) does not match file extension (8)."},
      {"none.pg8", "", "Empty Plot File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closed_ = false;
    LogCapture quiet;
    open(dir_.file(c.name));
    serve(ViewThread::load);
    EXPECT_TRUE(view_->load_failed());
    EXPECT_EQ(view_->command_word(), ViewThread::close);
    const std::vector<std::string> m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], c.message);
    finish();
  }
}

}  // namespace
