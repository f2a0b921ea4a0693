// The plot panel and its windows: the 4:3 grid's known answers, the big pane's rectangle,
// panes placed by groups, enlarging and restoring, stored plots read into their slots, the
// cursor read-out, the export size, and the hand-over of drawings and exports by workers
// (tasks 25 and 50 with their packed words; swaps on the GUI thread at once).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "base/GlobalData.h"
#include "draw/DrawTasks.h"
#include "draw/Drawing.h"
#include "draw/FDrawing.h"
#include "draw/PageList.h"
#include "draw/Palette.h"
#include "problem/TaskList.h"
#include "support/FnThread.h"
#include "support/GuiLoop.h"
#include "support/ListWriter.h"
#include "support/TempDir.h"
#include "text/BFile.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"
#include "view/PlotTasks.h"
#include "view/WPlayList.h"

namespace {

using wxw::PDEPanel;
using wxw::PlotPane;
using wxw::PlotWindow;

class PDEPanelTest : public testing::Test {
protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "panel", wxPoint(0, 0), wxSize(1100, 900));
    panel_ = new PDEPanel(frame_, nullptr);
    frame_->Show();
    global_data().quiet = 1;
  }
  void TearDown() override {
    global_data().quiet = 0;
    frame_->Destroy();
    run_until([] { return wxTopLevelWindows.GetCount() == 0; }, 2);
  }
  // The panel at a fixed client size (no sizer: the panel is the frame's only child).
  void size_panel(int w, int h) {
    frame_->SetClientSize(w, h);
    panel_->SetSize(0, 0, w, h);
    run_until([&] { return panel_->GetClientSize() == wxSize(w, h); }, 2);
  }
  wxFrame* frame_ = nullptr;
  PDEPanel* panel_ = nullptr;
};

TEST_F(PDEPanelTest, PackPanesGivesTheLargestFourThreeCells) {
  struct Case {
    int k, W, H;
    int rows, columns, w, h, step_x, step_y;
  } cases[] = {
      {1, 640, 480, 1, 1, 628, 471, 633, 480},
      {4, 1000, 800, 2, 2, 495, 371, 500, 380},
      {4, 800, 600, 2, 2, 388, 291, 393, 300},
      {3, 1200, 300, 1, 3, 388, 291, 393, 300},
      {2, 4, 4, 0, 0, 0, 0, 5, 9},  // nothing fits: no columns
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k * 100000 + c.W);
    PDEPanel p(frame_, nullptr);
    p.packpanes(c.k, c.W, c.H);
    EXPECT_EQ(p.rows(), c.rows);
    EXPECT_EQ(p.columns(), c.columns);
    EXPECT_EQ(p.pane_width(), c.w);
    EXPECT_EQ(p.pane_height(), c.h);
    EXPECT_EQ(p.step_x(), c.step_x);
    EXPECT_EQ(p.step_y(), c.step_y);
  }
  struct Big {
    int W, H, w, h;
  } bigs[] = {{1000, 800, 990, 742}, {1000, 400, 528, 396}, {10, 4, 0, 0}};
  for (const Big& b : bigs) EXPECT_EQ(PDEPanel::big_pane_size(b.W, b.H), wxSize(b.w, b.h)) << b.W << "x" << b.H;
}

TEST_F(PDEPanelTest, PanesAreMadeNamedAndPlacedByGroups) {
  size_panel(1000, 800);
  panel_->GUIcreateplotpanel(4, 8);
  ASSERT_EQ(panel_->pane_count(), 4);
  EXPECT_EQ(panel_->getplot(1)->GetName(), "Plot1");
  EXPECT_EQ(panel_->getplot(3)->GetName(), "Plot3");
  EXPECT_EQ(panel_->getplot(4)->GetName(), "Debug");
  EXPECT_EQ(panel_->big_pane()->GetName(), "BigPane");
  EXPECT_EQ(panel_->getplot(5), nullptr);
  EXPECT_EQ(panel_->getplot(-1), nullptr);
  panel_->GUIdisplayall();
  const wxPoint at[] = {{5, 9}, {505, 9}, {5, 389}, {505, 389}};
  for (int i = 1; i <= 4; ++i) {
    PlotPane* p = panel_->getplot(i);
    EXPECT_TRUE(p->IsShown());
    EXPECT_EQ(p->GetPosition(), at[i - 1]) << i;
    EXPECT_EQ(p->GetSize(), wxSize(495, 371)) << i;
  }
  // A group of two: slots 3 and 1 in one column of two 521 x 391 cells, in slot order.
  panel_->GUIdisplayplotgroup({3, 1, 2, 4, 1});
  EXPECT_EQ(panel_->shown_count(), 4);
  panel_->GUIdisplayplotgroup({3, 1});
  EXPECT_EQ(panel_->shown_count(), 2);
  EXPECT_FALSE(panel_->getplot(2)->IsShown());
  EXPECT_FALSE(panel_->getplot(4)->IsShown());
  EXPECT_TRUE(panel_->getplot(1)->IsShown());
  EXPECT_EQ(panel_->getplot(1)->GetPosition(), wxPoint(5, 9));
  EXPECT_EQ(panel_->getplot(3)->GetPosition(), wxPoint(5, 409));
  EXPECT_EQ(panel_->getplot(3)->GetSize(), wxSize(521, 391));
  panel_->GUIclearplotpanel(true);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(panel_->getplot(i)->IsShown());
  // A new set-up reuses the first panes and destroys the surplus; the big pane stays.
  PlotPane* first = panel_->getplot(1);
  PlotPane* big = panel_->big_pane();
  panel_->GUIcreateplotpanel(2, 8);
  EXPECT_EQ(panel_->getplot(1), first);
  EXPECT_EQ(panel_->getplot(2)->GetName(), "Debug");
  EXPECT_EQ(panel_->big_pane(), big);
  EXPECT_EQ(panel_->getplot(3), nullptr);
}

TEST_F(PDEPanelTest, ExplodeFillsTheBigPaneAndImplodeRestores) {
  size_panel(1000, 800);
  panel_->GUIcreateplotpanel(3, 8);
  panel_->GUIdisplayplotgroup({1, 2});
  PlotPane* two = panel_->getplot(2);
  two->setcaption("CONTOUR u");
  two->mode_map[0] = 7;
  two->make_own_page();
  // A pane that is not shown is not enlarged.
  panel_->GUIexplode(3);
  EXPECT_EQ(panel_->enlarged(), -1);
  panel_->GUIexplode(2);
  EXPECT_EQ(panel_->enlarged(), 2);
  PlotPane* big = panel_->big_pane();
  EXPECT_TRUE(big->IsShown());
  EXPECT_FALSE(panel_->getplot(1)->IsShown());
  EXPECT_FALSE(two->IsShown());
  EXPECT_EQ(big->GetPosition(), wxPoint(5, 9));
  EXPECT_EQ(big->GetSize(), wxSize(990, 742));
  EXPECT_EQ(big->caption(), "CONTOUR u");
  EXPECT_EQ(big->page(), two->page());
  EXPECT_EQ(big->mode_map[0], 7);
  // Field setters reach the enlarged copy too.
  panel_->setplotseq(2, 5);
  EXPECT_EQ(big->plot_sequence, 5);
  // Restoring another slot changes nothing; the enlarged one goes back to the grid.
  panel_->GUIimplode(1);
  EXPECT_EQ(panel_->enlarged(), 2);
  panel_->GUIimplode(2);
  EXPECT_EQ(panel_->enlarged(), -1);
  EXPECT_FALSE(big->IsShown());
  EXPECT_TRUE(two->IsShown());
  EXPECT_TRUE(panel_->getplot(1)->IsShown());
  // A double click on a pane enlarges it; on the big pane it restores.
  wxMouseEvent click(wxEVT_LEFT_DCLICK);
  panel_->getplot(1)->dclick_evt(click);
  EXPECT_EQ(panel_->enlarged(), 1);
  big->dclick_evt(click);
  EXPECT_EQ(panel_->enlarged(), -1);
}

// Four lists of a plot record for slot s, each a rect fill of its own colour index.
void write_plot(BFile& out, int slot, int colour) {
  for (int i = 0; i < 4; ++i) {
    ListWriter w;
    w.op(DLcolorop, {(uint32_t(colour + i) << 16) | uint32_t(colour + i)}).op(DLrectfillp, {0, 0, 5, 5});
    DrawList& list = w.done();
    DrawList::write_list(&list, out, 4 * slot + i);
  }
}

TEST_F(PDEPanelTest, StoredPlotsAreReadIntoTheirSlots) {
  panel_->GUIcreateplotpanel(2, 8);
  BFile out;
  out.create_memory(1 << 16);
  write_plot(out, 9, 3);  // a plot outside the slots: read and dropped
  write_plot(out, 2, 5);
  BFile in;
  in.open_memory(out.memory_bytes(), out.memory_length());
  panel_->GUIreadplot(in, 9, true, false);
  panel_->GUIreadplot(in, 2, true, false);
  PageList* page = panel_->getplot(2)->page();
  ASSERT_NE(page, nullptr);
  DrawList* lists[] = {page->data_list.get(), page->label_list.get(), page->header_list.get(), page->footer_list.get()};
  for (int i = 0; i < 4; ++i) {
    DrawList& l = *lists[i];
    l.rewind_display();
    uint32_t count = 0;
    ASSERT_EQ(l.get_op(count), DLcolorop) << i;
    EXPECT_EQ(l.get_word() & 0xFFFF, uint32_t(5 + i));
  }
  EXPECT_EQ(panel_->getplot(1)->page(), nullptr);
}

TEST_F(PDEPanelTest, TheReadOutShowsThePressPointsPlotCoordinates) {
  PlotWindow* window = new PlotWindow(frame_, "read-out", 0);
  window->SetSize(0, 0, 600, 400);
  window->Layout();
  window->make_own_page();
  // A plot map with a logarithmic y axis: x from 1 (width 2), ln y from 0 (height ln 100).
  ListWriter w;
  w.op(DLsetplotmap, {2, ListWriter::bits(1), ListWriter::bits(0), ListWriter::bits(2),
                      ListWriter::bits(static_cast<float>(std::log(100.0)))});
  window->page()->data_list = w.take();
  wxw::InnerPlotwin* data = window->inner(1);
  const wxSize size = data->GetClientSize();
  ASSERT_GT(size.x, 10);
  // A paint replays the list and keeps its mapping for the read-out.
  frame_->Raise();
  data->Refresh();
  data->Update();
  ASSERT_TRUE(run_until([&] { return data->replays > 0; }, 5));
  // The middle of the frame: u = v = 0.5 gives x = 2 and y = 10.
  float X = 0, Y = 0;
  const int mx = size.x / 2, my = size.y - size.y / 2;
  ASSERT_TRUE(data->plot_point(mx, my, X, Y));
  EXPECT_NEAR(X, 1 + 2 * static_cast<float>(mx) / size.x, 1e-5);
  EXPECT_NEAR(Y, std::exp(std::log(100.0) * (size.y - my) / size.y), 1e-3);
  data->press(mx, my);
  ASSERT_NE(data->readout(), nullptr);
  char expected[100];
  snprintf(expected, sizeof expected, "%g, %g", static_cast<double>(X), static_cast<double>(Y));
  EXPECT_EQ(data->readout()->text(), expected);
  data->release();
  EXPECT_EQ(data->readout(), nullptr);
  // Outside [0, 1]: nothing; another window or no plot map: nothing.
  EXPECT_FALSE(data->plot_point(size.x + 5, my, X, Y));
  data->press(-3, my);
  EXPECT_EQ(data->readout(), nullptr);
  window->inner(2)->press(mx, my);
  EXPECT_EQ(window->inner(2)->readout(), nullptr);
}

TEST_F(PDEPanelTest, ExposesShowTheKeptPictureUntilListSizeOrZoomChange) {
  PlotWindow* window = new PlotWindow(frame_, "kept", 0);
  window->SetSize(0, 0, 400, 300);
  window->Layout();
  window->make_own_page();
  ListWriter w;
  w.op(DLrectfillp, {0, 0, 10, 10});
  window->page()->data_list = w.take();
  wxw::InnerPlotwin* data = window->inner(1);
  auto paint = [&](int expected) {
    data->Refresh();
    data->Update();
    return run_until([&] { return data->replays >= expected; }, 3) && data->replays == expected;
  };
  ASSERT_TRUE(paint(1));
  // An expose of the same list: no replay.
  data->Refresh();
  data->Update();
  run_until([] { return false; }, 0.2);
  EXPECT_EQ(data->replays, 1);
  // A new picture swapped in, a zoom, a new size: each replays once.
  DrawList& list = *window->page()->data_list;
  list.put_header(DLend, 0);
  list.swap();
  EXPECT_TRUE(paint(2));
  list.zoom.zoom_in(0.5f, 0.5f);
  EXPECT_TRUE(paint(3));
  window->SetSize(0, 0, 300, 200);
  window->Layout();
  EXPECT_TRUE(paint(4));
}

TEST_F(PDEPanelTest, ExportsFollowTheWindowsAspectAndTravelAsTasks) {
  EXPECT_EQ(PlotWindow::export_size(2048, wxSize(600, 400)), wxSize(2048, 1365));
  EXPECT_EQ(PlotWindow::export_size(800, wxSize(0, 0)), wxSize(800, 600));
  EXPECT_EQ(PlotWindow::export_size(0, wxSize(600, 400)), wxSize(64, 42));
  EXPECT_EQ(PlotWindow::export_size(70000, wxSize(400, 600)), wxSize(32767, 32767));
  PlotWindow* window = new PlotWindow(frame_, "export", 0);
  window->SetSize(0, 0, 600, 400);
  window->make_own_page();
  ListWriter w;
  w.op(DLcolorop, {(uint32_t(process_palette().red) << 16) | uint32_t(process_palette().red)});
  w.opf(DLrectfill, {0, 0, 1, 1});
  window->page()->data_list = w.take();
  TempDir dir;
  const std::string path = dir.path() + "/pane";
  // A worker's export goes through task 25 with pen + 256 x width.
  static std::atomic<int> packed{0};
  packed = 0;
  struct Spy {
    static void task(const TaskRecord& r) {
      packed = r.integer2;
      auto* win = static_cast<PlotWindow*>(r.pointer1);
      win->exportplot(static_cast<const char*>(r.pointer2), r.integer1, (r.integer2 >> 8) & 0xFFFF, r.integer2 & 0xFF);
    }
  };
  task_list().set_handler(wxw::task_export_window, Spy::task);
  std::atomic<bool> done{false};
  FnThread worker([&] {
    window->exportplot(path.c_str(), 4, 2048, 3);
    done = true;
  });
  ASSERT_EQ(worker.start(), 0);
  EXPECT_TRUE(run_until([&] {
    task_list().run_all(0);
    return done.load();
  }));
  worker.wait();
  wxw::install_plot_tasks(task_list());
  EXPECT_EQ(packed.load(), 3 + 256 * 2048);
  wxImage png(path + ".png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(png.IsOk());
  EXPECT_EQ(png.GetWidth(), 2048);
  EXPECT_EQ(png.GetHeight(), 1365);
  // The page's viewports are restored after the export.
  EXPECT_EQ(window->page()->data_list->viewport.x0, 0.0f);
  EXPECT_EQ(window->page()->data_list->viewport.x1, 1.0f);
}

TEST_F(PDEPanelTest, DrawingsSwapOnTheGuiThreadAtOnceAndPackTaskFifty) {
  Drawing d;
  d.move_xy(0.5, 0.5);
  d.draw_xy(0.75, 0.5);
  DrawList& data = *d.page->data_list;
  ASSERT_GT(data.load_block_count(), 0);
  const int queued = task_list().count();
  FDrawing::swap_redraw(d);
  EXPECT_EQ(data.load_block_count(), 0);
  EXPECT_GT(data.display_block_count(), 0);
  EXPECT_EQ(task_list().count(), queued);
  EXPECT_TRUE(FDrawing::writes_bitmaps());
  // Format 1 from a worker: task 50 with width 2048 and line width 3 packed as 524291.
  static std::atomic<int> packed{0}, format{0};
  struct Spy {
    static void task(const TaskRecord& r) {
      packed = r.integer2;
      format = r.integer1;
    }
  };
  task_list().set_handler(task_export_page, Spy::task);
  std::atomic<bool> done{false};
  FnThread worker([&] {
    FDrawing::exportplot(d, "unused", 1, 2048, 3);
    done = true;
  });
  ASSERT_EQ(worker.start(), 0);
  EXPECT_TRUE(run_until([&] {
    task_list().run_all(0);
    return done.load();
  }));
  worker.wait();
  install_draw_tasks(task_list());
  EXPECT_EQ(packed.load(), 524291);
  EXPECT_EQ(format.load(), 1);
  // A PNG of a drawing without a window is written at 3:4.
  TempDir dir;
  const std::string path = dir.path() + "/alone";
  FDrawing::exportplot(d, path.c_str(), 4, 400, 1);
  wxImage png(path + ".png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(png.IsOk());
  EXPECT_EQ(png.GetHeight(), 300);
}

}  // namespace
