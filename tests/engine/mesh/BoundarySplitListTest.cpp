// Tests of the split-image list: pairs fill a record, inserts shift the records up, a full
// list and a third pair raise instead of writing past their slots, rotation brings the
// fourth record to the front, and the listing's exact text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/RTException.h"
#include "mesh/BoundarySplitList.h"

namespace {

std::string error_of(void (*f)(BoundarySplitList&), BoundarySplitList& list) {
  try {
    f(list);
  } catch (const RTException& x) {
    return std::string(x.message());
  }
  return "";
}

TEST(BoundarySplitListTest, PairsInsertsAndRotation) {
  BoundarySplitList list;
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.current().add_pair(3, 1, 9, 1), 1);
  EXPECT_EQ(list.current().add_pair(4, 2, 10, 3), 2);
  EXPECT_EQ(error_of([](BoundarySplitList& l) { l.current().add_pair(5, 1, 11, 1); }, list),
            std::string("Error: ") + BoundarySplitList::pair_overflow + "\n");
  list.insert(5);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.records[1].sides, 0);
  EXPECT_EQ(list.records[2].cellB[2], 10);
  // Records 1..4 in use hold cells 40, 30, 20, 10; rotation puts the fourth first.
  list.reset();
  for (int r = 1; r <= 4; ++r) {
    if (r > 1) list.insert(5);
    list.current().add_pair(10 * r, 1, 0, 0);
  }
  EXPECT_EQ(list.count, 4);
  list.rotate();
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(list.records[1].cellA[1], 10);
  EXPECT_EQ(list.records[2].cellA[1], 40);
  EXPECT_EQ(list.records[4].cellA[1], 20);
  // Five records fill the six slots: a further insert raises.
  list.insert(5);
  EXPECT_EQ(list.count, 5);
  EXPECT_EQ(error_of([](BoundarySplitList& l) { l.insert(5); }, list), std::string("Error: ") + BoundarySplitList::list_overflow + "\n");
  list.reset(3);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.records[1].sides, 0);
}

TEST(BoundarySplitListTest, PrintListsEveryRecordInUse) {
  BoundarySplitList list;
  list.current().add_pair(7, 2, 12, 2);
  list.insert(5);
  list.current().add_pair(3, 1, 13, 1);
  list.current().pindex = 1;
  FILE* file = tmpfile();
  list.print(file, 0, "TRACE");
  fflush(file);
  rewind(file);
  char buffer[512] = {};
  const size_t n = fread(buffer, 1, sizeof buffer - 1, file);
  fclose(file);
  char head[64];
  snprintf(head, sizeof head, "TRACE BoundarySplitList %p Nimage=2\n", static_cast<const void*>(&list));
  EXPECT_EQ(std::string(buffer, n), std::string(head) +
                                        "Image 1 Sides=1 Axis Nodes(0,0) Pindex=1\n"
                                        " Cell and side A(3,1) B(13,1)\n"
                                        "Image 2 Sides=1 Axis Nodes(0,0) Pindex=0\n"
                                        " Cell and side A(7,2) B(12,2)\n");
}

}  // namespace
