// Plot style defaults and the contour band colour choice on the process palette.
#include "draw/PlotStyle.h"

#include "draw/Palette.h"

void PlotStyle::init(int kind, int reverse, int family, int style) {
  *this = PlotStyle{};
  // Only the low byte of the family and of the style is kept, so 0x1FF is stored as 0xFF.
  font_family = family & 0xFF;
  font_style = style & 0xFF;
  set_palette_kind(kind);
  reverse_spectrum = static_cast<uint8_t>(reverse);
}

// Reads the process palette at the moment of the call and stores plain indices, so a palette
// rebuilt later needs this called again. Kinds other than spectrum and grey keep the pens they
// had, which after init's reset are all 0.
void PlotStyle::set_palette_kind(int kind) {
  const Palette& p = process_palette();
  palette_kind = kind;
  if (kind == palette_spectrum || kind == palette_grey) {
    // The counts follow the built palette (127 spectrum colours, 32 greys).
    colour_count = colour_count2 = kind == palette_spectrum ? 127 : 32;
    set_colours(p.black, p.gray50, p.gray50, p.black, p.white);
  } else {
    colour_count = colour_count2 = 2;
  }
}

// Codes other than 6 leave the tick targets and label directions as earlier calls set them.
void PlotStyle::set_layout(int code) {
  if (code == 6) {
    tick_style = 3;
    set_layout_values(5, 5, 0, 5, 5, 1);
  } else {
    tick_style = code;
  }
}

void PlotStyle::set_layout_values(int a, int b, int c, int d, int e, int f) {
  x_tick_target = a;
  x_minor_ticks = b;
  x_labels_vertical = c;
  y_tick_target = d;
  y_minor_ticks = e;
  y_labels_horizontal = f;
}

void PlotStyle::set_text_scales(float title, float label, float footer, float header) {
  title_size = title < 1 ? 35 : title;
  label_size = label < 1 ? 45 : label;
  footer_size = footer < 1 ? 4 : footer;
  header_size = header < 1 ? 2.5f : header;
}

void PlotStyle::set_colours(int curve, int second, int axis, int text, int fifth) {
  curve_colour = curve;
  second_colour = second;
  axis_colour = axis;
  text_colour = text;
  fifth_colour = fifth;
}

// The palette kind and the reverse byte are not copied, so level_colour still picks from this
// style's own palette, now with the other style's count.
void PlotStyle::copy_colours(const PlotStyle& other) {
  set_colours(other.curve_colour, other.second_colour, other.axis_colour, other.text_colour,
              other.fifth_colour);
  colour_count = other.colour_count;
  colour_count2 = other.colour_count2;
}

void PlotStyle::set_fonts(int family, int style) {
  font_family = family & 0xFF;
  font_style = style & 0xFF;
}

int PlotStyle::level_colour(const PlotStyle* style, int i, int n) {
  if (style == nullptr) return i;
  const Palette& p = process_palette();
  const int d = style->colour_count;
  int e;
  // Without a band count the middle colour is taken, 63 of 127.
  if (n == 0) {
    e = d / 2;
  } else {
    // x is colours per band. Below 1 the bands outnumber the colours and cycle through them: with
    // 32 colours and 40 bands, band 33 takes colour 1 again. Otherwise each band takes the colour
    // near its middle: 127 colours over 10 bands give 6 for band 1 and 121 for band 10.
    const double x = double(d) / n;
    if (x < 1)
      e = d > 0 ? ((i - 1) % d + d) % d + 1 : 0;
    else
      e = static_cast<int>(x * (i - 0.5) + 0.5);
  }
  // A band outside 1..n can land here, such as band 11 of 10 with 127 colours, which gives 133.
  if (e > d || e < 1) return p.white;
  // The vectors are empty before build_palette; out-of-range lookups give white then too.
  auto pick = [&](const NVector& v, int k) -> int {
    return k >= 1 && k <= v.length ? v[k] : p.white;
  };
  switch (style->palette_kind) {
    case palette_grey: return pick(p.greys, e);
    // The two bands map to greys 8 and 24.
    case palette_two_greys: return pick(p.greys, 16 * e - 8);
    case palette_spectrum:
      return pick(p.spectrum, style->reverse_spectrum ? d - e + 1 : e);
    default: return p.red;
  }
}
