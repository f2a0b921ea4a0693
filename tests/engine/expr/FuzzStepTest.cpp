// The smoothed-step constants hold their exact start-up values.
#include "expr/FuzzStep.h"

#include <gtest/gtest.h>

TEST(FuzzStep, ConstantsAreBitExact) {
  EXPECT_EQ(fuzz_step().b, 0.32503565815499336);
  EXPECT_EQ(fuzz_step().inverse_b, 3.0765855219587928);
  EXPECT_EQ(&fuzz_step(), &fuzz_step());
}
