// Service-thread team: a fixed set of worker threads that run one kernel over an index range
// split among them, and return to the caller only when every worker has finished; an error
// in any worker is raised again in the caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "base/Semaphore.h"
#include "base/ServiceThread.h"

// One team serves one caller at a time: the services must not be called concurrently on one
// team (its done semaphore and exception slot are shared by all its workers).
class ServiceThreadVector {
public:
  // Largest team: the threaded reductions keep one partial-sum slot per worker in arrays of
  // 25 entries (slot 0 unused), so a team never holds more workers than that.
  static constexpr int max_reduction_workers = 24;

  // Starts n workers (capped at max_reduction_workers, with a program-log line). With a name,
  // worker w logs to a new file "<name>_thread<w>.<extension>" (".debug" without extension),
  // else, or when that file cannot be opened, to log_file. Raises on a negative n, a full
  // thread table or a worker that cannot be started (the workers started are stopped again).
  ServiceThreadVector(int n, FILE* log_file, FILE* debug_file, const char* name = nullptr,
                      const char* extension = nullptr);
  // Stops every worker, waits for each to end, frees their slots and closes their own files.
  ~ServiceThreadVector();
  ServiceThreadVector(const ServiceThreadVector&) = delete;
  ServiceThreadVector& operator=(const ServiceThreadVector&) = delete;

  // Runs kernel over 1..n, worker w of W taking the n/W + 1 items after worker w-1's (the last
  // chunks shorter or empty; every worker is posted). Returns when all have finished and
  // then raises the error of the highest failing worker. A null kernel stops the workers for
  // good. A team without workers runs kernel (data, 1, n, 1, caller) on the caller.
  void parallel_service(ServiceKernel kernel, void* data, int n, const char* label);
  // Runs kernel once for each item 1..m (first = last = item) on whichever worker is free
  // next; raises the last error taken after all items have finished.
  void sequential_service(ServiceKernel kernel, void* data, int m, const char* label);

  // The entry point of the threaded operations: parallel_service on team when it has more
  // than one worker, else kernel (data, 1, n, 1, caller) serially on the calling thread.
  static void run(ServiceThreadVector* team, ServiceKernel kernel, void* data, int n,
                  const char* label);

  // Runs kernel over 1..n in the chunks of parallel_service (chunk w, passed as worker w, the
  // same items), but any thread may run any chunk: the caller takes chunks too, and so does
  // every worker woken for the call, each chunk going to whichever asks first. So a worker
  // the system has not scheduled yet (a busy machine, or one still waking up) holds up no
  // one, and a call whose chunks are all done before the workers wake returns at once. At
  // most ceil(n / min_items) threads take part (the caller included): the others are not
  // woken. The results are those of parallel_service whoever runs a chunk, provided the
  // kernel keeps per-thread state by the index it is given and per-chunk results by worker.
  // Errors: each chunk's error is kept; the highest failing chunk's is raised after every
  // chunk has finished. A team without workers runs kernel (data, 1, n, 1, caller), and a
  // call made while a shared service of this team is running (from inside a kernel) runs
  // the chunks one after another on the calling thread. chunks > 0 cuts 1..n into that many
  // chunks (at most max_shared_chunks) instead of one per worker, chunk w passed as worker
  // w: more chunks than threads let the threads that run take the work of one the system
  // has not scheduled, at the price of more chunk boundaries.
  void shared_service(ServiceKernel kernel, void* data, int n, const char* label,
                      int min_items = 1, int chunks = 0);
  // shared_service on team when it has more than one worker, else kernel (data, 1, n, 1,
  // caller) serially on the calling thread, as run does.
  static void run_shared(ServiceThreadVector* team, ServiceKernel kernel, void* data, int n,
                         const char* label, int min_items = 1, int chunks = 0);
  // Most chunks one shared service may be cut into: the claim word's 8-bit fields must hold
  // the chunk count and the next chunk, which ends one past it.
  static constexpr int max_shared_chunks = 254;

  // The items first..last of chunk w (1..chunks) of a service over 1..n, as every service
  // splits them: the n/chunks + 1 items after chunk w-1's, the last chunks shorter or empty.
  static void chunk_range(int n, int chunks, int w, int& first, int& last);

  // Sums of the workers' bytes-in-use tallies (each reset to 0 when reset is true) and of
  // their lookup counts. Call between services, when the workers are idle; the constructor
  // returns only after every worker has finished its start-up, so the counts hold still
  // from then on between services.
  int64_t bytes_in_use(bool reset);
  int64_t lookups() const;

  // Reports worker w's exception under "ServiceThreadVector", moves it into the team's slot
  // and empties the worker's slot.
  void take_exception(int worker);
  // The same only when worker w's slot holds an exception; true when it did.
  bool take_exception_if_set(int worker);

  // Team size: the number of running workers.
  int count() const { return count_; }
  // Worker w (1..count), null outside that range.
  ServiceThread* worker(int w) const;
  // Base name of the per-worker log files; null when none was given.
  const char* name() const { return has_name_ ? name_.c_str() : nullptr; }
  // The error carried back from the last service call; category 0 when none.
  const RTException& exception() const { return exception_; }
  ThreadIndex owner() const { return owner_.load(std::memory_order_relaxed); }

private:
  // Posts the null kernel to every worker, waits for their last done posts and joins them.
  void stop_workers() noexcept;
  // Throws the team's exception when it holds one, after its log line.
  void raise_if_failed();
  void post(int w, ServiceKernel kernel, void* data, int first, int last, int item,
            const char* label);

  // A woken worker's part: wakes its two successors in the wake tree, then takes chunks.
  static void help(void* team, ServiceThread& self);
  // Takes chunks of the shared service of the given generation until none is left or a newer
  // call has begun; true when the chunk this thread finished was the call's last one.
  bool take_chunks(uint64_t generation, ThreadIndex index, ThreadRecord* record, const void* who);

  // The shared service being run; written by the caller before the claim word is published,
  // read by a helper only after it has claimed a chunk of that call.
  struct SharedJob {
    ServiceKernel kernel = nullptr;
    void* data = nullptr;
    int n = 0;
    const char* label = nullptr;
  };
  SharedJob job_;
  // The claim word: the call's generation, how many workers it wakes, the next chunk to hand
  // out and the number of chunks. Chunks are claimed by compare-exchange on the whole word,
  // so a worker woken for an earlier call can take nothing of a later one except as a
  // regular helper of it.
  std::atomic<uint64_t> claim_{0};
  std::atomic<int> finished_{0};  // chunks of the current call finished
  uint64_t generation_ = 0;
  std::vector<RTException> chunk_errors_;  // chunk w's error, category 0 when none
  Semaphore shared_done_;  // posted by the helper that finishes a call's last chunk
  std::atomic<bool> in_shared_{false};

  Semaphore done_;  // declared first: destroyed after every worker that posts to it
  int count_ = 0;
  std::vector<std::unique_ptr<ServiceThread>> threads_;  // workers 1..count_; entry 0 unused
  std::string name_;
  bool has_name_ = false;
  RTException exception_;
  std::atomic<ThreadIndex> owner_{0};
  bool stopped_ = false;
  std::vector<FILE*> own_files_;  // per-worker log files opened by the team
};
