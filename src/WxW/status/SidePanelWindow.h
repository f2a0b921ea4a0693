// The run-status side panel of a job's run page: the status pad, the worker-count image, the
// progress gauge and the four history plots. Engine threads write the lines, plots and gauge
// at any moment (they never touch windows); the GUI thread repaints what they marked at each
// status tick (check_refresh) and re-lays the panel out when the engine chooses its widgets.
#pragma once

#include <atomic>
#include <string>

#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/timer.h>

#include "problem/StatusLines.h"
#include "problem/StatusPlot.h"

namespace wxw {

class ProgressGauge;
class StatusPad;
class StatusPlotView;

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
  // "gauge <shown> <label>|<value>/<range>".
  void describe(std::string& out);

  StatusLines& lines() { return lines_; }
  StatusPlot* plot(int kind);
  StatusPlotView* plot_view(int kind);
  ProgressGauge* gauge() { return gauge_; }
  StatusPad* pad() { return pad_; }
  wxStaticBitmap* image() { return image_; }
  int image_number() const { return image_number_; }

private:
  void size_evt(wxSizeEvent& event);
  void timer_evt(wxTimerEvent& event);

  StatusLines lines_;
  StatusPad* pad_ = nullptr;
  ProgressGauge* gauge_ = nullptr;
  wxStaticBitmap* image_ = nullptr;
  int image_number_ = 1;
  StatusPlotView* plots_[4] = {};  // by StatusPlot::Kind
  std::atomic<int> workers_{0};    // the last worker count shown (size events re-use it)
  bool laying_out_ = false;
  wxTimer timer_;
};

}  // namespace wxw
