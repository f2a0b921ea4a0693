// Per-thread NURBS work record: creation on first use and release.
#include "NurbWork.h"

#include <memory>

#include "ThreadTable.h"

// Keeps one NURBS scratch object per thread record, built on first request, reused until released
// and built afresh after that.
void NurbWork::release() {
  sums.release();
  sums_d1.release();
  sums_d2.release();
  derivative1.release();
}

NurbWork& nurb_work(ThreadRecord* record) {
  void*& slot = record->work[nurb_work_slot];
  if (!slot) slot = std::make_unique<NurbWork>().release();
  return *static_cast<NurbWork*>(slot);
}

void release_nurb_work(ThreadRecord* record) {
  void*& slot = record->work[nurb_work_slot];
  if (!slot) return;
  std::unique_ptr<NurbWork> work(static_cast<NurbWork*>(slot));
  // Emptying the slot makes a second release return early instead of deleting twice.
  slot = nullptr;
  work->release();
}

void release_current_nurb_work() { release_nurb_work(find_thread_record(-1)); }
