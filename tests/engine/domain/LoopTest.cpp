// Loops: edges, lookup by name, copying and the print.
#include "domain/Loop.h"

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

namespace {

// Builds loops through their list, which hands out numbers from 1. Edge numbers are signed, and
// add_edge drops 0 and numbers already present, so 1, 0, -2, 1, 3 leaves 1, -2, 3. Lookup by name
// returns the loop number, and an empty name finds nothing even though loop a has no name.
TEST(Loop, AddEdgeSkipsZeroAndRepeatsAndNamesMatchIgnoringCase) {
  LoopList list;
  const int a = list.new_loop(), b = list.new_loop();
  for (int e : {1, 0, -2, 1, 3}) list.add_edge(a, e);
  EXPECT_EQ(list[a].edges.length, 3);
  list[b].name.assign_text("Outer");
  EXPECT_EQ(list.find_loop_name(BString("OUTER")), b);
  EXPECT_EQ(list.find_loop_name(BString("")), 0);
  const Loop& c = list[list.copy_loop(a)];
  EXPECT_EQ(c.edges.length, 3);
  EXPECT_EQ(c.edges[2], -2);
}

TEST(Loop, TenEdgesToALineAndNoEmptyContinuation) {
  LoopList list;
  const int a = list.new_loop();
  for (int e = 1; e <= 10; ++e) list.add_edge(a, e);
  const std::string blank(17, ' ');
  // The line break comes before an eleventh edge and not after the tenth, so ten edges end with a
  // single newline.
  EXPECT_EQ(captured([&](FILE* f) { list[a].print(f, "outer", 2); }),
            "2D Loop    1 outer has   10 Edges\n" + blank +
                "    1    2    3    4    5    6    7    8    9   10\n");
  list.add_edge(a, -11);
  list[a].sheet = 2;
  EXPECT_EQ(captured([&](FILE* f) { list[a].print(f, "outer", 2); }),
            "2D Loop    1 outer has   11 Edges on Sheet   2\n" + blank +
                "    1    2    3    4    5    6    7    8    9   10\n" + blank + "  -11\n");
}

}  // namespace
