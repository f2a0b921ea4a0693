// Domain Review from a script's tab: the run draws each region of the Poisson example, then
// the whole domain, in the side panel's Mesh pane before it pauses for it, and Continue at
// each pause lets the run go on to its end. The Mesh pane is the plot panel's slot 0: a double
// click enlarges it, and its menu's Rotate turns it with the side panel's rotation controls,
// which hold the job's plot lock until Close shows the Mesh pane again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "draw/PageList.h"
#include "draw/Viewpoint.h"
#include "job/PDEThread.h"
#include "problem/PDEData.h"
#include "shell/PageItem.h"
#include "shell/RunPage.h"
#include "shell/innerDialog.h"
#include "status/SidePanelWindow.h"
#include "support/DrawTexts.h"
#include "support/GuiLoop.h"
#include "support/JobTabs.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"
#include "view/RotateControls.h"

namespace {

using wxw::innerDialog;
using wxw::PlotPane;
using DomainReviewTest = job_tabs::JobTabsTest;

// What the person saw at a pause: the box's text, the Mesh pane's picture texts and whether
// the pane was on screen.
struct Pause {
  std::string text;
  std::vector<std::string> picture;
  bool pane_on_screen = false;
};

std::vector<std::string> picture_texts(const PlotPane& pane) {
  const PageList* page = pane.page();
  return page && page->data_list ? shown_texts(*page->data_list) : std::vector<std::string>{};
}

bool holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(DomainReviewTest, EachRegionThenTheDomainIsShownBeforeItsPause) {
  const std::string path = file("poisson_square.pde",
                                job_tabs::read_all(std::string(VARNOKE_SOURCE_DIR) + "/examples/poisson_square.pde"));
  PageItem* item = open_idle(path);
  ASSERT_NE(item, nullptr);
  wxw::SidePanelWindow& side = *item->run_page->side_panel();
  PlotPane& mesh = *side.mesh_pane();
  std::vector<Pause> pauses;
  // A worker's box may come on screen once more after its answer, until the worker has it
  // deleted: a box is one pause however often it is seen.
  const innerDialog* last_box = nullptr;
  std::string last_text;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    const std::string text = box_text(box);
    if (box != last_box || text != last_text)
      pauses.push_back({text, picture_texts(mesh), mesh.IsShownOnScreen()});
    last_box = box;
    last_text = text;
    press(box, innerDialog::first_id);  // Continue
  });
  book_->runjob(item, true);
  wait_run_end(item);
  ASSERT_EQ(pauses.size(), 2u);
  const char* captions[] = {"Region 1", "Domain Boundaries"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(captions[i]);
    EXPECT_EQ(pauses[i].text, captions[i]);
    EXPECT_TRUE(holds(pauses[i].picture, captions[i]));
    EXPECT_TRUE(pauses[i].pane_on_screen);
  }
  // The run went on past the pauses to its end.
  EXPECT_EQ(item->job->outcome.load(), 0);
  EXPECT_GT(item->job->summary_nodes, 0);
  const PDEData& problem = *item->job->problem;
  EXPECT_EQ(problem.status_drawing, &side.mesh_drawing());
  EXPECT_EQ(problem.domain_drawing, &side.mesh_drawing());
  // A plain run of the same tab does not pause.
  book_->runjob(item, false);
  wait_run_end(item);
  EXPECT_EQ(pauses.size(), 2u);
  EXPECT_EQ(item->job->outcome.load(), 0);
}

TEST_F(DomainReviewTest, TheMeshPaneIsEnlargedAndRotatedWithThePlotPanel) {
  const std::string path = file("poisson_square.pde",
                                job_tabs::read_all(std::string(VARNOKE_SOURCE_DIR) + "/examples/poisson_square.pde"));
  PageItem* item = open_idle(path);
  ASSERT_NE(item, nullptr);
  book_->runjob(item, false);
  wait_run_end(item);
  wxw::PDEPanel& panel = *item->run_page->plot_panel();
  wxw::SidePanelWindow& side = *item->run_page->side_panel();
  PlotPane& mesh = *side.mesh_pane();
  EXPECT_EQ(mesh.owner, &panel);
  EXPECT_EQ(panel.getplot(0), &mesh);
  EXPECT_EQ(panel.rotation_controls, side.rotation_controls());
  // A double click enlarges slot 0; a second one on the Mesh pane restores it.
  wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
  mesh.dclick_evt(dclick);
  EXPECT_EQ(panel.enlarged(), 0);
  ASSERT_NE(panel.big_pane(), nullptr);
  EXPECT_EQ(panel.big_pane()->shows, &mesh);
  mesh.dclick_evt(dclick);
  EXPECT_EQ(panel.enlarged(), -1);
  // Rotate from the Mesh pane's menu: the picture of a 3D mesh is seen from the job's status view.
  PDEData& problem = *panel.problem();
  problem.status_viewpoint = std::unique_ptr<Viewpoint, PlotListRelease>(new Viewpoint);
  problem.status_viewpoint->theta = 1.0;
  problem.status_viewpoint->phi = 0.5;
  mesh.display_mode = 2;
  mesh.rotatable = true;
  ASSERT_TRUE(mesh.take_menu_lock());
  wxCommandEvent rotate(wxEVT_MENU, PlotPane::id_rotate);
  mesh.GetEventHandler()->ProcessEvent(rotate);
  mesh.release_menu_lock();
  wxw::RotateControls& rc = *side.rotation_controls();
  EXPECT_EQ(rc.rotating, 1);
  EXPECT_EQ(panel.rotated, &mesh);
  EXPECT_EQ(rc.polar(), 57);
  EXPECT_EQ(rc.azimuth(), 29);
  EXPECT_FALSE(side.mesh_pane_flag());
  EXPECT_FALSE(mesh.IsShown());
  EXPECT_TRUE(side.view_pane()->IsShown());
  EXPECT_EQ(problem.plot_lock.count(), 1) << "the rotation keeps the plot lock";
  wxCommandEvent close(wxEVT_BUTTON, wxw::RotateControls::id_close);
  rc.GetEventHandler()->ProcessEvent(close);
  EXPECT_TRUE(side.mesh_pane_flag());
  EXPECT_TRUE(mesh.IsShown());
  EXPECT_FALSE(side.view_pane()->IsShown());
  EXPECT_EQ(panel.rotated, nullptr);
  EXPECT_EQ(problem.plot_lock.count(), 0);
}

}  // namespace
