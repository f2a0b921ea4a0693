// Per-thread scratch records (MathWork and ComplexMathWork): one of each per thread in its own
// work slot, created on first use, released on request.
#include "dense/MathWork.h"

#include <functional>

#include <gtest/gtest.h>

#include "base/BThread.h"
#include "dense/ComplexMathWork.h"
#include "base/ThreadTable.h"

namespace {

// The count belongs to one thread: called from a worker, it reads the worker's own record.
int64_t tally() { return find_thread_record(-1)->bytes_in_use; }

// Runs a given function as the body of a BThread. The tests capture locals by reference, so they
// must wait for the thread before they read the results or leave the scope.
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
  // Read before the first use, so that the record itself is covered by the balance checked after
  // the release.
  const int64_t before = tally();
  MathWork& w = current_math_work();
  EXPECT_EQ(&current_math_work(), &w);
  // Looking the record up through the thread record gives the same object as the shortcut for the
  // current thread.
  EXPECT_EQ(&math_work(find_thread_record(-1)), &w);
  EXPECT_EQ(w.work.length, 0);
  EXPECT_EQ(w.work_matrix.Lim, 0);
  EXPECT_EQ(w.eigenvectors.owner, -1);
  w.work.resize(7, -1);
  w.pivot_rows.resize(3, -1);
  w.matrix_copy.Create(4, 4, 0);
  EXPECT_GT(tally(), before);
  // w refers to a released record from here on and must not be used again.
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
  // The main thread holds its record all the while, so the worker's cannot have had the same
  // address. theirs is already released and is only compared, not followed.
  EXPECT_NE(theirs, mine);
  EXPECT_TRUE(released);
  EXPECT_EQ(&current_math_work(), mine);
  release_math_work(find_thread_record(-1));
}

TEST(ComplexMathWork, OneRecordPerThreadUntilReleased) {
  ThreadRecord* record = find_thread_record(-1);
  const int64_t before = tally();
  ComplexMathWork& w = current_complex_math_work();
  EXPECT_EQ(&current_complex_math_work(), &w);
  EXPECT_EQ(&complex_math_work(record), &w);
  EXPECT_EQ(record->work[complex_math_work_slot], &w);
  EXPECT_EQ(complex_math_work_slot, 2);
  for (const LVector* v : {&w.index, &w.index2, &w.index3}) EXPECT_EQ(v->length, 0);
  for (const DComplexVector* v : {&w.work, &w.work2, &w.work3}) EXPECT_EQ(v->length, 0);
  for (const DComplexMatrix* m : {&w.work_matrix, &w.work_matrix2, &w.work_matrix3}) {
    EXPECT_EQ(m->Lim, 0);
    EXPECT_EQ(m->owner, -1);
  }
  // Every member holds storage, then the release hook gives all of it back.
  w.index.resize(3, -1);
  w.index2.resize(1, -1);
  w.index3.resize(2, -1);
  // A push onto an empty vector stores one element, which the byte sum below counts as 1.
  w.work.push(1, 2);
  w.work2.push(0, 1);
  w.work3.resize(4, -1);
  w.work_matrix.Create(2, 3, 0);
  w.work_matrix2.Create(1, 1, 0);
  w.work_matrix3.Create(4, 4, 0);
  w.work_matrix3(4, 4) = {1, -1};
  // Lower bound from the elements alone: 23 matrix elements and 6 vector elements of 16 bytes,
  // plus 6 indices of 4 bytes, 368 + 96 + 24 = 488.
  EXPECT_GE(tally() - before, (2 * 3 + 1 + 4 * 4) * 16 + (1 + 1 + 4) * 16 + (3 + 1 + 2) * 4);
  release_current_complex_math_work();
  EXPECT_EQ(tally(), before);
  EXPECT_EQ(record->work[complex_math_work_slot], nullptr);
  release_current_complex_math_work();  // absent: nothing
  EXPECT_EQ(current_complex_math_work().work_matrix3.Lim, 0);  // a new, empty record
  release_complex_math_work(record);
  EXPECT_EQ(record->work[complex_math_work_slot], nullptr);
}

TEST(ComplexMathWork, ApartFromTheRealRecord) {
  ThreadRecord* record = find_thread_record(-1);
  MathWork& real = current_math_work();
  ComplexMathWork& complex = current_complex_math_work();
  EXPECT_NE(static_cast<void*>(&real), static_cast<void*>(&complex));
  EXPECT_EQ(record->work[math_work_slot], &real);
  EXPECT_EQ(record->work[complex_math_work_slot], &complex);
  // Both records hang on the same thread record in different slots, so releasing one must not
  // clear the other.
  release_current_math_work();
  EXPECT_EQ(record->work[complex_math_work_slot], &complex);  // untouched
  release_current_complex_math_work();
  EXPECT_EQ(record->work[math_work_slot], nullptr);
  EXPECT_EQ(record->work[complex_math_work_slot], nullptr);
}

TEST(ComplexMathWork, EachThreadHasItsOwnAndFreesIt) {
  ComplexMathWork* mine = &current_complex_math_work();
  ComplexMathWork* theirs = nullptr;
  // The starting values cannot satisfy the checks below, so a thread whose body never ran fails
  // the test.
  int64_t held = 0, left = -1;
  bool released = false;
  FnThread thread([&] {
    // The baseline is taken inside the worker, as the storage is charged to the worker's own
    // count.
    const int64_t start = tally();
    theirs = &current_complex_math_work();
    theirs->work2.resize(5, -1);
    theirs->work_matrix2.Create(3, 3, 0);
    held = tally() - start;
    release_current_complex_math_work();
    left = tally() - start;
    released = find_thread_record(-1)->work[complex_math_work_slot] == nullptr;
  });
  ASSERT_EQ(thread.start(), 0);
  thread.wait();
  EXPECT_NE(theirs, mine);
  // 5 vector elements and 9 matrix elements at 16 bytes each, 224 bytes or more.
  EXPECT_GE(held, (5 + 3 * 3) * 16);
  EXPECT_EQ(left, 0);
  EXPECT_TRUE(released);
  EXPECT_EQ(&current_complex_math_work(), mine);
  release_current_complex_math_work();
}
