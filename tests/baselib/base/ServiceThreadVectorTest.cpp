// Tests of the service-thread teams: chunking, the sequential service, errors and signals
// carried back to the caller, serial fall-backs, per-worker log files, tallies and shut-down.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/ProgramLog.h"
#include "base/ServiceThreadVector.h"
#include "base/TestStop.h"
#include "base/ThreadTable.h"
#include "support/PrintfString.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder per test, removed at its end.
class ScratchDir {
public:
  ScratchDir() {
    // mkdtemp overwrites the six X's in place, so the template must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/varnoke-teams.XXXXXX";
    if (!mkdtemp(path)) std::abort();
    path_ = path;
  }
  ~ScratchDir() {
    // With the error_code overload a folder that cannot be removed is reported in the argument
    // instead of by an exception, which would end the program if it left a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison in the calling test.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes a scratch file the program log for the life of the object; lines() gives the text
// of each "[T n] time " line after that prefix.
class LogCapture {
public:
  LogCapture() : path_(dir_.file("program.log")), file_(fopen(path_.c_str(), "w")) {
    set_log_file(file_, true);
  }
  ~LogCapture() {
    // The program log is pointed elsewhere before the file is closed, otherwise a later log line
    // would write to a closed stream.
    set_log_file(stdout, false);
    fclose(file_);
  }
  std::vector<std::string> lines() {
    // The file is read back through its path, so text still in the stream's buffer would be missed
    // without the flush.
    fflush(file_);
    std::vector<std::string> tails;
    std::istringstream text(read_file(path_));
    for (std::string line; std::getline(text, line);) {
      if (line.rfind("[T ", 0) != 0) continue;
      // For "[T 0] 2:05.250 hello" the bracket is at 4, the search for the next space starts at 6,
      // on the time, and finds 14, so the tail is "hello". A line without a space after the time
      // is left out.
      size_t close = line.find("] ");
      size_t space = close == std::string::npos ? close : line.find(' ', close + 2);
      if (space != std::string::npos) tails.push_back(line.substr(space + 1));
    }
    return tails;
  }
  int count(const std::string& tail) {
    int n = 0;
    for (const std::string& line : lines()) n += line == tail;
    return n;
  }
  int count_prefix(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : lines()) n += line.rfind(prefix, 0) == 0;
    return n;
  }

private:
  // The order of these members matters: path_ is built from dir_, and file_ from path_. On
  // destruction the folder goes last, after the destructor body has closed the file in it.
  ScratchDir dir_;
  std::string path_;
  FILE* file_;
};

int live_threads() {
  int n = 0;
  // Linux lists one entry per thread of the process in this folder, so the count includes the
  // calling thread.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A joined thread can stay listed for a moment until the system has reaped it: the count
// once it has stopped changing, or once it has come down to target.
int settled_threads(int target = -1) {
  int n = live_threads();
  // The wait is bounded at 1000 rounds of 2 ms. If the target is not reached, the latest count is
  // returned and the caller's comparison fails instead of hanging.
  for (int tries = 0; tries < 1000; ++tries) {
    sleep_ms(2);
    int again = live_threads();
    // Without a target two equal readings in a row are enough. With one, the count must also be at
    // or below it, since a steady count may still include a thread about to vanish.
    if (again == n && (target < 0 || again <= target)) break;
    n = again;
  }
  return n;
}

// What each kernel call saw: one slot per worker (written only by that worker), a hit count
// per item, and the caller's view of the thread each call ran on.
struct Calls {
  // Workers and items are numbered from 1, so slot 0 of the per-worker vectors stays unused. hits
  // has two extra slots, 0 and items + 1, which catch a range that runs one too far at either end.
  explicit Calls(int workers, int items)
      : first(workers + 1), last(workers + 1), calls(workers + 1), index(workers + 1),
        on_own_thread(workers + 1, true), hits(static_cast<size_t>(items) + 2) {}
  std::vector<int> first, last, calls;
  std::vector<ThreadIndex> index;
  std::vector<bool> on_own_thread;
  std::vector<std::atomic<int>> hits;
};

void record_kernel(void* data, int first, int last, int worker, ThreadIndex index) {
  Calls& c = *static_cast<Calls*>(data);
  c.first[worker] = first;
  c.last[worker] = last;
  ++c.calls[worker];
  c.index[worker] = index;
  // The index handed to the kernel must match the one the running thread looks up for itself.
  if (current_thread_index(-1) != index) c.on_own_thread[worker] = false;
  // Both ends are inclusive, so an empty range arrives as last = first - 1 and the loop does
  // nothing. The counters are atomic because overlapping chunks, which the tests look for, would
  // hit the same item from two threads.
  for (int i = first; i <= last; ++i) c.hits[static_cast<size_t>(i)].fetch_add(1);
}

void empty_kernel(void*, int, int, int, ThreadIndex) {}

struct Range {
  int first, last;
};

struct ChunkCase {
  int n, workers;
  std::vector<Range> ranges;  // expected per worker; empty: check coverage only
};

// The listed ranges fit a chunk of n / W + 1 in integer division, with first limited to n + 1 and
// last to n. For n = 8 and W = 4 the chunk is 3, not 2: workers 1 to 3 take 1-3, 4-6 and 7-8, and
// worker 4 gets the empty range 9-8.
TEST(ServiceThreadVector, ParallelServiceSplitsOneChunkPerWorker) {
  const std::vector<ChunkCase> cases = {
      {10, 4, {{1, 3}, {4, 6}, {7, 9}, {10, 10}}},
      {8, 4, {{1, 3}, {4, 6}, {7, 8}, {9, 8}}},
      {3, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 3}}},
      {1, 5, {{1, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}}},
      {0, 3, {{1, 0}, {1, 0}, {1, 0}}},
      {7, 1, {{1, 7}}},
      {100, 8, {{1, 13}, {14, 26}, {27, 39}, {40, 52}, {53, 65}, {66, 78}, {79, 91}, {92, 100}}},
      {24, 24, {}},
      {1000, 7, {}},
      {5, 2, {{1, 3}, {4, 5}}},
  };
  for (const ChunkCase& k : cases) {
    SCOPED_TRACE(printf_string("n = %d, W = %d", k.n, k.workers));
    ServiceThreadVector team(k.workers, stdout, stdout);
    ASSERT_EQ(team.count(), k.workers);
    Calls c(k.workers, k.n);
    team.parallel_service(record_kernel, &c, k.n, "Test::chunks");
    for (int w = 1; w <= k.workers; ++w) {
      // A worker with an empty range is still called once, so a kernel has to cope with last <
      // first.
      EXPECT_EQ(c.calls[w], 1) << "worker " << w;
      EXPECT_EQ(c.index[w], team.worker(w)->index()) << "worker " << w;
      EXPECT_TRUE(c.on_own_thread[w]) << "worker " << w;
      if (!k.ranges.empty()) {
        EXPECT_EQ(c.first[w], k.ranges[w - 1].first) << "worker " << w;
        EXPECT_EQ(c.last[w], k.ranges[w - 1].last) << "worker " << w;
      }
    }
    for (int i = 1; i <= k.n; ++i) EXPECT_EQ(c.hits[i].load(), 1) << "item " << i;
    // The two guard slots must stay untouched: a hit here would mean a chunk reached outside 1..n.
    EXPECT_EQ(c.hits[0].load(), 0);
    EXPECT_EQ(c.hits[static_cast<size_t>(k.n) + 1].load(), 0);
  }
}

TEST(ServiceThreadVector, SerialOnCallerWithoutTeamOrWithOneWorker) {
  ServiceThreadVector none(0, stdout, stdout);
  ServiceThreadVector one(1, stdout, stdout);
  ServiceThreadVector three(3, stdout, stdout);
  // The caller's own index is taken first, so that a kernel call can later be recognised as having
  // run on this thread.
  const ThreadIndex caller = current_thread_index(-1);
  struct Case {
    const char* what;
    ServiceThreadVector* team;
    bool on_caller;
  };
  const Case cases[] = {{"null team", nullptr, true},
                        {"no workers", &none, true},
                        {"one worker", &one, true},
                        {"three workers", &three, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Calls c(3, 9);
    // run() takes the team as a pointer and accepts null. With no team, no workers or a single
    // worker, it makes one call on the caller as worker 1 over the whole range 1-9.
    ServiceThreadVector::run(k.team, record_kernel, &c, 9, "Test::run");
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(c.hits[i].load(), 1) << "item " << i;
    if (k.on_caller) {
      EXPECT_EQ(c.calls[1], 1);
      EXPECT_EQ(c.first[1], 1);
      EXPECT_EQ(c.last[1], 9);
      EXPECT_EQ(c.index[1], caller);
      EXPECT_EQ(c.calls[2] + c.calls[3], 0);
    } else {
      for (int w = 1; w <= 3; ++w) EXPECT_EQ(c.index[w], three.worker(w)->index());
    }
  }
  // The services of a team without workers run on the caller too; with one worker the
  // parallel service hands the whole range to that worker.
  Calls c0(1, 6);
  none.parallel_service(record_kernel, &c0, 6, "Test::none");
  EXPECT_EQ(c0.index[1], caller);
  EXPECT_EQ(c0.last[1], 6);
  none.sequential_service(record_kernel, &c0, 6, "Test::none");
  // One call from the parallel service plus six single-item calls from the sequential one make 7,
  // and each item has then been hit twice.
  EXPECT_EQ(c0.calls[1], 7);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(c0.hits[i].load(), 2) << "item " << i;
  Calls c1(1, 6);
  one.parallel_service(record_kernel, &c1, 6, "Test::one");
  EXPECT_EQ(c1.index[1], one.worker(1)->index());
  EXPECT_EQ(c1.first[1], 1);
  EXPECT_EQ(c1.last[1], 6);
}

// Sequential service: items in the order given, which worker took which item.
struct SequentialCalls {
  explicit SequentialCalls(int items) : worker_of(static_cast<size_t>(items) + 1) {}
  std::vector<std::atomic<int>> worker_of;
  std::atomic<int> wrong_range{0};
  std::atomic<int> wrong_thread{0};
  ServiceThreadVector* team = nullptr;
  // Items start at 1, so the default 0 matches none and no item fails.
  int failing_item = 0;
};

void sequential_kernel(void* data, int first, int last, int worker, ThreadIndex index) {
  SequentialCalls& c = *static_cast<SequentialCalls*>(data);
  if (first != last) c.wrong_range.fetch_add(1);
  if (c.team->worker(worker)->index() != index || current_thread_index(-1) != index)
    c.wrong_thread.fetch_add(1);
  // The counters start at 0 and worker numbers at 1, so a slot still at 0 means that the item did
  // not run. The item is recorded before the throw below, so a failing one counts as run too.
  c.worker_of[static_cast<size_t>(first)].fetch_add(worker);
  if (first == c.failing_item) throw RTException("item failed", stop_exec);
}

TEST(ServiceThreadVector, SequentialServiceRunsEachItemOnce) {
  ServiceThreadVector team(4, stdout, stdout);
  {
    // This block needs a fresh team. Two items go to workers 1 and 2 in order, and workers 3 and 4
    // are not given the service at all, which shows in their service name still being null.
    SequentialCalls c(2);
    c.team = &team;
    team.sequential_service(sequential_kernel, &c, 2, "Test::two");
    EXPECT_EQ(c.worker_of[1].load(), 1);
    EXPECT_EQ(c.worker_of[2].load(), 2);
    EXPECT_STREQ(team.worker(2)->service_name(), "Test::two");
    EXPECT_EQ(team.worker(3)->service_name(), nullptr);
    EXPECT_EQ(team.worker(4)->service_name(), nullptr);
  }
  for (int round = 0; round < 3; ++round) {
    // With 200 items for four workers, workers have to come back for more. Which one takes an item
    // depends on timing, so only the range of worker numbers is checked.
    SequentialCalls c(200);
    c.team = &team;
    team.sequential_service(sequential_kernel, &c, 200, "Test::many");
    for (int i = 1; i <= 200; ++i) {
      int w = c.worker_of[i].load();
      EXPECT_TRUE(w >= 1 && w <= 4) << "item " << i << " worker " << w;
    }
    EXPECT_EQ(c.wrong_range.load(), 0);
    EXPECT_EQ(c.wrong_thread.load(), 0);
  }
  // An error does not stop the hand-out: every item runs, then the error is raised.
  SequentialCalls c(50);
  c.team = &team;
  c.failing_item = 7;
  try {
    team.sequential_service(sequential_kernel, &c, 50, "Test::failing");
    ADD_FAILURE() << "no exception";
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_exec);
    EXPECT_STREQ(e.message(), "item failed");
  }
  // Items after the failing number 7 must have run as well, and so must item 7 itself.
  for (int i = 1; i <= 50; ++i) EXPECT_NE(c.worker_of[i].load(), 0) << "item " << i;
}

// Error kernels: worker `failing` fails its own way; the others wait until it has failed,
// linger, and only then count themselves finished.
enum class Failure {
  rt_exception, empty_category, integer, text, anonymous, no_memory, divide_by_zero, raise_fpe, raise_segv
};

// failing lists the workers that are to fail, failed counts those that have reached that point,
// and finished counts the others once they are done. The tests compare finished with the team size
// less the failing workers.
struct FailData {
  Failure how = Failure::rt_exception;
  std::vector<int> failing;
  std::atomic<int> failed{0};
  std::atomic<int> finished{0};
};

int divide(int a, int b) {
  // The division runs in the processor, so dividing by zero raises SIGFPE without the
  // undefined behaviour of a C++ division.
  asm volatile("cltd\n\tidivl %[d]" : "+a"(a) : [d] "r"(b) : "edx", "cc");
  return a;
}

void fail_kernel(void* data, int, int, int worker, ThreadIndex) {
  FailData& d = *static_cast<FailData*>(data);
  bool fails = false;
  for (int w : d.failing) fails = fails || w == worker;
  if (!fails) {
    // The wait ends after about 5000 rounds of 1 ms, so a failure that does not happen cannot hang
    // the test.
    for (int spin = 0; spin < 5000 && d.failed.load() < static_cast<int>(d.failing.size()); ++spin)
      sleep_ms(1);
    // This delay makes an early return visible: if the service raised the error before the others
    // were done, finished would still be short when the caller reads it.
    sleep_ms(20);
    d.finished.fetch_add(1);
    return;
  }
  // The count goes up before the failure itself, because a throw or a signal leaves the kernel and
  // the other workers are waiting for this number.
  d.failed.fetch_add(1);
  // volatile makes the divisor be read at run time, so the compiler cannot treat it as a known
  // zero.
  static volatile int zero = 0;
  switch (d.how) {
    case Failure::rt_exception: throw RTException(printf_string("worker %d failed", worker).c_str(), stop_exec);
    case Failure::empty_category: throw RTException();
    case Failure::integer: throw 7;
    case Failure::text: throw "bad thing";
    case Failure::anonymous: throw std::string("what is this");
    case Failure::no_memory: throw std::bad_alloc();
    case Failure::divide_by_zero: d.finished.fetch_add(divide(1, zero)); return;
    // raise() sends the signal to the calling thread, so it arrives in this worker and not in the
    // caller of the service.
    case Failure::raise_fpe: raise(SIGFPE); return;
    case Failure::raise_segv: raise(SIGSEGV); return;
  }
}

TEST(ServiceThreadVector, WorkerErrorReachesCallerAfterAllFinished) {
  LogCapture log;
  ServiceThreadVector team(4, stdout, stdout);
  // After a first service every worker is inside its loop, and idle.
  team.parallel_service(empty_kernel, nullptr, 0, "Test::warm");
  const int depth = team.worker(2)->record()->trace->depth();
  FailData d;
  d.failing = {2};
  try {
    team.parallel_service(fail_kernel, &d, 40, "Test::fail");
    ADD_FAILURE() << "no exception";
  } catch (const RTException& e) {
    // Three of the four workers did not fail, and all three must be done by the time the exception
    // reaches the caller. The kernel data lives on the caller's stack, so an earlier throw would
    // leave workers using a dead object.
    EXPECT_EQ(d.finished.load(), 3);
    EXPECT_EQ(e.category(), stop_exec);
    EXPECT_STREQ(e.message(), "worker 2 failed");
  }
  EXPECT_EQ(team.exception().category(), stop_exec);
  EXPECT_STREQ(team.exception().message(), "worker 2 failed");
  // The failed mark is already cleared when the service throws, and the trace depth is back at its
  // idle value, so the worker is ready for the next service.
  EXPECT_FALSE(team.worker(2)->failed());
  EXPECT_EQ(team.worker(2)->record()->trace->depth(), depth);
  EXPECT_EQ(log.count(printf_string("ServiceThread %p(Test::fail) Caught RTException: worker 2 failed",
                             static_cast<void*>(team.worker(2)))),
            1);
  // The rest of this line holds addresses that the test does not know, so only its start is
  // compared.
  EXPECT_EQ(log.count_prefix("ServiceThreadVector Catches RTException (1,"), 1);
  EXPECT_EQ(log.count(printf_string("ServiceThreadVector %p Throws category 1(worker 2 failed)",
                             static_cast<void*>(&team))),
            1);

  // The team's slot keeps the error until the next call, which starts clean and succeeds.
  Calls c(4, 10);
  team.parallel_service(record_kernel, &c, 10, "Test::again");
  EXPECT_EQ(team.exception().category(), 0);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(c.hits[i].load(), 1) << "item " << i;
}

TEST(ServiceThreadVector, SeveralFailuresRaiseTheHighestWorkers) {
  LogCapture log;
  ServiceThreadVector team(4, stdout, stdout);
  FailData d;
  // Both failures are logged, but only one exception can be raised, and it is that of the highest
  // worker number, 3, whichever failed first.
  d.failing = {1, 3};
  try {
    team.parallel_service(fail_kernel, &d, 4, "Test::two_fail");
    ADD_FAILURE() << "no exception";
  } catch (const RTException& e) {
    EXPECT_EQ(d.finished.load(), 2);
    EXPECT_STREQ(e.message(), "worker 3 failed");
  }
  EXPECT_EQ(log.count_prefix("ServiceThreadVector Catches RTException (1,"), 2);
}

TEST(ServiceThreadVector, ForeignAndEmptyExceptionsBecomeRTExceptions) {
  ServiceThreadVector team(4, stdout, stdout);
  // The expected texts contain the worker's address, so they must be built from this very team.
  // The anonymous text is different: it has the worker number 3 directly after the service name.
  void* w3 = team.worker(3);
  struct Case {
    Failure how;
    std::string message;
  };
  const Case cases[] = {
      {Failure::empty_category, printf_string("ServiceThread %p(Test::foreign) Caught RTException: \n", w3)},
      {Failure::integer, printf_string("ServiceThread %p(Test::foreign) Caught INT exception: 7\n", w3)},
      {Failure::text, printf_string("ServiceThread %p(Test::foreign) Caught CHAR* exception: bad thing\n", w3)},
      {Failure::anonymous, "ServiceThread (Test::foreign3) Caught Anonymous Exception"},
      // A failed allocation says so, whichever worker met it.
      {Failure::no_memory, "Out of memory: the run needs more memory than the system can give it."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    LogCapture log;
    FailData d;
    d.how = k.how;
    d.failing = {3};
    try {
      team.parallel_service(fail_kernel, &d, 8, "Test::foreign");
      ADD_FAILURE() << "no exception";
    } catch (const RTException& e) {
      EXPECT_EQ(d.finished.load(), 3);
      EXPECT_EQ(e.category(), stop_exec);
      EXPECT_EQ(std::string(e.message()), k.message);
      ASSERT_NE(e.traceback(), nullptr);
      // The traceback names the worker's own routine, so it tells where the error arose and not
      // just where the caller raised it again.
      EXPECT_NE(strstr(e.traceback(), "ServiceThread::run"), nullptr) << e.traceback();
    }
    // The log line ends where the message's own newline does.
    std::string thrown = printf_string("ServiceThreadVector %p Throws category 1(%s)",
                                static_cast<void*>(&team), k.message.c_str());
    // Messages without a newline make find() return npos, and substr() then keeps the whole text.
    EXPECT_EQ(log.count(thrown.substr(0, thrown.find('\n'))), 1);
  }
}

TEST(ServiceThreadVector, FatalSignalInKernelComesBackAsRTException) {
  ServiceThreadVector team(4, stdout, stdout);
  ServiceThread* w3 = team.worker(3);
  team.parallel_service(empty_kernel, nullptr, 0, "Test::warm");
  const int depth = w3->record()->trace->depth();
  struct Case {
    Failure how;
    const char* text;
    int signal;
  };
  // The division comes up again after the other signals, which checks that a worker can recover
  // from the same signal more than once.
  const Case cases[] = {{Failure::divide_by_zero, "Floating Point Error", SIGFPE},
                        {Failure::raise_fpe, "Floating Point Error", SIGFPE},
                        {Failure::raise_segv, "Memory Protection Fault", SIGSEGV},
                        {Failure::divide_by_zero, "Floating Point Error", SIGFPE}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    FailData d;
    d.how = k.how;
    d.failing = {3};
    try {
      team.parallel_service(fail_kernel, &d, 100, "Test::signal");
      ADD_FAILURE() << "no exception";
    } catch (const RTException& e) {
      EXPECT_EQ(d.finished.load(), 3);
      EXPECT_EQ(e.category(), stop_exec);
      // The number printed is the worker's thread index, not its position 3 in the team, and the
      // message begins with a space and ends with a newline.
      EXPECT_EQ(std::string(e.message()),
                printf_string(" %s SIGNAL %d Thread %d\n", k.text, k.signal, w3->index()));
    }
    // The worker's trace stack is cut back and the team works normally afterwards.
    EXPECT_EQ(w3->record()->trace->depth(), depth);
    // Recovery must be disarmed after the kernel has been left, because a jump back into a call
    // that has ended would be undefined behaviour.
    EXPECT_FALSE(w3->record()->recovery.armed);
    Calls c(4, 100);
    team.parallel_service(record_kernel, &c, 100, "Test::after_signal");
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(c.hits[i].load(), 1) << "item " << i;
  }
}

TEST(ServiceThreadVector, DestructionJoinsWorkersAndFreesSlots) {
  // Threads of earlier tests may still be listed, so the base count is taken once it has settled.
  const int threads_before = settled_threads();
  std::vector<int> slots;
  {
    ServiceThreadVector team(4, stdout, stdout);
    EXPECT_EQ(live_threads(), threads_before + 4);
    for (int w = 1; w <= 4; ++w) {
      slots.push_back(team.worker(w)->index());
      EXPECT_EQ(record_at(slots.back()), team.worker(w)->record());
    }
    team.parallel_service(empty_kernel, nullptr, 10, "Test::empty");
  }
  EXPECT_EQ(settled_threads(threads_before), threads_before);
  for (int slot : slots) EXPECT_EQ(record_at(slot), nullptr) << "slot " << slot;
  ServiceThreadVector again(4, stdout, stdout);
  // The new team gets the same table slots in the same order, so a slot that was not released
  // would shift the numbers.
  for (int w = 1; w <= 4; ++w) EXPECT_EQ(again.worker(w)->index(), slots[w - 1]);
}

TEST(ServiceThreadVector, StoppedTeamRefusesServices) {
  ServiceThreadVector team(3, stdout, stdout);
  // A null kernel tells the workers to stop. After that a service is refused with an exception
  // instead of waiting for threads that will not answer.
  team.parallel_service(nullptr, nullptr, 0, "NoName");
  try {
    team.parallel_service(empty_kernel, nullptr, 5, "Test::late");
    ADD_FAILURE() << "no exception";
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "ServiceThreadVector: service called after the workers were stopped");
  }
}

void log_kernel(void*, int first, int last, int worker, ThreadIndex index) {
  // The kernel finds its log through the index it was given, so the line goes to whichever file
  // that worker's record holds.
  fprintf(record_at(index)->log_file, "worker %d items %d-%d\n", worker, first, last);
}

TEST(ServiceThreadVector, NamedTeamWritesPerWorkerLogFiles) {
  ScratchDir dir;
  FILE* shared_log = fopen(dir.file("job.log").c_str(), "w");
  ASSERT_NE(shared_log, nullptr);
  struct Case {
    std::string name;
    const char* extension;
    std::string suffix;  // per-worker file suffix; empty: no own files expected
  };
  // A given extension is used as the suffix, a null one gives ".debug", and a name in a folder
  // that does not exist makes the workers fall back to the shared log.
  const Case cases[] = {{dir.file("team"), "log", ".log"},
                        {dir.file("dbg"), nullptr, ".debug"},
                        {dir.file("missing/team"), "log", ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    {
      ServiceThreadVector team(3, shared_log, stdout, k.name.c_str(), k.extension);
      EXPECT_EQ(std::string(team.name()), k.name);
      for (int w = 1; w <= 3; ++w)
        EXPECT_EQ(team.worker(w)->record()->log_file == shared_log, k.suffix.empty());
      team.parallel_service(log_kernel, nullptr, 9, "Test::log");
    }
    if (k.suffix.empty()) continue;
    // Nine items for three workers give a chunk of 9 / 3 + 1 = 4, so the last worker is left with
    // item 9 alone. The files are read after the block above has destroyed the team.
    const char* written[] = {"worker 1 items 1-4\n", "worker 2 items 5-8\n", "worker 3 items 9-9\n"};
    for (int w = 1; w <= 3; ++w)
      EXPECT_EQ(read_file(printf_string("%s_thread%d%s", k.name.c_str(), w, k.suffix.c_str())),
                written[w - 1]);
  }
  ServiceThreadVector unnamed(1, shared_log, stdout);
  EXPECT_EQ(unnamed.name(), nullptr);
  EXPECT_EQ(unnamed.worker(1)->record()->log_file, shared_log);
  fclose(shared_log);
}

TEST(ServiceThreadVector, TeamSizeIsBoundedByTheReductionSlots) {
  LogCapture log;
  ServiceThreadVector big(30, stdout, stdout);
  EXPECT_EQ(big.count(), ServiceThreadVector::max_reduction_workers);
  // The literal pins the limit as well, so a changed constant makes this test fail.
  EXPECT_EQ(big.count(), 24);
  EXPECT_EQ(log.count(printf_string("ServiceThreadVector %p Team of 30 capped at 24 workers",
                             static_cast<void*>(&big))),
            1);
  Calls c(24, 30);
  big.parallel_service(record_kernel, &c, 30, "Test::big");
  // The capped team still covers the range: with 24 workers the chunk is 30 / 24 + 1 = 2, so
  // workers 1 to 15 take two items each and the others get empty ranges.
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(c.hits[i].load(), 1) << "item " << i;
  try {
    ServiceThreadVector bad(-1, stdout, stdout);
    ADD_FAILURE() << "no exception";
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "ServiceThreadVector: bad team size -1");
  }
}

void tally_kernel(void*, int, int, int worker, ThreadIndex index) {
  // Worker w adds 100 * w to its own record, so four workers add 100 + 200 + 300 + 400 = 1000.
  record_at(index)->bytes_in_use += 100 * worker;
  find_thread_record(-1);
}

TEST(ServiceThreadVector, TalliesSumTheWorkersRecords) {
  ServiceThreadVector team(4, stdout, stdout);
  // Passing true resets the tally after reading it, which clears anything counted during start-up.
  // The three reads below show the same: false leaves 1000 in place, true returns 1000 and clears
  // it, and the next read gives 0.
  team.bytes_in_use(true);
  const int64_t lookups = team.lookups();
  team.parallel_service(tally_kernel, nullptr, 4, "Test::tally");
  EXPECT_EQ(team.bytes_in_use(false), 1000);
  EXPECT_EQ(team.bytes_in_use(true), 1000);
  EXPECT_EQ(team.bytes_in_use(false), 0);
  // Each of the four workers makes one explicit lookup. The test asks for at least that many, as
  // running the service may add lookups of its own.
  EXPECT_GE(team.lookups(), lookups + 4);
}

// A new team's workers have finished starting up: their tallies hold still until a service
// runs (a count read while a worker still started once made a threaded test fail at random).
TEST(ServiceThreadVector, TalliesHoldStillFromConstructionOn) {
  // A start-up race shows up only now and then, so a new team is built 20 times, with a short
  // pause in which a late worker could still change the count.
  for (int round = 0; round < 20; ++round) {
    ServiceThreadVector team(4, stdout, stdout);
    const int64_t lookups = team.lookups();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(team.lookups(), lookups);
    // And between services.
    team.parallel_service([](void*, int, int, int, ThreadIndex) {}, nullptr, 0, "Test::none");
    // The service has returned by now, so a worker that still did lookups after reporting itself
    // done would change this count during the pause.
    const int64_t after = team.lookups();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(team.lookups(), after);
  }
}

}  // namespace
