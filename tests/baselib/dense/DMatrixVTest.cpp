// DMatrixV: slot storage and growth with fresh headers, view refusals, element fills and the
// block print.
#include "dense/DMatrixV.h"

#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/MatrixPrint.h"

namespace {
// Bytes now charged to the calling thread's record. The tests compare differences against an
// earlier reading, since the thread may already hold other storage.
int64_t tally() { return find_thread_record(-1)->bytes_in_use; }
}  // namespace

TEST(DMatrixV, DefaultIsEmptyAndCreateMakesNullSlots) {
  DMatrixV v;
  EXPECT_EQ(v.data, nullptr);
  EXPECT_EQ(v.count(), 0);
  EXPECT_EQ(v.limit(), 0);
  EXPECT_EQ(v.name, nullptr);
  EXPECT_EQ(v.owner, -1);
  const int64_t before = tally();
  v.create(3, 5);
  EXPECT_EQ(v.count(), 3);
  EXPECT_EQ(v.limit(), 5);
  // Capacity 5 takes six pointers: slots count from 1 and slot 0 is allocated too, which is why
  // the loop below may read slot(0).
  EXPECT_EQ(tally() - before, static_cast<int64_t>(6 * sizeof(DMatrix*)));
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(v.slot(i), nullptr);
  v.release();
  EXPECT_EQ(tally(), before);
}

TEST(DMatrixV, ExtendAddsFreshHeadersAndKeepsTheOldSlots) {
  DMatrixV v;
  // Unlike create, extend fills the new slots with empty headers. From an empty vector it goes
  // straight to a limit of 8 and leaves the count at 0.
  v.extend(0);
  EXPECT_EQ(v.limit(), 8);
  EXPECT_EQ(v.count(), 0);
  for (int i = 1; i <= 8; ++i) {
    ASSERT_NE(v.slot(i), nullptr);
    EXPECT_EQ(v.slot(i)->Lim, 0);
    EXPECT_EQ(v.slot(i)->owner, -1);
  }
  DMatrix* first = v.slot(1);
  first->Create(2, 2, 0);
  v.extend(20);  // 8 * 5 / 4 + 20
  EXPECT_EQ(v.limit(), 30);
  EXPECT_EQ(v.slot(1), first);
  EXPECT_EQ(v.slot(1)->Lim, 4);
  for (int i = 9; i <= 30; ++i) ASSERT_NE(v.slot(i), nullptr);
  v.release_all(true);
  EXPECT_EQ(v.data, nullptr);
  EXPECT_EQ(v.limit(), 0);
}

TEST(DMatrixV, ReleaseLeavesTheMatricesAndReleaseAllFreesThem) {
  const int64_t before = tally();
  DMatrixV v;
  v.extend(0);
  v.slot(3)->Create(4, 4, 0);
  // release drops the slot table but not the headers it points to, so their addresses must be
  // saved first or nothing could delete them.
  DMatrix* kept = v.slot(3);
  DMatrix* kept_empty[8];
  for (int i = 1; i <= 8; ++i) kept_empty[i - 1] = v.slot(i);
  v.release();
  EXPECT_EQ(kept->Lim, 16);
  // Only the 4 x 4 block of slot 3 still counts, 16 doubles. The slot table is gone, and the
  // headers themselves are not part of the tally.
  EXPECT_EQ(tally() - before, static_cast<int64_t>(16 * sizeof(double)));
  // kept is kept_empty[2], so this loop deletes it as well, and its destructor gives the 16
  // doubles back.
  for (DMatrix* m : kept_empty) delete m;
  EXPECT_EQ(tally(), before);

  v.extend(0);
  v.slot(2)->Create(3, 3, 0);
  v.release_all(true);
  EXPECT_EQ(tally(), before);
}

TEST(DMatrixV, ViewsRefuseResizeAndRelease) {
  DMatrixV v;
  v.name = "blocks";
  v.mark_view();
  LogCapture capture(true);
  std::string message;
  try {
    v.resize(4, 6);
  } catch (const RTException& e) {
    message = e.message();
  }
  EXPECT_EQ(message, "Illegal DMatrixV Reference Resize");
  char line[160];
  // The line gives the requested (count, limit) first, then the old count, limit and data. "(nil)"
  // is how glibc prints a null pointer.
  snprintf(line, sizeof line, "RESIZE %p blocks(4,6) was (0,0,(nil)) REF=1\n", static_cast<void*>(&v));
  EXPECT_NE(capture.text().find(line), std::string::npos) << capture.text();
  try {
    v.release();
    // Reached only if release returns without throwing; the comparison below then fails on an
    // empty string.
    message.clear();
  } catch (const RTException& e) {
    message = e.message();
  }
  EXPECT_EQ(message, "Illegal DMatrixV Reference Release");
  v.clear_view();
}

TEST(DMatrixV, FillAssignAndPrint) {
  DMatrix a(1, 2, 0), b(2, 1, 0);
  a(1, 1) = 1;
  a(1, 2) = 2;
  b(1, 1) = 3;
  b(2, 1) = 4;
  DMatrixV v;
  v.create(2, 2);  // null slots get headers on demand
  v.fill(a);
  EXPECT_EQ(v.slot(2)->J, 2);
  EXPECT_EQ((*v.slot(2))(1, 2), 2.0);
  const DMatrix* list[] = {&b, &a, &b};
  // Grows the count from 2 to 3 and replaces the 1 x 2 matrix in slot 1 by the 2 x 1 values of b.
  v.assign(list, 3);
  ASSERT_EQ(v.count(), 3);
  EXPECT_EQ((*v.slot(1))(2, 1), 4.0);
  EXPECT_EQ((*v.slot(2))(1, 2), 2.0);
  EXPECT_EQ(v.slot(3)->I, 2);
  v.assign(list, 1);
  EXPECT_EQ(v.count(), 1);
  // print stops at the count: slots 2 and 3 were filled by the first assign, yet one block
  // appears.
  EXPECT_EQ(printed([&](FILE* f) { v.print(f, "Blocks"); }),
            "Blocks\n"
            "Block 1\n"
            "                 1\n"
            "       ===========\n"
            "     1|  3.00000000\n"
            "     2|  4.00000000\n");
  v.release_all(true);
}
