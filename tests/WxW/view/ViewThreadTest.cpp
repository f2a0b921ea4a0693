// The plot-file viewer thread on fixture files, with a real plot panel: the load (panes of
// the first group shown, the debug file beside the file and gone at the end), back and next
// at the ends ("No More Plot Data"), last, select, navigation with an enlarged pane, a movie
// over 10 groups, Stop Movie after the next frame, swapped bytes, and the load failures; the
// side panel's status lines and gauge, a paused and stopped indexing pass, a movie export, and
// the run's initial mesh in the side panel's Mesh pane, whose 3D picture the pane's rotation
// turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "base/GlobalData.h"
#include "draw/Drawing.h"
#include "draw/DrawOps.h"
#include "draw/PageList.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "plot/InitialMesh.h"
#include "plot/PlotFileIndex.h"
#include "support/DrawTexts.h"
#include "support/DrawWords.h"
#include "support/GriddedScript.h"
#include "support/GuiLoop.h"
#include "support/LogCapture.h"
#include "support/PlotFileWrite.h"
#include "support/TempDir.h"
#include "support/TransferRod.h"
#include "support/TransferSquare.h"
#include "problem/TaskList.h"
#include "status/ProgressGauge.h"
#include "status/SidePanelWindow.h"
#include "status/StatusTasks.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"
#include "view/PlotTasks.h"
#include "view/RotateControls.h"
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
    side_ = new wxw::SidePanelWindow(frame_, 180);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(panel_, 1, wxEXPAND);
    sizer->Add(side_, 0, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->Layout();
    wxw::install_plot_tasks(task_list());
    wxw::install_status_tasks(task_list());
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
    if (with_side_) view_->set_side_panel(side_);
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
  wxw::SidePanelWindow* side_ = nullptr;
  bool with_side_ = false;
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

// The side panel's lines, as (label, value) rows.
std::vector<std::pair<std::string, std::string>> rows_of(wxw::SidePanelWindow* side) {
  StatusLines& lines = side->lines();
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 1; i <= lines.count(); ++i) rows.emplace_back(lines.label(i), lines.value(i));
  return rows;
}

TEST_F(ViewThreadTest, StatusLinesOfTheShownGroup) {
  struct Case {
    const char* name;
    bool time_dependent;
    int stages, modes;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {"steady", false, 0, 0, {"steady", "GRID", "NODES", "CELLS", "RMS Error"}},
      {"timed", true, 0, 0, {"timed", "GRID", "STEP", "TIME", "NODES", "CELLS", "RMS Error"}},
      {"staged", false, 3, 4, {"staged", "STAGE", "GRID", "MODES", "NODES", "CELLS", "RMS Error"}},
  };
  with_side_ = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureFile f = fixture_of(3, [](int) { return std::vector<int>{1}; });
    f.time_dependent = c.time_dependent;
    f.stages = c.stages;
    f.modes = c.modes;
    for (int g = 1; g <= 3; ++g) {
      FixtureGroup& group = f.groups[static_cast<size_t>(g - 1)];
      group.stage = c.stages > 0 ? g : 0;
      group.grid = g + 1;
      group.nodes = 100 * g;
      group.cells = 10 * g;
      group.rms = 0.25 * g;
    }
    const std::string path = dir_.file(std::string(c.name) + ".pg8");
    write_plot_fixture(path, f);
    closed_ = false;
    open(path);
    serve(ViewThread::load);
    serve(ViewThread::next);
    const auto rows = rows_of(side_);
    ASSERT_EQ(rows.size(), c.labels.size());
    std::map<std::string, std::string> value;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].first, c.labels[i]);
      value[rows[i].first] = rows[i].second;
    }
    EXPECT_EQ(value[c.name], "");
    EXPECT_EQ(value["GRID"], "3");
    EXPECT_EQ(value["NODES"], "200");
    EXPECT_EQ(value["CELLS"], "20");
    EXPECT_DOUBLE_EQ(std::stod(value["RMS Error"]), 0.5);
    if (c.time_dependent) {
      EXPECT_EQ(value["STEP"], "2");
      EXPECT_DOUBLE_EQ(std::stod(value["TIME"]), 1.0);
    }
    if (c.stages) {
      EXPECT_EQ(value["STAGE"], "2");
      EXPECT_EQ(value["MODES"], "4");
    }
    // The gauge ran once in percent mode over the indexing pass and is idle again.
    EXPECT_EQ(view_->progress().starts.load(), 1);
    EXPECT_EQ(view_->progress().updates.load(), 3);
    EXPECT_TRUE(side_->gauge()->state().percent_mode);
    EXPECT_EQ(side_->gauge()->state().maximum.load(), 0);
    finish();
  }
}

// The stop word set to 1 (the Pause question open) holds the indexing pass after the group
// it read; 4 then ends the pass with the groups read so far, which are shown.
TEST_F(ViewThreadTest, PausedPassStopsWithTheGroupsRead) {
  with_side_ = true;
  write_plot_fixture(dir_.file("long.pg8"), ten_groups());
  open(dir_.file("long.pg8"));
  view_->set_stop(1);
  const int before = view_->served();
  view_->command(ViewThread::load);
  ASSERT_TRUE(pump_until([&] { return view_->progress().updates.load() >= 1; }));
  // Held: no further group is read while the word is 1.
  run_until([] { return false; }, 0.3);
  EXPECT_EQ(view_->progress().updates.load(), 1);
  EXPECT_EQ(side_->gauge()->state().label, "Reading...");
  EXPECT_EQ(view_->command_word(), ViewThread::load);
  view_->set_stop(4);
  ASSERT_TRUE(pump_until([&] { return view_->served() > before; }));
  EXPECT_EQ(view_->index().group_count(), 1);
  EXPECT_EQ(view_->current(), 1);
  EXPECT_EQ(view_->stop_word(), 0);
  EXPECT_FALSE(view_->load_failed());
}

// Export Movie: with pane 1 enlarged every frame after the first is written under the base
// name and the pane's sequence suffix; the export flag ends with the movie.
TEST_F(ViewThreadTest, ExportMovieWritesEveryFrame) {
  FixtureFile f = fixture_of(4, [](int) { return std::vector<int>{1}; });
  for (int g = 1; g <= 4; ++g) {
    FixturePlot& plot = f.groups[static_cast<size_t>(g - 1)].plots[0];
    plot.map[0] = 0;
    plot.map[1] = 0;
    plot.map[2] = g;
  }
  write_plot_fixture(dir_.file("movie.pg8"), f);
  open(dir_.file("movie.pg8"));
  serve(ViewThread::load);
  panel_->GUIexplode(1);
  ASSERT_EQ(panel_->enlarged(), 1);
  ASSERT_TRUE(pump_until([] { return true; }));
  ViewThread::set_delay(1);
  const std::string base = dir_.file("frame");
  const int before = view_->served();
  EXPECT_EQ(view_->movie_start(), 0u);
  const uint32_t armed = GlobalData::elapsed_ms(0);
  view_->export_movie(base, 4, 128, 0);
  // The start clock is taken when the export is armed.
  EXPECT_GE(view_->movie_start(), armed);
  EXPECT_LE(view_->movie_start(), GlobalData::elapsed_ms(0));
  ASSERT_TRUE(pump_until([&] { return view_->served() > before; }));
  ViewThread::set_delay(ViewThread::default_delay_ms);
  EXPECT_FALSE(view_->exporting());
  EXPECT_EQ(view_->current(), 4);
  // Frames 2, 3, 4 and 4 shown again (the same file); the first frame is the caller's.
  EXPECT_FALSE(std::filesystem::exists(base + "_001.png"));
  for (int g = 2; g <= 4; ++g) {
    const std::string frame = base + "_00" + std::to_string(g) + ".png";
    EXPECT_TRUE(std::filesystem::exists(frame)) << frame;
    if (std::filesystem::exists(frame)) {
      EXPECT_GT(std::filesystem::file_size(frame), 100u);
    }
  }
}

// The Mesh pane of a viewed file shows the run's "<name>_initialmesh.xfr" beside it: every
// side of a 2D mesh, the message of a line mesh, of a missing file (the plots load all the
// same) and of a damaged file, whose reason goes to the viewer's debug file.
TEST_F(ViewThreadTest, MeshPaneShowsTheInitialMeshBesideTheFile) {
  TransferSquare square(1, 1, 4);
  const std::string square_text = square.write("sq.xfr", false);
  TransferRod rod;
  const std::string rod_text = rod.write("rod.xfr");
  struct Case {
    const char* name;
    std::string mesh;  // the mesh file's text ("" none)
    std::vector<std::string> texts;
    int sides;
  };
  const std::vector<Case> cases = {
      {"plane", square_text, {}, 3 * 16 + 2 * 4},
      {"line", rod_text, {InitialMesh::line_mesh}, 0},
      {"bare", "", {InitialMesh::not_found}, 0},
      {"damaged", square_text.substr(0, square_text.size() / 3), {InitialMesh::read_error}, 0},
  };
  with_side_ = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(std::string(c.name) + ".pg8");
    write_plot_fixture(path, ten_groups());
    if (!c.mesh.empty()) TempDir::write_file(InitialMesh::file_name(dir_.path() + "/", c.name), c.mesh);
    closed_ = false;
    open(path);
    serve(ViewThread::load);
    EXPECT_FALSE(view_->load_failed());
    EXPECT_EQ(view_->index().group_count(), 10);
    EXPECT_EQ(view_->current(), 1);
    const Drawing& drawing = side_->mesh_drawing();
    ASSERT_NE(drawing.page, nullptr);
    const DrawList& shown = *drawing.page->data_list;
    const std::vector<std::string> texts = shown_texts(shown);
    if (c.texts.empty()) {
      for (const char* m : {InitialMesh::line_mesh, InitialMesh::not_found, InitialMesh::read_error})
        EXPECT_EQ(std::find(texts.begin(), texts.end(), m), texts.end()) << m;
    } else {
      EXPECT_EQ(texts, c.texts);
    }
    const std::vector<DrawOpWords> ops = decode_ops(display_words(shown));
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [](const DrawOpWords& o) { return o.op == DLdraw; }), c.sides);
    if (std::string(c.name) == "damaged") {
      const std::string debug = TempDir::read_file(view_->debug_path());
      EXPECT_NE(debug.find("Mesh File Read Error\nInvalid Transfer File"), std::string::npos) << debug;
      EXPECT_NE(debug.find("(line "), std::string::npos) << debug;
    }
    finish();
  }
}

// The mesh of a layered box written as the grid stage dumps it: a unit square with an inner
// square as region 2, from z = 0 to 1.
std::string layered_box_mesh(TempDir& dir) {
  GriddedScript job(
      "COORDINATES CARTESIAN3\nSELECT NGRID=3\nVARIABLES u\nEQUATIONS u: div(grad(u)) + 4 = 0\n"
      "EXTRUSION z = 0, 1\nBOUNDARIES\nSURFACE 1 VALUE(u)=0\n"
      "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
      "REGION 2 START(0.3,0.3) LINE TO (0.7,0.3) TO (0.7,0.7) TO (0.3,0.7) TO CLOSE\nEND",
      1);
  if (!job.parse.empty()) return "";
  LogCapture quiet(true);
  if (job.grid() != PDEGridded) return "";
  return job.write(dir, "box_mesh.xfr");
}

// A viewed file whose run was 3D: its Mesh pane shows the mesh's faces, rotatable; Rotate
// starts the side panel's rotation controls at the mesh's viewpoint, and turning them draws
// the mesh again from the new angles, exactly as the mesh drawn alone from them; Close puts
// the Mesh pane back. A 2D mesh's pane is not rotatable, and Rotate leaves it alone.
TEST_F(ViewThreadTest, SolidInitialMeshTurnsWithTheMeshPanesRotation) {
  const std::string solid = layered_box_mesh(dir_);
  ASSERT_FALSE(solid.empty());
  TransferSquare square(1, 1, 4);
  const std::string plane = square.write("sq.xfr", false);
  wxw::PlotPane* pane = side_->mesh_pane();
  wxw::RotateControls* controls = side_->rotation_controls();
  // As the view page joins them.
  panel_->set_mesh_pane(pane);
  panel_->rotation_controls = controls;
  with_side_ = true;
  auto fills = [](const Drawing& d) {
    const std::vector<DrawOpWords> ops = decode_ops(display_words(*d.page->data_list));
    return std::count_if(ops.begin(), ops.end(), [](const DrawOpWords& o) { return o.op == DLpolyfill; });
  };
  for (const char* name : {"plane", "solid"}) {
    SCOPED_TRACE(name);
    const bool is_solid = std::string(name) == "solid";
    const std::string path = dir_.file(std::string(name) + ".pg8");
    write_plot_fixture(path, ten_groups());
    TempDir::write_file(InitialMesh::file_name(dir_.path() + "/", name), is_solid ? solid : plane);
    closed_ = false;
    open(path);
    EXPECT_EQ(panel_->viewer, view_);
    serve(ViewThread::load);
    ASSERT_EQ(view_->initial_mesh().outcome(), InitialMesh::loaded) << view_->initial_mesh().reason();
    const Drawing& drawing = side_->mesh_drawing();
    ASSERT_NE(drawing.page, nullptr);
    EXPECT_EQ(pane->rotatable, is_solid);
    if (!is_solid) {
      panel_->rotate(pane);
      EXPECT_EQ(panel_->rotated, nullptr);
      EXPECT_EQ(controls->rotating, 0);
      finish();
      EXPECT_EQ(panel_->viewer, nullptr);
      continue;
    }
    EXPECT_EQ(pane->display_mode, InitialMesh::solid_mode);
    const auto faces = fills(drawing);
    EXPECT_GT(faces, 0);
    const std::vector<uint32_t> before = display_words(*drawing.page->data_list);
    // Rotate: the controls serve the Mesh pane from the mesh's own viewpoint.
    Viewpoint& view = view_->mesh_viewpoint();
    panel_->rotate(pane);
    EXPECT_EQ(panel_->rotated, pane);
    EXPECT_EQ(controls->rotating, 1);
    EXPECT_EQ(pane->viewpoint, &view);
    EXPECT_FALSE(pane->IsShown());
    EXPECT_EQ(controls->polar(), static_cast<int>(std::lround(view.theta * 180 / M_PI)));
    // The controls' angles turn the picture.
    pane->apply_rotation(40, 120);
    EXPECT_NEAR(view.theta, 40 * M_PI / 180, 1e-12);
    EXPECT_NEAR(view.phi, 120 * M_PI / 180, 1e-12);
    const std::vector<uint32_t> turned = display_words(*drawing.page->data_list);
    EXPECT_NE(turned, before);
    EXPECT_EQ(fills(drawing), faces);
    // The same mesh drawn alone from those angles gives the same picture.
    InitialMesh alone;
    ASSERT_EQ(alone.load(InitialMesh::file_name(dir_.path() + "/", name)), InitialMesh::loaded);
    alone.viewpoint().set_angles(3, 40, 120);
    Drawing reference;
    reference.style = drawing.style;
    alone.draw(reference);
    EXPECT_EQ(display_words(*reference.page->data_list), turned);
    controls->cancel();
    EXPECT_EQ(panel_->rotated, nullptr);
    EXPECT_EQ(controls->rotating, 0);
    EXPECT_TRUE(pane->IsShown());
    finish();
    EXPECT_EQ(panel_->viewer, nullptr);
  }
  panel_->set_mesh_pane(nullptr);
  panel_->rotation_controls = nullptr;
}

}  // namespace
