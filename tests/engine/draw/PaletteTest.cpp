// The process palette: fixed colours, spectrum, grey ramp, the byte-swapped copy and the
// colour-name lookups.
#include "draw/Palette.h"

#include <gtest/gtest.h>

#include "draw/ColourNames.h"
#include "support/Raised.h"

namespace {

// The palette is shared by the whole process, so it is built only while it has no colours. Tests
// can then run in any order or alone.
const Palette& built() {
  Palette& p = process_palette();
  if (p.colours.length == 0) build_palette(p, 7);
  return p;
}

// The explicit casts are needed because brace initialisation does not accept an int variable where
// a byte is expected.
RGBBytes rgb(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b)}; }

TEST(Palette, FixedColoursTakeTheFirstThirteenIndices) {
  const Palette& p = built();
  EXPECT_EQ(p.index_base_version, 7);
  const struct { int index; uint16_t field; RGBBytes colour; } cases[] = {
      {1, p.black, rgb(0, 0, 0)},          {2, p.white, rgb(255, 255, 255)},
      {3, p.red, rgb(255, 0, 0)},          {4, p.orange, rgb(255, 165, 0)},
      {5, p.yellow, rgb(255, 255, 100)},   {6, p.green, rgb(0, 255, 0)},
      {7, p.cyan, rgb(0, 255, 255)},       {8, p.blue, rgb(0, 0, 255)},
      {9, p.magenta, rgb(255, 0, 255)},    {10, p.gray50, rgb(127, 127, 127)},
      {11, p.gray60, rgb(153, 153, 153)},  {12, p.gray75, rgb(191, 191, 191)},
      {13, p.gray90, rgb(229, 229, 229)},
  };
  // Both directions are checked: the named field holds the index, and the index leads back to the
  // colour.
  for (const auto& c : cases) {
    EXPECT_EQ(c.field, c.index);
    EXPECT_EQ(palette_rgb(p, c.index), c.colour) << c.index;
  }
}

TEST(Palette, SpectrumAndGreysFollow) {
  const Palette& p = built();
  // These are assertions because the lookups below index up to these lengths. The three groups lie
  // end to end: 13 fixed colours, then 127 spectrum entries at 14 to 140, then 32 greys at 141 to
  // 172.
  ASSERT_EQ(p.spectrum.length, 127);
  ASSERT_EQ(p.greys.length, 32);
  EXPECT_EQ(p.colours.length, 172);
  EXPECT_EQ(p.spectrum[1], 14);
  EXPECT_EQ(p.spectrum[127], 140);
  EXPECT_EQ(p.greys[1], 141);
  EXPECT_EQ(p.greys[32], 172);
  EXPECT_EQ(palette_rgb(p, p.spectrum[1]), rgb(150, 0, 0));
  EXPECT_EQ(palette_rgb(p, p.spectrum[74]), rgb(0, 205, 152));
  EXPECT_EQ(palette_rgb(p, p.spectrum[127]), rgb(242, 0, 242));
  EXPECT_EQ(palette_rgb(p, p.greys[1]), rgb(212, 212, 212));
  EXPECT_EQ(palette_rgb(p, p.greys[32]), rgb(52, 52, 52));
  EXPECT_EQ(uint32_t(p.colours[4]), 0xFFFFA500u);
  for (int i = 1; i <= p.colours.length; ++i) {
    const uint32_t c = uint32_t(p.colours[i]), s = uint32_t(p.colours_bgr[i]);
    // Alpha and green stay in place while red and blue change ends: orange 0xFFFFA500 becomes
    // 0xFF00A5FF.
    ASSERT_EQ(s, (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF)) << i;
  }
  EXPECT_EQ(uint32_t(p.colours_bgr[4]), 0xFF00A5FFu);
}

// Indices start at 1, so 0 is refused just like 173, which is one past the 172 entries.
TEST(Palette, OutOfRangeIndexIsRefused) {
  const Palette& p = built();
  EXPECT_EQ(raised([&] { palette_rgb(p, 0); }), "Palette index 0 out of range");
  EXPECT_EQ(raised([&] { palette_rgb(p, 173); }), "Palette index 173 out of range");
}

TEST(ColourNames, LookupIgnoresCaseButNotSpaces) {
  // Lookups return a row number counted from 1, hence the - 1 when indexing the table. The last
  // row doubles as the answer for a miss, so a caller detects one by comparing with the count, not
  // with 0 or -1.
  const int sentinel = colour_name_count();
  EXPECT_STREQ(colour_name_table[sentinel - 1].name, "NoMore");
  const int gray50 = colour_index_by_name("gray50");
  EXPECT_STREQ(colour_name_table[gray50 - 1].name, "gray50");
  EXPECT_EQ(colour_index_by_name("GRAY50"), gray50);
  EXPECT_EQ(colour_index_by_name("Gray50"), gray50);
  EXPECT_EQ(colour_index_by_name("gray 50"), sentinel);
  EXPECT_EQ(colour_index_by_name("no such colour"), sentinel);
  EXPECT_EQ(colour_index_by_name(nullptr), sentinel);
  // Both spellings of compound names are rows of their own.
  EXPECT_NE(colour_index_by_name("ghost white"), colour_index_by_name("GhostWhite"));
  // The two rows carry the same colour, so either spelling can be used.
  EXPECT_EQ(colour_rgb_from_name("ghost white"), rgb(248, 248, 255));
  EXPECT_EQ(colour_rgb_from_name("GhostWhite"), rgb(248, 248, 255));
  // A name that is not found gives black, which the result alone cannot tell apart from a real
  // black.
  EXPECT_EQ(colour_rgb_from_name("gray 50"), rgb(0, 0, 0));
  EXPECT_EQ(colour_argb_by_name("orange"), 0xFFFFA500u);
  EXPECT_EQ(colour_argb_by_name("LightGreen"), 0xFF90EE90u);
  // The packed word has opaque alpha on top, then red, green and blue in the lowest byte.
  EXPECT_EQ(argb_from_rgb(1, 2, 3), 0xFF010203u);
}

// Each push returns the new entry's index, counted from 1. An unknown name still takes an entry,
// filled with black, so the indices of later pushes do not shift.
TEST(ColourNames, PushesAppendToAPalette) {
  Palette p;
  EXPECT_EQ(push_named_colour(p, "snow"), 1);
  EXPECT_EQ(push_rgb_colour(p, 10, 20, 30), 2);
  EXPECT_EQ(push_named_colour(p, "unknown"), 3);
  EXPECT_EQ(palette_rgb(p, 1), rgb(255, 250, 250));
  EXPECT_EQ(palette_rgb(p, 2), rgb(10, 20, 30));
  EXPECT_EQ(palette_rgb(p, 3), rgb(0, 0, 0));
}

}  // namespace
