// The display-list player base shared by the page writers (EPS, SVG) and the screen player:
// the device size, the mapping of a list's unit square onto its part of the device, the
// work vectors of one replay, and the walk that reads a list's operations into a sink.
#pragma once

#include <cstdint>

#include "base/BString.h"
#include "draw/DeviceBox.h"
#include "draw/DrawList.h"
#include "draw/Palette.h"
#include "draw/PlaySink.h"
#include "geometry/LPoint3Vector.h"
#include "geometry/LPointVector.h"
#include "geometry/SPoint4Vector.h"
#include "geometry/SPointVector.h"
#include "geometry/SRect2.h"
#include "vector/SVector.h"

struct Bounds;

class PlayList {
public:
  using DeviceBox = ::DeviceBox;

  // A player for a device of width x height pixels with the base pen width (in 1/1024 of
  // the larger device side); the third number is not used.
  PlayList(int width, int height, int unused, int pen_width, const Palette& palette = process_palette());

  // The list's viewport and zoom mapped onto the device: X0, Y0, SX, SY, the pixel
  // rectangle and the visible unit window; the mapping is stored back into the list for the
  // cursor read-out.
  void map_list(DrawList& list);
  int map_x(float x) const { return X0 + device_offset(static_cast<float>(SX) * x); }
  int map_y(float y) const { return Y0 - device_offset(static_cast<float>(SY) * y); }
  // A pixel offset cut to the integer (toward 0), kept within a billion pixels so that a
  // damaged or far-off point can neither overflow the cast nor the origin's addition; not a
  // number maps to 0.
  static int device_offset(float d) {
    if (!(d == d)) return 0;
    constexpr float limit = 1e9f;
    return static_cast<int>(d > limit ? limit : d < -limit ? -limit : d);
  }
  // Empties pixels and maps every unit point into it; whether it holds any.
  bool map_points(LPointVector& pixels, const SPointVector& units) const;
  // A unit rectangle (x1, y1) - (x2, y2) in pixels: top from y2, bottom from y1.
  DeviceBox map_rect(float x1, float y1, float x2, float y2) const;

  // Rewinds the list, clears its plot map and maps it onto the device: what a replay does
  // before its walk.
  void start_list(DrawList& list);
  // Reads every operation of the list's display chain from its cursor into the sink: fixed
  // counts checked, points mapped to pixels, the current point kept, the refused ops
  // trapped. A count beyond the words the chain holds ends the walk. With timing on, the
  // first op's and the whole walk's times and every op of 1 ms or more are logged.
  void walk(DrawList& list, PlaySink& sink);
  // The first DLglBoundBox of the list into box (unchanged without one); a box of another
  // size is refused with "Drawlist DLglBoundBox Inconsistency!".
  void gl_bounds(Bounds& box, DrawList& list);
  // The current point (DLmove, the end of the last line).
  const LPoint& current_point() const { return current_; }

  int device_width() const { return width_; }
  int device_height() const { return height_; }
  int origin_x() const { return X0; }
  int origin_y() const { return Y0; }
  int scale_x() const { return SX; }
  int scale_y() const { return SY; }
  const DeviceBox& pixel_rect() const { return device_clip_; }
  const SRect2& unit_window() const { return unit_clip_; }

protected:
  int32_t width_, height_;
  uint8_t pen_base_;
  int32_t X0 = 0, Y0 = 0, SX = 0, SY = 0;
  SRect2 unit_clip_;
  DeviceBox device_clip_;
  SPointVector unit_points_;
  LPointVector pixel_points_;
  SPoint4Vector vertices_;
  BString text_;
  const Palette* palette_;

private:
  void perform(DrawList& list, PlaySink& sink, int op, uint32_t count);
  void gl_op(DrawList& list, PlaySink& sink, int op, uint32_t count);

  LPoint current_{0, 0};
  SVector floats_;
  LPoint3Vector indices_;
  LPointVector pairs_;
};
