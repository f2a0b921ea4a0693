// Fatal-signal handlers and the recovery path of guarded regions.
// A handler does only what is safe inside a signal: it notes the signal on the thread's
// record and jumps; the texts, reports and the exception are made after the jump.
#include <cfenv>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "base/Mutex.h"
#include "base/OutputFile.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"

namespace {

// Installed by the desktop program: routes the GUI toolkit's log messages to glogfunc.
void (*log_router)() = nullptr;

// Text given to the report for each handled signal.
const char* handler_text(int signal) {
  switch (signal) {
    case SIGFPE: return "Floating Point Error";
    case SIGABRT: return "Abort";
    case SIGILL: case SIGSTKFLT: case SIGSYS: return "Illegal Instruction";
    default: return platform::signal_name(signal);
  }
}

// No recovery point: end the process with the signal's text, as the default action would.
[[noreturn]] void end_process(int signal) {
  const char* text = handler_text(signal);
  static const char prefix[] = "Fatal signal outside a guarded region: ";
  ssize_t ignored = write(STDERR_FILENO, prefix, sizeof prefix - 1);
  ignored = write(STDERR_FILENO, text, strlen(text));
  ignored = write(STDERR_FILENO, "\n", 1);
  (void)ignored;
  OutputFile::remove_unfinished();
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void on_fatal_signal(int signal) { Platform::_rpt_error_(signal, handler_text(signal)); }

void on_fpe_signal(int signal) {
  feclearexcept(FE_ALL_EXCEPT);
  Platform::_rpt_error_(signal, "Floating Point Error");
}

void on_abort_signal(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGABRT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  Platform::_rpt_error_(signal, "Abort");
}

void on_illegal_signal(int signal) { Platform::_rpt_error_(signal, "Illegal Instruction"); }

void install(int signal, void (*handler)(int)) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

const char* platform::signal_name(int signal) {
  switch (signal) {
    case 2: return "Interrupt from keyboard";
    case 3: return "Quit from keyboard";
    case 4: return "Illegal Instruction";
    case 5: return "Trace/breakpoint trap";
    case 6: return "Abort Error";
    case 7: case 11: return "Memory Protection Fault";
    case 8: return "Floating-Point Error";
    case 9: return "Kill signal";
    case 10: return "User-defined signal 1";
    case 12: return "User-defined signal 2";
    case 13: return "Broken pipe: write to pipe with no readers; see pipe(7)";
    case 14: return "Timer signal from alarm(2)";
    case 15: return "Termination signal";
    case 17: return "Child stopped or terminated";
    case 18: return "Continue if stopped";
    case 19: return "Stop process";
    case 20: return "Stop typed at terminal";
    case 21: return "Terminal input for background process";
    case 22: return "Terminal output for background process";
    case 23: return "Urgent condition on socket (4.2BSD)";
    case 24: return "CPU time limit exceeded (4.2BSD); see setrlimit(2)";
    case 25: return " File size limit exceeded (4.2BSD); see setrlimit(2)";
    case 26: return "Virtual alarm clock (4.2BSD)";
    case 27: return "Profiling timer expired ";
    case 30: return "Power failure (System V)";
    default: return "Unknown Signal";
  }
}

void platform::set_signals() {
  install(SIGSEGV, on_fatal_signal);
  install(SIGXCPU, on_fatal_signal);
  // A write beyond the file-size limit then fails with EFBIG where it was made, and its
  // writer reports it and removes its unfinished file like any other failed write; a jump
  // out of the middle of a write would skip that clean-up.
  ::signal(SIGXFSZ, SIG_IGN);
  install(SIGBUS, on_fatal_signal);
  install(SIGFPE, on_fpe_signal);
  install(SIGABRT, on_abort_signal);
  install(SIGILL, on_illegal_signal);
  install(SIGSTKFLT, on_illegal_signal);
  install(SIGSYS, on_illegal_signal);
  if (log_router) log_router();
}

void platform::set_log_router(void (*router)()) { log_router = router; }

void Platform::_rpt_error_(int signal, const char*) {
  static constexpr const char trace_name[] = "Platform::_rpt_error_";
  ThreadRecord* record = thread_record(-1, trace_name);
  if (!record->recovery.armed) end_process(signal);
  record->recovery.signal = signal;
  // The recovery point did not save the mask: the signals the guard handles (keep in step with
  // set_signals), blocked while a handler runs (the signal itself, or every signal where a
  // tool's wrapper runs the handler), are unblocked here so that the next fault on this
  // thread is caught as well.
  sigset_t set;
  sigemptyset(&set);
  for (int guarded : {SIGSEGV, SIGXCPU, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGSTKFLT, SIGSYS, signal})
    sigaddset(&set, guarded);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  siglongjmp(record->recovery.env, signal);
}

void platform::detail::recover(ThreadRecord* record, const RecoveryPoint& saved, int lock_mark,
                               const char* name) {
  int signal = record->recovery.signal;
  record->recovery = saved;
  TraceStack* trace = record->trace;
  snprintf(trace->error_text(), TraceStack::error_limit, " %s SIGNAL %d Thread %d\n",
           handler_text(signal), signal, record->index);
  // The traceback of the faulting chain, taken before the stack is cut back.
  char origin[TraceStack::text_limit];
  snprintf(origin, sizeof origin, "%s", trace->traceback_string());
  release_abandoned_locks(record, lock_mark);
  report_error(trace, name);
  trace->cut_back(name);
  char message[TraceStack::error_limit];
  snprintf(message, sizeof message, "%s", trace->error_text());
  throw RTException(message, origin, stop_exec);
}

void Platform::glogfunc(const char*, int, const char* message) {
  const char* msg = message ? message : "";
  ThreadRecord* self = find_thread_record(-1);
  log_line("Bconsole=%p  Stdout=%p\n", static_cast<void*>(program_log_file()),
           static_cast<void*>(stdout));
  log_line("GLib error %s\n", msg);
  self->trace->traceback_print(program_log_file());
  RecordReadGuard guard;
  for (int i = 0; i < thread_count(); ++i) {  // used slots are 0..count-1
    ThreadRecord* r = record_at(i);
    if (!r) continue;
    log_line("Thread %d TLS @%p (%d) tb=%p\n", i, static_cast<void*>(r), r->index,
             static_cast<void*>(r->trace));
    r->trace->chain_print(program_log_file(), 5);
    if (r->log_file) fprintf(r->log_file, "GLib error %s Thread %d\n", msg, self->index);
    if (r->debug_file) fprintf(r->debug_file, "GLib error %s Thread %d\n", msg, self->index);
  }
}
