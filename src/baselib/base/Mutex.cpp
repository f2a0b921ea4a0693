// Mutex with owner diagnostics, and the scoped Locker.
#include "base/Mutex.h"

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"

Mutex::Mutex() = default;
Mutex::~Mutex() = default;

bool Mutex::lock(const char* name, int index) {
  count_.fetch_add(1);
  wxMutexError rc = lock_.Lock();
  if (rc != wxMUTEX_NO_ERROR) {
    count_.fetch_sub(1);  // the lock was not taken: the count must not stay raised
    char text[256];
    snprintf(text, sizeof text, "Lock %p (%s) returns error %d", static_cast<void*>(this),
             name ? name : "", static_cast<int>(rc));
    throw RTException(text, stop_exec);
  }
  owner_name_.store(name, std::memory_order_relaxed);
  owner_index_.store(index, std::memory_order_relaxed);
  return true;
}

bool Mutex::trylock(const char* name, int index) {
  ThreadRecord* record = get_thread_record(index);
  if (lock_.TryLock() != wxMUTEX_NO_ERROR) return false;
  count_.fetch_add(1);
  owner_name_.store(name, std::memory_order_relaxed);
  owner_index_.store(record->index, std::memory_order_relaxed);
  return true;
}

bool Mutex::unlock(const char*) {
  const char* owner = owner_name();
  int owner_idx = owner_index();
  // The count is lowered and the owner cleared while the lock is still held, so that no
  // later locker's owner fields can be wiped by this release. The owner is cleared even when
  // a locker waits: until it has the lock nobody holds it, and a thread that asks whether it
  // holds the lock must not read its own stale index.
  count_.fetch_sub(1);
  owner_name_.store(nullptr, std::memory_order_relaxed);
  owner_index_.store(-1, std::memory_order_relaxed);
  wxMutexError rc = lock_.Unlock();
  if (rc == wxMUTEX_NO_ERROR) return true;
  count_.fetch_add(1);
  owner_name_.store(owner, std::memory_order_relaxed);
  owner_index_.store(owner_idx, std::memory_order_relaxed);
  ThreadRecord* record = record_at(owner_idx < 0 ? 0 : owner_idx);
  if (!record) record = find_thread_record(-1);
  log_thread_line(static_cast<ThreadIndex>(owner_idx < 0 ? 0 : owner_idx),
                  "Unlock Mutex %p ERROR (%d).  Owner is %s tbtable->%p\n", static_cast<void*>(this),
                  static_cast<int>(rc), owner ? owner : "", static_cast<void*>(record->trace));
  if (FILE* log = program_log_file()) record->trace->chain_print(log, 10);
  return false;
}

void Mutex::report(FILE* file) {
  if (!file) return;
  fprintf(file, "[T %d] TryLock %p is ", owner_index(), static_cast<void*>(this));
  const char* owner = owner_name();
  if (lock_.TryLock() == wxMUTEX_NO_ERROR) {
    fprintf(file, "Free\n");
    lock_.Unlock();
  } else {
    fprintf(file, "Held by %s\n", owner ? owner : "");
  }
}

Locker::Locker(Mutex& mutex, const char* name, int index)
    : mutex_(mutex), record_(get_thread_record(index)) {
  mutex_.lock(name, index);
  if (record_->held_count < ThreadRecord::max_held_locks)
    record_->held_locks[record_->held_count] = &mutex_;
  ++record_->held_count;
}

Locker::~Locker() {
  // Lockers end in reverse order of construction, so this one is normally the last entry.
  int n = record_->held_count;
  for (int i = (n < ThreadRecord::max_held_locks ? n : ThreadRecord::max_held_locks) - 1; i >= 0; --i)
    if (record_->held_locks[i] == &mutex_) {
      for (int j = i; j + 1 < n && j + 1 < ThreadRecord::max_held_locks; ++j)
        record_->held_locks[j] = record_->held_locks[j + 1];
      break;
    }
  if (n > 0) record_->held_count = n - 1;
  mutex_.unlock(mutex_.owner_name());
}

void release_abandoned_locks(ThreadRecord* record, int mark) {
  int n = record->held_count;
  if (n > ThreadRecord::max_held_locks) n = ThreadRecord::max_held_locks;
  for (int i = n - 1; i >= mark; --i) {
    Mutex* m = record->held_locks[i];
    record->held_locks[i] = nullptr;
    if (m) m->unlock(m->owner_name());
  }
  record->held_count = mark < record->held_count ? mark : record->held_count;
}
