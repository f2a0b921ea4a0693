// Tests of the one-line point prints: label, components by significant digits, trailing text.
#include <gtest/gtest.h>

#include <string>

#include "geometry/SPointPrint.h"
#include "support/SparseTestSupport.h"

namespace {

using sparse_test::captured;

TEST(SPointPrint, ComponentsInParenthesesThenTheTrailingText) {
  EXPECT_EQ(captured([](FILE* f) {
              print_point2(SPoint{1.5f, -2.0f}, f, "P", "end\n", 4);
            }),
            "P( 1.50,-2.00) end\n");
  EXPECT_EQ(captured([](FILE* f) {
              print_point3(SPoint3{0.25f, 8.0f, -1.0f}, f, "at ", "", 3);
            }),
            "at ( 0.3, 8.0,-1.0) ");
  EXPECT_EQ(captured([](FILE* f) {
              print_point4(SPoint4{1, 2, 3, 4}, f, "", "|", 3);
            }),
            "( 1.0, 2.0, 3.0, 4.0) |");
  // The components are widened from float: 0.1f shows its float value.
  EXPECT_EQ(captured([](FILE* f) {
              print_point2(SPoint{0.1f, 0.0f}, f, "x", nullptr, 12);
            }),
            "x( 0.1000000015, 0.0000000000) ");
}

}  // namespace
