// Worker loop of the service-thread teams: one job per start post, one done post per job,
// every error of a kernel caught and kept for the team to raise in its caller.
#include "base/ServiceThread.h"

#include <new>

#include "base/OutOfMemory.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

namespace {
// Trace entry around each kernel call: a fatal signal is reported under this name and the
// trace stack is cut back to it, which leaves "ServiceThread::run" on top once it is popped.
constexpr const char service_trace_name[] = "ServiceThread";
constexpr const char run_name[] = "ServiceThread::run";
}  // namespace

ServiceThread::ServiceThread(Semaphore* done, FILE* log_file, FILE* debug_file)
    : BThread(log_file, debug_file), done_(done) {}

ServiceThread::~ServiceThread() = default;

void ServiceThread::service(ServiceKernel kernel, void* data, int first, int last, int worker) {
  data_ = data;
  first_ = first;
  last_ = last;
  worker_ = worker;
  if (!kernel) stop_.store(true, std::memory_order_relaxed);
  kernel_.store(kernel, std::memory_order_release);
  start_.post("ServiceThread::service");
}

void ServiceThread::set_label(const char* service_name, int item) {
  service_name_ = service_name;
  item_ = item;
}

void ServiceThread::run() {
  TRACE_ROUTINE_AT(index(), "ServiceThread::run");
  // Ready: the start-up (its record lookups and trace entry) is over; the team waits for
  // this post before it counts the worker as started.
  done_->post(run_name);
  for (;;) {
    start_.wait(run_name);
    ServiceKernel kernel = kernel_.load(std::memory_order_acquire);
    if (kernel) {
      serve(kernel);
      kernel_.store(nullptr, std::memory_order_release);
      done_->post(run_name);
      continue;
    }
    if (stop_.load(std::memory_order_relaxed)) break;
    if (helper_) helper_(helper_owner_, *this);
  }
  done_->post(run_name);
}

void ServiceThread::serve(ServiceKernel kernel) {
  exception_ = run_kernel(kernel, data_, first_, last_, worker_, index(), record(), this,
                          service_name_, item_);
}

RTException ServiceThread::run_kernel(ServiceKernel kernel, void* data, int first, int last,
                                      int worker, ThreadIndex index, ThreadRecord* record,
                                      const void* who, const char* service_name, int item) {
  const char* label = service_name ? service_name : "";
  char text[ThreadRecord::scratch_size];
  void* runner = const_cast<void*>(who);
  try {
    TraceGuard scope(record, service_trace_name);
    platform::guarded(service_trace_name,
                      [&] { kernel(data, first, last, worker, index); });
    return RTException();
  } catch (const RTException& e) {
    log_thread_line(index, "ServiceThread %p(%s) Caught RTException: %s\n", runner, label,
                    e.message() ? e.message() : "");
    if (e.category() > 0) return e;
    // A thrown empty category would read as success in the team: keep it as a failure.
    snprintf(text, sizeof text, "ServiceThread %p(%s) Caught RTException: %s\n", runner, label,
             e.message() ? e.message() : "");
  } catch (int value) {
    snprintf(text, sizeof text, "ServiceThread %p(%s) Caught INT exception: %d\n", runner, label,
             value);
  } catch (const char* message) {
    snprintf(text, sizeof text, "ServiceThread %p(%s) Caught CHAR* exception: %s\n", runner,
             label, message ? message : "");
  } catch (const std::bad_alloc&) {
    // The job reports the lack of memory itself, not a foreign exception of a worker.
    snprintf(text, sizeof text, "%s", out_of_memory_text);
  } catch (...) {
    snprintf(text, sizeof text, "ServiceThread (%s%d) Caught Anonymous Exception", label, item);
  }
  const char* traceback = record->trace->traceback_string();
  RTException failure(text, traceback, stop_exec);
  log_thread_line(index, "%s\n%s\n", failure.message(), failure.traceback());
  return failure;
}
