// The run-status side panel of a job's run page: the status pad, the worker-count image, the
// progress gauge, the four history plots, the small Mesh pane (or, while a 3D picture is
// turned, the View pane with its preview) and the rotation controls. Engine threads write the
// lines, plots, gauge and the Mesh pane's drawing at any moment (they never touch windows);
// the GUI thread repaints what they marked at each status tick (check_refresh) and re-lays
// the panel out when the engine chooses its widgets.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/timer.h>

#include "problem/StatusLines.h"
#include "problem/StatusPlot.h"

class Drawing;
struct PlotStyle;

namespace wxw {

class PlotPane;
class ProgressGauge;
class RotateControls;
class StatusPad;
class StatusPlotView;
class ViewPreview;

class SidePanelWindow : public wxPanel {
public:
  static constexpr int tick_ms = 200;  // the status tick: marked widgets are repainted

  SidePanelWindow(wxWindow* parent, int width);
  ~SidePanelWindow() override;

  // From any thread: the widgets shown (SidePanel::Widget bits) and the image of n workers
  // (n <= 0 keeps it); returns once the GUI thread laid the panel out.
  void resizesidepanel(int flags, int n);
  // The re-layout itself (GUI thread).
  void GUIresizesidepanel(int n);
  // Repaints the pad, gauge and plots that were marked changed (GUI thread).
  void check_refresh();
  // Hides the legend windows of the four plots.
  void hide_help();

  // The state-file lines of the panel: "pad <label>|<value>" per status line, then
  // "gauge <shown> <label>|<value>/<range>", then "meshpane <shown> data <x> <y> <w> <h>"
  // (the Mesh pane's Data window on the screen), and while a rotation is open "rotation
  // azimuth <x> <y> <w> <h> close <x> <y> <w> <h>" (its azimuth slider and Close button).
  void describe(std::string& out);

  StatusLines& lines() { return lines_; }
  StatusPlot* plot(int kind);
  StatusPlotView* plot_view(int kind);
  ProgressGauge* gauge() { return gauge_; }
  StatusPad* pad() { return pad_; }
  wxStaticBitmap* image() { return image_; }
  int image_number() const { return image_number_; }

  // The two small panes (slot 0, only their Data windows) and the rotation controls.
  PlotPane* mesh_pane() { return mesh_pane_; }
  PlotPane* view_pane() { return view_pane_; }
  RotateControls* rotation_controls() { return rotation_; }
  // The drawing shown in the Mesh pane: the engine draws the mesh being built, the domain
  // review and the error markers into it; it lives as long as the panel.
  Drawing& mesh_drawing() { return *mesh_drawing_; }
  // The View pane's preview of a rotation's viewing direction and its drawing.
  ViewPreview& view_preview() { return *view_preview_; }
  // True while the lower area shows the Mesh pane, false while a rotation shows the View pane.
  bool mesh_pane_flag() const { return mesh_flag_; }

private:
  void size_evt(wxSizeEvent& event);
  void timer_evt(wxTimerEvent& event);

  StatusLines lines_;
  StatusPad* pad_ = nullptr;
  ProgressGauge* gauge_ = nullptr;
  wxStaticBitmap* image_ = nullptr;
  int image_number_ = 1;
  StatusPlotView* plots_[4] = {};  // by StatusPlot::Kind
  PlotPane* mesh_pane_ = nullptr;
  PlotPane* view_pane_ = nullptr;
  RotateControls* rotation_ = nullptr;
  std::unique_ptr<PlotStyle> mesh_style_;
  std::unique_ptr<Drawing> mesh_drawing_;  // destroyed before the panes (members go first)
  std::unique_ptr<ViewPreview> view_preview_;  // likewise
  bool mesh_flag_ = true;
  std::atomic<int> workers_{0};    // the last worker count shown (size events re-use it)
  bool laying_out_ = false;
  wxTimer timer_;
};

}  // namespace wxw
