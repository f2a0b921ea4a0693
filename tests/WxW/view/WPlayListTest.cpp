// The screen player on memory bitmaps: exact pixels of fills, lines, clips and pen widths,
// the list mapping, the colour-op cache, text placement and font size, the plot map, the
// refused ops, the GL bounding box, the thread check, the bitmap export's names and file,
// and damaged lists replayed without a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "draw/PageList.h"
#include "draw/Palette.h"
#include "geometry/Bounds.h"
#include "support/FnThread.h"
#include "support/ListWriter.h"
#include "support/LogCapture.h"
#include "support/PaintedPage.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "view/WPlayList.h"

namespace {

using wxw::WPlayList;

const Palette& pal() { return process_palette(); }

// A white bitmap with the list replayed onto it.
struct Picture {
  wxImage image;
  int ink(int x0, int y0, int x1, int y1, const wxColour& c) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && image.GetRed(x, y) == c.Red() &&
            image.GetGreen(x, y) == c.Green() && image.GetBlue(x, y) == c.Blue())
          ++n;
    return n;
  }
  int count(const wxColour& c) const { return ink(0, 0, image.GetWidth() - 1, image.GetHeight() - 1, c); }
  // The box of the pixels that are not white: left, top, right, bottom (-1 when none).
  std::vector<int> ink_box() const {
    int l = -1, t = -1, r = -1, b = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        if (image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255) {
          if (l < 0 || x < l) l = x;
          if (t < 0) t = y;
          if (x > r) r = x;
          b = y;
        }
    return {l, t, r, b};
  }
};

Picture play(DrawList& list, int w, int h, int pen = 0, bool clip = true) {
  wxBitmap bitmap(w, h, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    WPlayList player(w, h, 0, pen);
    player.replay(&list, dc, clip);
    dc.SelectObject(wxNullBitmap);
  }
  return {bitmap.ConvertToImage()};
}

wxColour colour(int index) { return WPlayList(1, 1, 0, 0).palette_colour(index); }
uint32_t op6(int index, int style, int width) {
  return static_cast<uint32_t>(index) | (static_cast<uint32_t>(style) << 16) | (static_cast<uint32_t>(width) << 24);
}

TEST(WPlayListTest, FillsCoverExactlyTheirPixelRectangle) {
  const int red = pal().red;
  struct Case {
    const char* name;
    bool unit;
  } cases[] = {{"pixels", false}, {"unit square", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListWriter w;
    w.op(DLcolorop, {(uint32_t(red) << 16) | uint32_t(red)});
    // 100 x 100 device: (0.1, 0.8)-(0.3, 0.9) is left 10, top 10, right 30, bottom 20.
    if (c.unit)
      w.opf(DLrectfill, {0.1f, 0.8f, 0.3f, 0.9f});
    else
      w.op(DLrectfillp, {10, 10, 30, 20});
    const Picture p = play(w.done(), 100, 100);
    EXPECT_EQ(p.ink(10, 10, 29, 19, colour(red)), 200);
    EXPECT_EQ(p.count(colour(red)), 200);
    EXPECT_EQ(p.ink_box(), (std::vector<int>{10, 10, 29, 19}));
  }
}

TEST(WPlayListTest, ListsMapTheirViewportAndZoom) {
  ListWriter w;
  DrawList& list = w.done();
  list.set_viewport(0.1f, 0.2f, 0.6f, 0.7f);
  struct Case {
    bool zoomed;
    int X0, Y0, SX, SY;
    std::vector<int> rect;
  } cases[] = {{false, 64, 384, 320, 240, {64, 144, 384, 384}}, {true, -96, 504, 640, 480, {64, 144, 384, 384}}};
  for (const Case& c : cases) {
    list.zoom.init();
    if (c.zoomed) list.zoom.zoom_in(0.5f, 0.5f);
    WPlayList player(640, 480, 0, 0);
    player.map_list(list);
    EXPECT_EQ(player.origin_x(), c.X0);
    EXPECT_EQ(player.origin_y(), c.Y0);
    EXPECT_EQ(player.scale_x(), c.SX);
    EXPECT_EQ(player.scale_y(), c.SY);
    const auto& r = player.pixel_rect();
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), c.rect);
    // The cursor read-out finds the mapping in the list.
    EXPECT_EQ(list.device_mapping[0], c.X0);
    EXPECT_EQ(list.device_mapping[3], c.SY);
    // A point maps by truncation toward zero.
    EXPECT_EQ(player.map_x(0.3f), c.X0 + static_cast<int>(static_cast<float>(c.SX) * 0.3f));
    EXPECT_EQ(player.map_y(0.3f), c.Y0 - static_cast<int>(static_cast<float>(c.SY) * 0.3f));
  }
}

TEST(WPlayListTest, ZoomedListsAreCutAtTheirRectangle) {
  const int blue = pal().blue;
  ListWriter w;
  w.op(DLcolorop, {(uint32_t(blue) << 16) | uint32_t(blue)}).opf(DLrectfill, {0, 0, 1, 1});
  DrawList& list = w.done();
  list.set_viewport(0.25f, 0.25f, 0.75f, 0.75f);
  list.zoom.zoom_in(0.5f, 0.5f);
  // The zoomed unit square reaches far past the list's 50 x 50 rectangle (25..75).
  const Picture cut = play(list, 100, 100, 0, true);
  EXPECT_EQ(cut.ink_box(), (std::vector<int>{25, 25, 74, 74}));
  const Picture uncut = play(list, 100, 100, 0, false);
  EXPECT_EQ(uncut.ink_box(), (std::vector<int>{0, 0, 99, 99}));
}

// Pixels of a horizontal line's column: its drawn thickness.
int thickness(const Picture& p, int x, const wxColour& c) { return p.ink(x, 0, x, p.image.GetHeight() - 1, c); }

TEST(WPlayListTest, PenWidthsScaleWithTheLargerDeviceSide) {
  const int red = pal().red;
  struct Case {
    int width, device, pixels;
  } cases[] = {{2, 1024, 2}, {2, 2048, 4}, {6, 512, 3}, {1, 512, 1}, {0, 512, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width * 10000 + c.device);
    ListWriter w;
    w.op(DLpenwidthop, {uint32_t(c.width)}).op(DLpencolorop, {uint32_t(red)}).op(DLlinep, {10, 50, 90, 50});
    const Picture p = play(w.done(), c.device, 100);
    EXPECT_EQ(thickness(p, 50, colour(red)), c.pixels);
    EXPECT_EQ(WPlayList(c.device, 100, 0, 0).pen_pixels(c.width), c.pixels);
  }
  // The base pen width is the width before any op.
  ListWriter w;
  w.op(DLpencolorop, {uint32_t(red)}).op(DLlinep, {10, 50, 90, 50});
  EXPECT_EQ(thickness(play(w.done(), 1024, 100, 5), 50, colour(red)), 5);
}

TEST(WPlayListTest, TheDcTakesThePenOnlyAtColourOps) {
  const int red = pal().red;
  ListWriter w;
  w.op(DLpenwidthop, {4}).op(DLpencolorop, {uint32_t(red)}).op(DLlinep, {10, 20, 90, 20});
  // A new width without a colour op: the next line keeps the DC's pen (4 px).
  w.op(DLpenwidthop, {8}).op(DLlinep, {10, 60, 90, 60});
  const Picture p = play(w.done(), 1024, 100);
  EXPECT_EQ(p.ink(50, 0, 50, 40, colour(red)), 4);
  EXPECT_EQ(p.ink(50, 41, 50, 99, colour(red)), 4);
}

TEST(WPlayListTest, DashedStylesLeaveGapsAndDrawOnePixelWide) {
  const int red = pal().red;
  for (int style : {0, 1, 2, 3}) {
    SCOPED_TRACE(style);
    ListWriter w;
    w.op(DLpenwidthop, {8}).op(DLpenstyleop, {uint32_t(style)}).op(DLpencolorop, {uint32_t(red)});
    w.op(DLlinep, {0, 50, 400, 50});
    const Picture p = play(w.done(), 1024, 100);
    const int along = p.ink(0, 46, 399, 54, colour(red));
    if (style == 0) {
      EXPECT_EQ(along, 8 * 400);
    } else {
      // One row, with gaps.
      EXPECT_GT(along, 50);
      EXPECT_LT(along, 400);
      EXPECT_EQ(p.ink_box()[1], p.ink_box()[3]);
    }
  }
}

TEST(WPlayListTest, ColourOpSixCachesWidthAndStyle) {
  const int red = pal().red, green = pal().green;
  ListWriter w;
  // Solid style in force: the byte width (8 px on a 1024 device), the brush too.
  w.op(DLpenstyleop, {0}).op(DLcolorop6, {op6(red, 0, 8)}).op(DLlinep, {10, 20, 300, 20});
  w.op(DLrectfillp, {400, 10, 420, 30});
  // A dashed style after the solid one still takes the byte width...
  w.op(DLcolorop6, {op6(green, 2, 8)}).op(DLlinep, {10, 60, 300, 60});
  // ... and the next op6, with the dashed style in force, draws 1 px wide.
  w.op(DLcolorop6, {op6(green, 2, 8)}).op(DLlinep, {10, 90, 300, 90});
  const Picture p = play(w.done(), 1024, 120);
  EXPECT_EQ(thickness(p, 100, colour(red)), 8);
  EXPECT_EQ(p.ink(401, 11, 419, 29, colour(red)), 19 * 19);
  EXPECT_GT(p.ink(0, 50, 399, 70, colour(green)), 8 * 10);
  EXPECT_EQ(p.ink(0, 80, 399, 100, colour(green)) > 0, true);
  int rows = 0;
  for (int y = 80; y <= 100; ++y) rows += p.ink(0, y, 399, y, colour(green)) > 0;
  EXPECT_EQ(rows, 1);
}

TEST(WPlayListTest, ClipWindowsIncludeTheirFarEdgeAndUnclipEnds) {
  const int blue = pal().blue, red = pal().red;
  ListWriter w;
  w.op(DLcolorop, {(uint32_t(blue) << 16) | uint32_t(blue)});
  w.op(DLclipwinp, {20, 30, 40, 50}).op(DLrectfillp, {0, 0, 100, 100}).op(DLunclip, {});
  w.op(DLcolorop, {(uint32_t(red) << 16) | uint32_t(red)}).op(DLrectfillp, {60, 60, 70, 70});
  const Picture p = play(w.done(), 100, 100, 0, false);
  EXPECT_EQ(p.count(colour(blue)), 21 * 21);
  EXPECT_EQ(p.ink(20, 30, 40, 50, colour(blue)), 21 * 21);
  EXPECT_EQ(p.count(colour(red)), 100);
  // The unit form: (0.2, 0.5)-(0.4, 0.7) is 20..40 by 30..50.
  ListWriter u;
  u.op(DLcolorop, {(uint32_t(blue) << 16) | uint32_t(blue)}).opf(DLclipwin, {0.2f, 0.5f, 0.4f, 0.7f});
  u.op(DLrectfillp, {0, 0, 100, 100});
  EXPECT_EQ(play(u.done(), 100, 100, 0, false).ink_box(), (std::vector<int>{20, 30, 40, 50}));
}

TEST(WPlayListTest, PlotMapIsStoredAndClearedAtEachReplay) {
  ListWriter w;
  w.op(DLsetplotmap, {3, ListWriter::bits(0.5f), ListWriter::bits(-1), ListWriter::bits(2), ListWriter::bits(4)});
  DrawList& list = w.done();
  play(list, 50, 50);
  EXPECT_EQ(list.plot_map_flags, 3);
  EXPECT_EQ(list.plot_map[0], 0.5f);
  EXPECT_EQ(list.plot_map[1], -1.0f);
  EXPECT_EQ(list.plot_map[2], 2.0f);
  EXPECT_EQ(list.plot_map[3], 4.0f);
  ListWriter none;
  DrawList& plain = none.done();
  plain.plot_map_flags = 7;
  plain.plot_map[2] = 9;
  play(plain, 50, 50);
  EXPECT_EQ(plain.plot_map_flags, 0);
  EXPECT_EQ(plain.plot_map[2], 0.0f);
}

TEST(WPlayListTest, TextIsPlacedByItsCorner) {
  const int black = pal().black;
  // Size 8 lines in a 400-px list: 50-px text.
  const uint32_t font = 8u << 16;
  struct Case {
    float cx, cy;
  } cases[] = {{0, 0}, {0.5f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cx);
    ListWriter w;
    w.op(DLtxfont, {font}).op(DLtxcolor, {uint32_t(black)});
    if (c.cx != 0) w.opf(DLtxcenter, {c.cx, c.cy});
    w.opf(DLmove, {0.5f, 0.5f}).text("HHHH");
    DrawList& list = w.done();
    // The measured extent of the text in the player's font.
    wxBitmap bitmap(400, 400, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    WPlayList player(400, 400, 0, 0);
    player.replay(&list, dc, true);
    EXPECT_EQ(player.text_pixel_height(), 50);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent("HHHH", &tw, &th);
    dc.SelectObject(wxNullBitmap);
    const Picture p{bitmap.ConvertToImage()};
    const auto box = p.ink_box();
    ASSERT_GE(box[0], 0);
    const int left = c.cx == 0 ? 200 : 200 - tw / 2;
    const int top = c.cx == 0 ? 200 - th : 200 - th / 2;
    EXPECT_GE(box[0], left - 1);
    EXPECT_LE(box[2], left + tw);
    EXPECT_GE(box[1], top);
    EXPECT_LE(box[3], top + th);
    if (c.cx != 0) {
      // Centred: the ink's middle is within a few pixels of the anchor horizontally.
      EXPECT_NEAR((box[0] + box[2]) / 2.0, 200, 3);
    }
  }
}

TEST(WPlayListTest, FontSizesAreLinesOfTheListHeight) {
  struct Case {
    uint32_t word;
    int list_height, pixels;
  } cases[] = {
      {(32u << 16) | 0x8000u, 400, 100},  // size 4 (fine)
      {10u << 16, 400, 40},
      {3u << 16, 100, 33},
      {0u, 100, 100},                     // size 0: one line
      {(1u << 16) | 0x8000u, 40, 320},    // size 1/8
  };
  for (const Case& c : cases) {
    ListWriter w;
    w.op(DLtxfont, {c.word});
    DrawList& list = w.done();
    wxBitmap bitmap(100, c.list_height, 24);
    wxMemoryDC dc(bitmap);
    WPlayList player(100, c.list_height, 0, 0);
    player.replay(&list, dc, false);
    EXPECT_EQ(player.text_pixel_height(), c.pixels) << c.word;
    dc.SelectObject(wxNullBitmap);
  }
}

TEST(WPlayListTest, UnknownAndUndrawnOpsArePassedOver) {
  const int red = pal().red;
  ListWriter w;
  w.op(DLcolorop, {(uint32_t(red) << 16) | uint32_t(red)});
  w.op(60, {1, 2, 3}).op(DLellipsefill, {1, 2, 3, 4, 5, 6}).op(DLdot, {ListWriter::bits(0.5f), 0});
  w.op(DLstartplot, {7}).op(DLfloodp, {1, 2, 3}).op(DLrectfillp, {0, 0, 10, 10});
  // A fixed-size op with a wrong count is passed over whole.
  w.op(DLline, {1, 2, 3});
  w.op(DLrectfillp, {20, 20, 30, 30});
  const Picture p = play(w.done(), 50, 50);
  EXPECT_EQ(p.count(colour(red)), 200);
}

TEST(WPlayListTest, RefusedOpsRaiseTheirMessage) {
  struct Case {
    int op;
    const char* message;
  } cases[] = {{DLflood, "FLOOD NOT SUPPORTED"}, {DLgetimage, "GETIMAGE NOT SUPPORTED"}, {DLputimage, "PUTIMAGE NOT SUPPORTED"}};
  for (const Case& c : cases) {
    ListWriter w;
    w.op(c.op, {});
    DrawList& list = w.done();
    EXPECT_EQ(raised([&] { play(list, 20, 20); }), c.message);
  }
}

TEST(WPlayListTest, GlBoundsReadTheFirstBox) {
  ListWriter w;
  w.op(DLglBegin, {1}).op(DLglEnd, {});
  w.opf(DLglBoundBox, {-1, 2, -3, 4, -5, 6}).opf(DLglBoundBox, {9, 9, 9, 9, 9, 9});
  DrawList& list = w.done();
  Bounds box;
  WPlayList(10, 10, 0, 0).gl_bounds(box, list);
  EXPECT_EQ(box.xmin, -1);
  EXPECT_EQ(box.xmax, 2);
  EXPECT_EQ(box.ymin, -3);
  EXPECT_EQ(box.ymax, 4);
  EXPECT_EQ(box.zmin, -5);
  EXPECT_EQ(box.zmax, 6);
  ListWriter none;
  none.op(DLglEnd, {});
  Bounds kept;
  kept.xmin = 42;
  WPlayList(10, 10, 0, 0).gl_bounds(kept, none.done());
  EXPECT_EQ(kept.xmin, 42);
  ListWriter bad;
  bad.opf(DLglBoundBox, {1, 2, 3, 4});
  DrawList& damaged = bad.done();
  Bounds b;
  EXPECT_EQ(raised([&] { WPlayList(10, 10, 0, 0).gl_bounds(b, damaged); }), "Drawlist DLglBoundBox Inconsistency!");
}

TEST(WPlayListTest, ReplayOffTheGuiThreadIsRefused) {
  ListWriter w;
  DrawList& list = w.done();
  wxBitmap bitmap(10, 10, 24);
  std::string replay_message, export_message;
  PageList page;
  {
    wxMemoryDC dc(bitmap);
    FnThread worker([&] {
      replay_message = raised([&] { WPlayList(10, 10, 0, 0).replay1(list, dc, false); });
      export_message = raised([&] { WPlayList(10, 10, 0, 0).exportbitmap("x", 4, page, nullptr); });
    });
    ASSERT_EQ(worker.start(), 0);
    worker.wait();
  }
  EXPECT_EQ(replay_message, "Call WPlayList::replay1 from wrong thread!");
  EXPECT_EQ(export_message, "Call wplaylist::exportbitmap from wrong thread!");
}

TEST(WPlayListTest, BitmapPathsGetTheirExtensionUnlessTheyHoldIt) {
  struct Case {
    const char* path;
    int format;
    const char* written;
  } cases[] = {{"plot.PNG", 4, "plot.PNG"}, {"a.png.x", 5, "a.png.x.jpg"}, {"a", 4, "a.png"},
               {"b.JPG", 5, "b.JPG"},   {"c.jpg", 4, "c.jpg.png"}, {"d", 3, "d.png"},
               {"x.png/plot", 4, "x.png/plot.png"}, {"c.png.x", 4, "c.png.x.png"}};
  for (const Case& c : cases) EXPECT_EQ(WPlayList::bitmap_path(c.path, c.format), c.written) << c.path;
}

TEST(WPlayListTest, ExportWritesThePageAsPngAndJpeg) {
  const int red = pal().red;
  TempDir dir;
  PageList page;
  ListWriter data;
  data.op(DLcolorop, {(uint32_t(red) << 16) | uint32_t(red)}).opf(DLrectfill, {0.1f, 0.1f, 0.3f, 0.3f});
  page.data_list = data.take();
  ListWriter footer;
  footer.op(DLcolorop, {(uint32_t(pal().blue) << 16) | uint32_t(pal().blue)}).op(DLrectfillp, {150, 100, 160, 110});
  page.footer_list = footer.take();
  const std::string base = dir.path() + "/page";
  EXPECT_EQ(WPlayList(200, 150, 0, 0).exportbitmap(base.c_str(), 4, page, nullptr), 1);
  EXPECT_EQ(WPlayList(200, 150, 0, 0).exportbitmap(base.c_str(), 5, page, nullptr), 1);
  EXPECT_EQ(WPlayList(200, 150, 0, 0).exportbitmap((base + "_none").c_str(), 3, page, nullptr), 1);
  EXPECT_FALSE(std::filesystem::exists(base + "_none.png"));
  wxImage png(base + ".png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(png.IsOk());
  EXPECT_EQ(png.GetWidth(), 200);
  EXPECT_EQ(png.GetHeight(), 150);
  const Picture p{png};
  // (0.1, 0.1)-(0.3, 0.3) of 200 x 150: 20..59 by 105..134; the footer's box is cut at its
  // rectangle's far edges (the whole device here), so it shows whole.
  EXPECT_EQ(p.count(colour(red)), 40 * 30);
  EXPECT_EQ(p.ink(20, 105, 59, 134, colour(red)), 40 * 30);
  EXPECT_EQ(p.count(colour(pal().blue)), 100);
  EXPECT_EQ(p.image.GetRed(0, 0), 255);
  wxImage jpg(base + ".jpg", wxBITMAP_TYPE_JPEG);
  ASSERT_TRUE(jpg.IsOk());
  EXPECT_EQ(jpg.GetWidth(), 200);
  // JPEG blurs edges: the middle of the fill is still red.
  EXPECT_GT(jpg.GetRed(40, 120), 200);
  EXPECT_LT(jpg.GetGreen(40, 120), 60);
}

TEST(WPlayListTest, DamagedListsReplayWithoutACrash) {
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    ListWriter w;
    const int n = 1 + static_cast<int>(random() % 200);
    for (int i = 0; i < n; ++i) {
      // Mostly small op codes and counts, sometimes anything.
      const uint32_t r = random();
      const uint32_t word = (r & 1) ? ((r >> 8) % 60) | (((r >> 16) % 12) << 16) : r;
      w.raw({word});
    }
    DrawList& list = w.done();
    raised([&] { play(list, 64, 48); });
  }
}

}  // namespace

namespace {

// A painted contour page replayed with its fills gathered into poly-polygons and one by one.
TEST(WPlayListTest, GatheredFillsDrawTheSamePixels) {
  PaintedPage painted(24);
  DrawList& data = *painted.page().data_list;
  ASSERT_FALSE(DrawList::is_empty(&data));
  std::vector<wxImage> images;
  for (bool batch : {true, false}) {
    wxBitmap bitmap(480, 360, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      WPlayList player(480, 360, 0, 1);
      player.set_batch_fills(batch);
      player.replay(&data, dc, true);
      dc.SelectObject(wxNullBitmap);
    }
    images.push_back(bitmap.ConvertToImage());
  }
  const wxImage& a = images[0];
  const wxImage& b = images[1];
  const size_t bytes = size_t(a.GetWidth()) * a.GetHeight() * 3;
  int differ = 0, coloured = 0;
  for (size_t i = 0; i < bytes; i += 3) {
    differ += memcmp(a.GetData() + i, b.GetData() + i, 3) != 0;
    coloured += !(a.GetData()[i] == 255 && a.GetData()[i + 1] == 255 && a.GetData()[i + 2] == 255);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(coloured, 480 * 360 / 4);
}

}  // namespace

namespace {

// With timing on, a list that ends at once logs its first-op line and one op counted.
TEST(WPlayListTest, TimingLinesOfAnEmptyReplay) {
  ListWriter w;
  DrawList& list = w.done();
  global_data().timing = 1;
  LogCapture log;
  play(list, 20, 20);
  global_data().timing = 0;
  const std::string text = log.text();
  const size_t first = text.find(" FIRST REPLAY = ");
  const size_t last = text.find(" REPLAY 1 OPS = ");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(last, std::string::npos) << text;
  EXPECT_LT(first, last);
  EXPECT_EQ(text.find("main sum"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 4), " MS\n");
}

}  // namespace

namespace {

// A list replayed on 100 x 100 pixels with its fills gathered, then one by one.
std::vector<wxImage> gathered_and_alone(DrawList& list) {
  std::vector<wxImage> images;
  for (bool batch : {true, false}) {
    wxBitmap bitmap(100, 100, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      WPlayList player(100, 100, 0, 1);
      player.set_batch_fills(batch);
      player.replay(&list, dc, true);
      dc.SelectObject(wxNullBitmap);
    }
    images.push_back(bitmap.ConvertToImage());
  }
  return images;
}

// Overlapping fills with colour ops between them: those that change nothing let the fills
// gather, those that change the colour draw what was gathered first, and a width without a
// colour op leaves the DC's pen; gathered or one by one, the same pixels.
TEST(WPlayListTest, ColourOpsBetweenFillsKeepTheirOrder) {
  const Palette& p = pal();
  const uint32_t red = uint32_t(p.red), blue = uint32_t(p.blue);
  auto square = [](ListWriter& w, float a, float b) { w.opf(DLpolyfill, {a, a, b, a, b, b, a, b}); };
  ListWriter w;
  w.op(DLcolorop, {(red << 16) | red});
  square(w, 0.1f, 0.5f);
  w.op(DLcolorop, {(red << 16) | red});
  square(w, 0.3f, 0.7f);
  w.op(DLcolorop6, {blue | (1u << 24)});
  square(w, 0.4f, 0.8f);
  w.op(DLcolorop, {(red << 16) | red});
  square(w, 0.6f, 0.9f);
  w.op(DLpenwidthop, {300});
  square(w, 0.02f, 0.06f);
  const std::vector<wxImage> images = gathered_and_alone(w.done());
  EXPECT_EQ(memcmp(images[0].GetData(), images[1].GetData(), size_t(100) * 100 * 3), 0);
  const Picture picture{images[0]};
  // Unit (x, y) is pixel (100 x, 100 - 100 y).
  EXPECT_EQ(picture.ink(20, 80, 20, 80, colour(int(red))), 1);   // the first square alone
  EXPECT_EQ(picture.ink(45, 55, 45, 55, colour(int(blue))), 1);  // blue over both red squares
  EXPECT_EQ(picture.ink(75, 25, 75, 25, colour(int(red))), 1);   // the last red over blue
  // The wide pen never reached the DC: the small square keeps its thin outline.
  EXPECT_EQ(picture.ink(0, 91, 9, 99, colour(int(red))), 25);
}

}  // namespace

namespace {

// Overlapping fills of one colour turning either way, not convex, or wound twice round,
// with a fill of another colour after each: gathered or one by one, the same pixels.
TEST(WPlayListTest, FillsOfAnyShapeGatherToTheSamePixels) {
  const uint32_t red = uint32_t(pal().red), green = uint32_t(pal().green);
  const std::vector<std::pair<const char*, std::vector<float>>> shapes = {
      {"counter-clockwise square", {0.1f, 0.1f, 0.6f, 0.1f, 0.6f, 0.6f, 0.1f, 0.6f}},
      {"clockwise square", {0.3f, 0.3f, 0.3f, 0.8f, 0.8f, 0.8f, 0.8f, 0.3f}},
      {"arrow (not convex)", {0.2f, 0.2f, 0.9f, 0.5f, 0.2f, 0.8f, 0.5f, 0.5f}},
      {"square wound twice", {0.4f, 0.1f, 0.9f, 0.1f, 0.9f, 0.6f, 0.4f, 0.6f, 0.4f, 0.1f, 0.9f, 0.1f, 0.9f, 0.6f,
                              0.4f, 0.6f}},
      {"bow tie", {0.1f, 0.5f, 0.5f, 0.9f, 0.5f, 0.5f, 0.1f, 0.9f}},
  };
  for (size_t skip = 0; skip <= shapes.size(); ++skip) {
    ListWriter w;
    w.op(DLcolorop, {(red << 16) | red});
    for (size_t i = 0; i < shapes.size(); ++i)
      if (i != skip) {
        const std::vector<float>& v = shapes[i].second;
        w.raw({uint32_t(DLpolyfill) | (uint32_t(v.size()) << 16)});
        for (float f : v) w.raw({ListWriter::bits(f)});
      }
    w.op(DLcolorop, {(green << 16) | green});
    w.opf(DLpolyfill, {0.45f, 0.45f, 0.55f, 0.45f, 0.5f, 0.55f});
    const std::vector<wxImage> images = gathered_and_alone(w.done());
    EXPECT_EQ(memcmp(images[0].GetData(), images[1].GetData(), size_t(100) * 100 * 3), 0)
        << "without " << (skip < shapes.size() ? shapes[skip].first : "none");
  }
}

}  // namespace

namespace {

// How a replay draws its fills: through the DC's calls; on its cairo context, outlines
// stroked; outlines of the fill colour as grown cairo fills; grown fills set in the pixels.
enum class Fills { through_dc, cairo_stroked, cairo_grown, pixels_grown };

// A list replayed on w x h pixels with its fills drawn one of those ways.
wxImage replayed(DrawList& list, int w, int h, bool batch, Fills fills) {
  wxBitmap bitmap(w, h, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    WPlayList player(w, h, 0, 1);
    player.set_batch_fills(batch);
    player.set_direct_cairo(fills != Fills::through_dc);
    player.set_grow_outlines(fills == Fills::cairo_grown || fills == Fills::pixels_grown);
    player.set_pixel_fills(fills == Fills::pixels_grown);
    player.replay(&list, dc, true);
    dc.SelectObject(wxNullBitmap);
  }
  return bitmap.ConvertToImage();
}

// The pixels where two images of one size differ.
int pixels_differing(const wxImage& a, const wxImage& b) {
  const size_t bytes = size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3;
  int n = 0;
  for (size_t i = 0; i < bytes; i += 3) n += memcmp(a.GetData() + i, b.GetData() + i, 3) != 0;
  return n;
}

// Fills of several shapes under outlines of widths 1 to 4 pixels (odd widths are moved onto
// pixel centres, even ones not), a dashed outline, a wide pen given without a colour op, and
// overlapping fills of other colours.
DrawList& outlined_fills(ListWriter& w) {
  const Palette& p = pal();
  const uint32_t colours[] = {uint32_t(p.red), uint32_t(p.green), uint32_t(p.blue)};
  int k = 0;
  for (uint32_t width : {1u, 2u, 3u, 4u}) {
    for (const std::vector<float>& v : {std::vector<float>{0.1f, 0.1f, 0.6f, 0.15f, 0.5f, 0.6f},
                                        std::vector<float>{0.3f, 0.8f, 0.3f, 0.3f, 0.8f, 0.3f, 0.8f, 0.8f},
                                        std::vector<float>{0.2f, 0.2f, 0.9f, 0.5f, 0.2f, 0.8f, 0.5f, 0.5f}}) {
      const uint32_t c = colours[k++ % 3];
      // Outline and fill of one colour, then of two.
      w.op(DLpenstyleop, {0}).op(DLcolorop6, {c | (width << 24)});
      w.raw({uint32_t(DLpolyfill) | (uint32_t(v.size()) << 16)});
      for (float f : v) w.raw({ListWriter::bits(f * 0.9f + 0.02f * float(width))});
      w.op(DLpencolorop, {colours[k % 3]});
      w.raw({uint32_t(DLpolyfill) | (uint32_t(v.size()) << 16)});
      for (float f : v) w.raw({ListWriter::bits(1.0f - f * 0.8f)});
    }
  }
  w.op(DLpenstyleop, {2}).op(DLcolorop6, {colours[0] | (3u << 24)});
  w.opf(DLpolyfill, {0.1f, 0.1f, 0.9f, 0.2f, 0.4f, 0.9f});
  w.op(DLpenstyleop, {0}).op(DLcolorop6, {colours[1] | (1u << 24)}).op(DLpenwidthop, {40});
  w.opf(DLpolyfill, {0.05f, 0.05f, 0.3f, 0.05f, 0.3f, 0.3f});
  return w.done();
}

// Fills drawn straight on cairo, outlines stroked, cover the very pixels the DC's own calls
// cover: the painted contour page and small lists of outlined fills, gathered and one by
// one, at sizes that give odd and even pen widths.
TEST(WPlayListTest, FillsDrawnOnCairoMatchTheDcPixelForPixel) {
  PaintedPage painted(24);
  ListWriter w;
  DrawList& fills = outlined_fills(w);
  struct Case {
    const char* name;
    DrawList& list;
    int width, height;
  } cases[] = {{"painted page", *painted.page().data_list, 480, 360},
               {"painted page, wide pen", *painted.page().data_list, 2048, 1365},
               {"outlined fills", fills, 200, 150},
               {"outlined fills, wide pens", fills, 1600, 1200}};
  for (const Case& c : cases)
    for (bool batch : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (batch ? ", gathered" : ", one by one"));
      const wxImage direct = replayed(c.list, c.width, c.height, batch, Fills::cairo_stroked);
      const wxImage through_dc = replayed(c.list, c.width, c.height, batch, Fills::through_dc);
      EXPECT_EQ(pixels_differing(direct, through_dc), 0);
      // The picture is drawn, not blank.
      EXPECT_GT(Picture{direct}.count(wxColour(255, 255, 255)), 0);
      EXPECT_LT(Picture{direct}.count(wxColour(255, 255, 255)), c.width * c.height * 9 / 10);
    }
}

// Whether the pixel (x, y) of a has the colour of b's pixel there or of one next to it.
bool colour_near(const wxImage& a, const wxImage& b, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int u = x + dx, v = y + dy;
      if (u < 0 || v < 0 || u >= b.GetWidth() || v >= b.GetHeight()) continue;
      if (a.GetRed(x, y) == b.GetRed(u, v) && a.GetGreen(x, y) == b.GetGreen(u, v) && a.GetBlue(x, y) == b.GetBlue(u, v))
        return true;
    }
  return false;
}

// Outlines of the fill colour drawn as fills grown by half a pixel, on cairo or in the
// pixels: a lone rectangle and triangle, whole or clipped, cover the pixels of fill and
// stroke (as grown cairo fills exactly); on the painted page only pixels whose centres lie at the very half-pixel
// distance from an outline (within cairo's fixed-point step) may go either way: at most one
// pixel in 10^4 differs for grown cairo fills, one in 2000 for grown fills in the pixels,
// and each has the colour of a pixel next to it in the stroked picture.
TEST(WPlayListTest, GrownOutlinesCoverTheStrokedPixels) {
  const uint32_t red = uint32_t(pal().red);
  ListWriter rect, triangle, clipped;
  rect.op(DLcolorop, {(red << 16) | red}).op(DLpolyfillp, {10, 10, 30, 10, 30, 20, 10, 20});
  triangle.op(DLcolorop, {(red << 16) | red}).opf(DLpolyfill, {0.1f, 0.1f, 0.83f, 0.37f, 0.29f, 0.91f});
  clipped.op(DLcolorop, {(red << 16) | red}).op(DLclipwinp, {20, 15, 60, 70});
  clipped.opf(DLpolyfill, {0.1f, 0.1f, 0.83f, 0.37f, 0.29f, 0.91f}).op(DLunclip, {});
  clipped.opf(DLpolyfill, {0.7f, 0.7f, 0.9f, 0.75f, 0.8f, 0.95f});
  DrawList& rect_list = rect.done();
  DrawList* lone[] = {&triangle.done(), &clipped.done()};
  for (Fills grown : {Fills::cairo_grown, Fills::pixels_grown}) {
    SCOPED_TRACE(grown == Fills::cairo_grown ? "cairo" : "pixels");
    // Fill and 1-pixel stroke of the 20 x 10 rectangle: 21 x 11 pixels.
    EXPECT_EQ(Picture{replayed(rect_list, 100, 100, true, grown)}.count(colour(int(red))), 21 * 11);
    for (DrawList* list : lone)
      for (bool batch : {true, false}) {
        // The triangle's long edge passes 0.0011 pixel beyond half a pixel from one centre
        // that cairo's stroke takes: that one pixel differs when the fill sets the pixels.
        EXPECT_LE(pixels_differing(replayed(*list, 100, 100, batch, grown),
                                   replayed(*list, 100, 100, batch, Fills::through_dc)),
                  grown == Fills::cairo_grown ? 0 : 1);
      }
  }
  EXPECT_EQ(Picture{replayed(rect_list, 100, 100, true, Fills::through_dc)}.count(colour(int(red))), 21 * 11);

  PaintedPage painted(24);
  DrawList& data = *painted.page().data_list;
  const std::pair<int, int> sizes[] = {{480, 360}, {640, 480}, {1000, 750}};
  for (Fills fills : {Fills::cairo_grown, Fills::pixels_grown})
    for (const auto& [w, h] : sizes)
      for (bool batch : {true, false}) {
        SCOPED_TRACE(std::to_string(w) + (batch ? " gathered" : " one by one") +
                     (fills == Fills::cairo_grown ? ", cairo" : ", pixels"));
        const wxImage grown = replayed(data, w, h, batch, fills);
        const wxImage stroked = replayed(data, w, h, batch, Fills::through_dc);
        EXPECT_LE(pixels_differing(grown, stroked), w * h / (fills == Fills::cairo_grown ? 10000 : 2000));
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            if (memcmp(grown.GetData() + 3 * (size_t(y) * w + x), stroked.GetData() + 3 * (size_t(y) * w + x), 3)) {
              EXPECT_TRUE(colour_near(grown, stroked, x, y)) << x << ", " << y;
            }
          }
      }
}

}  // namespace
