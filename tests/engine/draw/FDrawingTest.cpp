// The console drawing hand-over: swaps and merges turn the load lists into display lists,
// exports write vector pages only, and the window operations change nothing.
#include "draw/FDrawing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "draw/Drawing.h"
#include "support/TempDir.h"

namespace {

bool exists(const std::string& path) { return std::ifstream(path).good(); }

void picture(Drawing& d) {
  d.move_xy(0.5, 0.5);
  d.draw_xy(0.75, 0.5);
}

// Operations in the display list.
int shown_ops(DrawList& list) {
  list.rewind_display();
  int n = 0;
  uint32_t count;
  for (int op; (op = list.get_op(count)) != DLend; ++n)
    for (uint32_t i = 0; i < count; ++i) list.get_word();
  return n;
}

TEST(FDrawing, SwapAndMergeHandTheLoadListsOver) {
  Drawing d;
  picture(d);
  DrawList& data = *d.page->data_list;
  ASSERT_GT(data.load_block_count(), 0);
  FDrawing::refresh(d);
  FDrawing::explode(d);
  FDrawing::set_rotatable(d, true);
  EXPECT_GT(data.load_block_count(), 0);  // the window operations leave the lists alone
  EXPECT_EQ(shown_ops(data), 0);
  FDrawing::swap_redraw(d);
  EXPECT_EQ(data.load_block_count(), 0);
  const int one = shown_ops(data);
  EXPECT_GT(one, 0);
  // A merge adds the new picture to what is shown; a swap shows only the newest one.
  picture(d);
  FDrawing::merge_redraw(d);
  EXPECT_EQ(shown_ops(data), 2 * one);
  picture(d);
  FDrawing::swap_redraw(d);
  EXPECT_EQ(shown_ops(data), one);
}

TEST(FDrawing, ExportWritesVectorPagesOnly) {
  TempDir dir;
  Drawing d;
  picture(d);
  FDrawing::swap_redraw(d);
  const struct {
    int format;
    const char* extension;
    bool written;
  } cases[] = {{3, ".svg", true}, {2, ".eps", true}, {1, ".svg", false}, {4, ".png", false}, {5, ".jpg", false}};
  for (const auto& c : cases) {
    const std::string base = dir.file("page" + std::to_string(c.format));
    EXPECT_EQ(FDrawing::exportplot(d, base.c_str(), c.format, 800, 1), 0);
    EXPECT_EQ(exists(base + c.extension), c.written) << c.format;
  }
}

}  // namespace
