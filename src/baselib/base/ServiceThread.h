// Worker thread of a service-thread team: waits for a posted kernel and index range, runs it
// and reports back on the team's done semaphore. Errors in a kernel are carried, never fatal.
// Once started it posts done one extra time, when its start-up is over and it waits for its
// first job; the team takes that post before it counts the worker. Woken without a job, it
// calls its team's helper, which hands it chunks of a shared service (see ServiceThreadVector).
#pragma once

#include <atomic>
#include <cstdio>

#include "base/BThread.h"
#include "base/RTException.h"
#include "base/Semaphore.h"

// A service kernel processes items first..last (1-based; nothing when first > last) of the
// problem behind data. worker (1..team size) lets it write per-worker results without locks;
// index is the ThreadIndex of the thread it runs on.
using ServiceKernel = void (*)(void* data, int first, int last, int worker, ThreadIndex index);

class ServiceThread : public BThread {
public:
  ServiceThread(Semaphore* done, FILE* log_file, FILE* debug_file);
  ~ServiceThread() override;

  // Stores the job and wakes the worker; a null kernel makes the worker leave its loop.
  // Only the team's calling thread posts, and only to an idle worker.
  void service(ServiceKernel kernel, void* data, int first, int last, int worker);
  // Wakes the worker without a job: it calls the helper (when one is set) and waits again.
  // A wake that finds nothing left to help with costs the worker one empty round.
  void wake() { start_.post("ServiceThread::wake"); }
  using Helper = void (*)(void* owner, ServiceThread& self);
  // Set before the first wake, by the team that owns the worker.
  void set_helper(Helper helper, void* owner) {
    helper_ = helper;
    helper_owner_ = owner;
  }

  // Runs kernel (data, first, last, worker, index) on the calling thread (index and record
  // are its own) under a trace entry and a recovery point, and returns whatever left the
  // kernel as an RTException (category 0 when it returned normally). who and label name the
  // runner in the messages, item the job ("ServiceThread %p(label) Caught ...").
  static RTException run_kernel(ServiceKernel kernel, void* data, int first, int last,
                                int worker, ThreadIndex index, ThreadRecord* record,
                                const void* who, const char* label, int item);
  // Label of the calling operation and the item (worker number or sequential item) of the
  // next job; both appear only in messages.
  void set_label(const char* service_name, int item);

  // Idle: no job posted, or the last one finished (the kernel is cleared before done is
  // posted, so a worker seen idle has written its results and its exception slot).
  bool idle() const { return kernel_.load(std::memory_order_acquire) == nullptr; }
  // The error caught in the last job; category 0 when none. Read only while idle.
  const RTException& exception() const { return exception_; }
  bool failed() const { return exception_.category() > 0; }
  void clear_exception() { exception_ = RTException(); }
  const char* service_name() const { return service_name_; }

protected:
  void run() override;

private:
  // Runs one job under a recovery point and turns whatever leaves the kernel into the
  // exception slot.
  void serve(ServiceKernel kernel);

  std::atomic<ServiceKernel> kernel_{nullptr};
  std::atomic<bool> stop_{false};
  Helper helper_ = nullptr;
  void* helper_owner_ = nullptr;
  void* data_ = nullptr;
  int first_ = 0;
  int last_ = 0;
  int worker_ = 0;
  Semaphore start_;
  Semaphore* done_;
  int item_ = 0;
  RTException exception_;
  const char* service_name_ = nullptr;
};
