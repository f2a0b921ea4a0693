// Per-thread record construction and release.
#include "base/ThreadRecord.h"

// Builds a thread's record and releases what other units attached to it, through hooks they
// install, so their types stay unknown here.
void (*ThreadRecord::delete_workspace)(ThreadWorkspace*) = nullptr;

namespace {
std::atomic<void (*)(ThreadRecord*)> work_release[ThreadRecord::work_slots];
}  // namespace

void ThreadRecord::set_work_release(int slot, void (*release)(ThreadRecord*)) {
  // A slot outside 0..3 is ignored without an error.
  if (slot >= 0 && slot < work_slots) work_release[slot].store(release);
}

void ThreadRecord::release_work() {
  // The hook receives the whole record and must clear its own slot, or a second call would release
  // it again.
  for (int slot = 0; slot < work_slots; ++slot)
    if (work[slot])
      if (auto release = work_release[slot].load()) release(this);
}

ThreadRecord::ThreadRecord(FILE* log, FILE* debug, TraceStack* stack, ThreadIndex slot)
    : index(slot), log_file(log), debug_file(debug), trace(stack),
      scratch_(new char[scratch_size]()) {}

// Work slots are not released here, so release_work has to run first.
ThreadRecord::~ThreadRecord() {
  if (workspace && delete_workspace) delete_workspace(workspace);
}
