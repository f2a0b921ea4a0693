// The side panel's construction, re-layout and status tick.
#include "status/SidePanelWindow.h"

#include <algorithm>
#include <utility>

#include <wx/sizer.h>

#include "base/ThreadTable.h"
#include "draw/Drawing.h"
#include "draw/PlotStyle.h"
#include "plot/Plot.h"
#include "problem/FrontEnd.h"
#include "problem/TaskList.h"
#include "status/ProgressGauge.h"
#include "status/StatusImages.h"
#include "status/StatusPad.h"
#include "status/StatusPlotView.h"
#include "status/StatusTasks.h"
#include "status/ViewPreview.h"
#include "view/PlotPane.h"
#include "view/RotateControls.h"

namespace wxw {

namespace {
// Widget bits by plot kind (keep in step with StatusPlot::Kind).
constexpr int kind_bits[4] = {SidePanel::show_nodes, SidePanel::show_conv, SidePanel::show_error, SidePanel::show_time};
// The sizer order of the plots: nodes/cells, convergence, error, time step.
constexpr StatusPlot::Kind sizer_order[4] = {StatusPlot::nodes_plot, StatusPlot::conv_plot, StatusPlot::error_plot,
                                              StatusPlot::time_plot};
constexpr int small_pane_side = 180;

// A pane of the lower area: made as the plot panel makes its panes, with slot 0 and only its
// Data window, hidden until the panel is laid out.
PlotPane* small_pane(wxWindow* parent, const char* title) {
  auto* pane = new PlotPane(nullptr, parent, 0, title, program_major_version);
  pane->setcaption(title);
  pane->keep_data_window_only();
  pane->GetSizer()->SetMinSize(wxSize(small_pane_side, small_pane_side));
  pane->shown = pane->enabled = true;
  pane->Hide();
  return pane;
}
}  // namespace

SidePanelWindow::SidePanelWindow(wxWindow* parent, int width)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(width, -1), wxTAB_TRAVERSAL | wxNO_BORDER), timer_(this) {
  SetName("sidepanel");
  pad_ = new StatusPad(this, lines_);
  pad_->Show();
  gauge_ = new ProgressGauge(this);
  // The images are built before status_image() is asked for the first one.
  rebuild_status_images();
  image_ = new wxStaticBitmap(this, wxID_ANY, status_image(1));
  image_->SetName("statusimage");
  image_->Hide();
  // plots_ is indexed by kind, while the windows are created and laid out in sizer_order; the two
  // orders need not agree.
  for (StatusPlot::Kind kind : sizer_order) plots_[kind] = new StatusPlotView(this, kind);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // The numbers are shares of the free height, and hidden items take none. With the gauge and two
  // plots shown the shares are 15 + 2 + 5 + 5 + 1 = 28, so the pad gets 15/28; items with share 0
  // keep their own minimum height.
  sizer->Add(pad_, 15, wxEXPAND);
  sizer->Add(image_, 0, wxALIGN_CENTER);
  sizer->Add(gauge_, 2, wxEXPAND);
  for (StatusPlot::Kind kind : sizer_order) sizer->Add(plots_[kind], 5, wxEXPAND);
  sizer->AddStretchSpacer(1);
  mesh_pane_ = small_pane(this, "Mesh");
  view_pane_ = small_pane(this, "View");
  sizer->Add(mesh_pane_, 0, wxEXPAND);
  sizer->Add(view_pane_, 0, wxEXPAND);
  mesh_style_ = std::make_unique<PlotStyle>();
  mesh_style_->init(palette_spectrum, 0, 0, 0);
  // The drawing is given a plain pointer to the style; the panel owns both objects.
  mesh_drawing_ = std::make_unique<Drawing>(mesh_pane_, mesh_style_.get());
  view_preview_ = std::make_unique<ViewPreview>(view_pane_);
  // The rotation controls work on both panes and the preview, so they are made after them.
  rotation_ = new RotateControls(this, view_pane_, mesh_pane_, *view_preview_);
  // The controls report here whether the mesh is shown; the next GUIresizesidepanel() picks the
  // lower pane by this flag.
  rotation_->mesh_shown = [this](bool on) { mesh_flag_ = on; };
  sizer->Add(rotation_, 0, wxEXPAND);
  rotation_->Hide();
  SetSizer(sizer);
  sizer->SetMinSize(wxSize(width, 600));
  sizer->SetSizeHints(this);
  Layout();
  Show();
  // The handlers are bound and the timer started last, when the widgets that a re-layout or a tick
  // touches exist.
  Bind(wxEVT_SIZE, &SidePanelWindow::size_evt, this);
  Bind(wxEVT_TIMER, &SidePanelWindow::timer_evt, this);
  timer_.Start(tick_ms);
}

SidePanelWindow::~SidePanelWindow() {
  // The timer stops first, so no further tick reaches the widgets while the panel is taken down.
  timer_.Stop();
  gauge_->Hide();
}

// A kind outside 0 to 3 gives null, here and in plot_view(), so callers must check the result.
StatusPlot* SidePanelWindow::plot(int kind) { return kind >= 0 && kind < 4 ? &plots_[kind]->plot() : nullptr; }
StatusPlotView* SidePanelWindow::plot_view(int kind) { return kind >= 0 && kind < 4 ? plots_[kind] : nullptr; }

void SidePanelWindow::resizesidepanel(int flags, int n) {
  // Only the wanted visibility is stored here, in atomics. The widgets are changed by
  // GUIresizesidepanel() through the task queue, so the stores must come before the call.
  gauge_->state().shown.store((flags & SidePanel::show_gauge) != 0);
  // Each plot is tested against the bit at its own kind: flags of show_gauge | show_error leave
  // the gauge and the error plot shown and the other three plots hidden.
  for (int kind = 0; kind < 4; ++kind) plots_[kind]->plot().shown.store((flags & kind_bits[kind]) != 0);
  ResizeCall request{this, n};
  task_list().call("SidePanel::resizesidepanel->sem", task_resize_side_panel, &request, nullptr, nullptr,
                   current_thread_index(-1));
}

void SidePanelWindow::GUIresizesidepanel(int n) {
  pad_->fit_font();
  gauge_->Show(gauge_->state().shown.load());
  for (StatusPlot::Kind kind : sizer_order) plots_[kind]->Show(plots_[kind]->plot().shown.load());
  // A count of 0 or less keeps the present image and the stored count. Above 9 the image stays at
  // the ninth: n = 12 stores 12 in workers_ and shows image 9.
  if (n > 0) {
    workers_.store(n);
    image_number_ = std::min(n, 9);
    image_->SetBitmap(status_image(image_number_));
    image_->Show();
  }
  PlotPane* lower = mesh_flag_ ? mesh_pane_ : view_pane_;
  lower->Layout();
  lower->Show();
  // Layout() can send this panel a size event while it runs; the flag makes size_evt() ignore it,
  // which would otherwise start another layout inside this one.
  laying_out_ = true;
  Layout();
  laying_out_ = false;
  // Has the next tick repaint the pad, whose font may have been refitted above.
  lines_.changed.store(true);
}

void SidePanelWindow::size_evt(wxSizeEvent&) {
  // The layout itself may resize the panel: that size event is not laid out again.
  if (laying_out_) return;
  // A plain resize repeats the layout with the stored count, so the image stays as it was.
  GUIresizesidepanel(workers_.load());
}

void SidePanelWindow::timer_evt(wxTimerEvent&) { check_refresh(); }

void SidePanelWindow::check_refresh() {
  // The exchange reads and clears the flag in one step. A change that another thread marks after
  // it sets the flag again and is painted at the next tick, not lost.
  if (lines_.changed.exchange(false)) pad_->Refresh(true);
  Progress& gauge = gauge_->state();
  // While the gauge is hidden its flag stays set, so a change made meanwhile is painted at the
  // first tick after it appears.
  if (gauge.changed.load() && gauge.shown.load() && gauge_->IsShown()) {
    // The flag is cleared before the paint, so a change that arrives during it is kept for the
    // next tick. Update() paints at once and does not wait for the event loop.
    gauge.changed.store(false);
    gauge_->Refresh(true);
    gauge_->Update();
  }
  for (StatusPlot::Kind kind : {StatusPlot::conv_plot, StatusPlot::nodes_plot, StatusPlot::error_plot,
                                StatusPlot::time_plot}) {
    StatusPlot& p = plots_[kind]->plot();
    // Only the plot's drawing area is repainted, not the whole view around it.
    if (p.changed.exchange(false)) plots_[kind]->area()->Refresh(true);
  }
}

void SidePanelWindow::hide_help() {
  for (StatusPlotView* view : plots_) view->hide_help();
}

}  // namespace wxw

namespace wxw {

void SidePanelWindow::describe(std::string& out) {
  {
    // The lock covers only the pad lines, which are numbered from 1, and is released at the end of
    // this block, before the widgets are read.
    Locker hold(lines_.lock, "SidePanel::describe", current_thread_index(-1));
    for (int i = 1; i <= lines_.count(); ++i)
      out.append("pad ").append(lines_.label(i)).append("|").append(lines_.value(i)).append("\n");
  }
  // The gauge line holds the visibility, the frame label, the value and the range: a shown gauge
  // labelled "Mesh" at 40 of 100 gives "gauge 1 Mesh|40/100".
  out.append("gauge ").append(gauge_->IsShown() ? "1 " : "0 ");
  out.append(gauge_->frame_label().utf8_str()).append("|");
  out.append(std::to_string(gauge_->gauge_value())).append("/").append(std::to_string(gauge_->gauge_range()));
  out.append("\n");
  const wxWindow* data = mesh_pane_->inner(1);
  const wxPoint at = data->GetScreenPosition();
  const wxSize size = data->GetClientSize();
  // Tells whether the pane is really visible, its parents included. The numbers after "data" are
  // the screen x and y of the inner window, then its client width and height.
  out.append("meshpane ").append(mesh_pane_->IsShownOnScreen() ? "1" : "0").append(" data ");
  out.append(std::to_string(at.x)).append(" ").append(std::to_string(at.y)).append(" ");
  out.append(std::to_string(size.x)).append(" ").append(std::to_string(size.y)).append("\n");
  // While a rotation is open: "rotation azimuth x y w h close x y w h", screen rectangles.
  if (rotation_->IsShownOnScreen()) {
    out.append("rotation");
    // The first pair spells out its type, which gives the list its element type and lets the
    // second be a plain braced pair. A slider at 10, 20 of size 150 x 30 adds " azimuth 10 20 150
    // 30".
    for (const auto& [name, w] : {std::pair<const char*, const wxWindow*>{"azimuth", rotation_->azimuth_slider()},
                                  {"close", rotation_->close_button()}}) {
      const wxPoint p = w->GetScreenPosition();
      const wxSize s = w->GetSize();
      out.append(" ").append(name).append(" ").append(std::to_string(p.x)).append(" ").append(std::to_string(p.y));
      out.append(" ").append(std::to_string(s.x)).append(" ").append(std::to_string(s.y));
    }
    out.append("\n");
  }
}

}  // namespace wxw
