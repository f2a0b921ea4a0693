// Zoom and pan steps of a display list's view; pans stop at the unit square's edges.
#include "draw/ZoomState.h"

#include <algorithm>

namespace {

// Moves by a tenth of the half width, cut to what is left before 0. Origin and centre shift
// together, so the half width that zoom_out reads from them is kept.
void pan_back(float& origin, float& centre) {
  const float step = 0.1f * (centre - origin);
  const float move = origin > step ? step : origin;
  origin -= move;
  centre -= move;
}

void pan_forward(float& origin, float& centre) {
  const float half = centre - origin;
  // The far edge is centre + half, so the step shrinks to 0 as that edge reaches 1.
  const float step = std::min(0.1f * half, 1 - (centre + half));
  origin += step;
  centre += step;
}

// h is the old half width and 4h the new full width. With h = 0.125, a point at 0.9 gives 0.65,
// and the far edge 1.15 is cut to 1, so the origin is 0.5.
float zoomed_out_origin(float at, float h) {
  return std::min(std::max(at - 2 * h, 0.0f) + 4 * h, 1.0f) - 4 * h;
}

}  // namespace

void ZoomState::zoom_in(float x, float y) {
  centre_x = x;
  centre_y = y;
  zoom *= 2;
  size *= 0.5f;
  origin_x = centre_x - size / 2;
  origin_y = centre_y - size / 2;
}

void ZoomState::zoom_out(float x, float y) {
  if (!(zoom > 1)) return;
  zoom *= 0.5f;
  // The old half widths must be taken before the origins are overwritten.
  const float hx = centre_x - origin_x;
  const float hy = centre_y - origin_y;
  size = 4 * hx;
  origin_x = zoomed_out_origin(x, hx);
  origin_y = zoomed_out_origin(y, hy);
  centre_x = origin_x + 2 * hx;
  centre_y = origin_y + 2 * hy;
}

void ZoomState::pan_left() { pan_back(origin_x, centre_x); }
void ZoomState::pan_down() { pan_back(origin_y, centre_y); }
void ZoomState::pan_right() { pan_forward(origin_x, centre_x); }
void ZoomState::pan_up() { pan_forward(origin_y, centre_y); }
