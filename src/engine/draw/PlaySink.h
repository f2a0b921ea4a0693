// What a display-list walk hands its device: each operation's words read, checked and
// mapped to device pixels, so that the walk itself needs no window system and any device
// (a window's DC, a recording in tests) draws from the same reading.
#pragma once

#include <cstdint>

#include "base/BString.h"
#include "draw/DeviceBox.h"
#include "draw/Palette.h"
#include "geometry/LPointVector.h"

class PlaySink {
public:
  virtual ~PlaySink() = default;

  // Called before each operation is performed, with its code (also for ops passed over).
  virtual void begin_op(int op) = 0;
  // The walk is through (the list's end, or a count the chain cannot hold).
  virtual void end_walk() = 0;

  // DLpenwidthop's width, DLpenstyleop's style, DLpencolorop's and DLbrushcolorop's palette
  // indices; DLcolorop gives pen then brush; DLcolorop6 its whole word.
  virtual void pen_width(int width) = 0;
  virtual void pen_style(int style) = 0;
  virtual void pen_colour(int index) = 0;
  virtual void brush_colour(int index) = 0;
  virtual void colour_op6(uint32_t word) = 0;

  // A line from a to b in pixels.
  virtual void line(const LPoint& a, const LPoint& b) = 0;
  // A rectangle outlined or filled.
  virtual void rect(const DeviceBox& r, bool fill) = 0;
  // An open polyline and a filled polygon (at least one point each); a fill from unit
  // points (DLpolyfill) may be gathered with the fills that follow it.
  virtual void polyline(const LPointVector& points) = 0;
  virtual void polygon(const LPointVector& points, bool from_units) = 0;

  // DLprint's text at the current point.
  virtual void print(const BString& text, const LPoint& at) = 0;
  // DLclipwin's rectangle as given (the far edges inside), DLunclip.
  virtual void clip(const DeviceBox& r) = 0;
  virtual void unclip() = 0;
  // DLtxfont's word, DLtxcenter's two fractions, DLtxcolor's word.
  virtual void font(uint32_t word) = 0;
  virtual void text_centre(float cx, float cy) = 0;
  virtual void text_colour(uint32_t word) = 0;

  // The 3D views' ops: a primitive begun and ended, a line width, a colour, a vertex.
  virtual void gl_begin(uint32_t mode) = 0;
  virtual void gl_end() = 0;
  virtual void gl_line_width(float width) = 0;
  virtual void gl_colour(float r, float g, float b, float a) = 0;
  virtual void gl_colour_bytes(const RGBBytes& c) = 0;
  virtual void gl_vertex(float x, float y, float z) = 0;
};
