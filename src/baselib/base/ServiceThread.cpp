// Worker loop of the service-thread teams: one job per start post, one done post per job,
// every error of a kernel caught and kept for the team to raise in its caller.
#include "base/ServiceThread.h"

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
    if (!kernel) break;
    serve(kernel);
    kernel_.store(nullptr, std::memory_order_release);
    done_->post(run_name);
  }
  done_->post(run_name);
}

void ServiceThread::serve(ServiceKernel kernel) {
  const char* label = service_name_ ? service_name_ : "";
  char text[ThreadRecord::scratch_size];
  try {
    TraceGuard scope(record(), service_trace_name);
    platform::guarded(service_trace_name,
                      [&] { kernel(data_, first_, last_, worker_, index()); });
    return;
  } catch (const RTException& e) {
    log_thread_line(index(), "ServiceThread %p(%s) Caught RTException: %s\n",
                    static_cast<void*>(this), label, e.message() ? e.message() : "");
    if (e.category() > 0) {
      exception_ = e;
      return;
    }
    // A thrown empty category would read as success in the team: keep it as a failure.
    snprintf(text, sizeof text, "ServiceThread %p(%s) Caught RTException: %s\n",
             static_cast<void*>(this), label, e.message() ? e.message() : "");
  } catch (int value) {
    snprintf(text, sizeof text, "ServiceThread %p(%s) Caught INT exception: %d\n",
             static_cast<void*>(this), label, value);
  } catch (const char* message) {
    snprintf(text, sizeof text, "ServiceThread %p(%s) Caught CHAR* exception: %s\n",
             static_cast<void*>(this), label, message ? message : "");
  } catch (...) {
    snprintf(text, sizeof text, "ServiceThread (%s%d) Caught Anonymous Exception", label, item_);
  }
  const char* traceback = record()->trace->traceback_string();
  exception_ = RTException(text, traceback, stop_exec);
  log_thread_line(index(), "%s\n%s\n", exception_.message(), exception_.traceback());
}
