// Zoom factor and visible part of a display list's unit square, changed by the plot pane's
// zoom and pan commands.
#pragma once

struct ZoomState {
  float zoom = 1;
  float size = 1;
  float origin_x = 0, origin_y = 0;
  float centre_x = 0.5f, centre_y = 0.5f;

  void init() { *this = ZoomState{}; }
  void zoom_in(float x, float y);
  // Only when zoomed in; the view is kept inside the unit square.
  void zoom_out(float x, float y);
  void zoom_out_centre() { zoom_out(centre_x, centre_y); }
  void pan_left();
  void pan_right();
  void pan_down();
  void pan_up();
};
