// Page lists: five lists, swap and merge of all of them, export page areas, deletion.
#include "draw/PageList.h"

#include <gtest/gtest.h>

#include <string>

#include "base/ThreadTable.h"
#include "support/PrintCapture.h"

namespace {

// Each list swaps on its own: whatever was loaded replaces the display list, and a list with
// nothing loaded ends up with an empty display list.
TEST(PageList, SwapShowsWhatWasDrawn) {
  PageList page;
  page.data_list->put_pen_color(3);
  page.label_list->put_move(0.5f, 0.5f);
  page.swap_lists();
  EXPECT_EQ(page.data_list->display_block_count(), 1);
  EXPECT_EQ(page.label_list->display_block_count(), 1);
  // The Header list was never drawn: its display list is empty, and a later swap frees
  // nothing for it.
  EXPECT_TRUE(DrawList::is_empty(page.header_list.get()));
  page.data_list->put_pen_color(4);
  page.swap_lists();
  EXPECT_TRUE(DrawList::is_empty(page.header_list.get()));
  // The label was shown by the first swap but not redrawn before the second, so its old display
  // list is gone rather than carried over.
  EXPECT_TRUE(DrawList::is_empty(page.label_list.get()));
  // Reading has to start at the first op: get_op then consumes the header word and leaves the
  // operand for get_word.
  page.data_list->rewind_display();
  uint32_t count;
  EXPECT_EQ(page.data_list->get_op(count), DLpencolorop);
  EXPECT_EQ(page.data_list->get_word(), 4u);
}

TEST(PageList, MergeAppendsAndLeavesListsWithoutLoadAlone) {
  PageList page;
  page.data_list->put_pen_color(3);
  page.footer_list->put_pen_color(1);
  page.swap_lists();
  page.data_list->put_pen_color(4);
  page.merge_lists();
  // A pen colour is a header plus one operand, so the merged list holds 2 + 2 = 4 words in its
  // first block, while the footer, with nothing new loaded, keeps its 2.
  EXPECT_EQ(page.data_list->display_head()->write_count, 4);
  EXPECT_EQ(page.footer_list->display_head()->write_count, 2);
  EXPECT_EQ(page.data_list->load_block_count(), 0);
  page.free_display_lists();
  EXPECT_TRUE(DrawList::is_empty(page.data_list.get()));
  EXPECT_TRUE(DrawList::is_empty(page.footer_list.get()));
}

TEST(PageList, ExportViewports) {
  PageList page;
  page.glbox_list->set_viewport(0.1f, 0.2f, 0.3f, 0.4f);
  page.set_export_viewports();
  // The four fixed areas share their inner edges at x 0.66 and y 0.09 and 0.94. The GLBox list
  // keeps the viewport it was given, both here and in the reset below.
  const struct { const DrawList* list; DrawViewport v; } cases[] = {
      {page.data_list.get(), {0.02f, 0.09f, 0.66f, 0.94f}},
      {page.label_list.get(), {0.66f, 0.09f, 1.0f, 0.94f}},
      {page.header_list.get(), {0.0f, 0.94f, 1.0f, 1.0f}},
      {page.footer_list.get(), {0.0f, 0.0f, 1.0f, 0.09f}},
      {page.glbox_list.get(), {0.1f, 0.2f, 0.3f, 0.4f}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.list->viewport.x0, c.v.x0);
    EXPECT_EQ(c.list->viewport.y0, c.v.y0);
    EXPECT_EQ(c.list->viewport.x1, c.v.x1);
    EXPECT_EQ(c.list->viewport.y1, c.v.y1);
  }
  page.reset_viewports();
  EXPECT_EQ(page.data_list->viewport.x0, 0.0f);
  EXPECT_EQ(page.footer_list->viewport.y1, 1.0f);
  EXPECT_EQ(page.glbox_list->viewport.x0, 0.1f);
}

TEST(PageList, DeletionFreesEveryBlock) {
  // The counter is compared with this starting value, so blocks still held from elsewhere do not
  // disturb the result.
  const int64_t before = find_thread_record(-1)->bytes_in_use;
  {
    PageList page;
    page.data_list->put_word(1);
    page.swap_lists();
    page.data_list->put_word(2);
    page.glbox_list->put_word(3);
    // The three blocks are the data list's display block, the new load block opened after the
    // swap, and the GLBox load block.
    EXPECT_EQ(find_thread_record(-1)->bytes_in_use - before, int64_t(3 * sizeof(DrawBlock)));
    const std::string text = captured([&](FILE* f) { page.outline(f, "Plot"); });
    EXPECT_EQ(text.rfind("Plot PageList Outline ", 0), 0u);
    for (const char* name : {"DataList(", "LabelList(", "HeaderList(", "FooterList(", "GLBoxList("})
      EXPECT_NE(text.find(name), std::string::npos) << name;
    // The lists are deleted by hand while the page lives on, so its destructor later runs without
    // them. The last check shows that the count does not move again.
    page.delete_lists();
    EXPECT_EQ(page.data_list, nullptr);
    EXPECT_EQ(find_thread_record(-1)->bytes_in_use, before);
    page.swap_lists();  // no lists: nothing to do
  }
  EXPECT_EQ(find_thread_record(-1)->bytes_in_use, before);
}

}  // namespace
