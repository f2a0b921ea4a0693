// Rectangle vector print (the list operations are run on every family elsewhere).
#include "geometry/DRect2Vector.h"

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

TEST(DRect2Vector, Print) {
  DRect2Vector v;
  v.push({0, -1, 2.5, 3}, {1, 1, 1, 1});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "R", 3); }),
            "\n        R\n"
            "    1 ( 0.0,-1.0,  2.5, 3.0)\n"
            "    2 ( 1.0, 1.0,  1.0, 1.0)\n");
  EXPECT_EQ(v.pop_front().xmin, 0);
}
