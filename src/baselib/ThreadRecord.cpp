// Per-thread record construction and release.
#include "ThreadRecord.h"

// Stays null until a deleter is installed.
void (*ThreadRecord::delete_workspace)(ThreadWorkspace*) = nullptr;

ThreadRecord::ThreadRecord(FILE* log, FILE* debug, TraceStack* stack, ThreadIndex slot)
    : index(slot), log_file(log), debug_file(debug), trace(stack),
      scratch_(new char[scratch_size]()) {}

// The workspace is released only through the hook, so the hook must be set before a record that
// has a workspace is destroyed.
ThreadRecord::~ThreadRecord() {
  if (workspace && delete_workspace) delete_workspace(workspace);
}
