// PVector: uncounted pointer storage, put, searches returning -1, the two removals, the
// labelled print and the check of entry 0.
#include "vector/PVector.h"

#include <gtest/gtest.h>

#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {
// Only the addresses of these ints matter; their values are never read. Six elements back p(0) to
// p(5).
int objects[6];
void* p(int i) { return &objects[i]; }
}  // namespace

TEST(PVector, StorageIsNeitherCountedNorBound) {
  // Read before the vector exists, so the equal reading after the push shows that room for eight
  // pointers leaves the tally alone.
  const int64_t before = bytes_now();
  PVector v;
  v.create(0, 0);
  EXPECT_EQ(v.data, nullptr);
  v.push(p(1));
  EXPECT_EQ(v.limit(), 8);
  EXPECT_EQ(v.owner, -1);
  EXPECT_EQ(bytes_now(), before);
  v.release();
  EXPECT_EQ(v.length, 0);
}

TEST(PVector, PutFindAndRemovals) {
  PVector v;
  v.push(p(1));
  v.push(p(2));
  v.push(p(3));
  // A pointer already stored yields its index and adds nothing. Null yields 0, while a failed find
  // yields -1.
  EXPECT_EQ(v.put(p(2)), 2);
  EXPECT_EQ(v.length, 3);
  EXPECT_EQ(v.put(nullptr), 0);
  EXPECT_EQ(v.find(p(4)), -1);
  EXPECT_EQ(v.find(p(3)), 3);

  // The result is the new length: {p1, p2, p3} becomes {p2, p3}, so index 3 is now out of range
  // and the next remove_at(3) gives -1.
  EXPECT_EQ(v.remove_at(1), 2);
  EXPECT_EQ(v[1], p(2));
  EXPECT_EQ(v[3], p(3));  // the freed slot keeps its old value
  EXPECT_EQ(v.remove_at(3), -1);
  EXPECT_EQ(v.remove(p(2)), 1);
  EXPECT_EQ(v[1], p(3));
  EXPECT_EQ(v[2], nullptr);  // remove nulls the freed slot
  EXPECT_EQ(v.remove(p(5)), -1);

  // The list is now {p3, null}, so put reuses index 2 and push_unique has to append at 3.
  v.push(nullptr);
  EXPECT_EQ(v.put(p(4)), 2);  // the first null entry takes it
  EXPECT_EQ(v.push_unique(p(5)), 3);
  EXPECT_EQ(v.pop(), p(5));
  v.fill(p(0));
  EXPECT_EQ(v[1], p(0));
  EXPECT_EQ(v[2], p(0));
  PVector empty;
  EXPECT_EQ(empty.pop(), nullptr);
}

TEST(PVector, Prints) {
  PVector v;
  for (int i = 1; i <= 3; ++i) v.push(p(i));
  char fa[32], fb[32], fc[32];
  // The text of %p depends on the platform, so the expected cells are built with the same format.
  snprintf(fa, sizeof fa, "%8p ", p(1));
  snprintf(fb, sizeof fb, "%8p ", p(2));
  snprintf(fc, sizeof fc, "%8p ", p(3));
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "refs", 2); }),
            std::string("\n        refs\n    1 | ") + fa + fb + "\n    3 | " + fc + "\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_labelled(f, "xy", 2); }),
            std::string("xy") + fa + fb + "\n  | " + fc + "\n");
  const PVector empty;
  const struct {
    const char* label;
    const char* text;
  } cases[] = {{"items", "items\n"}, {"items[3]", ""}, {"", ""}};
  for (const auto& k : cases)
    EXPECT_EQ(captured([&](FILE* f) { empty.print_labelled(f, k.label, 4); }), k.text) << k.label;
}

TEST(PVector, WrittenEntryZeroIsRefusedAtRelease) {
  PVector v;
  v.push(p(1));
  v[0] = p(2);
  // The refusal also resets entry 0 to null, which is why the second release succeeds.
  EXPECT_EQ(raised([&] { v.release(); }), "PVector zero store!");
  EXPECT_EQ(v.length, 1);  // nothing freed
  EXPECT_EQ(v[0], nullptr);
  v.release();
  EXPECT_EQ(v.data, nullptr);
}

TEST(PVector, DestructorOnlyLogsAWrittenEntryZero) {
  LogCapture log;
  {
    // The inner scope runs the destructor before the log is read.
    PVector v;
    v.push(p(1));
    v[0] = p(2);
  }
  EXPECT_NE(log.text().find("PVector zero store! (released anyway)\n"), std::string::npos);
}
