// Plot style defaults, palette kinds, layouts, text scales and the contour band colours.
#include "draw/PlotStyle.h"

#include <gtest/gtest.h>

#include "draw/Palette.h"

namespace {

// Style colours are palette indices, so the process palette must be filled before a style is set
// up. It is built only when empty, since it outlives each test.
class PlotStyleTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (p.colours.length == 0) build_palette(p, 7);
  }
  Palette& p = process_palette();
};

TEST_F(PlotStyleTest, InitSetsTheDefaults) {
  PlotStyle s;
  // Values other than the defaults, to show that init overwrites them.
  s.tick_style = 9;
  s.title_size = 1;
  // The first argument is the palette kind and the second the reversal flag. The font words keep
  // only their low part: 0x1203 gives family 3 and 0x4405 gives style 5.
  s.init(0, 1, 0x1203, 0x4405);
  EXPECT_EQ(s.reverse_spectrum, 1);
  EXPECT_EQ(s.font_family, 3);
  EXPECT_EQ(s.font_style, 5);
  EXPECT_EQ(s.tick_style, 3);
  EXPECT_FLOAT_EQ(s.title_size, 35);
  EXPECT_FLOAT_EQ(s.label_size, 45);
  EXPECT_FLOAT_EQ(s.header_size, 2.5f);
  EXPECT_FLOAT_EQ(s.footer_size, 4);
  EXPECT_EQ(s.curve_colour, p.black);
  EXPECT_EQ(s.second_colour, p.gray50);
  EXPECT_EQ(s.axis_colour, p.gray50);
  EXPECT_EQ(s.text_colour, p.black);
  EXPECT_EQ(s.fifth_colour, p.white);
  EXPECT_EQ(s.colour_count, 127);
  EXPECT_EQ(s.palette_kind, 0);
}

TEST_F(PlotStyleTest, PaletteKinds) {
  PlotStyle s;
  s.init(0, 0, 0, 0);
  s.set_colours(3, 4, 5, 6, 7);
  s.set_palette_kind(2);
  EXPECT_EQ(s.palette_kind, 2);
  EXPECT_EQ(s.colour_count, 2);
  EXPECT_EQ(s.colour_count2, 2);
  EXPECT_EQ(s.curve_colour, 3);  // unchanged by kinds other than 0 and 1
  // Kind 1 selects the 32 greys and, unlike kind 2, puts the curve colour back to its default.
  s.set_palette_kind(1);
  EXPECT_EQ(s.colour_count, 32);
  EXPECT_EQ(s.colour_count2, 32);
  EXPECT_EQ(s.curve_colour, p.black);
  // An unlisted kind is stored as given and gets two colours, the first of them red.
  s.set_palette_kind(7);
  EXPECT_EQ(s.palette_kind, 7);
  EXPECT_EQ(s.colour_count, 2);
  EXPECT_EQ(PlotStyle::level_colour(&s, 1, 2), p.red);
}

TEST_F(PlotStyleTest, LayoutsAndTextScales) {
  PlotStyle s;
  s.init(0, 0, 0, 0);
  s.set_layout_values(1, 2, 3, 4, 5, 6);
  s.set_layout(2);
  EXPECT_EQ(s.tick_style, 2);
  EXPECT_EQ(s.x_tick_target, 1);
  s.set_default_layout();
  EXPECT_EQ(s.tick_style, 3);
  const int ticks[] = {s.x_tick_target, s.x_minor_ticks, s.x_labels_vertical,
                       s.y_tick_target, s.y_minor_ticks, s.y_labels_horizontal};
  const int expected[] = {5, 5, 0, 5, 5, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ticks[i], expected[i]) << i;
  // A scale below 1 means the default: 0.5 gives the title 35 and 0 gives the footer 4, while 20
  // and 3 are taken. The order is title, label, footer, header.
  s.set_text_scales(0.5f, 20, 0, 3);
  EXPECT_FLOAT_EQ(s.title_size, 35);
  EXPECT_FLOAT_EQ(s.label_size, 20);
  EXPECT_FLOAT_EQ(s.footer_size, 4);
  EXPECT_FLOAT_EQ(s.header_size, 3);
  // The limit itself counts as valid: 1 is kept and 0.99 falls back to 2.5.
  s.set_text_scales(1, 1, 1, 0.99f);
  EXPECT_FLOAT_EQ(s.title_size, 1);
  EXPECT_FLOAT_EQ(s.header_size, 2.5f);
}

TEST_F(PlotStyleTest, CopyAndCopyColours) {
  PlotStyle a, b;
  a.init(1, 0, 2, 3);
  a.set_colours(5, 6, 7, 8, 9);
  a.spare_word = 77;
  b.init(0, 1, 0, 0);
  // The colour count comes along but the palette kind does not, so b has 32 colours while still
  // being of kind 0. Only copy() brings the kind, fonts and remaining fields.
  b.copy_colours(a);
  EXPECT_EQ(b.text_colour, 8);
  EXPECT_EQ(b.colour_count, 32);
  EXPECT_EQ(b.palette_kind, 0);
  b.copy(a);
  EXPECT_EQ(b.spare_word, 77);
  EXPECT_EQ(b.palette_kind, 1);
  EXPECT_EQ(b.font_family, 2);
}

TEST_F(PlotStyleTest, LevelColours) {
  PlotStyle s;
  s.init(0, 0, 0, 0);
  // Without a style the level itself is returned as the colour.
  EXPECT_EQ(PlotStyle::level_colour(nullptr, 4, 10), 4);
  // A level takes the middle of its band: 127 * 0.05 = 6.35 gives entry 6, and 127 * 0.95 = 120.65
  // gives 121.
  EXPECT_EQ(PlotStyle::level_colour(&s, 1, 10), p.spectrum[6]);
  EXPECT_EQ(PlotStyle::level_colour(&s, 10, 10), p.spectrum[121]);
  EXPECT_EQ(PlotStyle::level_colour(&s, 1, 0), p.spectrum[63]);  // n = 0: the middle colour
  // Levels run from 1 to n, and both neighbours of that range give white.
  EXPECT_EQ(PlotStyle::level_colour(&s, 11, 10), p.white);
  EXPECT_EQ(PlotStyle::level_colour(&s, 0, 10), p.white);
  s.reverse_spectrum = 1;
  // Reversal mirrors the entry within 1 to 127: 128 - 6 = 122 and 128 - 121 = 7.
  EXPECT_EQ(PlotStyle::level_colour(&s, 1, 10), p.spectrum[122]);
  EXPECT_EQ(PlotStyle::level_colour(&s, 10, 10), p.spectrum[7]);
  s.set_palette_kind(1);
  EXPECT_EQ(PlotStyle::level_colour(&s, 1, 64), p.greys[1]);
  EXPECT_EQ(PlotStyle::level_colour(&s, 32, 64), p.greys[32]);
  EXPECT_EQ(PlotStyle::level_colour(&s, 33, 64), p.greys[1]);  // more bands than greys
  EXPECT_EQ(PlotStyle::level_colour(&s, 1, 32), p.greys[1]);
  s.set_palette_kind(2);
  // Two bands take the middles of the two halves of the 32 greys, 8 and 24.
  EXPECT_EQ(PlotStyle::level_colour(&s, 1, 2), p.greys[8]);
  EXPECT_EQ(PlotStyle::level_colour(&s, 2, 2), p.greys[24]);
}

}  // namespace
