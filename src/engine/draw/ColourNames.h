// The colour-name table the palette is built from: named red, green, blue bytes, ending in
// the sentinel row "NoMore" (black) that stands for every unknown name.
#pragma once

#include <cstdint>

struct ColourNameRow {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  const char* name;
};

// Name of the last row; a lookup that matches nothing yields it.
inline constexpr const char* colour_name_sentinel = "NoMore";

// Rows in database order, the sentinel last.
extern const ColourNameRow colour_name_table[];
