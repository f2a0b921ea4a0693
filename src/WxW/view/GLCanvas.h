// The 3D view of a plot window: replays the Data list's OpenGL ops under a perspective camera
// that looks at the centre of the list's bounding box, and lets the user turn (drag, D U R L),
// pan (Shift drag, arrows), zoom (wheel, Z M) and spin (Space, Escape; comma and full stop
// slow it down and speed it up) the picture. GUI thread only.
#pragma once

#include <memory>

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/glcanvas.h>
#include <wx/timer.h>

#include "view/GLContext.h"

namespace wxw {

class PlotWindow;

class GLCanvas : public wxGLCanvas {
public:
  static constexpr int spin_timer_id = 6000;
  static constexpr float initial_zoom = 1.3f, initial_azimuth = 5, initial_tilt = 300;
  static constexpr float initial_interval = 100;

  GLCanvas(PlotWindow* parent, wxWindowID id);
  ~GLCanvas() override;

  // Makes the canvas's context current; false while the canvas is not on screen (its
  // context is made the first time it is).
  bool make_current();
  // n = 0: zoom 1.3; n > 0: zoom times 1.1 n times; n < 0: divided by 1.1 |n| times.
  void zoom_steps(int n);

  // Handlers (the pane hands its keys on to OnKeyDown).
  void OnKeyDown(wxKeyEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnTimer(wxTimerEvent& event);

  // Draws the parent's Data list into the back buffer with dc open on the canvas, then shows
  // it unless swap is false (a picture drawn to be read back). False when nothing was drawn.
  bool render(wxDC& dc, bool swap = true);
  // One mouse event: with the left button down a motion turns (or with shift pans) by its
  // distance from the last position, which every left-button event then moves to (x, y).
  void mouse_step(int x, int y, bool left_down, bool motion, bool shift);

  float zoom = initial_zoom, azimuth = initial_azimuth, tilt = initial_tilt;
  float spin_interval = initial_interval;
  float pan_x = 0, pan_y = 0;
  bool spinning() const { return timer_.IsRunning(); }
  // The spin timer's period, whole milliseconds.
  int spin_period() const { return timer_.GetInterval(); }
  // The eye distance of the last paint: twice the box's largest range plus its maximum z.
  float eye_distance() const { return eye_distance_; }

private:
  // Restarts the spin timer with the interval in whole milliseconds.
  void start_spin();

  PlotWindow* owner_;
  wxTimer timer_;
  std::unique_ptr<GLContext> context_;
  float eye_distance_ = 0;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace wxw
