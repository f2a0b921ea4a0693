// System threads: slot registration, start, entry and wait.
#include "base/BThread.h"

#include <exception>

#include <wx/app.h>

#include "base/Mutex.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"

namespace {
Mutex& table_lock() {
  static Mutex lock;
  return lock;
}

// The toolkit's thread constructor locks a table that exists only while the base library is
// initialised (its application object lives exactly that long): check before it runs.
wxThreadKind joinable_after_toolkit_check() {
  if (!wxAppConsole::GetInstance()) throw RTException(BThread::toolkit_missing, stop_exec);
  return wxTHREAD_JOINABLE;
}
}  // namespace

BThread::BThread(FILE* log_file, FILE* debug_file) : wxThread(joinable_after_toolkit_check()) {
  {
    Locker hold(table_lock(), "Bthread", -1);
    trace_ = TraceStack::copy(*find_thread_record(-1)->trace);
    int slot = take_thread_slot(log_file, debug_file, trace_.get());
    if (slot >= 0) {
      index_ = static_cast<ThreadIndex>(slot);
      record_ = record_at(slot);
    }
  }
  // A thread without a slot would otherwise share, and at its end free, another's record.
  if (index_ < 0) throw RTException("Thread table full", stop_exec);
}

BThread::~BThread() {
  if (index_ <= 0) return;
  Locker hold(table_lock(), "~Bthread", index_);
  free_thread_slot(index_);
  record_ = nullptr;
}

int BThread::start() {
  wxThreadError rc = Create();
  if (rc != wxTHREAD_NO_ERROR) {
    log_thread_line(index_, "wx Create error %d\n", static_cast<int>(rc));
    return static_cast<int>(rc);
  }
  rc = Run();
  if (rc != wxTHREAD_NO_ERROR) {
    log_thread_line(index_, "wx Run error %d\n", static_cast<int>(rc));
    return static_cast<int>(rc);
  }
  return 0;
}

wxThread::ExitCode BThread::Entry() {
  set_slot_identity(index_, self_identity());
  platform::set_signals();
  // An exception escaping a thread would end the process: keep it in the record instead.
  try {
    run();
  } catch (const RTException& e) {
    record_->exception = e;
    e.report(record_->log_file, "BThread::Entry");
  } catch (const std::exception& e) {
    log_line("BThread::Entry Catches %s\n", e.what());
    record_->exception = RTException(e.what(), "BThread::Entry", stop_exec);
  }
  // Per-thread work records are freed on their own thread, where they were counted.
  try {
    record_->release_work();
  } catch (const RTException& e) {
    e.report(record_->log_file, "BThread::Entry");
  }
  return 0;
}

void BThread::wait() {
  if (index_ == gui_thread_index) throw RTException("Bthread Wait for GUI Thread!", stop_exec);
  Wait();
}
