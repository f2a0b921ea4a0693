// Tests of the teams' shared service: the chunks of the parallel service, each run once by
// whichever thread takes it (the caller included), the threads woken by item count, errors
// and signals carried back after every chunk, calls from inside a kernel, and many calls in
// a row with the workers coming and going.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "base/TestStop.h"
#include "base/ThreadTable.h"
#include "support/PrintfString.h"

namespace {

// What each chunk saw: its range, how often it ran, the thread it ran on, and a hit count
// per item.
struct Chunks {
  Chunks(int chunks, int items)
      : first(chunks + 1), last(chunks + 1), calls(chunks + 1), index(chunks + 1),
        on_own_thread(chunks + 1), hits(static_cast<size_t>(items) + 2) {}
  std::vector<int> first, last;
  std::vector<std::atomic<int>> calls;
  std::vector<ThreadIndex> index;
  std::vector<std::atomic<bool>> on_own_thread;
  std::vector<std::atomic<int>> hits;
};

void chunk_kernel(void* data, int first, int last, int worker, ThreadIndex index) {
  Chunks& c = *static_cast<Chunks*>(data);
  c.first[worker] = first;
  c.last[worker] = last;
  c.calls[worker].fetch_add(1);
  c.index[worker] = index;
  c.on_own_thread[worker].store(current_thread_index(-1) == index);
  for (int i = first; i <= last; ++i) c.hits[static_cast<size_t>(i)].fetch_add(1);
}

struct Range {
  int first, last;
};

TEST(SharedService, RunsTheParallelServicesChunksEachOnce) {
  struct Case {
    int n, workers, min_items;
    std::vector<Range> ranges;  // per chunk
  };
  const std::vector<Case> cases = {
      {10, 4, 1, {{1, 3}, {4, 6}, {7, 9}, {10, 10}}},
      {8, 4, 1, {{1, 3}, {4, 6}, {7, 8}, {9, 8}}},
      {3, 4, 1, {{1, 1}, {2, 2}, {3, 3}, {4, 3}}},
      {1, 5, 1, {{1, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}}},
      {0, 3, 1, {{1, 0}, {1, 0}, {1, 0}}},
      {5, 2, 1, {{1, 3}, {4, 5}}},
      {100, 8, 1, {{1, 13}, {14, 26}, {27, 39}, {40, 52}, {53, 65}, {66, 78}, {79, 91}, {92, 100}}},
      // Fewer threads take part; the chunks stay those of the team's size.
      {100, 8, 40, {{1, 13}, {14, 26}, {27, 39}, {40, 52}, {53, 65}, {66, 78}, {79, 91}, {92, 100}}},
      {10, 4, 1000, {{1, 3}, {4, 6}, {7, 9}, {10, 10}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(printf_string("n = %d, W = %d, min_items = %d", k.n, k.workers, k.min_items));
    ServiceThreadVector team(k.workers, stdout, stdout);
    std::set<ThreadIndex> threads = {current_thread_index(-1)};
    for (int w = 1; w <= k.workers; ++w) threads.insert(team.worker(w)->index());
    for (int round = 0; round < 3; ++round) {
      Chunks c(k.workers, k.n);
      team.shared_service(chunk_kernel, &c, k.n, "Test::shared", k.min_items);
      for (int w = 1; w <= k.workers; ++w) {
        EXPECT_EQ(c.calls[w].load(), 1) << "chunk " << w;
        EXPECT_EQ(c.first[w], k.ranges[w - 1].first) << "chunk " << w;
        EXPECT_EQ(c.last[w], k.ranges[w - 1].last) << "chunk " << w;
        EXPECT_TRUE(c.on_own_thread[w].load()) << "chunk " << w;
        EXPECT_EQ(threads.count(c.index[w]), 1u) << "chunk " << w;
      }
      for (int i = 1; i <= k.n; ++i) EXPECT_EQ(c.hits[i].load(), 1) << "item " << i;
      EXPECT_EQ(c.hits[0].load(), 0);
      EXPECT_EQ(c.hits[static_cast<size_t>(k.n) + 1].load(), 0);
    }
  }
}

// A chunk count of its own (mostly more chunks than workers): the items are cut into that
// many chunks, each run once on one of the team's threads or the caller; the most the claim word holds is accepted, one more is
// refused before anything runs.
TEST(SharedService, AChunkCountOfItsOwnRunsEachChunkOnceInItsRange) {
  struct Case {
    int n, workers, chunks, min_items;
    std::vector<Range> ranges;  // per chunk; empty: n / chunks + 1 items each, in order
  };
  const std::vector<Case> cases = {
      {10, 2, 4, 1, {{1, 3}, {4, 6}, {7, 9}, {10, 10}}},
      {7, 3, 8, 1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 7}}},
      // Fewer chunks than workers: only as many threads take part.
      {10, 4, 2, 1, {{1, 6}, {7, 10}}},
      {100, 4, 16, 10, {}},
      {100000, 8, ServiceThreadVector::max_shared_chunks, 1, {}},
      {50, 3, ServiceThreadVector::max_shared_chunks, 1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(printf_string("n = %d, W = %d, chunks = %d", k.n, k.workers, k.chunks));
    ServiceThreadVector team(k.workers, stdout, stdout);
    std::set<ThreadIndex> threads = {current_thread_index(-1)};
    for (int w = 1; w <= k.workers; ++w) threads.insert(team.worker(w)->index());
    for (int round = 0; round < 2; ++round) {
      Chunks c(k.chunks, k.n);
      team.shared_service(chunk_kernel, &c, k.n, "Test::chunks", k.min_items, k.chunks);
      const int size = k.n / k.chunks + 1;
      for (int w = 1; w <= k.chunks; ++w) {
        const Range want = k.ranges.empty() ? Range{std::min(1 + (w - 1) * size, k.n + 1), std::min(w * size, k.n)}
                                            : k.ranges[static_cast<size_t>(w) - 1];
        ASSERT_EQ(c.calls[w].load(), 1) << "chunk " << w;
        if (want.first <= want.last) {
          EXPECT_EQ(c.first[w], want.first) << "chunk " << w;
          EXPECT_EQ(c.last[w], want.last) << "chunk " << w;
        } else {
          EXPECT_GT(c.first[w], c.last[w]) << "chunk " << w;
        }
        EXPECT_EQ(threads.count(c.index[w]), 1u) << "chunk " << w;
      }
      for (int i = 1; i <= k.n; ++i) ASSERT_EQ(c.hits[i].load(), 1) << "item " << i;
    }
  }
  ServiceThreadVector team(2, stdout, stdout);
  Chunks c(ServiceThreadVector::max_shared_chunks + 1, 10);
  EXPECT_THROW(team.shared_service(chunk_kernel, &c, 10, "Test::too_many", 1, ServiceThreadVector::max_shared_chunks + 1),
               RTException);
  for (int w = 1; w <= ServiceThreadVector::max_shared_chunks + 1; ++w) EXPECT_EQ(c.calls[w].load(), 0);
}

TEST(SharedService, WorkBelowTheItemsPerThreadStaysOnTheCaller) {
  ServiceThreadVector team(8, stdout, stdout);
  const ThreadIndex caller = current_thread_index(-1);
  for (int n : {0, 1, 99, 100}) {
    SCOPED_TRACE(n);
    Chunks c(8, n);
    team.shared_service(chunk_kernel, &c, n, "Test::small", 100);
    for (int w = 1; w <= 8; ++w) {
      EXPECT_EQ(c.calls[w].load(), 1) << "chunk " << w;
      EXPECT_EQ(c.index[w], caller) << "chunk " << w;
    }
    for (int i = 1; i <= n; ++i) EXPECT_EQ(c.hits[i].load(), 1) << "item " << i;
  }
}

TEST(SharedService, SerialOnCallerWithoutTeamOrWithOneWorker) {
  ServiceThreadVector none(0, stdout, stdout);
  ServiceThreadVector one(1, stdout, stdout);
  const ThreadIndex caller = current_thread_index(-1);
  for (ServiceThreadVector* team : {static_cast<ServiceThreadVector*>(nullptr), &none, &one}) {
    Chunks c(1, 9);
    ServiceThreadVector::run_shared(team, chunk_kernel, &c, 9, "Test::run_shared");
    EXPECT_EQ(c.calls[1].load(), 1);
    EXPECT_EQ(c.first[1], 1);
    EXPECT_EQ(c.last[1], 9);
    EXPECT_EQ(c.index[1], caller);
  }
}

// Chunks that wait for each other: every chunk is under way at once when min_items is 1
// (one thread per chunk is woken), whoever takes which. A chunk that waits in vain gives up
// after a while and says so, so that a lost thread fails the test instead of hanging it.
struct Meeting {
  std::atomic<int> arrived{0};
  std::atomic<bool> gave_up{false};
  int chunks = 0;
};

void meeting_kernel(void* data, int, int, int, ThreadIndex) {
  Meeting& m = *static_cast<Meeting*>(data);
  m.arrived.fetch_add(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (m.arrived.load() < m.chunks) {
    __builtin_ia32_pause();
    if (std::chrono::steady_clock::now() > deadline) {
      m.gave_up.store(true);
      return;
    }
  }
}

// Back-to-back calls: a worker that has just finished a chunk of one call can see the next
// call's chunks before it sees the wake that asks it to wake its successors; it must leave
// them to the threads woken for that call, or its successors sleep through the call.
TEST(SharedService, EveryChunkIsUnderWayAtOnceWithOneItemPerThread) {
  ServiceThreadVector team(6, stdout, stdout);
  for (int round = 0; round < 2000; ++round) {
    Meeting m;
    m.chunks = 6;
    team.shared_service(meeting_kernel, &m, 6, "Test::meeting");
    ASSERT_FALSE(m.gave_up.load()) << round;
    ASSERT_EQ(m.arrived.load(), 6) << round;
  }
}

// A chunk that fails: the failing chunks by number and how.
enum class Failure { rt_exception, integer, raise_segv };
struct FailData {
  std::vector<int> failing;
  Failure how = Failure::rt_exception;
  std::atomic<int> finished{0};
};

void fail_kernel(void* data, int, int, int worker, ThreadIndex) {
  FailData& d = *static_cast<FailData*>(data);
  bool fails = false;
  for (int w : d.failing) fails = fails || w == worker;
  if (!fails) {
    d.finished.fetch_add(1);
    return;
  }
  switch (d.how) {
    case Failure::rt_exception:
      throw RTException(printf_string("chunk %d failed", worker).c_str(), stop_exec);
    case Failure::integer: throw 7;
    case Failure::raise_segv: raise(SIGSEGV); return;
  }
}

TEST(SharedService, TheHighestFailingChunksErrorComesBackAfterEveryChunk) {
  struct Case {
    std::vector<int> failing;
    Failure how;
    int min_items;  // 1000: every chunk on the caller
    const char* message_start;
  };
  const Case cases[] = {
      {{2}, Failure::rt_exception, 1, "chunk 2 failed"},
      {{1, 3}, Failure::rt_exception, 1, "chunk 3 failed"},
      {{4}, Failure::rt_exception, 1000, "chunk 4 failed"},
      {{1}, Failure::integer, 1000, "ServiceThread "},
      {{2}, Failure::raise_segv, 1, " Memory Protection Fault SIGNAL 11 Thread "},
      {{3}, Failure::raise_segv, 1000, " Memory Protection Fault SIGNAL 11 Thread "},
  };
  ServiceThreadVector team(4, stdout, stdout);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message_start);
    FailData d;
    d.failing = k.failing;
    d.how = k.how;
    try {
      team.shared_service(fail_kernel, &d, 40, "Test::fail", k.min_items);
      ADD_FAILURE() << "no exception";
    } catch (const RTException& e) {
      EXPECT_EQ(e.category(), stop_exec);
      EXPECT_EQ(std::string(e.message()).rfind(k.message_start, 0), 0u) << e.message();
      EXPECT_EQ(d.finished.load(), 4 - static_cast<int>(k.failing.size()));
    }
    EXPECT_EQ(team.exception().category(), stop_exec);
    // The caller's recovery point is its own again, and the next call runs clean.
    EXPECT_FALSE(find_thread_record(-1)->recovery.armed);
    Chunks c(4, 40);
    team.shared_service(chunk_kernel, &c, 40, "Test::after");
    EXPECT_EQ(team.exception().category(), 0);
    for (int i = 1; i <= 40; ++i) ASSERT_EQ(c.hits[i].load(), 1) << "item " << i;
  }
}

// A kernel that calls the team again: the inner call's chunks run on the calling thread.
struct Nested {
  ServiceThreadVector* team = nullptr;
  std::vector<std::atomic<int>> inner_hits = std::vector<std::atomic<int>>(4 * 30 + 2);
};

void inner_kernel(void* data, int first, int last, int, ThreadIndex) {
  auto& hits = *static_cast<std::vector<std::atomic<int>>*>(data);
  for (int i = first; i <= last; ++i) hits[static_cast<size_t>(i)].fetch_add(1);
}

void outer_kernel(void* data, int first, int last, int, ThreadIndex) {
  Nested& n = *static_cast<Nested*>(data);
  for (int i = first; i <= last; ++i) {
    std::vector<std::atomic<int>> hits(32);
    n.team->shared_service(inner_kernel, &hits, 30, "Test::inner");
    for (int j = 1; j <= 30; ++j)
      if (hits[static_cast<size_t>(j)].load() == 1) n.inner_hits[static_cast<size_t>(i)].fetch_add(1);
  }
}

TEST(SharedService, ACallFromInsideAKernelRunsItsChunksOnThatThread) {
  ServiceThreadVector team(4, stdout, stdout);
  Nested n;
  n.team = &team;
  team.shared_service(outer_kernel, &n, 120, "Test::outer");
  for (int i = 1; i <= 120; ++i) EXPECT_EQ(n.inner_hits[static_cast<size_t>(i)].load(), 30) << i;
}

// Sums per chunk added in chunk order: the same total to the bit on every call, whoever ran
// which chunk, and the same as the parallel service's.
struct SumData {
  std::vector<double> x;
  double partial[ServiceThreadVector::max_reduction_workers + 1] = {};
};

void sum_kernel(void* data, int first, int last, int worker, ThreadIndex) {
  SumData& d = *static_cast<SumData*>(data);
  double s = 0;
  for (int i = first; i <= last; ++i) s += d.x[static_cast<size_t>(i)];
  d.partial[worker] = s;
}

double total(const SumData& d, int chunks) {
  double s = 0;
  for (int w = 1; w <= chunks; ++w) s += d.partial[w];
  return s;
}

TEST(SharedService, ManyCallsInARowGiveTheParallelServicesSums) {
  const int n = 5000;
  SumData d;
  d.x.resize(n + 1);
  for (int i = 1; i <= n; ++i) d.x[static_cast<size_t>(i)] = 1.0 / (i * 0.37 + 1.0);
  for (int workers : {2, 3, 8}) {
    SCOPED_TRACE(workers);
    ServiceThreadVector team(workers, stdout, stdout);
    team.parallel_service(sum_kernel, &d, n, "Test::sum");
    const double expected = total(d, workers);
    for (int call = 0; call < 3000; ++call) {
      // Every few calls the caller pauses, so the workers go to sleep and must be woken.
      if (call % 100 == 0) sleep_ms(1);
      team.shared_service(sum_kernel, &d, n, "Test::sum", call % 3 == 0 ? 1 : 700);
      ASSERT_EQ(total(d, workers), expected) << "call " << call;
    }
    // The parallel and sequential services still work between shared ones.
    team.parallel_service(sum_kernel, &d, n, "Test::sum");
    EXPECT_EQ(total(d, workers), expected);
  }
}

}  // namespace
