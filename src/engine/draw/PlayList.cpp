// The unit-square-to-device mapping of the display-list players.
#include "draw/PlayList.h"

// Unit coordinates become device pixels through an origin and a scale per axis, which map_list
// must set from a list's viewport and zoom before points or rectangles are mapped.
PlayList::PlayList(int width, int height, int, int pen_width, const Palette& palette)
    : width_(width), height_(height), pen_base_(static_cast<uint8_t>(pen_width)), palette_(&palette) {}

void PlayList::map_list(DrawList& list) {
  const DrawViewport& vp = list.viewport;
  const ZoomState& z = list.zoom;
  const float lw = (vp.x1 - vp.x0) * static_cast<float>(width_);
  const float lh = (vp.y1 - vp.y0) * static_cast<float>(height_);
  SX = static_cast<int>(lw * z.zoom);
  SY = static_cast<int>(z.zoom * lh);
  const int left = static_cast<int>(static_cast<float>(width_) * vp.x0);
  const int bottom = static_cast<int>(static_cast<float>(height_) * (1 - vp.y0));
  // The origin moves so that the window's lower left corner lands on the viewport's: with left 0,
  // SX 2000 and origin_x 0.25, X0 is -500 and x = 0.25 maps to pixel 0.
  X0 = left - static_cast<int>(static_cast<float>(SX) * z.origin_x);
  Y0 = bottom + static_cast<int>(static_cast<float>(SY) * z.origin_y);
  unit_clip_ = {z.origin_x, z.origin_y, z.origin_x + z.size, z.origin_y + z.size};
  device_clip_ = {left, bottom - static_cast<int>(lh), left + static_cast<int>(lw), bottom};
  list.device_mapping[0] = X0;
  list.device_mapping[1] = Y0;
  list.device_mapping[2] = SX;
  list.device_mapping[3] = SY;
}

bool PlayList::map_points(LPointVector& pixels, const SPointVector& units) const {
  const int n = units.length;
  // The length drops to 0 but the capacity never shrinks, so the vector can be reused from one
  // operation to the next.
  pixels.resize(0, n > pixels.limit() ? n : pixels.limit());
  for (int i = 1; i <= n; ++i) pixels.push({map_x(units[i].x), map_y(units[i].y)});
  return pixels.length > 0;
}

PlayList::DeviceBox PlayList::map_rect(float x1, float y1, float x2, float y2) const {
  return {map_x(x1), map_y(y2), map_x(x2), map_y(y1)};
}
