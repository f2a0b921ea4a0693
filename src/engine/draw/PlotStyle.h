// The drawing style each plot embeds: tick layout, fonts, text sizes, the five pens, and
// the palette kind that picks the colour of each contour band.
#pragma once

#include <cstdint>

// Palette kinds of contour colours.
enum PaletteKind : int { palette_spectrum = 0, palette_grey = 1, palette_two_greys = 2 };

struct PlotStyle {
  uint8_t reverse_spectrum = 0;
  int32_t x_tick_target = 5;
  int32_t x_minor_ticks = 5;
  int32_t y_tick_target = 5;
  int32_t y_minor_ticks = 5;
  int32_t x_labels_vertical = 0;
  int32_t y_labels_horizontal = 1;
  int32_t font_family = 0;
  float title_size = 35;
  float label_size = 45;
  float header_size = 2.5f;
  float footer_size = 4;
  int32_t font_style = 0;
  uint8_t spare_byte = 0;  // carried by copy only
  int32_t spare_word = 0;  // carried by copy only
  int32_t curve_colour = 0;
  int32_t second_colour = 0;
  int32_t axis_colour = 0;
  int32_t text_colour = 0;
  int32_t fifth_colour = 0;
  int32_t colour_count = 127;
  int32_t colour_count2 = 127;
  int32_t tick_style = 3;
  int32_t palette_kind = palette_spectrum;

  // Defaults, then the palette kind, then the reverse byte.
  void init(int kind, int reverse, int family, int style);
  void set_palette_kind(int kind);
  // Code 6 restores tick style 3 and the default tick fields; other codes set the style.
  void set_layout(int code);
  void set_default_layout() { set_layout(6); }
  void set_layout_values(int a, int b, int c, int d, int e, int f);
  // Values below 1 take their defaults.
  void set_text_scales(float title, float label, float footer, float header);
  void set_colours(int curve, int second, int axis, int text, int fifth);
  void copy_colours(const PlotStyle& other);
  void set_fonts(int family, int style);
  void copy(const PlotStyle& other) { *this = other; }
  // Palette index of contour band i of n; without a style the result is i.
  static int level_colour(const PlotStyle* style, int i, int n);
};
