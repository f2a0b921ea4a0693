// EPS and SVG export of a drawing's page: the Data, Label, Header and Footer display lists
// replayed into PostScript or SVG in device units of a page W wide and 3W/4 high.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/BString.h"
#include "draw/DrawList.h"
#include "draw/PageList.h"
#include "draw/Palette.h"
#include "draw/PlayList.h"
#include "geometry/LPointVector.h"
#include "geometry/SPointVector.h"
#include "geometry/SRect2.h"

// Export formats of export_page.
enum PageFormat : int { page_eps = 2, page_svg = 3 };

constexpr const char* eps_create_failed = "EPS file create failed!";
constexpr const char* svg_create_failed = "SVG file create failed!";

// The page writers play each list through the shared player base's mapping.
class PageExporter : public PlayList {
public:
  PageExporter(int width, int line_option, const Palette& palette);

  // Write path + ".eps" or ".svg". The file is written under a temporary name and renamed
  // when complete, so a failed export leaves no partial file. False when the file cannot be
  // created (after the message box); an operation the format cannot express raises.
  bool write_eps(const char* path, PageList& page);
  bool write_svg(const char* path, PageList& page);

  int width() const { return width_; }
  int height() const { return height_; }

private:
  template <class Body>
  bool write_file(const char* path, const char* extension, const char* failed, Body body);
  void eps_header(const char* name);
  void eps_list(DrawList& list);
  void svg_header();
  void svg_list(DrawList& list);
  // The list's mapping, clip boxes and the per-list state.
  void start_list(DrawList& list);
  int device_x(float u) const { return map_x(u); }
  int device_y(float v) const { return map_y(v); }
  DeviceBox device_box(float x0, float y0, float x1, float y1) const;
  int pen_device_width(int w) const;
  int colour_index(uint32_t word) const;
  uint32_t rgb(int index) const;
  // Clips and maps the points of a poly operation into device_points_.
  void convert_poly(DrawList& list, uint32_t count);
  void font(uint32_t word);
  // Finishes a pending DLdraw path with "stroke".
  void finish_stroke();
  void eps_colour(int index);
  void eps_point(const char* form, int x, int y);
  [[noreturn]] void illegal(int op, const char* format) const;
  // The text alignment and colour and the plot map, shared by both formats; refused
  // operations raise, the others are passed over.
  void other_op(DrawList& list, int op, uint32_t count, const char* format);

  uint8_t line_option_;
  SPointVector float_points_;
  LPointVector device_points_;
  BString text_;
  float align_h_ = 0, align_v_ = 0;
  float rot_cos_ = 1, rot_sin_ = 0;
  int16_t pen_ = -1, text_colour_ = -1, brush_ = -1, last_written_ = -1;
  int16_t pen_width_ = 1;
  int16_t family_ = 0, angle_ = 0, font_height_ = 0, font_style_ = 0;
  uint8_t rotated_ = 0;
  float text_rgb_[3] = {0, 0, 0};
  float font_size_ = 0;
  FILE* file_ = nullptr;
  int32_t stroke_pending_ = 0;
  // Whether the PostScript path has a current point (a DLdraw needs one).
  bool path_open_ = false;
  SPoint current_{0, 0};
  // SVG state: colours as 0xRRGGBB, the device position and the stroke width.
  uint32_t stroke_rgb_ = 0, fill_rgb_ = 0, text_rgb_svg_ = 0;
  int32_t device_cx_ = 0, device_cy_ = 0, stroke_width_ = 1;
};

// Escapes text for a PostScript string literal (backslash before \ ( )) or for XML text
// (& < > as entities).
BString postscript_string(const char* text);
BString xml_text(const char* text);
// The SVG font family of family number n.
const char* svg_font_family(int n);
