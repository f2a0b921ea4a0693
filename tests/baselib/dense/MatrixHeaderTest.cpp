// The matrix header contract, run over every matrix family: life cycle, header prints,
// views, byte tallies across threads and the refusals that leave a header unchanged.
#include "dense/MatrixHeader.h"

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/FnThread.h"

#include "support/ComplexPrint.h"
#include "dense/BMatrix.h"
#include "base/BThread.h"
#include "vector/BVector.h"
#include "dense/DComplexMatrix.h"
#include "vector/DComplexVector.h"
#include "dense/DMatrix.h"
#include "dense/DPoint2Matrix.h"
#include "geometry/DPoint2Vector.h"
#include "dense/DPoint3Matrix.h"
#include "geometry/DPoint3Vector.h"
#include "dense/DPoint4Matrix.h"
#include "geometry/DPoint4Vector.h"
#include "vector/DVector.h"
#include "dense/LMatrix.h"
#include "vector/LVector.h"
#include "support/LogCapture.h"
#include "dense/NMatrix.h"
#include "vector/NVector.h"
#include "support/Raised.h"

namespace {

// Per-family test values: value(n) is a distinct element for each small n (n = 0 is zero).
template <class M>
struct Case;
// Vector: the vector family of the element type used by the row and column transfers.
template <>
struct Case<DMatrix> {
  using Vector = DVector;
  // The largest n in these tests is 105. Each family's value stays exact and distinct up to there,
  // so equality checks need no tolerance.
  static double value(int n) { return n * 1.5; }
};
template <>
struct Case<DComplexMatrix> {
  using Vector = DComplexVector;
  static DComplex value(int n) { return {n * 1.0, -2.0 * n}; }
};
template <>
struct Case<BMatrix> {
  using Vector = BVector;
  // Fits 8 bits up to n = 255.
  static uint8_t value(int n) { return static_cast<uint8_t>(n); }
};
template <>
struct Case<NMatrix> {
  using Vector = NVector;
  // Steps of 300 need more than one byte from n = 1 on, and 105 * 300 = 31500 still fits 16 bits.
  static uint16_t value(int n) { return static_cast<uint16_t>(n * 300); }
};
template <>
struct Case<LMatrix> {
  using Vector = LVector;
  // Negative and too large for 16 bits, so lost signs or high bits would show.
  static int32_t value(int n) { return -70000 * n; }
};

template <>
struct Case<DPoint2Matrix> {
  using Vector = DPoint2Vector;
  static DPoint2 value(int n) { return {n * 1.0, -0.5 * n}; }
};
template <>
struct Case<DPoint3Matrix> {
  using Vector = DPoint3Vector;
  static DPoint3 value(int n) { return {n * 1.0, 2.0 * n, -1.0 * n}; }
};
template <>
struct Case<DPoint4Matrix> {
  using Vector = DPoint4Vector;
  static DPoint4 value(int n) { return {n * 1.0, -1.0 * n, 0.5 * n, 0.25 * n}; }
};

template <class M>
auto value(int n) {
  return Case<M>::value(n);
}

// The header print as a string.
// Row k of m set to x: SetRow in the dense families, FillRow in the point families (whose
// SetRow loads a row from a vector).
template <class M, class E>
void fill_row(M& m, int k, const E& x) {
  // Decided at compile time by whether M has a matching FillRow. The order matters: the point
  // families have a SetRow as well, but with another meaning.
  if constexpr (requires { m.FillRow(k, x); })
    m.FillRow(k, x);
  else
    m.SetRow(k, x);
}

template <class M>
std::string header_text(const M& m, const char* head, const char* tail) {
  LogCapture capture;
  m.PrintHeader(capture.file(), head, tail);
  return capture.text();
}

// Builds the expected header line. ilim is the printed figure, one more than capacity(), so a
// matrix with room for 3 rows is given as 4. A view carries the extra "/Ref/" mark.
std::string format_header(const char* head, int I, int J, int ilim, int lim, const void* data,
                          const char* tail, bool view = false) {
  char text[256];
  snprintf(text, sizeof text, view ? "%s/Ref/(I %d,J %d,Ilim %d,Lim %d,%p)%s"
                                   : "%s(I %d,J %d,Ilim %d,Lim %d,%p)%s",
           head, I, J, ilim, lim, data, tail);
  return text;
}

// Fills (i, j) with value(10 i + j) over the rows in use.
template <class M>
void number(M& m) {
  // Spare capacity rows are left alone; the loop ends at I.
  for (int i = 1; i <= m.I; ++i)
    for (int j = 1; j <= m.J; ++j) m(i, j) = value<M>(10 * i + j);
}

// rows and columns may be smaller than the matrix, so a test can check just the part that survived
// a change of shape.
template <class M>
void expect_numbered(const M& m, int rows, int columns) {
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) EXPECT_EQ(m(i, j), value<M>(10 * i + j)) << i << "," << j;
}

// A snapshot of every header field, for the "unchanged after a refusal" checks.
struct Fields {
  // The addresses of data and name are compared, not what they point to, so a block replaced by an
  // equal one still counts as a change.
  const void* data;
  int32_t I, J, Ilim, Lim;
  const char* name;
  ThreadIndex owner;
  bool operator==(const Fields&) const = default;
};
template <class M>
Fields fields(const M& m) {
  return {m.data, m.I, m.J, m.Ilim, m.Lim, m.name, m.owner};
}

int64_t tally() { return find_thread_record(-1)->bytes_in_use; }

// An unowned view over rows of a block, cleared before it goes out of scope.
template <class M>
struct ViewOf {
  // The view borrows the block of base, so base has to outlive it. Declaring this object after
  // base is enough, since locals are destroyed in reverse order.
  M view;
  ViewOf(M& base, int first, int rows) { view.SetView(base, first, rows); }
  ~ViewOf() { view.ClearView(); }
};

template <class M>
class MatrixFamily : public ::testing::Test {};

using Families = ::testing::Types<DMatrix, DComplexMatrix, BMatrix, NMatrix, LMatrix,
                                  DPoint2Matrix, DPoint3Matrix, DPoint4Matrix>;
TYPED_TEST_SUITE(MatrixFamily, Families);

}  // namespace

TYPED_TEST(MatrixFamily, DefaultHeaderIsEmpty) {
  TypeParam m;
  // An owner of -1 means that no thread has allocated for this header yet.
  EXPECT_EQ(fields(m), (Fields{nullptr, 0, 0, 0, 0, nullptr, -1}));
}

TYPED_TEST(MatrixFamily, CreateCountsElementsAndPrintsCapacityPlusOne) {
  using E = typename TypeParam::Element;
  const int64_t before = tally();
  TypeParam m;
  m.Create(3, 4, 0);
  EXPECT_EQ(m.I, 3);
  EXPECT_EQ(m.J, 4);
  EXPECT_EQ(m.capacity(), 3);
  EXPECT_EQ(m.Lim, 12);
  EXPECT_EQ(m.owner, current_thread_index(-1));
  EXPECT_EQ(tally() - before, static_cast<int64_t>(12 * sizeof(E)));
  // The capacity is 3 rows but the header prints 4, one more, while Lim counts the 12 elements.
  EXPECT_EQ(header_text(m, "m", "!"), format_header("m", 3, 4, 4, 12, m.data, "!"));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(m(i, j), E{});
  // Element (i, j) is data[i*J + j], (1, 1) at data + J + 1.
  EXPECT_EQ(&m(2, 3), m.data + 2 * 4 + 3);
  // Element (1, 1) sits at 1 * 4 + 1 = 5 past data; elements() gives this address for loops that
  // count from 0.
  EXPECT_EQ(m.elements(), m.data + 5);
  m.Release();
  EXPECT_EQ(tally(), before);
  // Release clears the shape and the block but leaves the owner as it was.
  EXPECT_EQ(fields(m), (Fields{nullptr, 0, 0, 0, 0, nullptr, m.owner}));
}

TYPED_TEST(MatrixFamily, CreateWithoutColumnsAllocatesNothing) {
  const int64_t before = tally();
  TypeParam m;
  m.Create(5, 0, 9);
  // The row count of 5 is kept, but the requested capacity of 9 is dropped and the owner stays -1,
  // as there is no block to own.
  EXPECT_EQ(fields(m), (Fields{nullptr, 5, 0, 0, 0, nullptr, -1}));
  EXPECT_EQ(tally(), before);
  EXPECT_EQ(header_text(m, "", ""), format_header("", 5, 0, 0, 0, nullptr, ""));
}

TYPED_TEST(MatrixFamily, CreateOverHeldStorageFreesIt) {
  const int64_t before = tally();
  TypeParam m(2, 2, 0);
  m.Create(3, 3, 0);
  // 9 elements and not 13: the 4 of the first block were given back.
  EXPECT_EQ(tally() - before, static_cast<int64_t>(9 * sizeof(typename TypeParam::Element)));
  m.Release();
  EXPECT_EQ(tally(), before);
}

TYPED_TEST(MatrixFamily, ResizeKeepsStorageWhenShrinkingAndShowsOldRowsAgain) {
  TypeParam m(4, 3, 0);
  number(m);
  const auto* block = m.data;
  m.Resize(2, 3, 0);
  EXPECT_EQ(m.data, block);
  EXPECT_EQ(m.I, 2);
  EXPECT_EQ(m.Lim, 12);
  EXPECT_EQ(m.capacity(), 4);
  // Growing within the capacity does not clear the rows that come back, so rows 3 and 4 show their
  // old values.
  m.Resize(4, 3, 0);
  EXPECT_EQ(m.data, block);
  expect_numbered(m, 4, 3);
}

TYPED_TEST(MatrixFamily, ResizeGrowsRowsKeepingContents) {
  using E = typename TypeParam::Element;
  const int64_t before = tally();
  TypeParam m(2, 3, 0);
  number(m);
  // The third argument asks for capacity beyond the rows in use: 7 rows of 3 make 21 elements. The
  // rows added here read as zero, unlike rows that merely reappear.
  m.Resize(5, 3, 7);
  EXPECT_EQ(m.I, 5);
  EXPECT_EQ(m.capacity(), 7);
  EXPECT_EQ(m.Lim, 21);
  EXPECT_EQ(tally() - before, static_cast<int64_t>(21 * sizeof(E)));
  expect_numbered(m, 2, 3);
  for (int i = 3; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), E{});
}

TYPED_TEST(MatrixFamily, ResizeToOtherColumnsKeepsTheOverlap) {
  using E = typename TypeParam::Element;
  TypeParam m(2, 3, 0);
  m.owner = 77;  // Reshape keeps the owner field
  number(m);
  // A new column count moves elements, since (i, j) lives at i * J + j: (2, 1) goes from offset 7
  // to offset 11. A plain block copy would scramble the rows.
  m.Resize(2, 5, 0);
  EXPECT_EQ(m.J, 5);
  EXPECT_EQ(m.Lim, 10);
  EXPECT_EQ(m.owner, 77);
  expect_numbered(m, 2, 3);
  for (int i = 1; i <= 2; ++i)
    for (int j = 4; j <= 5; ++j) EXPECT_EQ(m(i, j), E{});
  // From 2 x 5 to 3 x 2 the common part is 2 x 2; the new third row is zero.
  m.Reshape(3, 2, 0);
  expect_numbered(m, 2, 2);
  EXPECT_EQ(m(3, 1), E{});
  EXPECT_EQ(m(3, 2), E{});
  // 77 was a made-up owner, so the real one is put back before the destructor releases the block.
  m.owner = current_thread_index(-1);
}

TYPED_TEST(MatrixFamily, CopyTakesShapeAndWholeBlock) {
  TypeParam source(3, 3, 0);
  number(source);
  TypeParam copy;
  copy.Copy(source);
  EXPECT_EQ(copy.I, 3);
  EXPECT_EQ(copy.J, 3);
  EXPECT_EQ(copy.capacity(), 3);
  EXPECT_EQ(header_text(copy, "", ""), format_header("", 3, 3, 4, 9, copy.data, ""));
  expect_numbered(copy, 3, 3);

  // A source with spare capacity passes its capacity rows on.
  TypeParam roomy(2, 3, 2);
  number(roomy);
  TypeParam second;
  second.Copy(roomy);
  EXPECT_EQ(header_text(second, "", ""), format_header("", 2, 3, 3, 6, second.data, ""));
}

TYPED_TEST(MatrixFamily, CopiesBackAndForthSettle) {
  TypeParam a(3, 3, 0), b;
  number(a);
  // Repeated copying must not let the blocks creep. Taking the printed row limit, capacity plus
  // one, for a row count would add a row in each round; Lim has to stay at 3 * 3 = 9.
  for (int round = 0; round < 5; ++round) {
    b.Copy(a);
    a.Copy(b);
  }
  EXPECT_EQ(a.Lim, 9);
  EXPECT_EQ(b.Lim, 9);
  expect_numbered(b, 3, 3);
}

TYPED_TEST(MatrixFamily, CopyFromEmptySourceFreesTheStorage) {
  const int64_t before = tally();
  TypeParam m(3, 3, 0), empty;
  // Copying an empty matrix releases the block of the target instead of keeping it for later use.
  m.Copy(empty);
  EXPECT_EQ(fields(m).data, nullptr);
  EXPECT_EQ(m.I, 0);
  EXPECT_EQ(m.J, 0);
  EXPECT_EQ(m.Lim, 0);
  EXPECT_EQ(tally(), before);
  m.Copy(m);  // self copy: nothing
  EXPECT_EQ(m.Lim, 0);
}

TYPED_TEST(MatrixFamily, MoveTakesStorageAndFreesTheOld) {
  using E = typename TypeParam::Element;
  const int64_t before = tally();
  TypeParam a(2, 2, 0), b(3, 4, 0);
  number(b);
  const auto* block = b.data;
  // Moving a matrix onto itself must do nothing. Freeing the target first, as the move below does,
  // would lose the block.
  a.Move(a);
  EXPECT_EQ(a.Lim, 4);
  a.Move(b);
  EXPECT_EQ(a.data, block);
  EXPECT_EQ(header_text(a, "", ""), format_header("", 3, 4, 4, 12, block, ""));
  expect_numbered(a, 3, 4);
  // The source is left empty and usable, with its owner field untouched.
  EXPECT_EQ(fields(b), (Fields{nullptr, 0, 0, 0, 0, nullptr, b.owner}));
  // Only the 12 moved elements remain; the 4 that a held before were freed.
  EXPECT_EQ(tally() - before, static_cast<int64_t>(12 * sizeof(E)));
}

TYPED_TEST(MatrixFamily, FillsAndDiagonal) {
  using E = typename TypeParam::Element;
  // Two rows in use and capacity for three, so Lim is 6 and the loop below also looks at the
  // hidden row.
  TypeParam m(2, 2, 3);
  m.Fill(value<TypeParam>(4));
  for (int n = 0; n < m.Lim; ++n) EXPECT_EQ(m.elements()[n], value<TypeParam>(4));  // capacity rows too
  fill_row(m, 2, value<TypeParam>(7));
  EXPECT_EQ(m(1, 2), value<TypeParam>(4));
  EXPECT_EQ(m(2, 1), value<TypeParam>(7));
  EXPECT_EQ(m(2, 2), value<TypeParam>(7));
  // The first argument fills the places off the diagonal, the second the diagonal itself.
  m.SetDiagonal(E{}, value<TypeParam>(1));
  EXPECT_EQ(m(1, 1), value<TypeParam>(1));
  EXPECT_EQ(m(1, 2), E{});
  EXPECT_EQ(m(2, 1), E{});
  EXPECT_EQ(m(2, 2), value<TypeParam>(1));
}

TYPED_TEST(MatrixFamily, RefusalsLeaveTheHeaderUnchanged) {
  const std::string family = TypeParam::traits::family;
  TypeParam base(4, 3, 0);
  number(base);
  // The view shows rows 2 and 3 of base as its own rows 1 and 2.
  ViewOf<TypeParam> slice(base, 2, 2);
  TypeParam& view = slice.view;
  EXPECT_EQ(view(1, 1), base(2, 1));
  EXPECT_EQ(header_text(view, "v", ""), format_header("v", 2, 3, 3, 6, view.data, "", true));
  const Fields before = fields(view);

  TypeParam other(3, 3, 0), wide(2, 3, 0);
  number(wide);
  TypeParam nonsquare(2, 3, 0);
  const Fields nonsquare_before = fields(nonsquare);
  // A refused call with its exact message. The overflow case asks for 70000 * 70000 = 4.9 billion
  // elements, beyond a 32-bit count; its message shows Ilim 70000 although 0 was passed, because
  // the capacity is raised to the row count first.
  struct Refusal {
    const char* what;
    std::function<void()> call;
    std::string message;
  } refusals[] = {
      {"release", [&] { view.Release(); }, "Illegal " + family + " Reference Release"},
      {"resize", [&] { view.Resize(5, 3, 0); }, "Illegal " + family + " Reference Resize"},
      {"reshape", [&] { view.Reshape(2, 2, 0); }, "Illegal " + family + " Reference Reshape"},
      {"move into", [&] { view.Move(other); }, "Move(reference) is illegal."},
      {"move from", [&] { other.Move(view); }, "Move(reference) is illegal."},
      {"copy shape", [&] { view.Copy(other); }, "MATRIX DIMENSION ERROR"},
      {"diagonal", [&] { nonsquare.SetDiagonal(value<TypeParam>(0), value<TypeParam>(1)); },
       "MATRIX DIMENSION ERROR"},
      {"row", [&] { fill_row(view, 3, value<TypeParam>(1)); },
       "Index Error [3] of 2 in " + family + " (null)"},
      {"shape", [&] { other.Create(-1, 3, 0); },
       "Illegal " + family + " Shape (I -1,J 3,Ilim 0)"},
      {"overflow", [&] { other.Resize(70000, 70000, 0); },
       "Illegal " + family + " Shape (I 70000,J 70000,Ilim 70000)"},
  };
  // view and other serve several cases, so a refusal that changed them would also upset the cases
  // after it. The snapshot is compared after each call to point at the one responsible.
  for (const Refusal& r : refusals) {
    EXPECT_EQ(raised(r.call), r.message) << r.what;
    EXPECT_EQ(fields(view), before) << r.what;
  }
  EXPECT_EQ(fields(nonsquare), nonsquare_before);
  // other went through a refused Create, Resize and Move and still has its 3 x 3 block, so the
  // checks come before anything is freed.
  EXPECT_EQ(other.I, 3);
  EXPECT_EQ(other.Lim, 9);
  expect_numbered(base, 4, 3);

  // A copy of the same shape writes through the view into the base block.
  view.Copy(wide);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(base(2, j), value<TypeParam>(10 + j));
    EXPECT_EQ(base(3, j), value<TypeParam>(20 + j));
    // Row 4 lies just past the view and must keep its own numbers.
    EXPECT_EQ(base(4, j), value<TypeParam>(40 + j));
  }
}

TYPED_TEST(MatrixFamily, TalliesMoveBetweenThreads) {
  using E = typename TypeParam::Element;
  TypeParam m;
  int64_t worker_change = 0;
  ThreadIndex worker = -1;
  // The worker allocates the block and ends; m lives on in the main thread, which releases it
  // below.
  FnThread thread([&] {
    ThreadRecord* r = find_thread_record(-1);
    const int64_t start = r->bytes_in_use;
    m.Create(5, 2, 0);
    worker_change = r->bytes_in_use - start;
    worker = r->index;
  });
  ASSERT_EQ(thread.start(), 0);
  // The variables set by the worker may be read only after this wait.
  thread.wait();
  EXPECT_EQ(worker_change, static_cast<int64_t>(10 * sizeof(E)));
  EXPECT_EQ(m.owner, worker);
  EXPECT_NE(worker, current_thread_index(-1));
  const int64_t before = tally();
  std::string log;
  {
    LogCapture capture;
    // The mismatch is logged only while the checks are on. They are switched off right after
    // Release so that other tests run without them.
    set_thread_checks(true, false);
    m.Release();
    set_thread_checks(false, false);
    log = capture.text();
  }
  // The bytes are taken off the count of the thread that releases, not of the worker that
  // allocated. The count here falls by 10 elements that this thread never added.
  EXPECT_EQ(before - tally(), static_cast<int64_t>(10 * sizeof(E)));
  EXPECT_EQ(m.owner, worker);  // Release leaves the owner
  // The lookup names the owner it expected and the routine.
  const std::string mismatch = "Thread Mismatch was " + std::to_string(worker) + " is 0(";
  EXPECT_NE(log.find(mismatch), std::string::npos) << log;
  EXPECT_NE(log.find(std::string(") in ") + TypeParam::traits::release_label + "\n"), std::string::npos) << log;
}

TYPED_TEST(MatrixFamily, DestroyingAViewFreesNothing) {
  const int64_t before = tally();
  TypeParam base(3, 3, 0);
  {
    TypeParam view;
    view.SetView(base, 1, 3);  // left marked: the destructor must let it be
  }
  // The block is freed once, here. Had the view's destructor freed it as well, the tally would end
  // below its starting value.
  base.Release();
  EXPECT_EQ(tally(), before);
}

TYPED_TEST(MatrixFamily, RowAndColumnTransfers) {
  using E = typename TypeParam::Element;
  using Vector = typename Case<TypeParam>::Vector;
  TypeParam m(4, 4, 0);
  number(m);
  Vector v;
  v.resize(5, -1);
  // v holds the values numbered 101 to 105, apart from those of the matrix, so copied elements can
  // be told from old ones.
  for (int i = 1; i <= 5; ++i) v[i] = value<TypeParam>(100 + i);

  // PutRow (v, 2, 3): v[4], v[5] into (2, 1), (2, 2); the rest of row 2 zeroed.
  m.PutRow(v, 2, 3);
  EXPECT_EQ(m(2, 1), value<TypeParam>(104));
  EXPECT_EQ(m(2, 2), value<TypeParam>(105));
  EXPECT_EQ(m(2, 3), E{});
  EXPECT_EQ(m(2, 4), E{});
  EXPECT_EQ(m(1, 3), value<TypeParam>(13));
  // PutColumn past the end of v zeroes the whole column.
  m.PutColumn(v, 4, 5);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(m(i, 4), E{});
  // Column 3 with offset 2 takes v[3] to v[5] into rows 1 to 3. Row 4 would need v[6], past the
  // end, and becomes zero.
  m.PutColumn(v, 3, 2);
  EXPECT_EQ(m(1, 3), value<TypeParam>(103));
  EXPECT_EQ(m(3, 3), value<TypeParam>(105));
  EXPECT_EQ(m(4, 3), E{});

  // GetRow grows an empty vector to the row length; GetColumn grows to offset + I and
  // keeps what lies before the offset.
  TypeParam wide(2, 6, 0);
  number(wide);
  Vector row;
  wide.GetRow(row, 1, 0);
  ASSERT_EQ(row.length, 6);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(row[j], value<TypeParam>(10 + j));
  wide.GetColumn(row, 5, 6);
  // Offset 6 plus 2 rows makes 8. Column 5 lands in row[7] and row[8], and the six elements of the
  // earlier GetRow stay in front of it.
  ASSERT_EQ(row.length, 8);
  EXPECT_EQ(row[6], value<TypeParam>(16));
  EXPECT_EQ(row[7], value<TypeParam>(15));
  EXPECT_EQ(row[8], value<TypeParam>(25));
  wide.GetRow(row, 2, 0);  // never shrinks
  EXPECT_EQ(row.length, 8);
  // The six columns overwrite row[1] to row[6] only, so the tail from GetColumn is still there.
  EXPECT_EQ(row[8], value<TypeParam>(25));

  const std::string family = TypeParam::traits::family;
  EXPECT_EQ(raised([&] { wide.GetRow(row, 3, 0); }), "Index Error [3] of 2 in " + family + " (null)");
  EXPECT_EQ(raised([&] { wide.PutColumn(row, 7, 0); }), "Index Error [7] of 6 in " + family + " (null)");
  // A negative offset is refused like a bad index, and reported against 0.
  EXPECT_EQ(raised([&] { wide.PutRow(row, 1, -1); }), "Index Error [-1] of 0 in " + family + " (null)");
}
