// The palette's construction and the colour-name lookups.
#include "draw/Palette.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "draw/ColourNames.h"

namespace {

// Colours are gathered into one table, and the rest of the program names them by their position in
// it. build_palette pushes the fixed colours, this spectrum and the greys in turn, keeping each
// returned position as the colour's index, then derives a second table with red and blue
// exchanged. process_palette does this once for the shared instance, and palette_rgb turns an
// index back into bytes. Name lookups all go through colour_index_by_name, which falls back to the
// last row, so they yield a row for any name.
constexpr uint8_t spectrum_rgb[127][3] = {
    {150, 0, 0},   {155, 0, 0},   {160, 0, 0},   {165, 0, 0},   {170, 0, 0},   {175, 0, 0},
    {180, 0, 0},   {185, 0, 0},   {190, 0, 0},   {195, 0, 0},   {200, 0, 0},   {202, 10, 0},
    {204, 20, 0},  {204, 30, 0},  {204, 40, 0},  {204, 50, 0},  {204, 60, 0},  {204, 65, 0},
    {204, 70, 0},  {204, 75, 0},  {204, 80, 0},  {204, 85, 0},  {204, 90, 0},  {204, 95, 0},
    {204, 100, 0}, {204, 105, 0}, {204, 110, 0}, {204, 115, 0}, {204, 120, 0}, {204, 126, 0},
    {204, 132, 0}, {204, 138, 0}, {204, 144, 0}, {204, 150, 0}, {204, 156, 0}, {204, 162, 0},
    {204, 168, 0}, {204, 174, 0}, {204, 180, 0}, {204, 185, 0}, {204, 190, 0}, {204, 192, 0},
    {204, 195, 0}, {204, 199, 0}, {204, 204, 0}, {195, 204, 0}, {187, 204, 0}, {178, 204, 0},
    {170, 204, 0}, {161, 204, 0}, {153, 204, 0}, {144, 204, 0}, {136, 204, 0}, {127, 204, 0},
    {119, 204, 0}, {110, 204, 0}, {102, 204, 0}, {93, 204, 0},  {85, 204, 0},  {76, 204, 0},
    {68, 204, 0},  {34, 204, 0},  {0, 204, 0},   {0, 204, 17},  {0, 204, 34},  {0, 204, 51},
    {0, 204, 68},  {0, 204, 76},  {0, 204, 85},  {0, 204, 103}, {0, 204, 122}, {0, 204, 131},
    {0, 204, 140}, {0, 205, 152}, {0, 207, 165}, {0, 205, 173}, {0, 204, 182}, {0, 204, 194},
    {0, 204, 206}, {0, 204, 210}, {0, 204, 215}, {0, 204, 222}, {0, 204, 230}, {0, 204, 242},
    {0, 204, 255}, {0, 196, 242}, {0, 189, 230}, {0, 179, 230}, {0, 170, 230}, {0, 157, 230},
    {0, 145, 230}, {0, 133, 230}, {0, 122, 230}, {0, 112, 230}, {0, 102, 230}, {0, 92, 230},
    {0, 82, 230},  {0, 72, 230},  {0, 63, 230},  {3, 55, 230},  {6, 47, 230},  {3, 23, 230},
    {0, 0, 230},   {0, 17, 230},  {0, 34, 230},  {26, 17, 230}, {52, 0, 230},  {67, 0, 230},
    {82, 0, 230},  {97, 0, 230},  {113, 0, 230}, {120, 0, 230}, {128, 0, 230}, {135, 0, 230},
    {143, 0, 230}, {156, 0, 230}, {170, 0, 230}, {178, 0, 230}, {187, 0, 230}, {195, 0, 230},
    {204, 0, 230}, {211, 0, 230}, {218, 0, 230}, {224, 0, 230}, {230, 0, 230}, {236, 0, 236},
    {242, 0, 242}};

// Each level is pushed as equal red, green and blue in this order, so reordering the table changes
// which shade a position in greys selects.
constexpr uint8_t grey_levels[32] = {212, 209, 205, 201, 197, 193, 189, 185, 180, 175, 170,
                                     165, 160, 155, 150, 145, 139, 133, 127, 121, 115, 109,
                                     103, 97,  91,  85,  79,  73,  67,  62,  57,  52};

// Counted on first use; every thread computes the same value, so a racing store is harmless.
std::atomic<int> colour_rows{0};

// The index is 1-based and never below 1, because the row count starts at 1, so subtracting 1
// stays inside the table.
const ColourNameRow& row_of(const char* name) {
  return colour_name_table[colour_index_by_name(name) - 1];
}

}  // namespace

Palette& process_palette() {
  static Palette palette;
  // Built by the first use, once, whichever thread comes first (the programs use it at
  // start-up); no reader ever sees the empty table.
  [[maybe_unused]] static const bool built = (build_palette(palette, 7), true);
  return palette;
}

int colour_name_count() {
  int n = colour_rows.load(std::memory_order_relaxed);
  if (n == 0) {
    // Counting starts at 1 and stops on the sentinel's own row, so the result includes it. The
    // table must contain the sentinel name, since nothing else ends the loop.
    n = 1;
    while (strcmp(colour_name_table[n - 1].name, colour_name_sentinel) != 0) ++n;
    // Relaxed order is enough: the number stands alone and no other data is published through it.
    colour_rows.store(n, std::memory_order_relaxed);
  }
  return n;
}

// The scan runs from the first row, so the earliest of several equal names wins. A null name skips
// the scan and gets the last row, like an unknown one.
int colour_index_by_name(const char* name) {
  const int n = colour_name_count();
  if (name != nullptr)
    for (int i = 1; i <= n; ++i)
      if (strcasecmp(colour_name_table[i - 1].name, name) == 0) return i;
  return n;
}

// Channels are masked to their low byte, not clamped, so 256 becomes 0. Alpha is fixed at 0xFF:
// (150, 0, 0) gives 0xFF960000.
uint32_t argb_from_rgb(int red, int green, int blue) {
  return 0xFF000000u | (uint32_t(red & 0xFF) << 16) | (uint32_t(green & 0xFF) << 8) |
         uint32_t(blue & 0xFF);
}

uint32_t colour_argb_by_name(const char* name) {
  const ColourNameRow& row = row_of(name);
  return argb_from_rgb(row.red, row.green, row.blue);
}

RGBBytes colour_rgb_from_name(const char* name) {
  const ColourNameRow& row = row_of(name);
  return {row.red, row.green, row.blue};
}

int push_rgb_colour(Palette& palette, int red, int green, int blue) {
  return palette.colours.push(static_cast<int32_t>(argb_from_rgb(red, green, blue)));
}

int push_named_colour(Palette& palette, const char* name) {
  return palette.colours.push(static_cast<int32_t>(colour_argb_by_name(name)));
}

RGBBytes palette_rgb(const Palette& palette, int index) {
  TRACE_ROUTINE("palette_rgb");
  // Indices start at 1, so 0, as held by the colour fields of an unbuilt Palette, is refused too.
  if (index < 1 || index > palette.colours.length)
  {
    char message[64];
    snprintf(message, sizeof message, "Palette index %d out of range", index);
    trap(message);
  }
  // The narrowing casts keep one byte each and drop the alpha: 0xFF960000 gives 150, 0, 0.
  const uint32_t c = static_cast<uint32_t>(palette.colours[index]);
  return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}

// The palette must be empty, because the push order fixes the indices. The 13 fixed colours take 1
// to 13, the spectrum 14 to 140 and the greys 141 to 172; a colour inserted earlier shifts all
// that follow.
void build_palette(Palette& palette, int version) {
  TRACE_ROUTINE("build_palette");
  palette.index_base_version = version;
  palette.black = push_rgb_colour(palette, 0, 0, 0);
  palette.white = push_rgb_colour(palette, 255, 255, 255);
  palette.red = push_rgb_colour(palette, 255, 0, 0);
  palette.orange = push_named_colour(palette, "orange");
  palette.yellow = push_rgb_colour(palette, 255, 255, 100);
  palette.green = push_rgb_colour(palette, 0, 255, 0);
  palette.cyan = push_rgb_colour(palette, 0, 255, 255);
  palette.blue = push_rgb_colour(palette, 0, 0, 255);
  palette.magenta = push_rgb_colour(palette, 255, 0, 255);
  palette.gray50 = push_named_colour(palette, "gray50");
  palette.gray60 = push_named_colour(palette, "gray60");
  palette.gray75 = push_named_colour(palette, "gray75");
  palette.gray90 = push_named_colour(palette, "gray90");
  // spectrum holds palette indices, not colours: its first entry is 14, and entry 14 of colours is
  // 0xFF960000.
  for (const auto& c : spectrum_rgb) palette.spectrum.push(push_rgb_colour(palette, c[0], c[1], c[2]));
  for (uint8_t g : grey_levels) palette.greys.push(push_rgb_colour(palette, g, g, g));
  const int n = palette.colours.length;
  // The length is set first because the loop assigns by index instead of pushing.
  palette.colours_bgr.resize(n, n);
  for (int i = 1; i <= n; ++i) {
    const uint32_t c = static_cast<uint32_t>(palette.colours[i]);
    // The low byte goes in as red and the third byte as blue, so 0xFF960000 becomes 0xFF000096.
    // The alpha bits left in c >> 16 are masked off by argb_from_rgb.
    palette.colours_bgr[i] = static_cast<int32_t>(argb_from_rgb(c & 0xFF, (c >> 8) & 0xFF, c >> 16));
  }
}
