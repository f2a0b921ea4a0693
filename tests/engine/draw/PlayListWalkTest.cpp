// The display-list walk into a recording sink, without a window system: what each op hands
// the device (mapped points, the current point, clip and text ops), fixed-size ops of another
// count passed over in step, short and cut lists refused with their op, pixel words kept
// within range, the refused ops, lists of several blocks, and the GL bounding box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/PlayList.h"
#include "geometry/Bounds.h"
#include "support/ListWriter.h"
#include "support/Raised.h"
#include "support/RecordingSink.h"

namespace {

// The walk of a list on a 200 x 100 device (unit (x, y) is pixel (200 x, 100 - 100 y)).
std::vector<std::string> walk(DrawList& list, RecordingSink& sink) {
  // The player has the same size as the device in the expected strings, and start_list comes
  // before the walk.
  PlayList player(200, 100, 0, 1);
  player.start_list(list);
  player.walk(list, sink);
  return sink.calls;
}

// For tests that need only the calls. Those that also look at the sink's other records, or at what
// arrived before an error, pass their own sink.
std::vector<std::string> walk(DrawList& list) {
  RecordingSink sink;
  return walk(list, sink);
}

// One op and its operands. The operand count in the header is the size of both vectors together,
// with the floats written first.
struct OpCase {
  const char* what;
  int op;
  std::vector<float> values;  // as floats (unit ops) ...
  std::vector<uint32_t> words;  // ... or as words (pixel and state ops)
  std::vector<std::string> calls;
};

TEST(PlayListWalkTest, EachOpHandsTheDeviceItsMappedOperands) {
  // Packed words are split before they reach the device: the colour op takes the pen from the high
  // half and the brush from the low half, and pen width 0x70005 arrives as 5. For the unit
  // rectangle, y2 = 0.4 gives the top row 100 - 40 = 60 and y1 = 0.2 the bottom row 80.
  const std::vector<OpCase> cases = {
      {"pen width", DLpenwidthop, {}, {0x70005}, {"pen_width 5"}},
      {"pen style", DLpenstyleop, {}, {0x102}, {"pen_style 2"}},
      {"colour op: pen then brush", DLcolorop, {}, {(7u << 16) | 9u}, {"pen_colour 7", "brush_colour 9"}},
      {"colour op 6", DLcolorop6, {}, {0x01000003}, {"colour_op6 16777219"}},
      {"unit line", DLline, {0.25f, 0.5f, 1, 0}, {}, {"line 50,50 200,100"}},
      {"pixel line", DLlinep, {}, {1, 2, 3, 4}, {"line 1,2 3,4"}},
      {"unit rectangle: top from y2", DLrect, {0.1f, 0.2f, 0.3f, 0.4f}, {}, {"rect 20,60 60,80"}},
      {"filled pixel rectangle", DLrectfillp, {}, {5, 6, 7, 8}, {"fill_rect 5,6 7,8"}},
      {"unit polyline", DLpoly, {0, 0, 0.5f, 1}, {}, {"polyline 2: 0,100 100,0"}},
      {"unit fill", DLpolyfill, {0, 0, 1, 0, 1, 1}, {}, {"polygon units 3: 0,100 200,100 200,0"}},
      {"pixel fill", DLpolyfillp, {}, {1, 2, 3, 4}, {"polygon pixels 2: 1,2 3,4"}},
      {"clip as given", DLclipwin, {0, 0, 0.5f, 0.5f}, {}, {"clip 0,50 100,100"}},
      {"unclip", DLunclip, {}, {}, {"unclip"}},
      {"font word", DLtxfont, {}, {0x20000}, {"font 131072"}},
      {"text centre", DLtxcenter, {0.5f, 0.5f}, {}, {"text_centre 0.5 0.5"}},
      {"text colour", DLtxcolor, {}, {0x10004}, {"text_colour 65540"}},
      {"GL vertices by threes", DLglLineList, {1, 2, 3, 4, 5, 6}, {}, {"gl_vertex 1 2 3", "gl_vertex 4 5 6"}},
      {"undrawn op", DLellipse, {0, 0, 1, 1}, {}, {}},
      {"op beyond the known ones", 60, {}, {1, 2, 3}, {}},
  };
  for (const OpCase& c : cases) {
    ListWriter writer;
    // The header has the op in the low half and the word count in the high half, so the unit fill,
    // op 29 with six words, starts with 0x0006001D.
    writer.raw({(uint32_t(c.op) & 0xFFFF) | (uint32_t(c.values.size() + c.words.size()) << 16)});
    for (float v : c.values) writer.raw({ListWriter::bits(v)});
    for (uint32_t v : c.words) writer.raw({v});
    RecordingSink sink;
    EXPECT_EQ(walk(writer.done(), sink), c.calls) << c.what;
    EXPECT_TRUE(sink.ended) << c.what;
    // The op is recorded even when it draws nothing, which separates an op that was passed over
    // from one that was never reached.
    EXPECT_EQ(sink.ops, std::vector<int>{c.op}) << c.what;
  }
}

TEST(PlayListWalkTest, TextIsPrintedAtTheCurrentPoint) {
  ListWriter w;
  // The unit move to (0.5, 0.5) sets the current point to pixel 100,50, where the text is printed.
  w.opf(DLmove, {0.5f, 0.5f}).text("ab");
  // A draw runs from the current point and leaves it at its end, so the text lands on 11,13.
  w.op(DLmovep, {7, 9}).op(DLdrawp, {11, 13}).text("cd");
  // Printing did not move the point: this draw still starts at 11,13. A separate line also moves
  // it, to its second end at 50,100.
  w.opf(DLdraw, {1, 1}).opf(DLline, {0, 0, 0.25f, 0}).text("ef");
  EXPECT_EQ(walk(w.done()), (std::vector<std::string>{"print 100,50 ab", "line 7,9 11,13", "print 11,13 cd",
                                                      "line 11,13 200,0", "line 0,100 50,100", "print 50,100 ef"}));
}

TEST(PlayListWalkTest, FixedOpsOfAnotherCountArePassedOverInStep) {
  ListWriter w;
  // A line with three words, a pen colour with two and a print of no words.
  w.op(DLlinep, {1, 2, 3}).op(DLpencolorop, {4, 5}).op(DLprint, {});
  // This op is reached only if the walk advances by each header's own count. Stepping by the usual
  // four words of a line would take the wrong word for the next header.
  w.op(DLpenwidthop, {3});
  EXPECT_EQ(walk(w.done()), std::vector<std::string>{"pen_width 3"});
}

TEST(PlayListWalkTest, CountsPastTheChainAreRefusedWithTheirOp) {
  struct Case {
    const char* what;
    std::vector<uint32_t> words;
    bool ended;  // the list closes with DLend
    std::string message;
  };
  // Op numbers count from 1, and the words left include the closing DLend: the second case has one
  // operand and DLend after the fill's header, hence 2. A high half of 0xFFFF means that the next
  // word holds the real count. Unknown ops are passed over by their count, so that count is
  // checked too.
  const std::vector<Case> cases = {
      {"a fill cut short", {uint32_t(DLpolyfill) | (6u << 16), 0, 0}, false,
       "Drawlist op 29 (DLpolyfill) at op number 1 needs 6 words, 2 left"},
      {"a fill longer than its list", {uint32_t(DLpenwidthop) | (1u << 16), 2, uint32_t(DLpolyfill) | (8u << 16), 0},
       true, "Drawlist op 29 (DLpolyfill) at op number 2 needs 8 words, 2 left"},
      {"an escaped count of billions", {uint32_t(DLpoly) | 0xFFFF0000u, 4000000000u}, true,
       "Drawlist op 27 (DLpoly) at op number 1 needs 4000000000 words, 1 left"},
      {"an unknown op's count", {70u | (5u << 16), 1}, false, "Drawlist op 70 (unknown) at op number 1 needs 5 words, 1 left"},
  };
  for (const Case& c : cases) {
    DrawList list;
    // Raw words are put in one by one, because the header's count must disagree with what follows
    // it.
    for (uint32_t v : c.words) list.put_word(v);
    if (c.ended) list.put_header(DLend, 0);
    list.swap();
    RecordingSink sink;
    EXPECT_EQ(raised([&] { walk(list, sink); }), c.message) << c.what;
  }
  // A list cut right after an op ends as at DLend.
  DrawList cut;
  // No DLend is written here. The chain stops exactly between two ops, and the sink is still told
  // that the list has ended.
  cut.put_pen_width(4);
  cut.swap();
  RecordingSink sink;
  EXPECT_EQ(walk(cut, sink), std::vector<std::string>{"pen_width 4"});
  EXPECT_TRUE(sink.ended);
}

TEST(PlayListWalkTest, PixelWordsAreKeptWithinABillion) {
  ListWriter w;
  // Words are read as signed: 0x80000000 is about -2.1 billion and is cut to -1000000000,
  // 0x7FFFFFFF is cut to 1000000000, and 0xFFFFFFFF is simply -1 and passes unchanged.
  w.op(DLrectp, {0x80000000u, 0x7FFFFFFFu, 5, 0xFFFFFFFFu});
  w.op(DLpolyfillp, {0x7FFFFFFFu, 0x80000001u});
  // The limit also applies to the stored current point, seen here through the text printed at it.
  w.op(DLmovep, {0x90000000u, 3}).text("x");
  RecordingSink sink;
  EXPECT_EQ(walk(w.done(), sink),
            (std::vector<std::string>{"rect -1000000000,1000000000 5,-1", "polygon pixels 1: 1000000000,-1000000000",
                                      "print -1000000000,3 x"}));
  EXPECT_EQ(sink.largest, 1000000000);
}

TEST(PlayListWalkTest, RefusedOpsRaiseTheirMessage) {
  for (const auto& [op, message] : std::vector<std::pair<int, std::string>>{
           {DLflood, "FLOOD NOT SUPPORTED"}, {DLgetimage, "GETIMAGE NOT SUPPORTED"}, {DLputimage, "PUTIMAGE NOT SUPPORTED"}}) {
    ListWriter w;
    w.op(DLpenwidthop, {2}).op(op, {1, 2, 3});
    // The sink lives outside the call that raises, so the pen width delivered before the refused
    // op can still be checked.
    RecordingSink sink;
    EXPECT_EQ(raised([&] { walk(w.done(), sink); }), message);
    EXPECT_EQ(sink.calls, std::vector<std::string>{"pen_width 2"});
  }
}

TEST(PlayListWalkTest, ListsOfSeveralBlocksAreWalkedToTheirEnd) {
  // Full blocks before a last block too small for the final op's words.
  DrawList list;
  // For a block capacity c this gives c - 2 ops of two words, or 2c - 4 words. Four words of two
  // blocks remain, while the polyline needs a header and 16, so a third block must open.
  const int widths = (DrawBlock::capacity * 2 - 3) / 2;
  for (int i = 0; i < widths; ++i) list.put_pen_width(1);
  SPointVector points;
  points.resize(0, 8);
  for (int i = 0; i < 8; ++i) points.push({0.125f * float(i), 0.5f});
  list.put_poly(DLpoly, points);
  list.put_header(DLend, 0);
  list.swap();
  ASSERT_GE(list.display_block_count(), 3);
  RecordingSink sink;
  const std::vector<std::string> calls = walk(list, sink);
  // This must hold before back() is used: one call for each pen width and one for the polyline.
  ASSERT_EQ(calls.size(), size_t(widths) + 1);
  EXPECT_EQ(calls.back(), "polyline 8: 0,50 25,50 50,50 75,50 100,50 125,50 150,50 175,50");
}

TEST(PlayListWalkTest, GlCellsTakeClampedPaletteColoursAndSkipBadCorners) {
  ListWriter w;
  // Two vertices, the second's value far above the palette.
  w.opf(DLglColorIndexedVerts, {0, 0, 0, 1, 1, 2, 3, 1e9f});
  // Corners are vertex numbers from 1, taken by threes: 1, 2, 2 is drawn, while 1, 3, 2 is dropped
  // whole because there is no vertex 3.
  w.op(DLglVertIndexedCells, {1, 2, 2, 1, 3, 2});
  // Lines go by pairs in the same way and set no colour: 1, 2 is drawn, and 0, 1 is dropped
  // because 0 is no vertex.
  w.op(DLglVertIndexedLines, {1, 2, 0, 1});
  const Palette& p = process_palette();
  const RGBBytes low = palette_rgb(p, 1), high = palette_rgb(p, p.colours.length);
  auto bytes = [](const RGBBytes& c) {
    return "gl_colour_bytes " + std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
  };
  EXPECT_EQ(walk(w.done()), (std::vector<std::string>{bytes(low), "gl_vertex 0 0 0", bytes(high), "gl_vertex 1 2 3",
                                                      bytes(high), "gl_vertex 1 2 3", "gl_vertex 0 0 0",
                                                      "gl_vertex 1 2 3"}));
}

TEST(PlayListWalkTest, GlBoundsReadTheFirstBoxAndRefuseAnotherSize) {
  ListWriter w;
  // The op in front has to be passed over to find the box, and the second box must not widen or
  // replace the first.
  w.op(DLpenwidthop, {1}).opf(DLglBoundBox, {1, 2, 3, 4, 5, 6}).opf(DLglBoundBox, {9, 9, 9, 9, 9, 9});
  Bounds box;
  PlayList(10, 10, 0, 1).gl_bounds(box, w.done());
  // The six values run as low and high for each axis in turn, so 2 is xmax and not ymin.
  EXPECT_EQ(box.xmin, 1);
  EXPECT_EQ(box.xmax, 2);
  EXPECT_EQ(box.zmax, 6);
  ListWriter bad;
  bad.opf(DLglBoundBox, {1, 2, 3});
  EXPECT_EQ(raised([&] { PlayList(10, 10, 0, 1).gl_bounds(box, bad.done()); }), "Drawlist DLglBoundBox Inconsistency!");
}

}  // namespace
