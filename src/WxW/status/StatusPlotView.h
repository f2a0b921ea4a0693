// One history plot of the run-status side panel on screen: a frame labelled with the plot's
// name around a drawing area, and a legend window that a click on the area opens and closes.
// The data is the engine's StatusPlot, painted under its lock in the area's own paint event.
#pragma once

#include <memory>
#include <vector>

#include <wx/panel.h>
#include <wx/popupwin.h>
#include <wx/statbox.h>

#include "problem/StatusPlot.h"

namespace wxw {

class StatusPlotView;

// The legend: each trace's text in its colour, and the limit's when the plot has one. A popup
// of its own, so that it can open beside the panel outside the main window.
class StatusHelp : public wxPopupWindow {
public:
  StatusHelp(wxWindow* parent, StatusPlotView& owner);
  // Sizes the window to its lines.
  void fit();

private:
  struct Line {
    wxString text;
    wxColour colour;
    int y;
  };
  // The lines at their rows, and the window size they need.
  std::vector<Line> lay_out(wxDC& dc, wxSize& size);
  void paint_evt(wxPaintEvent& event);
  void click_evt(wxMouseEvent& event);
  StatusPlotView& owner_;
};

class StatusPlotView : public wxPanel {
public:
  StatusPlotView(wxWindow* parent, StatusPlot::Kind kind);
  ~StatusPlotView() override;

  StatusPlot& plot() { return *plot_; }
  wxWindow* area() { return area_; }
  StatusHelp* help() { return help_; }
  // Opens the legend beside the plot, or hides it when it is shown.
  void toggle_help();
  void hide_help();

private:
  // What a paint draws, taken from the plot under its lock and drawn after the lock is gone.
  struct Picture {
    int width = 0, height = 0;
    std::vector<int> limit_rows;              // pixel rows of the limit lines, first then second
    std::vector<int> limit_which;
    std::vector<std::vector<wxPoint>> traces;  // each trace's pixels
    std::vector<std::pair<int, int>> labels;   // (power, pixel row)
  };
  void take_picture(int width, int height);
  void paint_area(wxPaintEvent& event);

  std::unique_ptr<StatusPlot> plot_;
  Picture picture_;
  wxStaticBox* frame_ = nullptr;
  wxPanel* area_ = nullptr;
  StatusHelp* help_ = nullptr;
};

}  // namespace wxw
