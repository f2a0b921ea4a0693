// GL geometry: the box with its letters, indexed triangles and lines, all on the Data list.
#include <gtest/gtest.h>

#include "draw/Drawing.h"
#include "support/DrawWords.h"

namespace {

TEST(DrawingGL, BoxOnTheUnitCube) {
  Drawing d;
  d.select_list(list_label);
  DRect3 box{0, 0, 0, 1, 1, 1};
  d.gl_box(box);
  EXPECT_TRUE(load_ops(*d.page->label_list).empty());
  const auto ops = load_ops(*d.page->data_list);
  ASSERT_EQ(op_codes(ops), (std::vector<int>{DLglBoundBox, DLglColor4, DLglBegin, DLglLineList, DLglEnd}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ops[0].f(i), i % 2 ? 1.0f : 0.0f);
  EXPECT_EQ(ops[1].f(0), 0.75f);
  EXPECT_EQ(ops[2].args[0], 1u);
  ASSERT_EQ(ops[3].args.size(), 120u);
  EXPECT_EQ(ops[3].f(0), -0.1f);
  EXPECT_EQ(ops[3].f(3), 1.1f);
  // The x letter starts at (cx - s/2, ymin - s) with s = 0.05.
  EXPECT_FLOAT_EQ(ops[3].f(3 * 24), 0.5f - 0.025f);
  EXPECT_FLOAT_EQ(ops[3].f(3 * 24 + 1), -0.1f - 0.05f);
  EXPECT_DOUBLE_EQ(box.xmin, -0.1);
  EXPECT_DOUBLE_EQ(box.zmax, 1.1);
}

TEST(DrawingGL, TrianglesAndLinesWordCounts) {
  Drawing d;
  SPoint4Vector v;
  for (int i = 0; i < 4; ++i) v.push({float(i), 0, 0, 20});
  LPoint3Vector cells;
  cells.push({1, 2, 3});
  cells.push({2, 3, 4});
  d.gl_triangles(v, cells);
  EXPECT_EQ(load_words(*d.page->data_list).size(), size_t(2 + (1 + 4 * 4) + (1 + 3 * 2) + 1));
  Drawing e;
  e.gl_lines(LPointVector());
  EXPECT_EQ(op_codes(load_ops(*e.page->data_list)),
            (std::vector<int>{DLglColor4, DLglBegin, DLglVertIndexedLines, DLglEnd}));
}

}  // namespace
