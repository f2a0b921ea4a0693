// Tests of the work split of a row pass: over tables of row lengths (alike, vertices first,
// one heavy row, empty rows, fewer rows than chunks) the chunks cover every row once in order,
// each holds about an equal share of the work, and the cut is the same every time; balanced
// rows keep the equal row counts. On the quadratic Poisson matrix numbered vertices first, the
// team's products and Orthomin's fused passes give bitwise the serial rows, and the sums
// kept per chunk follow the split's chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/HookedProduct.h"
#include "sparse/OrderedRows.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "sparse/WorkSplit.h"
#include "support/DotProductHook.h"
#include "support/KrylovSystems.h"
#include "support/PoissonSystems.h"
#include "support/SparseTestSupport.h"
#include "support/TeamSolve.h"
#include "vector/DVector.h"
#include "vector/DVectorPool.h"

namespace {

using sparse_test::differing_bits;
using sparse_test::same_bits;
using sparse_test::TeamSolve;

// Offsets of rows of the given lengths as the in-order copy keeps them (entries 0..n+1).
std::vector<int32_t> starts_of(const std::vector<int>& lengths) {
  std::vector<int32_t> starts(lengths.size() + 2, 0);
  for (size_t i = 0; i < lengths.size(); ++i) starts[i + 2] = starts[i + 1] + lengths[i];
  return starts;
}

struct LengthCase {
  const char* name;
  std::vector<int> lengths;
  bool by_work;  // whether the equal row counts are out of balance for 8 chunks
};

std::vector<LengthCase> length_cases() {
  std::vector<LengthCase> cases;
  cases.push_back({"alike", std::vector<int>(20000, 11), false});
  std::vector<int> vertices(5000, 19);
  vertices.resize(20000, 9);
  cases.push_back({"vertices first", vertices, true});
  std::vector<int> heavy(20000, 5);
  heavy[7] = 400000;
  cases.push_back({"one heavy row", heavy, true});
  std::vector<int> holes(20000, 0);
  for (size_t i = 10000; i < holes.size(); ++i) holes[i] = 7;
  cases.push_back({"empty rows first", holes, true});
  cases.push_back({"fewer rows than chunks", {30, 1, 1}, true});
  return cases;
}

}  // namespace

TEST(WorkSplitTest, ChunksCoverTheRowsWithEqualWork) {
  for (const LengthCase& c : length_cases()) {
    const std::vector<int32_t> starts = starts_of(c.lengths);
    const int n = static_cast<int>(c.lengths.size());
    int64_t heaviest_row = 0;
    for (int length : c.lengths) heaviest_row = std::max<int64_t>(heaviest_row, length + 3);
    for (int chunks : {2, 3, 8, 24}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(chunks) + " chunks");
      WorkSplit split;
      const bool cut = split.cut(starts.data(), n, chunks, 3);
      if (chunks == 8) {
        EXPECT_EQ(cut, c.by_work);
      }
      EXPECT_EQ(split.by_work(), cut);
      ASSERT_EQ(split.chunks(), chunks);
      // Every row in one chunk, in order.
      EXPECT_EQ(split.first(1), 1);
      EXPECT_EQ(split.last(chunks), n);
      for (int k = 2; k <= chunks; ++k) EXPECT_EQ(split.first(k), split.last(k - 1) + 1);
      for (int k = 1; k <= chunks; ++k) EXPECT_GE(split.last(k), split.first(k) - 1);
      // Work by chunk: within one row's work of the mean when cut, else the service's rows.
      const int64_t total = starts[static_cast<size_t>(n) + 1] + 3 * int64_t{n};
      for (int k = 1; k <= chunks; ++k) {
        const int64_t work = starts[static_cast<size_t>(split.last(k)) + 1] -
                             starts[static_cast<size_t>(split.first(k))] +
                             3 * int64_t{split.last(k) - split.first(k) + 1};
        if (cut) {
          EXPECT_LE(work, total / chunks + heaviest_row) << "chunk " << k;
        } else {
          int first = 0, last = 0;
          ServiceThreadVector::chunk_range(n, chunks, k, first, last);
          EXPECT_EQ(split.first(k), std::min(first, n + 1));
          EXPECT_EQ(split.last(k), std::max(last, split.first(k) - 1));
        }
      }
      // The same cut again.
      WorkSplit again;
      again.cut(starts.data(), n, chunks, 3);
      for (int k = 0; k <= chunks; ++k) EXPECT_EQ(again.last(k), split.last(k));
    }
  }
}

// With the switch off every split keeps the equal row counts.
TEST(WorkSplitTest, SwitchOffKeepsTheRowCounts) {
  const std::vector<int32_t> starts = starts_of(length_cases()[1].lengths);
  const bool old = WorkSplit::set_enabled(false);
  WorkSplit split;
  const bool cut = split.cut(starts.data(), 20000, 8, 3);
  WorkSplit::set_enabled(old);
  EXPECT_FALSE(cut);
  for (int k = 1; k <= 8; ++k) {
    int first = 0, last = 0;
    ServiceThreadVector::chunk_range(20000, 8, k, first, last);
    EXPECT_EQ(split.first(k), first);
    EXPECT_EQ(split.last(k), last);
  }
  EXPECT_THROW(split.cut(starts.data(), 20000, 0, 3), RTException);
  EXPECT_THROW(split.cut(starts.data(), 20000, vector_ops::partial_slots, 3), RTException);
}

namespace {

// The quadratic Poisson matrix numbered vertices first: 14,161 rows, the first 3,481 of about
// 19 pairs, the rest of about 9.
struct VerticesFirst {
  SparseMatrix A;
  DVector x;
  VerticesFirst() {
    poisson_systems::p2_poisson_2d_vertices_first(A, 60);
    x.copy(sparse_test::random_vector(A.nrows(), 3));
  }
};

VerticesFirst& vertices_first() {
  static VerticesFirst s;
  return s;
}

}  // namespace

// On 2, 3 and 8 workers the team's product reads the in-order copy in chunks cut by work and
// gives the serial rows bitwise; the hooked product's chunks are the split's, and its sums by
// chunk those of the serial loop over each chunk's rows.
TEST(WorkSplitTest, ProductsOnTheSplitGiveTheSerialRows) {
  VerticesFirst& s = vertices_first();
  const int n = s.A.nrows();
  DVector serial;
  s.A.mv(serial, s.x);
  for (int workers : {2, 3, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    ServiceThreadVector team(workers, stdout, stdout);
    SparseMatrix::OrderedScope scope(s.A, &team);
    const OrderedRows* copy = s.A.ordered_copy();
    ASSERT_NE(copy, nullptr);
    WorkSplit split;
    ASSERT_TRUE(split.cut(copy->starts(), n, workers));
    EXPECT_GT(split.last(1), n / workers / 2);  // the dense rows make the first chunk short
    EXPECT_LT(split.last(1), n / workers);
    DVector y;
    s.A.mvthread(y, s.x, &team);
    EXPECT_EQ(differing_bits(y, serial), 0);

    DVector z(n);
    long double part[vector_ops::partial_slots] = {};
    int first_row[vector_ops::partial_slots] = {}, last_row[vector_ops::partial_slots] = {};
    sparse_products::hooked_product(s.A, DotProduct{s.x.data, z.data, part, first_row, last_row},
                                    &team, "product");
    EXPECT_EQ(differing_bits(z, serial), 0);
    for (int k = 1; k <= workers; ++k) {
      EXPECT_EQ(first_row[k], split.first(k)) << "chunk " << k;
      EXPECT_EQ(last_row[k], split.last(k)) << "chunk " << k;
      long double sum = 0;
      for (int i = split.first(k); i <= split.last(k); ++i)
        sum += static_cast<long double>(s.x[i]) * serial[i];
      EXPECT_TRUE(sum == part[k]) << "chunk " << k;
    }
  }
}

namespace {

// Orthomin with "DInv" for 60 iterations on the team (none: serially).
TeamSolve orthomin(SparseMatrix& A, const DVector& b, ServiceThreadVector* team) {
  return sparse_test::orthomin_solve(A, b, team, krylov_codes::dinv, 60, 1e-30);
}

}  // namespace

// Orthomin's fused product and update on the split: the one service and the two apart give
// the same bits, a second run the same bits again, and the iterate is the serial one to the
// rounding of the sums' grouping.
TEST(WorkSplitTest, FusedOrthominOnTheSplit) {
  VerticesFirst& s = vertices_first();
  DVector b;
  s.A.mv(b, s.x);
  const TeamSolve serial = orthomin(s.A, b, nullptr);
  ASSERT_EQ(serial.iterations, 60);
  double scale = 0;
  for (int i = 1; i <= serial.x.length; ++i) scale = std::max(scale, std::fabs(serial.x[i]));
  for (int workers : {2, 3, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    ServiceThreadVector team(workers, stdout, stdout);
    const TeamSolve one = orthomin(s.A, b, &team);
    const TeamSolve again = orthomin(s.A, b, &team);
    const int old = SparseCG::set_split_fusion(SparseCG::split_fusion() &
                                               ~SparseCG::diagonal_one_service);
    const TeamSolve apart = orthomin(s.A, b, &team);
    SparseCG::set_split_fusion(old);
    EXPECT_EQ(one.iterations, 60);
    EXPECT_EQ(differing_bits(one.x, again.x), 0);
    EXPECT_EQ(differing_bits(one.x, apart.x), 0);
    double worst = 0;
    for (int i = 1; i <= one.x.length; ++i)
      worst = std::max(worst, std::fabs(one.x[i] - serial.x[i]));
    EXPECT_LT(worst, 1e-9 * scale);
  }
}
