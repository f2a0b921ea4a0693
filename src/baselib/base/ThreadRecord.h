// Per-thread record: index, own log files, scratch text, trace stack, memory tally,
// work slots, exception slot and the recovery point that fatal signals jump to.
// Each record is touched only by its own thread, apart from diagnostics.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <atomic>
#include <cstdio>
#include <memory>

#include "base/RTException.h"
#include "base/TraceStack.h"

using ThreadIndex = int16_t;

class ThreadWorkspace;  // evaluation workspace of the numeric evaluation code
class Mutex;

// Jump target of fatal signals on one thread; armed by a guarded region.
struct RecoveryPoint {
  sigjmp_buf env;
  bool armed = false;
  volatile int signal = 0;  // the signal that jumped here
};

class ThreadRecord {
public:
  static constexpr int scratch_size = 1024;
  static constexpr int work_slots = 4;
  static constexpr int max_held_locks = 32;

  ThreadRecord(FILE* log_file, FILE* debug_file, TraceStack* trace, ThreadIndex index);
  ~ThreadRecord();
  ThreadRecord(const ThreadRecord&) = delete;
  ThreadRecord& operator=(const ThreadRecord&) = delete;

  ThreadIndex index;
  FILE* log_file;
  FILE* debug_file;
  char* scratch() { return scratch_.get(); }
  TraceStack* trace;  // owned by whoever owns the slot (the thread object or the program)
  // Bytes of the storage this thread owns; atomic, since a vector owned by this thread may
  // grow or be freed on another (rows of a matrix loaded by many workers).
  std::atomic<int64_t> bytes_in_use{0};
  int64_t lookups = 0;
  ThreadWorkspace* workspace = nullptr;  // owned once set; deleted by its own unit's hook
  void* work[work_slots] = {};
  RTException exception;
  RecoveryPoint recovery;

  // Locks taken through a Locker on this thread, so that a signal recovery can release
  // the ones its guarded region abandoned.
  Mutex* held_locks[max_held_locks] = {};
  int held_count = 0;

  // Deleter of the workspace, installed by the unit that owns the workspace type.
  static void (*delete_workspace)(ThreadWorkspace*);

  // Release hook of each work slot, installed by the unit whose record the slot holds.
  static void set_work_release(int slot, void (*release)(ThreadRecord*));
  // Releases the records still held in the work slots; a thread calls it when it ends.
  void release_work();

private:
  std::unique_ptr<char[]> scratch_;
};
