// The process palette: display lists carry colours as palette indices, and this table turns
// them into 0xAARRGGBB colours. Built once at start-up, read-only afterwards.
#pragma once

#include <cstdint>

#include "vector/LVector.h"
#include "vector/NVector.h"

struct Palette {
  // 7 for the palette built at start-up; list readers add 1 to colour indices below it.
  int32_t index_base_version = 0;
  uint16_t black = 0, white = 0, red = 0, orange = 0, yellow = 0, green = 0, cyan = 0,
           blue = 0, magenta = 0, gray50 = 0, gray60 = 0, gray75 = 0, gray90 = 0;
  NVector spectrum;  // the spectrum colours' indices, in order
  NVector greys;     // the grey ramp's indices, light to dark
  LVector colours;   // 0xAARRGGBB, 1-based by palette index
  LVector colours_bgr;  // the same colours as 0xAABBGGRR
};

struct RGBBytes {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const RGBBytes&) const = default;
};

// The one palette of the process, built with version 7 by its first use.
Palette& process_palette();

// Appends the fixed colours, the spectrum and the grey ramp to an empty palette.
void build_palette(Palette& palette, int version);
// Row number (1-based) of name in the colour-name table, letter case ignored; an unknown
// name gives the sentinel row (black).
int colour_index_by_name(const char* name);
// Number of rows of the colour-name table, the sentinel included.
int colour_name_count();
int push_named_colour(Palette& palette, const char* name);
int push_rgb_colour(Palette& palette, int red, int green, int blue);
uint32_t colour_argb_by_name(const char* name);
uint32_t argb_from_rgb(int red, int green, int blue);
RGBBytes colour_rgb_from_name(const char* name);
// Bytes of palette colour index; raises on an index outside the palette.
RGBBytes palette_rgb(const Palette& palette, int index);
