// Tests of the heap message texts of the error raisers.
#include "problem/MessageText.h"

#include <cstring>

#include <gtest/gtest.h>

// Checks the ownership and padding of copied and joined texts. "Illegal Name" has 12 characters,
// so index 13 is the second zero byte; one appended character moves it to 14.
TEST(MessageTextTest, CopiesAreTwoZeroBytesLongerAndAppendsJoinWithoutSeparator) {
  MessageText text = Copy_Message("Illegal Name");
  EXPECT_STREQ(text.get(), "Illegal Name");
  EXPECT_EQ(text[13], '\0');
  text = Append_Message(std::move(text), "x");
  EXPECT_STREQ(text.get(), "Illegal Namex");
  EXPECT_EQ(text[14], '\0');
}

// Null counts as empty text, and appending null must hand back the same buffer.
TEST(MessageTextTest, NullTextsAndAdditions) {
  EXPECT_STREQ(Copy_Message(nullptr).get(), "");
  EXPECT_STREQ(Append_Message(nullptr, "abc").get(), "abc");
  EXPECT_STREQ(Append_Message(nullptr, nullptr).get(), "");
  MessageText kept = Copy_Message("same");
  const char* address = kept.get();
  kept = Append_Message(std::move(kept), nullptr);
  EXPECT_EQ(kept.get(), address);
}
