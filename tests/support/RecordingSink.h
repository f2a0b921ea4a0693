// Test helper: a display-list walk's sink that records every call as one line of text
// ("polygon units 3: 10,20 30,40 50,60"), so that tests and the fuzz target can see what a
// list hands a device without a window system.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "draw/PlaySink.h"

// Turns each drawing call into one line of text appended to a shared list, so a test can compare a
// whole walk as plain strings. The start of an op and the end of the walk are kept apart and add
// no line. Integer points and boxes pass through helpers that format them and also raise the
// running maximum, while float coordinates are only formatted. Nothing is reset between walks, so
// a reused sink goes on accumulating.
class RecordingSink : public PlaySink {
public:
  std::vector<std::string> calls;
  // Whether the walk reported its end, the ops begun and the largest pixel coordinate (in
  // magnitude) handed over.
  bool ended = false;
  // Op numbers in the order they began; nothing ties an entry here to the lines it produced in
  // calls.
  std::vector<int> ops;
  int64_t largest = 0;

  void begin_op(int op) override { ops.push_back(op); }
  void end_walk() override { ended = true; }
  void pen_width(int width) override { add("pen_width " + std::to_string(width)); }
  void pen_style(int style) override { add("pen_style " + std::to_string(style)); }
  void pen_colour(int index) override { add("pen_colour " + std::to_string(index)); }
  void brush_colour(int index) override { add("brush_colour " + std::to_string(index)); }
  void colour_op6(uint32_t word) override { add("colour_op6 " + std::to_string(word)); }
  void line(const LPoint& a, const LPoint& b) override { add("line " + point(a) + " " + point(b)); }
  void rect(const DeviceBox& r, bool fill) override { add((fill ? "fill_rect " : "rect ") + box(r)); }
  void polyline(const LPointVector& points) override { add("polyline" + list(points)); }
  void polygon(const LPointVector& points, bool from_units) override {
    add(std::string(from_units ? "polygon units" : "polygon pixels") + list(points));
  }
  // The text goes last, after the position, so spaces inside it cannot be confused with the other
  // fields.
  void print(const BString& text, const LPoint& at) override { add("print " + point(at) + " " + text.c_str()); }
  void clip(const DeviceBox& r) override { add("clip " + box(r)); }
  void unclip() override { add("unclip"); }
  void font(uint32_t word) override { add("font " + std::to_string(word)); }
  void text_centre(float cx, float cy) override { add("text_centre " + number(cx) + " " + number(cy)); }
  void text_colour(uint32_t word) override { add("text_colour " + std::to_string(word)); }
  void gl_begin(uint32_t mode) override { add("gl_begin " + std::to_string(mode)); }
  void gl_end() override { add("gl_end"); }
  void gl_line_width(float width) override { add("gl_line_width " + number(width)); }
  void gl_colour(float r, float g, float b, float a) override {
    add("gl_colour " + number(r) + " " + number(g) + " " + number(b) + " " + number(a));
  }
  void gl_colour_bytes(const RGBBytes& c) override {
    add("gl_colour_bytes " + std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue));
  }
  void gl_vertex(float x, float y, float z) override {
    add("gl_vertex " + number(x) + " " + number(y) + " " + number(z));
  }

private:
  void add(std::string s) { calls.push_back(std::move(s)); }
  // Widens to 64 bits before negating, because the magnitude of -2147483648 does not fit in
  // int32_t; it is recorded as 2147483648.
  void note(int32_t v) { largest = std::max(largest, v < 0 ? -int64_t(v) : int64_t(v)); }
  std::string point(const LPoint& p) {
    note(p.x);
    note(p.y);
    return std::to_string(p.x) + "," + std::to_string(p.y);
  }
  std::string box(const DeviceBox& r) {
    for (int32_t v : {r.left, r.top, r.right, r.bottom}) note(v);
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
  // Starts with its own space, so callers append it straight to the name: points (1,2) and (3,4)
  // give " 2: 1,2 3,4", and an empty vector gives " 0:". The vector is indexed from 1.
  std::string list(const LPointVector& points) {
    std::string s = " " + std::to_string(points.length) + ":";
    for (int i = 1; i <= points.length; ++i) s += " " + point(points[i]);
    return s;
  }
  // %g keeps six significant digits, so 0.1f reads "0.1" and 1234567 reads "1.23457e+06"; floats
  // differing only beyond that record the same text.
  static std::string number(float v) {
    char text[32];
    snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
  }
};
