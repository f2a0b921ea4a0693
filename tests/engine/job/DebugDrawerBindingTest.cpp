// The job's binding of its page's mesh-debug drawer: the pane set-up binds it to the record,
// the status drawing and the status viewpoint, the meshes made afterwards point to it, and
// the job's end unbinds it, so a later turn of the pane finds nothing to draw.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "draw/Drawing.h"
#include "draw/DrawOps.h"
#include "draw/PageList.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "mesh/CompMesh.h"
#include "mesh/DebugMesh.h"
#include "problem/PDEData.h"
#include "support/CompMeshTets.h"
#include "support/DialogRecord.h"
#include "support/DrawTexts.h"
#include "support/JobRun.h"

namespace {

constexpr const char* script_text =
    "VARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\n"
    "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "PLOTS CONTOUR(u)\nEND\n";

int data_lines(const Drawing& d) {
  int n = 0;
  for (const DrawOpWords& o : decode_ops(display_words(*d.page->data_list))) n += o.op == DLline ? 1 : 0;
  for (const DrawOpWords& o : load_ops(*d.page->data_list)) n += o.op == DLline ? 1 : 0;
  return n;
}

class DebugDrawerBindingTest : public JobRun {
protected:
  void SetUp() override {
    JobRun::SetUp();
    stages = passing_stages();
    style_.init(0, 0, 3, 1);
    drawing_ = std::make_unique<Drawing>(nullptr, &style_);
    stub_side_panel() = &panel_;
    stub_mesh_drawing() = drawing_.get();
    stub_debug_mesh() = &drawer_;
  }
  void TearDown() override {
    stub_debug_mesh() = nullptr;
    stub_mesh_drawing() = nullptr;
    stub_side_panel() = nullptr;
  }
  std::unique_ptr<PDEThread> run() {
    std::ofstream(script) << script_text;
    clear_front_end_calls();
    auto thread = make();
    thread->run_command(0);
    drain_until_idle(1);
    return thread;
  }
  int panel_ = 0;
  PlotStyle style_;
  std::unique_ptr<Drawing> drawing_;
  DebugMesh drawer_;
};

TEST_F(DebugDrawerBindingTest, ThePaneSetUpBindsTheDrawerAndTheJobsEndUnbindsIt) {
  auto thread = run();
  ASSERT_TRUE(thread->problem);
  PDEData* p = thread->problem.get();
  EXPECT_EQ(p->debugmesh, &drawer_);
  EXPECT_EQ(drawer_.problemref, p);
  EXPECT_EQ(drawer_.canvas, drawing_.get());
  ASSERT_TRUE(p->status_viewpoint);
  EXPECT_EQ(drawer_.viewpoint, p->status_viewpoint.get());
  // A mesh of the job points to the drawer; a picture of it is kept by the drawer.
  auto mesh = std::make_unique<CompMesh>(p);
  EXPECT_EQ(mesh->debugmesh, &drawer_);
  fill_leg_ring(*mesh, 5);
  drawer_.show_node_star(mesh.get(), 1, "star", false, 0.5);
  EXPECT_EQ(drawer_.type, 3);
  EXPECT_GT(data_lines(*drawing_), 0);
  ASSERT_NE(drawer_.kept_mesh(), nullptr);
  mesh.reset();
  close(thread);
  EXPECT_EQ(drawer_.problemref, nullptr);
  EXPECT_EQ(drawer_.canvas, nullptr);
  EXPECT_EQ(drawer_.viewpoint, nullptr);
  EXPECT_EQ(drawer_.kept_mesh(), nullptr);
  EXPECT_EQ(drawer_.mesh, nullptr);
  EXPECT_EQ(drawer_.type, 0);
  // A turn of the pane after the job's end draws nothing, even when a canvas is bound again.
  drawing_ = std::make_unique<Drawing>(nullptr, &style_);
  drawer_.bind(drawing_.get(), nullptr);
  drawer_.redraw();
  drawer_.show_nodes();
  drawer_.show_whole();
  EXPECT_EQ(data_lines(*drawing_), 0);
}

TEST_F(DebugDrawerBindingTest, WithoutADrawerTheJobRunsUnbound) {
  stub_debug_mesh() = nullptr;
  auto thread = run();
  ASSERT_TRUE(thread->problem);
  EXPECT_EQ(thread->problem->debugmesh, nullptr);
  CompMesh mesh(thread->problem.get());
  EXPECT_EQ(mesh.debugmesh, nullptr);
  close(thread);
  EXPECT_EQ(drawer_.problemref, nullptr);
}

TEST(DebugDrawerRecord, AFreedRecordUnbindsOnlyItsOwnDrawer) {
  PlotStyle style;
  style.init(0, 0, 3, 1);
  Drawing drawing(nullptr, &style);
  Viewpoint view;
  DebugMesh drawer;
  auto record = std::make_unique<PDEData>();
  PDEData other;
  record->debugmesh = &drawer;
  other.debugmesh = &drawer;
  drawer.attach(record.get(), &drawing, &view);
  // Another record's end leaves the binding alone.
  drawer.detach(&other);
  EXPECT_EQ(drawer.problemref, record.get());
  EXPECT_EQ(drawer.canvas, &drawing);
  record.reset();
  EXPECT_EQ(drawer.problemref, nullptr);
  EXPECT_EQ(drawer.canvas, nullptr);
  EXPECT_EQ(drawer.viewpoint, nullptr);
  other.debugmesh = nullptr;
}

}  // namespace
