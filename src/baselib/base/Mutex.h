// Locks that remember who holds them (routine name and thread index) and report misuse.
// Mutex guards whatever its owner documents; Locker holds one for a scope.
#pragma once

#include <atomic>
#include <cstdio>

#include <wx/thread.h>

#include "base/ThreadRecord.h"

class Mutex {
public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Waits for the lock; raises "Lock %p (%s) returns error %d" when the lock fails.
  bool lock(const char* name, int index);
  // Takes the lock only when it is free; false (and nothing changed) when it is held.
  bool trylock(const char* name, int index);
  // Releases the lock; a failed release is logged and reported as false.
  bool unlock(const char* name);
  // Writes "[T %d] TryLock %p is " and "Free" or "Held by <name>".
  void report(FILE* file);

  const char* owner_name() const { return owner_name_.load(std::memory_order_relaxed); }
  int owner_index() const { return owner_index_.load(std::memory_order_relaxed); }
  int count() const { return count_.load(); }

private:
  wxMutex lock_;
  std::atomic<const char*> owner_name_{nullptr};
  std::atomic<int> count_{0};
  std::atomic<int> owner_index_{-1};
};

// Holds a Mutex from construction to destruction.
class Locker {
public:
  Locker(Mutex& mutex, const char* name, int index);
  ~Locker();
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;

private:
  Mutex& mutex_;
  ThreadRecord* record_;
};

// Releases the locks that a thread took through Lockers after position mark of its
// held-lock list; a signal recovery calls it for the region it abandoned.
void release_abandoned_locks(ThreadRecord* record, int mark);
