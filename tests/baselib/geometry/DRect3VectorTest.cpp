// Box vector print (the list operations are run on every family elsewhere).
#include "geometry/DRect3Vector.h"

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

TEST(DRect3Vector, Print) {
  DRect3Vector v;
  v.push({0, -1, 2, 2.5, 3, 4});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "B", 3); }),
            "\n        B\n    1 ( 0.0,-1.0, 2.0,  2.5, 3.0, 4.0)\n");
}
