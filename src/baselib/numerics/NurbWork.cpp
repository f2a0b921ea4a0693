// Per-thread NURBS work record: creation on first use and release.
#include "numerics/NurbWork.h"

#include "base/ThreadTable.h"
#include "base/ThreadWorkRecord.h"

using NurbWorkSlot = ThreadWorkRecord<NurbWork, nurb_work_slot>;

void NurbWork::release() {
  sums.release();
  sums_d1.release();
  sums_d2.release();
  derivative1.release();
}

NurbWork& nurb_work(ThreadRecord* record) { return NurbWorkSlot::get(record); }

void release_nurb_work(ThreadRecord* record) { NurbWorkSlot::release(record); }

// Looks up the record with the same find_thread_record(-1) call that the rational evaluation makes
// before taking its scratch, so the vectors dropped here are the ones rinterp filled.
void release_current_nurb_work() { release_nurb_work(find_thread_record(-1)); }
