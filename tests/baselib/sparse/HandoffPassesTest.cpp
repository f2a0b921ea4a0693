// Tests of the two passes in one team service: on 1, 2, 3 and 8 workers, with as many threads
// as chunks and with fewer (a short range wakes fewer workers), from the caller and from
// inside another service of the same team (its chunks then run one after another), the
// passes give bitwise what the two separate services give; a pass that raises ends the call
// with the error in the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/RTException.h"
#include "base/ServiceThreadVector.h"
#include "sparse/HandoffPasses.h"
#include "sparse/HookedProduct.h"
#include "sparse/SparseMatrix.h"
#include "support/DotProductHook.h"
#include "support/KrylovSystems.h"
#include "support/SparseTestSupport.h"
#include "vector/DVector.h"
#include "vector/VectorOps.h"

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int differing_bits(const DVector& a, const DVector& b) {
  if (a.length != b.length) return -1;
  int count = 0;
  for (int i = 1; i <= a.length; ++i) count += !same_bits(a[i], b[i]);
  return count;
}

// The chunks' sums added in chunk order.
double sum_of(const long double* part, int chunks) {
  long double s = 0;
  for (int k = 1; k <= chunks; ++k) s += part[k];
  return static_cast<double>(s);
}

// The step between the passes: a scale from the chunks' dots.
double scale_of(const long double* part, int chunks) { return 1.0 / sum_of(part, chunks); }

// The second pass's chunk: z -= a y, with z . z by chunk.
long double update(double* z, const double* y, double a, int first, int last) {
  long double s = 0;
  for (int i = first; i <= last; ++i) {
    z[i] -= a * y[i];
    s += static_cast<long double>(z[i]) * z[i];
  }
  return s;
}

struct Result {
  DVector y, z;
  double scale = 0, zz = 0;
  // The rows each chunk of the second pass took: first * 2^20 + last, by chunk.
  int64_t rows[vector_ops::partial_slots] = {};
};

int64_t rows_code(int first, int last) { return (static_cast<int64_t>(first) << 20) + last; }

Result separate(const SparseMatrix& A, const DVector& x, const DVector& z0,
                ServiceThreadVector* team) {
  const int n = A.nrows();
  Result out;
  out.y.resize(n, -1);
  out.z.copy(z0);
  long double dots[vector_ops::partial_slots] = {}, squares[vector_ops::partial_slots] = {};
  sparse_products::hooked_product(A, DotProduct{x.data, out.y.data, dots}, team, "product");
  const int chunks = sparse_products::partial_count(team, n);
  out.scale = scale_of(dots, chunks);
  auto body = [&](int first, int last, int worker) {
    squares[worker] = update(out.z.data, out.y.data, out.scale, first, last);
    out.rows[worker] = rows_code(first, last);
  };
  sparse_products::run(team, n, "update", body);
  out.zz = sum_of(squares, chunks);
  return out;
}

Result handed_off(const SparseMatrix& A, const DVector& x, const DVector& z0,
                  ServiceThreadVector* team) {
  const int n = A.nrows();
  Result out;
  out.y.resize(n, -1);
  out.z.copy(z0);
  long double dots[vector_ops::partial_slots] = {}, squares[vector_ops::partial_slots] = {};
  const DotProduct hook{x.data, out.y.data, dots};
  int between_calls = 0;
  product_rows::visit(A, [&](const auto& rows) {
    handoff_passes::run(
        team, n, "handoff",
        [&](int first, int last, int chunk) {
          sparse_products::hooked_rows(rows, hook, first, last, chunk);
        },
        [&](int chunks) {
          ++between_calls;
          out.scale = scale_of(dots, chunks);
        },
        [&](int first, int last, int chunk) {
          squares[chunk] = update(out.z.data, out.y.data, out.scale, first, last);
          out.rows[chunk] = rows_code(first, last);
        });
  });
  EXPECT_EQ(between_calls, 1);
  out.zz = sum_of(squares, sparse_products::partial_count(team, n));
  return out;
}

int differing(const Result& a, const Result& b) {
  int count = differing_bits(a.y, b.y) + differing_bits(a.z, b.z) +
              !same_bits(a.scale, b.scale) + !same_bits(a.zz, b.zz);
  for (int k = 0; k < vector_ops::partial_slots; ++k) count += a.rows[k] != b.rows[k];
  return count;
}

}  // namespace

TEST(HandoffPassesTest, OneServiceGivesTheBitsOfTwo) {
  sparse_test::ParallelRows parallel(1);
  struct Case {
    int workers, grid;  // grid 20: 400 rows, fewer threads than chunks on 3 and 8 workers
  };
  const Case cases[] = {{1, 60}, {2, 20}, {2, 150}, {3, 20}, {3, 150}, {8, 20}, {8, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.workers) + " workers, grid " + std::to_string(c.grid));
    std::unique_ptr<ServiceThreadVector> team;
    if (c.workers > 1) team = std::make_unique<ServiceThreadVector>(c.workers, stdout, stdout);
    SparseMatrix A;
    krylov_systems::skewed_grid(A, c.grid);
    const int n = A.nrows();
    int bits = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      const DVector x = sparse_test::random_vector(n, 2 * seed),
                    z = sparse_test::random_vector(n, 2 * seed + 1);
      bits += differing(handed_off(A, x, z, team.get()), separate(A, x, z, team.get()));
    }
    EXPECT_EQ(bits, 0);
  }
}

// Called from a chunk of another service of the team, the passes run on that chunk's thread
// alone, one chunk after another, and still give the same bits.
TEST(HandoffPassesTest, InsideAServiceOfTheTeam) {
  sparse_test::ParallelRows parallel(1);
  ServiceThreadVector team(4, stdout, stdout);
  SparseMatrix A;
  krylov_systems::skewed_grid(A, 60);
  const DVector x = sparse_test::random_vector(A.nrows(), 7),
                z = sparse_test::random_vector(A.nrows(), 8);
  const Result expected = separate(A, x, z, &team);
  int bits = -1;
  auto body = [&](int, int, int worker) {
    if (worker == 1) bits = differing(handed_off(A, x, z, &team), expected);
  };
  sparse_products::run(&team, 4 * 2048, "outer", body);
  EXPECT_EQ(bits, 0);
}

// A first pass that raises in one chunk: the call ends, the second pass does not run, and the
// caller sees the error; the team serves the next call as before.
TEST(HandoffPassesTest, ARaisingChunkEndsTheCall) {
  sparse_test::ParallelRows parallel(1);
  for (int workers : {1, 3, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    std::unique_ptr<ServiceThreadVector> team;
    if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
    const int n = 50000;
    int between_calls = 0;
    std::atomic<int> second_chunks{0};
    auto first = [&](int, int, int chunk) {
      if (chunk == 1) uncle("First pass fails");
    };
    auto between = [&](int) { ++between_calls; };
    auto second = [&](int, int, int) { second_chunks.fetch_add(1); };
    EXPECT_THROW(handoff_passes::run(team.get(), n, "failing", first, between, second),
                 RTException);
    EXPECT_EQ(between_calls, 0);
    EXPECT_EQ(second_chunks.load(), 0);
    SparseMatrix A;
    krylov_systems::skewed_grid(A, 40);
    const DVector x = sparse_test::random_vector(A.nrows(), 3),
                  z = sparse_test::random_vector(A.nrows(), 4);
    EXPECT_EQ(differing(handed_off(A, x, z, team.get()), separate(A, x, z, team.get())), 0);
  }
}
