// Tests of the Krylov solver's vector kernels: the update pass whose sums run in element order
// gives, on 1, 2, 3 and 8 workers, bitwise the elements of addw and subw and the sums formed
// chunk by chunk one element after another, for every power of the norms and norms over all
// rows or leading rows only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/KrylovKernels.h"
#include "support/SparseTestSupport.h"
#include "vector/DVector.h"

namespace {

using krylov_kernels::NormSum;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int differing_bits(const DVector& a, const DVector& b) {
  if (a.length != b.length) return -1;
  int count = 0;
  for (int i = 1; i <= a.length; ++i) count += !same_bits(a[i], b[i]);
  return count;
}

struct Chunk {
  int first = 1, last = 0;
};

// The chunks a pass over n elements takes on the team, by worker (entries 1..count).
std::vector<Chunk> chunks_of(ServiceThreadVector* team, int n) {
  std::vector<Chunk> chunks(static_cast<size_t>(krylov_kernels::partial_count(team, n)) + 1);
  auto body = [&](int first, int last, int worker) {
    chunks[static_cast<size_t>(worker)] = Chunk{first, last};
  };
  krylov_kernels::run(team, n, "chunks", body);
  return chunks;
}

// The sums the pass forms, one element after another within each chunk, the chunks in worker
// order.
krylov_kernels::UpdateSums chunked_sums(const DVector& x, const DVector& r,
                                        const std::vector<Chunk>& chunks, int power, int rows) {
  long double rr = 0;
  NormSum rt, xt;
  rt.p = xt.p = power;
  for (size_t w = 1; w < chunks.size(); ++w) {
    long double s = 0;
    NormSum rn, xn;
    rn.p = xn.p = power;
    for (int i = chunks[w].first; i <= chunks[w].last; ++i) {
      s += static_cast<long double>(r[i]) * r[i];
      if (i <= rows) {
        rn.add(r[i]);
        xn.add(x[i]);
      }
    }
    rr += s;
    rt.combine(rn);
    xt.combine(xn);
  }
  krylov_kernels::UpdateSums out;
  out.rr = static_cast<double>(rr);
  out.rnorm = rt.result(std::min(rows, x.length));
  out.xnorm = xt.result(std::min(rows, x.length));
  return out;
}

}  // namespace

// The pass against addw, subw and the chunked sums on the same team, with lengths that leave
// the norms' last row inside a chunk and past the end, and every power with a form of its own
// and two without.
TEST(KrylovKernelsTest, UpdateInOrderIsTheSeparateSteps) {
  sparse_test::ParallelRows parallel(1);
  struct Case {
    int workers, n, power, norm_rows;
  };
  const Case cases[] = {
      {1, 1, 4, 1},         {1, 20003, 2, 20003}, {1, 1003, 4, 500},    {2, 20001, 4, 20001},
      {2, 20001, 1, 9000},  {3, 20002, 1, 20002}, {3, 999, 8, 100},     {3, 7, 2, 7},
      {8, 40099, 8, 40099}, {8, 4099, 3, 4099},   {8, 4099, 9, 4099},   {8, 40099, 4, 17000},
      {8, 5, 4, 5},         {8, 4099, 4, 9000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.workers) + " workers, n " + std::to_string(c.n) + ", p " +
                 std::to_string(c.power) + ", norm rows " + std::to_string(c.norm_rows));
    std::unique_ptr<ServiceThreadVector> team;
    if (c.workers > 1) team = std::make_unique<ServiceThreadVector>(c.workers, stdout, stdout);
    ServiceThreadVector* T = team.get();
    const std::vector<Chunk> chunks = chunks_of(T, c.n);
    EXPECT_EQ(static_cast<int>(chunks.size()) - 1, c.workers);
    // A sum formed in another order differs from the reference only now and then once
    // rounded to double: many vectors are tried.
    int differing = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      const DVector p = sparse_test::random_vector(c.n, 4 * seed),
                    q = sparse_test::random_vector(c.n, 4 * seed + 1);
      DVector x = sparse_test::random_vector(c.n, 4 * seed + 2),
              r = sparse_test::random_vector(c.n, 4 * seed + 3);
      DVector x2, r2;
      x2.copy(x);
      r2.copy(r);
      const double alpha = 0.3183098861837907;
      x.addw(p, alpha, T);
      r.subw(q, alpha, T);
      const krylov_kernels::UpdateSums expected = chunked_sums(x, r, chunks, c.power, c.norm_rows);
      const krylov_kernels::UpdateSums sums =
          krylov_kernels::update_in_order(x2, r2, p, q, alpha, c.power, c.norm_rows, T);
      differing += differing_bits(x, x2) != 0;
      differing += differing_bits(r, r2) != 0;
      differing += !same_bits(sums.rr, expected.rr);
      differing += !same_bits(sums.rnorm, expected.rnorm) + !same_bits(sums.xnorm, expected.xnorm);
      // Over all rows the norms' chunks are the pass's, so norm_mean agrees too.
      if (c.norm_rows >= c.n) {
        differing += !same_bits(sums.rnorm, krylov_kernels::norm_mean(r, c.power, c.n, T));
        differing += !same_bits(sums.xnorm, krylov_kernels::norm_mean(x, c.power, c.n, T));
      }
    }
    EXPECT_EQ(differing, 0);
  }
}
