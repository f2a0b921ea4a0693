// The rotation of a pane that shows a mesh-debug picture (view kinds 1, 3 and 4): the panel's
// drawer draws its last picture again at the angles the rotation set, and nothing is logged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ProgramLog.h"
#include "draw/Drawing.h"
#include "draw/PageList.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "mesh/CompMesh.h"
#include "mesh/DebugMesh.h"
#include "problem/PDEData.h"
#include "support/CompMeshTets.h"
#include "support/DrawWords.h"
#include "support/PlotPanelFrame.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"

namespace {

class DebugRotationTest : public PlotPanelFrame {
protected:
  void SetUp() override {
    PlotPanelFrame::SetUp();
    style_.init(0, 0, 3, 1);
    pane_ = panel_->getplot(1);
    drawing_ = std::make_unique<Drawing>(pane_, &style_);
    view_.theta = 1;
    view_.phi = 0.5;
    view_.distance = 3;
    pane_->viewpoint = &view_;
    pde_.quiet = true;
    mesh_ = std::make_unique<CompMesh>(&pde_);
    fill_leg_ring(*mesh_, 6);
  }
  void TearDown() override {
    pane_->viewpoint = nullptr;
    panel_->debug_mesh()->bind(nullptr, nullptr);
    panel_->debug_mesh()->reset();
    drawing_.reset();
    PlotPanelFrame::TearDown();
  }
  // The words of the pane's shown Data list.
  std::vector<uint32_t> shown() const { return display_words(*drawing_->page->data_list); }

  PlotStyle style_;
  wxw::PlotPane* pane_ = nullptr;
  std::unique_ptr<Drawing> drawing_;
  Viewpoint view_;
  PDEData pde_;
  std::unique_ptr<CompMesh> mesh_;
};

TEST_F(DebugRotationTest, ThePanelMakesOneDrawerThatStartsUnbound) {
  DebugMesh* drawer = panel_->debug_mesh();
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->canvas, nullptr);
  EXPECT_EQ(drawer->viewpoint, nullptr);
  EXPECT_EQ(drawer->type, 0);
  EXPECT_EQ(panel_->debug_mesh(), drawer);
}

TEST_F(DebugRotationTest, EachDebugKindIsDrawnAgainAtTheRotatedAngles) {
  struct Case {
    const char* name;
    int kind;  // the window mode the picture leaves on the pane
    std::function<void(DebugMesh&, CoreMesh&)> draw;
  };
  const std::vector<Case> cases = {
      {"node star (last recorded picture)", 1,
       [](DebugMesh& d, CoreMesh& m) { d.show_node_star(&m, 1, "star", false, 0.5); }},
      {"listed nodes", 3,
       [](DebugMesh& d, CoreMesh& m) {
         d.mesh = &m;
         d.meshnodes.length = 0;
         d.meshnodes.push(1);
         d.meshnodes.push(3);
         d.connect = 1;
         d.scale = 0.75;
         d.show_nodes();
       }},
      {"whole mesh", 4,
       [](DebugMesh& d, CoreMesh& m) {
         d.mesh = &m;
         d.show_whole();
       }},
  };
  DebugMesh& drawer = *panel_->debug_mesh();
  drawer.bind(drawing_.get(), &view_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawer.reset();
    view_.theta = 1;
    view_.phi = 0.5;
    c.draw(drawer, *mesh_);
    ASSERT_EQ(pane_->display_mode, c.kind);
    const std::vector<uint32_t> before = shown();
    ASSERT_FALSE(before.empty());
    // The program log is caught in a scratch file while the pane turns.
    FILE* log = tmpfile();
    ASSERT_NE(log, nullptr);
    FILE* own_log = program_log_file();
    set_log_file(log, true);
    pane_->apply_rotation(40, 70);
    set_log_file(own_log, true);
    fseek(log, 0, SEEK_END);
    EXPECT_EQ(ftell(log), 0L);
    fclose(log);
    EXPECT_NEAR(view_.theta, 40 * M_PI / 180, 1e-12);
    EXPECT_NEAR(view_.phi, 70 * M_PI / 180, 1e-12);
    EXPECT_EQ(pane_->display_mode, c.kind);
    const std::vector<uint32_t> after = shown();
    EXPECT_FALSE(after.empty());
    EXPECT_NE(after, before);  // the same picture, seen from the new angles
  }
}

TEST_F(DebugRotationTest, AnUnboundDrawerLeavesThePaneAlone) {
  pane_->display_mode = 4;
  const std::vector<uint32_t> before = shown();
  pane_->apply_rotation(40, 70);
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(pane_->display_mode, 4);
}

TEST_F(DebugRotationTest, ARotationRedrawsTheKeptCopyAfterTheEngineFreedTheMesh) {
  DebugMesh& drawer = *panel_->debug_mesh();
  drawer.attach(&pde_, drawing_.get(), &view_);
  auto live = std::make_unique<CompMesh>(&pde_);
  fill_leg_ring(*live, 6);
  drawer.show_node_star(live.get(), 1, "star", false, 0.5);
  ASSERT_EQ(pane_->display_mode, 1);
  const std::vector<uint32_t> before = shown();
  // The mesher moves the nodes and frees its mesh after the picture.
  for (int n = 1; n <= live->nnodes; ++n) live->pos[n] = live->pos[n] + DPoint3{5, 5, 5};
  live.reset();
  pane_->apply_rotation(40, 70);
  const std::vector<uint32_t> after = shown();
  EXPECT_FALSE(after.empty());
  EXPECT_NE(after, before);
  // The same picture of an unchanged mesh, drawn at the rotated angles by a second drawer.
  DebugMesh fresh;
  fresh.bind(drawing_.get(), &view_);
  fresh.show_node_star(mesh_.get(), 1, "star", false, 0.5);
  EXPECT_EQ(shown(), after);
  drawer.detach(&pde_);
}

TEST_F(DebugRotationTest, ARotationAfterTheJobEndedDrawsNothing) {
  DebugMesh& drawer = *panel_->debug_mesh();
  auto job = std::make_unique<PDEData>();
  job->quiet = true;
  job->debugmesh = &drawer;
  drawer.attach(job.get(), drawing_.get(), &view_);
  auto live = std::make_unique<CompMesh>(job.get());
  EXPECT_EQ(live->debugmesh, &drawer);
  fill_leg_ring(*live, 6);
  drawer.show_node_star(live.get(), 1, "star", false, 0.5);
  ASSERT_EQ(pane_->display_mode, 1);
  const std::vector<uint32_t> before = shown();
  live.reset();
  job.reset();  // the job's end frees its record, which unbinds the drawer
  EXPECT_EQ(drawer.problemref, nullptr);
  EXPECT_EQ(drawer.canvas, nullptr);
  EXPECT_EQ(drawer.kept_mesh(), nullptr);
  for (int kind : {1, 3, 4}) {
    SCOPED_TRACE(kind);
    pane_->display_mode = kind;
    pane_->apply_rotation(40, 70);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(pane_->display_mode, kind);
  }
}

}  // namespace
