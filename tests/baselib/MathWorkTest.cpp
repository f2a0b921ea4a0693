// Per-thread scratch records: one per thread, created on first use, released on request.
#include "MathWork.h"

#include <functional>

#include <gtest/gtest.h>

#include "BThread.h"
#include "ThreadTable.h"

namespace {

int64_t tally() { return find_thread_record(-1)->bytes_in_use; }

class FnThread : public BThread {
public:
  explicit FnThread(std::function<void()> fn) : BThread(stdout, stdout), fn_(std::move(fn)) {}

protected:
  void run() override { fn_(); }

private:
  std::function<void()> fn_;
};

}  // namespace

TEST(MathWork, OneRecordPerThreadUntilReleased) {
  // Taken before this test's first current_math_work call, so the equality after release covers
  // the record's creation as well as its buffers.
  const int64_t before = tally();
  MathWork& w = current_math_work();
  EXPECT_EQ(&current_math_work(), &w);
  EXPECT_EQ(&math_work(find_thread_record(-1)), &w);
  EXPECT_EQ(w.work.length, 0);
  EXPECT_EQ(w.work_matrix.Lim, 0);
  EXPECT_EQ(w.eigenvectors.owner, -1);
  w.work.resize(7, -1);
  w.pivot_rows.resize(3, -1);
  w.matrix_copy.Create(4, 4, 0);
  EXPECT_GT(tally(), before);
  // Must free the resized buffers and the matrix along with the record and clear the thread's
  // slot; the byte tally then returns exactly to its start value.
  release_current_math_work();
  EXPECT_EQ(tally(), before);
  EXPECT_EQ(find_thread_record(-1)->work[math_work_slot], nullptr);
  release_current_math_work();  // absent: nothing
  EXPECT_EQ(current_math_work().work.length, 0);  // a new, empty record
  release_current_math_work();
}

TEST(MathWork, EachThreadHasItsOwn) {
  MathWork* mine = &current_math_work();
  MathWork* theirs = nullptr;
  bool released = false;
  FnThread thread([&] {
    theirs = &current_math_work();
    theirs->eigenvalues.resize(5, -1);
    release_current_math_work();
    released = find_thread_record(-1)->work[math_work_slot] == nullptr;
  });
  ASSERT_EQ(thread.start(), 0);
  thread.wait();
  // The other record is already released, so its address is compared but not followed. It must
  // differ because mine was still live when theirs was created.
  EXPECT_NE(theirs, mine);
  EXPECT_TRUE(released);
  EXPECT_EQ(&current_math_work(), mine);
  // Releases through the thread record instead of the current-thread call, leaving no record
  // behind for later tests.
  release_math_work(find_thread_record(-1));
}
