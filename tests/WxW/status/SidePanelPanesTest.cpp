// The side panel's lower area: the Mesh and View panes keep only their Data windows, the
// Mesh pane shows what the engine draws into its drawing from the job thread (a domain review
// picture, a 2D mesh while it is built), and a rotation puts the View pane with its preview in the Mesh pane's place until
// Close brings the Mesh pane back, also without any redraw.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <wx/button.h>

#include "domain/Domain.h"
#include "draw/Drawing.h"
#include "draw/PageList.h"
#include "problem/PDEData.h"
#include "support/DrawTexts.h"
#include "support/DrawWords.h"
#include "support/FnThread.h"
#include "support/GriddedScript.h"
#include "support/PolygonDomain.h"
#include "status/ViewPreview.h"
#include "support/SidePanelFrame.h"
#include "view/PlotPane.h"
#include "view/RotateControls.h"

namespace {

using wxw::PlotPane;
using wxw::RotateControls;
using SidePanelPanesTest = SidePanelFrame;

int count_ops(const DrawList& list, int op) {
  const std::vector<DrawOpWords> ops = decode_ops(display_words(list));
  return static_cast<int>(std::count_if(ops.begin(), ops.end(), [&](const DrawOpWords& o) { return o.op == op; }));
}

TEST_F(SidePanelPanesTest, TheTwoPanesKeepOnlyTheirDataWindows) {
  struct Case {
    PlotPane* pane;
    const char* name;
    bool shown;
  };
  // The panel was laid out with the mesh-pane flag set: the Mesh pane shows, the View pane not.
  const Case cases[] = {{panel_->mesh_pane(), "Mesh", true}, {panel_->view_pane(), "View", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.pane, nullptr);
    EXPECT_EQ(c.pane->GetName(), c.name);
    EXPECT_EQ(c.pane->GetParent(), panel_);
    EXPECT_EQ(c.pane->pane_index, 0);
    EXPECT_NE(c.pane->inner(1), nullptr);
    for (int list = 2; list <= 4; ++list) EXPECT_EQ(c.pane->inner(list), nullptr) << list;
    EXPECT_EQ(c.pane->GetSizer()->GetMinSize(), wxSize(180, 180));
    EXPECT_TRUE(c.pane->shown && c.pane->enabled);
    EXPECT_EQ(c.pane->owner, nullptr) << "no plot panel beside this panel";
    EXPECT_EQ(c.pane->IsShown(), c.shown);
  }
  EXPECT_TRUE(panel_->mesh_pane_flag());
  EXPECT_FALSE(panel_->rotation_controls()->IsShown());
  EXPECT_EQ(panel_->GetSize().x, 180) << "the panes keep the panel's width";
  // The Data window fills the pane's box: nearly its whole width.
  const wxSize pane = panel_->mesh_pane()->GetClientSize();
  const wxSize data = panel_->mesh_pane()->inner(1)->GetSize();
  EXPECT_GE(data.x, pane.x * 8 / 10) << pane.x << " x " << pane.y;
  EXPECT_GE(data.y, pane.y * 7 / 10) << pane.x << " x " << pane.y;
  // The Mesh pane shows the panel's drawing, which has a plot style of its own.
  Drawing& drawing = panel_->mesh_drawing();
  EXPECT_EQ(drawing.window, panel_->mesh_pane());
  EXPECT_EQ(panel_->mesh_pane()->page(), drawing.page.get());
  EXPECT_NE(drawing.style, nullptr);
  EXPECT_EQ(SidePanel::mesh_drawing(panel_), &drawing);
  EXPECT_EQ(SidePanel::mesh_drawing(nullptr), nullptr);
}

// The unit square as one region whose edges are alive.
struct Square : PolygonDomain {
  Square() {
    polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    fit(0);
    for (int e = 1; e <= edges.count; ++e) edges[e].flags |= edge_alive;
  }
};

TEST_F(SidePanelPanesTest, AReviewPictureFromTheJobThreadShowsInTheMeshPane) {
  PDEData problem;
  problem.domain_drawing = &panel_->mesh_drawing();
  Square square;
  square.domain.problem = &problem;
  PlotPane& pane = *panel_->mesh_pane();
  const int replays = pane.inner(1)->replays;
  std::atomic<bool> drawn{false};
  // The job thread draws and hands the picture over; the GUI thread swaps it into view.
  std::thread job([&] {
    square.domain.review_picture(1, "Region 1");
    drawn = true;
  });
  EXPECT_TRUE(serve_until([&] { return drawn.load(); }));
  job.join();
  ASSERT_NE(pane.page(), nullptr);
  const DrawList& shown = *pane.page()->data_list;
  const std::vector<std::string> texts = shown_texts(shown);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Region 1"), texts.end());
  EXPECT_GE(count_ops(shown, DLline), 4) << "the square's four sides";
  // Painted in the pane's Data window.
  pane.refresh_lists();
  EXPECT_TRUE(run_until([&] { return pane.inner(1)->replays > replays; }, 5));
}

// The grid stage of a two-region script on a job thread: each region's picture and then the
// finished mesh reach the pane, the last one staying in view.
TEST_F(SidePanelPanesTest, AMeshBeingBuiltOnTheJobThreadShowsInTheMeshPane) {
  GriddedScript g(
      "SELECT NGRID=6\nVARIABLES u\nEQUATIONS div(grad(u)) + 4 = 0\nBOUNDARIES\n"
      "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
      "REGION 2 START(0.25,0.25) LINE TO (0.75,0.25) TO (0.75,0.75) TO (0.25,0.75) TO CLOSE\nEND",
      1);
  ASSERT_EQ(g.parse, "");
  g.s.problem.status_drawing = &panel_->mesh_drawing();
  PlotPane& pane = *panel_->mesh_pane();
  const int replays = pane.inner(1)->replays;
  std::atomic<bool> done{false};
  FnThread job([&] {
    g.grid();
    done = true;
  });
  ASSERT_EQ(job.start(), 0);
  EXPECT_TRUE(serve_until([&] { return done.load(); }, 30));
  job.wait();
  g.s.problem.status_drawing = nullptr;
  ASSERT_NE(pane.page(), nullptr);
  const DrawList& shown = *pane.page()->data_list;
  const std::vector<std::string> texts = shown_texts(shown);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Mesh Generation"), texts.end());
  // Every cell's sides are drawn, more lines than the mesh has cells.
  const int lines = count_ops(shown, DLline) + count_ops(shown, DLpoly);
  EXPECT_GT(lines, g.mesh->ncells) << lines << " lines for " << g.mesh->ncells << " cells";
  pane.refresh_lists();
  EXPECT_TRUE(run_until([&] { return pane.inner(1)->replays > replays; }, 5));
}

void click(wxWindow* controls, int id) {
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(controls->FindWindow(id));
  controls->GetEventHandler()->ProcessEvent(event);
}

TEST_F(SidePanelPanesTest, ARotationShowsTheViewPaneUntilClose) {
  RotateControls& rc = *panel_->rotation_controls();
  PlotPane& mesh = *panel_->mesh_pane();
  PlotPane& view = *panel_->view_pane();
  rc.start(nullptr, 60, -30);
  EXPECT_FALSE(panel_->mesh_pane_flag());
  EXPECT_FALSE(mesh.IsShown());
  EXPECT_TRUE(view.IsShown());
  EXPECT_TRUE(rc.IsShown());
  EXPECT_EQ(rc.polar(), 60);
  EXPECT_EQ(rc.azimuth(), -30);
  ASSERT_NE(view.page(), nullptr);
  EXPECT_EQ(view.page(), panel_->view_preview().drawing().page.get()) << "the panel's own preview drawing";
  EXPECT_GT(count_ops(*view.page()->data_list, DLline), 0) << "the preview is drawn";
  // A re-layout meanwhile (a size change) keeps the View pane in the Mesh pane's place.
  panel_->GUIresizesidepanel(0);
  EXPECT_FALSE(mesh.IsShown());
  EXPECT_TRUE(view.IsShown());
  // Close without a redraw: the Mesh pane again, and it stays after the next re-layout.
  click(&rc, RotateControls::id_close);
  EXPECT_EQ(rc.rotating, 0);
  EXPECT_TRUE(panel_->mesh_pane_flag());
  EXPECT_FALSE(rc.IsShown());
  for (int n : {-1, 0}) {
    if (n == 0) panel_->GUIresizesidepanel(0);
    EXPECT_TRUE(mesh.IsShown()) << n;
    EXPECT_FALSE(view.IsShown()) << n;
  }
  // The Mesh pane sits where the View pane was: below the plots, inside the panel.
  const wxRect area = panel_->GetClientRect();
  EXPECT_TRUE(area.Contains(mesh.GetRect())) << mesh.GetRect().x << "," << mesh.GetRect().y;
}

}  // namespace
