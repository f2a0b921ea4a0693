// The zoom window of a 3D plot widened until it marks enough cells: each widening adds half
// its width and height on every side, and stops once it covers what it must.
#pragma once

#include <algorithm>

#include "geometry/DRect2.h"

namespace plotbase {

// Widens a window by half its width on each side in x and half its height in y.
inline void widen(DRect2& w, const DRect2& extent) {
  double hx = 0.5 * (w.xmax - w.xmin), hy = 0.5 * (w.ymax - w.ymin);
  // A window without width or height grows from a small part of what it must cover.
  const double least = 0.5 * std::max({extent.xmax - extent.xmin, extent.ymax - extent.ymin, 1e-30});
  if (!(hx > 0)) hx = least;
  if (!(hy > 0)) hy = least;
  w.xmin -= hx, w.xmax += hx;
  w.ymin -= hy, w.ymax += hy;
}

// Whether the window holds the box (an empty box is held by any window).
inline bool covers(const DRect2& w, const DRect2& box) {
  if (box.xmin > box.xmax || box.ymin > box.ymax) return true;
  return w.xmin <= box.xmin && w.xmax >= box.xmax && w.ymin <= box.ymin && w.ymax >= box.ymax;
}

// Each widening doubles the window: past this many no finite extent is left uncovered.
constexpr int max_widenings = 2100;

}  // namespace plotbase
