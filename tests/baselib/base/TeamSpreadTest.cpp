// Tests of the grown-array fill on a worker team: the ranges cover every element once, and
// a vector or matrix grown through the team (fresh, or keeping old contents) holds exactly
// what the serial growth gives, with the same length, limit and byte count.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "base/TeamSpread.h"
#include "base/ThreadTable.h"
#include "dense/LMatrix.h"
#include "geometry/DPoint3Vector.h"
#include "vector/LVector.h"
#include "vector/NVector.h"

namespace {

// Grows containers once by the plain resize and once through a TeamSpread, then demands identical
// results. The first test calls the spread directly and counts how often each element is visited;
// the other two compare a serially grown object with its twin, slot by slot. Byte use is compared
// as differences of the calling thread's counter, so both twins must stay alive until the check.
// The tests repeat for each team size below, starting with a single worker.
const int team_sizes[] = {1, 2, 3, 8};

// Element counts around the block size and the serial cut-off.
const size_t counts[] = {0, 1, TeamSpread::block - 1, 3 * TeamSpread::block + 5, 40 * TeamSpread::block + 17};

int64_t bytes_in_use() { return find_thread_record(-1)->bytes_in_use; }

// A vector grown to limit `to` after holding `from` elements set to a pattern, one way or the other.
template <class V, class Fill>
void grow(V& v, int from, int to, bool spread, ServiceThreadVector* team, Fill fill) {
  // The old contents are laid down serially either way, so the two variants differ just in the
  // growth that follows. With from at 0 the vector is left untouched and the growth starts from a
  // fresh one.
  if (from > 0) {
    v.resize(from, from);
    for (int i = 1; i <= from; ++i) v[i] = fill(i);
  }
  // The length stays at from; it is the limit that moves to the new value.
  if (spread)
    v.resize_spread(from, to, TeamSpread(team));
  else
    v.resize(from, to);
}

}  // namespace

TEST(TeamSpread, CoversEveryElementOnce) {
  for (const int w : team_sizes) {
    ServiceThreadVector team(w, stdout, stdout);
    for (const size_t n : counts) {
      // One slot more than needed, so the vector is not empty when the count is 0. The counters
      // are atomic because ranges may be handled on several threads at once.
      std::vector<std::atomic<int>> hits(n + 1);
      const TeamSpread spread(&team);
      std::atomic<bool> inside{true};
      spread(n, [&](size_t first, size_t last) {
        // Ranges are half-open, so first == last is a valid empty one. A bad range is recorded in
        // the flag, and the loop's i < n keeps it from writing past the counters.
        if (first > last || last > n) inside.store(false);
        for (size_t i = first; i < last && i < n; ++i) hits[i].fetch_add(1);
      });
      EXPECT_TRUE(inside.load()) << "workers " << w << " count " << n;
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(hits[i].load(), 1) << "workers " << w << " count " << n << " at " << i;
    }
  }
}

TEST(TeamSpread, GrownVectorsEqualTheSerialGrowth) {
  // The last case asks for a limit of 4000 while 5000 elements are held; both ways must settle on
  // the same outcome.
  struct Case {
    const char* name;
    int from, to;
  } cases[] = {
      {"fresh small", 0, 100},
      {"fresh large", 0, 300000},
      {"small grows large", 7, 300000},
      {"large grows larger", 200000, 700001},
      {"within the limit", 5000, 4000},
  };
  for (const int w : team_sizes) {
    ServiceThreadVector team(w, stdout, stdout);
    for (const Case& c : cases) {
      const std::string what = std::string(c.name) + " workers " + std::to_string(w);
      {
        LVector a, b;
        auto f = [](int i) { return 3 * i + 1; };
        const int64_t before = bytes_in_use();
        grow(a, c.from, c.to, false, &team, f);
        const int64_t serial = bytes_in_use() - before;
        grow(b, c.from, c.to, true, &team, f);
        // The counter now includes both vectors. If the first took 400 bytes, the total rise must
        // be 800, and 800 - 400 leaves 400 for the second.
        EXPECT_EQ(bytes_in_use() - before - serial, serial) << what;
        ASSERT_EQ(a.length, b.length) << what;
        ASSERT_EQ(a.limit(), b.limit()) << what;
        // Runs from slot 0 to the limit, not the length, so the filled slots beyond the old
        // contents are compared too.
        for (int i = 0; i <= a.limit(); ++i) ASSERT_EQ(a[i], b[i]) << what << " at " << i;
      }
      {
        NVector a, b;
        // The mask keeps the pattern within int16_t: 32767 stays, 32768 becomes 0 and 200000
        // becomes 3392.
        auto f = [](int i) { return static_cast<int16_t>(i & 0x7fff); };
        grow(a, c.from, c.to, false, &team, f);
        grow(b, c.from, c.to, true, &team, f);
        ASSERT_EQ(a.limit(), b.limit()) << what;
        for (int i = 0; i <= a.limit(); ++i) ASSERT_EQ(a[i], b[i]) << what << " at " << i;
      }
      {
        DPoint3Vector a, b;
        // Indices start at 1, so 1.0 / i is finite. Exact comparison is right below, since growth
        // copies values and does no arithmetic on them.
        auto f = [](int i) { return DPoint3{i * 0.5, -i * 0.25, 1.0 / i}; };
        grow(a, c.from, c.to, false, &team, f);
        grow(b, c.from, c.to, true, &team, f);
        ASSERT_EQ(a.limit(), b.limit()) << what;
        for (int i = 0; i <= a.limit(); ++i) {
          ASSERT_EQ(a[i].x, b[i].x) << what << " at " << i;
          ASSERT_EQ(a[i].y, b[i].y) << what << " at " << i;
          ASSERT_EQ(a[i].z, b[i].z) << what << " at " << i;
        }
      }
    }
  }
}

TEST(TeamSpread, GrownMatricesEqualTheSerialGrowth) {
  struct Case {
    const char* name;
    int rows, capacity, grown_rows, grown_capacity, columns;
  } cases[] = {
      {"fresh", 0, 0, 90000, 150000, 3},
      {"grows keeping rows", 20000, 20000, 30000, 200000, 3},
      {"two columns", 50000, 60000, 70000, 400000, 2},
      {"within the capacity", 1000, 5000, 3000, 4000, 3},
  };
  for (const int w : team_sizes) {
    ServiceThreadVector team(w, stdout, stdout);
    for (const Case& c : cases) {
      const std::string what = std::string(c.name) + " workers " + std::to_string(w);
      LMatrix a, b;
      if (c.rows > 0) {
        a.Resize(c.rows, c.columns, c.capacity);
        b.Resize(c.rows, c.columns, c.capacity);
        // With at most three columns the pattern gives each cell its own value (row 1 holds 6, 5,
        // 4 and row 2 holds 13, 12, 11), so a misplaced row or column shows up.
        for (int i = 1; i <= c.rows; ++i)
          for (int j = 1; j <= c.columns; ++j) a(i, j) = b(i, j) = 7 * i - j;
      }
      // Read after the initial sizing, so the difference covers the growth alone.
      const int64_t before = bytes_in_use();
      a.Resize(c.grown_rows, c.columns, c.grown_capacity);
      const int64_t serial = bytes_in_use() - before;
      b.Resize_spread(c.grown_rows, c.columns, c.grown_capacity, TeamSpread(&team));
      EXPECT_EQ(bytes_in_use() - before, 2 * serial) << what;
      ASSERT_EQ(a.I, b.I) << what;
      ASSERT_EQ(a.J, b.J) << what;
      ASSERT_EQ(a.capacity(), b.capacity()) << what;
      ASSERT_EQ(a.Lim, b.Lim) << what;
      for (int i = 0; i <= a.capacity(); ++i)
        for (int j = 1; j <= c.columns; ++j) ASSERT_EQ(a(i, j), b(i, j)) << what << " at " << i << "," << j;
    }
  }
}
