// Tests of BStringStack: ring order, moving a repeated string to the front, dropping the
// oldest string, and the print text.
#include "text/BStringStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/RTException.h"

namespace {

// Strings most recent first, joined by commas.
std::string recent(const BStringStack& s) {
  std::string text;
  for (int i = 1; i <= s.length(); ++i) {
    if (i > 1) text += ',';
    text += s.get(i).c_str();
  }
  return text;
}

struct Step {
  const char* text;
  bool keep_duplicates;
  int head;
  const char* order;
};

struct Sequence {
  int capacity;
  std::vector<Step> steps;
};

TEST(BStringStack, RingOrder) {
  const Sequence sequences[] = {
      {3,
       {{"A", false, 1, "A"},
        {"B", false, 2, "B,A"},
        {"C", false, 3, "C,B,A"},
        {"D", false, 1, "D,C,B"},
        {"B", false, 1, "B,D,C"},
        {"E", false, 2, "E,B,D"},
        {"E", false, 2, "E,B,D"},
        {"D", false, 2, "D,E,B"}}},
      {5,
       {{"A", false, 1, "A"},
        {"B", false, 2, "B,A"},
        {"C", false, 3, "C,B,A"},
        {"A", false, 3, "A,C,B"},
        {"A", true, 4, "A,A,C,B"}}},
      {1, {{"A", false, 1, "A"}, {"B", false, 1, "B"}, {"B", true, 1, "B"}}},
      {2, {{"A", true, 1, "A"}, {"A", true, 2, "A,A"}, {"B", true, 1, "B,A"}}},
  };
  for (const Sequence& seq : sequences) {
    BStringStack stack(seq.capacity);
    EXPECT_EQ(stack.head(), 0);
    for (const Step& step : seq.steps) {
      EXPECT_EQ(stack.push(BString(step.text), step.keep_duplicates), step.head)
          << "capacity " << seq.capacity << " push " << step.text;
      EXPECT_EQ(recent(stack), step.order) << "capacity " << seq.capacity << " push " << step.text;
    }
  }
}

TEST(BStringStack, PushOfItsOwnEntry) {
  BStringStack stack(3);
  for (const char* t : {"A", "B", "C"}) stack.push(BString(t));
  stack.push(stack.get(3));
  EXPECT_EQ(recent(stack), "A,C,B");
  stack.push(stack.get(2), true);
  EXPECT_EQ(recent(stack), "C,A,C");
}

TEST(BStringStack, RanksOutsideTheListRaise) {
  BStringStack stack(3, 0, 20);
  stack.push(BString("only"));
  EXPECT_EQ(stack.list().limit(), 20);
  try {
    (void)stack.get(2);
    ADD_FAILURE() << "no index error";
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "Index Error [2] of 1 in BStringStack (null)");
  }
  EXPECT_THROW((void)stack.get(0), RTException);
  EXPECT_THROW(BStringStack(0), RTException);
}

TEST(BStringStack, PrintText) {
  BStringStack stack(3);
  for (const char* t : {"a", "b", "c", "d"}) stack.push(BString(t));
  FILE* file = tmpfile();
  stack.print(file, "Recent", "\n");
  std::string text;
  rewind(file);
  for (int c; (c = fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  fclose(file);
  EXPECT_EQ(text,
            "\n        Recent(3)\n    1 | d\n    2 | b\n    3 | c\n"
            "\n        Recent(3) FILO ORDER\n    1 | d\n    2 | c\n    3 | b\n");
}

}  // namespace
