// Service-thread teams: worker start-up and shut-down, the parallel and sequential services,
// the carried-back errors and the workers' tallies.
#include "base/ServiceThreadVector.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

namespace {
constexpr const char wait_name[] = "ServiceThreadVector::service";

// Range end for a chunk start computed in 64 bits: an empty chunk after item n is n+1..n,
// kept inside the int range when n is the largest int.
int range_first(int64_t first, int n) {
  if (first <= n) return static_cast<int>(first);
  return n < INT_MAX ? n + 1 : INT_MAX;
}
}  // namespace

ServiceThreadVector::ServiceThreadVector(int n, FILE* log_file, FILE* debug_file,
                                         const char* name, const char* extension) {
  TRACE_ROUTINE("ServiceThreadVector::ServiceThreadVector");
  owner_.store(current_thread_index(-1), std::memory_order_relaxed);
  char text[ThreadRecord::scratch_size];
  if (n < 0) {
    snprintf(text, sizeof text, "ServiceThreadVector: bad team size %d", n);
    trap(text);
  }
  if (n > max_reduction_workers) {
    log_line("ServiceThreadVector %p Team of %d capped at %d workers\n", static_cast<void*>(this),
             n, max_reduction_workers);
    n = max_reduction_workers;
  }
  if (name) {
    name_ = name;
    has_name_ = true;
  }
  threads_.resize(static_cast<size_t>(n) + 1);
  chunk_errors_.resize(static_cast<size_t>(n) + 1);
  own_files_.reserve(static_cast<size_t>(n));
  try {
    for (int w = 1; w <= n; ++w) {
      FILE* log = log_file;
      if (has_name_) {
        std::string path(name_.size() + (extension ? strlen(extension) : 0) + 32, '\0');
        int length = extension
                         ? snprintf(path.data(), path.size(), "%s_thread%d.%s", name_.c_str(), w,
                                    extension)
                         : snprintf(path.data(), path.size(), "%s_thread%d.debug", name_.c_str(), w);
        path.resize(static_cast<size_t>(length));
        if (FILE* own = fopen(path.c_str(), "w")) {
          own_files_.push_back(own);
          log = own;
        }
      }
      auto worker = std::make_unique<ServiceThread>(&done_, log, debug_file);
      worker->set_helper(&ServiceThreadVector::help, this);
      if (int rc = worker->start()) {
        snprintf(text, sizeof text, "ServiceThreadVector: worker %d did not start (error %d)", w, rc);
        throw RTException(text, stop_exec);
      }
      threads_[static_cast<size_t>(w)] = std::move(worker);
      count_ = w;
      // Its ready post: from here on the worker touches its record only inside a job, so
      // the tallies read between services are complete.
      done_.wait(wait_name);
    }
  } catch (...) {
    stop_workers();
    for (FILE* file : own_files_) fclose(file);
    own_files_.clear();
    throw;
  }
}

ServiceThreadVector::~ServiceThreadVector() {
  stop_workers();
  for (FILE* file : own_files_) fclose(file);
}

void ServiceThreadVector::stop_workers() noexcept {
  if (!stopped_ && count_ > 0) {
    try {
      parallel_service(nullptr, nullptr, 0, "NoName");
    } catch (const RTException& e) {
      log_line("ServiceThreadVector %p stop failed: %s\n", static_cast<void*>(this),
               e.message() ? e.message() : "");
    }
  }
  stopped_ = true;
  for (int w = 1; w <= count_; ++w) {
    try {
      threads_[static_cast<size_t>(w)]->wait();
    } catch (const RTException&) {
      // Workers never hold the GUI thread's slot; nothing else makes wait raise.
    }
    threads_[static_cast<size_t>(w)].reset();
  }
  count_ = 0;
}

ServiceThread* ServiceThreadVector::worker(int w) const {
  return w >= 1 && w <= count_ ? threads_[static_cast<size_t>(w)].get() : nullptr;
}

void ServiceThreadVector::post(int w, ServiceKernel kernel, void* data, int first, int last,
                               int item, const char* label) {
  ServiceThread* t = threads_[static_cast<size_t>(w)].get();
  t->set_label(label, item);
  t->service(kernel, data, first, last, w);
}

void ServiceThreadVector::parallel_service(ServiceKernel kernel, void* data, int n,
                                           const char* label) {
  TRACE_ROUTINE_AT(owner_.load(std::memory_order_relaxed), "ServiceThreadVector::parallel_service");
  exception_ = RTException();
  const ThreadIndex caller = current_thread_index(-1);
  owner_.store(caller, std::memory_order_relaxed);
  if (n < 0) n = 0;
  if (stopped_) {
    if (!kernel) return;
    trap("ServiceThreadVector: service called after the workers were stopped");
  }
  const int workers = count_;
  if (workers == 0) {
    if (kernel) kernel(data, 1, n, 1, caller);
    return;
  }
  const int chunk = n / workers;
  int64_t first = 1;
  for (int w = 1; w <= workers; ++w) {
    const int64_t last = std::min<int64_t>(first + chunk, n);
    post(w, kernel, data, range_first(first, n), static_cast<int>(last), w, label);
    first = last + 1;
  }
  for (int w = 1; w <= workers; ++w) done_.wait(wait_name);
  if (!kernel) {
    stopped_ = true;  // the workers have left their loops
    return;
  }
  for (int w = 1; w <= workers; ++w) take_exception_if_set(w);
  raise_if_failed();
}

void ServiceThreadVector::sequential_service(ServiceKernel kernel, void* data, int m,
                                             const char* label) {
  TRACE_ROUTINE_AT(owner_.load(std::memory_order_relaxed),
                   "ServiceThreadVector::sequential_service");
  exception_ = RTException();
  const ThreadIndex caller = current_thread_index(-1);
  owner_.store(caller, std::memory_order_relaxed);
  // A null kernel would stop the workers; here it has nothing to run.
  if (!kernel || m <= 0) return;
  if (stopped_) trap("ServiceThreadVector: service called after the workers were stopped");
  if (count_ == 0) {
    for (int item = 1; item <= m; ++item) kernel(data, item, item, 1, caller);
    return;
  }
  const int k = std::min(count_, m);
  // Jobs posted whose done post has not been consumed yet: a worker may be seen idle (and
  // given its next item) before its done post for the previous item arrives.
  int outstanding = 0;
  for (int w = 1; w <= k; ++w) {
    post(w, kernel, data, w, w, w, label);
    ++outstanding;
  }
  for (int item = k + 1; item <= m; ++item) {
    int free_worker = 0;
    while (free_worker == 0) {
      done_.wait(wait_name);
      --outstanding;
      for (int w = 1; w <= k && free_worker == 0; ++w)
        if (threads_[static_cast<size_t>(w)]->idle()) free_worker = w;
    }
    take_exception_if_set(free_worker);
    post(free_worker, kernel, data, item, item, item, label);
    ++outstanding;
  }
  for (; outstanding > 0; --outstanding) done_.wait(wait_name);
  for (int w = 1; w <= k; ++w) take_exception_if_set(w);
  raise_if_failed();
}

void ServiceThreadVector::run(ServiceThreadVector* team, ServiceKernel kernel, void* data, int n,
                              const char* label) {
  if (team && team->count() > 1) {
    team->parallel_service(kernel, data, n, label);
    return;
  }
  if (kernel) kernel(data, 1, n < 0 ? 0 : n, 1, current_thread_index(-1));
}

namespace {
// The fields of a shared service's claim word, from the low end: chunk count, next chunk,
// workers woken, generation.
constexpr int field_bits = 8;
constexpr uint64_t field_mask = (uint64_t{1} << field_bits) - 1;
inline int claim_limit(uint64_t word) { return static_cast<int>(word & field_mask); }
inline int claim_next(uint64_t word) { return static_cast<int>((word >> field_bits) & field_mask); }
inline int claim_woken(uint64_t word) {
  return static_cast<int>((word >> (2 * field_bits)) & field_mask);
}
inline uint64_t claim_generation(uint64_t word) { return word >> (3 * field_bits); }
constexpr uint64_t next_step = uint64_t{1} << field_bits;
}  // namespace

void ServiceThreadVector::chunk_range(int n, int chunks, int w, int& first, int& last) {
  // As parallel_service: chunk w of W takes the n/W + 1 items after chunk w-1's.
  const int64_t size = n / chunks + 1;
  const int64_t from = 1 + static_cast<int64_t>(w - 1) * size;
  first = range_first(from, n);
  last = static_cast<int>(std::min<int64_t>(from + size - 1, n));
}

bool ServiceThreadVector::take_chunks(uint64_t generation, ThreadIndex index, ThreadRecord* record,
                                      const void* who) {
  bool finished_last = false;
  uint64_t word = claim_.load(std::memory_order_acquire);
  for (;;) {
    // A worker that finishes the last chunk of one call may find the next call's word: it
    // must not take that call's chunks, for the wake it has not yet seen is the one that
    // makes it wake its successors; taking a chunk first would leave them asleep.
    if (claim_generation(word) != generation) return finished_last;
    const int next = claim_next(word);
    const int limit = claim_limit(word);
    if (next < 1 || next > limit) return finished_last;
    if (!claim_.compare_exchange_weak(word, word + next_step, std::memory_order_acq_rel,
                                      std::memory_order_acquire))
      continue;
    // Chunk next is ours: the call cannot end before it is finished, so job_ holds still.
    int first = 0, last = 0;
    chunk_range(job_.n, limit, next, first, last);
    chunk_errors_[static_cast<size_t>(next)] = ServiceThread::run_kernel(
        job_.kernel, job_.data, first, last, next, index, record, who, job_.label, next);
    finished_last = finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == limit;
    word = claim_.load(std::memory_order_acquire);
  }
}

void ServiceThreadVector::help(void* owner, ServiceThread& self) {
  ServiceThreadVector& team = *static_cast<ServiceThreadVector*>(owner);
  const uint64_t word = team.claim_.load(std::memory_order_acquire);
  const int next = claim_next(word);
  if (next < 1 || next > claim_limit(word)) return;  // nothing left: an old or late wake
  // The wake tree: the caller wakes workers 1 and 2, worker w wakes 2w + 1 and 2w + 2, so
  // no one thread spends long in the wake-ups. A worker that sleeps meanwhile delays only
  // its successors' start, not the chunks, which the others take.
  const int woken = claim_woken(word);
  int w = 0;
  for (int k = 1; k <= team.count_; ++k)
    if (team.threads_[static_cast<size_t>(k)].get() == &self) w = k;
  for (int child = 2 * w + 1; child <= 2 * w + 2 && child <= woken; ++child)
    team.threads_[static_cast<size_t>(child)]->wake();
  if (team.take_chunks(claim_generation(word), self.index(), self.record(), &self))
    team.shared_done_.post("ServiceThreadVector::help");
}

void ServiceThreadVector::shared_service(ServiceKernel kernel, void* data, int n,
                                         const char* label, int min_items, int wanted_chunks) {
  TRACE_ROUTINE_AT(owner_.load(std::memory_order_relaxed), "ServiceThreadVector::shared_service");
  const ThreadIndex caller = current_thread_index(-1);
  if (n < 0) n = 0;
  if (!kernel) return;  // stopping the workers is parallel_service's
  if (stopped_) trap("ServiceThreadVector: service called after the workers were stopped");
  if (wanted_chunks > max_shared_chunks)
    index_error(wanted_chunks, max_shared_chunks, "ServiceThreadVector::shared_service", "chunks");
  const int chunks = count_ == 0 ? 0 : wanted_chunks > 0 ? wanted_chunks : count_;
  if (chunks == 0) {
    kernel(data, 1, n, 1, caller);
    return;
  }
  if (in_shared_.load(std::memory_order_relaxed)) {
    // From inside one of this team's kernels: the team is busy, so the chunks run here.
    for (int w = 1; w <= chunks; ++w) {
      int first = 0, last = 0;
      chunk_range(n, chunks, w, first, last);
      kernel(data, first, last, w, caller);
    }
    return;
  }
  exception_ = RTException();
  owner_.store(caller, std::memory_order_relaxed);
  in_shared_.store(true, std::memory_order_relaxed);
  job_ = SharedJob{kernel, data, n, label};
  // Sized before the claim word is published: no helper reads the slots until then.
  if (chunk_errors_.size() < static_cast<size_t>(chunks) + 1) chunk_errors_.resize(static_cast<size_t>(chunks) + 1);
  for (int w = 1; w <= chunks; ++w) chunk_errors_[static_cast<size_t>(w)] = RTException();
  finished_.store(0, std::memory_order_relaxed);
  // Threads worth waking: one per min_items items, the caller being one of them.
  const int64_t per = std::max(min_items, 1);
  const int64_t wanted = (static_cast<int64_t>(n) + per - 1) / per;
  const int woken = static_cast<int>(std::clamp<int64_t>(wanted - 1, 0, std::min(chunks, count_) - 1));
  ++generation_;
  const uint64_t word = (generation_ << (3 * field_bits)) |
                        (static_cast<uint64_t>(woken) << (2 * field_bits)) | next_step |
                        static_cast<uint64_t>(chunks);
  claim_.store(word, std::memory_order_release);
  for (int w = 1; w <= std::min(woken, 2); ++w) threads_[static_cast<size_t>(w)]->wake();
  ThreadRecord* record = get_thread_record(caller);
  const bool finished_last = take_chunks(claim_generation(word), caller, record, this);
  if (!finished_last) shared_done_.wait(wait_name);
  in_shared_.store(false, std::memory_order_relaxed);
  for (int w = 1; w <= chunks; ++w) {
    RTException& e = chunk_errors_[static_cast<size_t>(w)];
    if (e.category() <= 0) continue;
    e.report(program_log_file(), "ServiceThreadVector");
    exception_ = e;
    e = RTException();
  }
  raise_if_failed();
}

void ServiceThreadVector::run_shared(ServiceThreadVector* team, ServiceKernel kernel, void* data,
                                     int n, const char* label, int min_items, int chunks) {
  if (team && team->count() > 1) {
    team->shared_service(kernel, data, n, label, min_items, chunks);
    return;
  }
  if (kernel) kernel(data, 1, n < 0 ? 0 : n, 1, current_thread_index(-1));
}

void ServiceThreadVector::raise_if_failed() {
  if (exception_.category() <= 0) return;
  log_line("ServiceThreadVector %p Throws category %d(%s)\n", static_cast<void*>(this),
           exception_.category(), exception_.message() ? exception_.message() : "");
  throw RTException(exception_);
}

void ServiceThreadVector::take_exception(int w) {
  ServiceThread* t = worker(w);
  if (!t) index_error(w, count_, "ServiceThreadVector::take_exception", "worker");
  t->exception().report(program_log_file(), "ServiceThreadVector");
  exception_ = t->exception();
  t->clear_exception();
}

bool ServiceThreadVector::take_exception_if_set(int w) {
  ServiceThread* t = worker(w);
  if (!t || !t->failed()) return false;
  take_exception(w);
  return true;
}

int64_t ServiceThreadVector::bytes_in_use(bool reset) {
  int64_t sum = 0;
  for (int w = 1; w <= count_; ++w) {
    ThreadRecord* r = threads_[static_cast<size_t>(w)]->record();
    sum += r->bytes_in_use;
    if (reset) r->bytes_in_use = 0;
  }
  return sum;
}

int64_t ServiceThreadVector::lookups() const {
  int64_t sum = 0;
  for (int w = 1; w <= count_; ++w) sum += threads_[static_cast<size_t>(w)]->record()->lookups;
  return sum;
}
