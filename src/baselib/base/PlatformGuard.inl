// Recovery-point guard of platform::guarded; included by Platform.h only.
#pragma once

#include <csetjmp>

#include "base/ThreadTable.h"

namespace platform::detail {
// After a fatal signal jumped back: reports, restores the outer recovery point, releases
// the abandoned locks, cuts the trace stack back to name and raises the RTException.
[[noreturn]] void recover(ThreadRecord* record, const RecoveryPoint& saved, int lock_mark,
                          const char* name);
}  // namespace platform::detail

template <class Body>
void platform::guarded(const char* name, Body&& body) {
  ThreadRecord* const record = find_thread_record(-1);
  const RecoveryPoint saved = record->recovery;
  const int lock_mark = record->held_count;
  // The signal mask is not saved: saving it costs a system call on every entry, and regions
  // are entered per evaluated expression. The handler unblocks its signal before it jumps,
  // which leaves the mask as it was here.
  if (sigsetjmp(record->recovery.env, 0) == 0) {
    record->recovery.armed = true;
    try {
      body();
    } catch (...) {
      record->recovery = saved;
      throw;
    }
    record->recovery = saved;
  } else {
    detail::recover(record, saved, lock_mark, name);
  }
}
