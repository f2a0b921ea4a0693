// Process-wide table of at most 255 threads; slot 0 is the main (GUI) thread.
// Lookups compare the caller's system identity with the slot identities, without a lock:
// a slot's identity only goes 0 -> placeholder -> real identity -> 0.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/ThreadRecord.h"

constexpr int max_threads = 255;
constexpr uintptr_t thread_placeholder = 0xDEADBEEF;
constexpr ThreadIndex gui_thread_index = 0;

// Registers the main thread in slot 0; runs once at program start (again is harmless).
void init_thread_table();
// The caller's index (0 when the caller is not registered); counts one lookup.
ThreadIndex current_thread_index(int expected);
// The caller's record (the main thread's when not registered); counts one lookup.
ThreadRecord* find_thread_record(int expected);
// The slot's record when the caller is that slot's thread, else find_thread_record(-1).
ThreadRecord* get_thread_record(int index);
// The record of a used slot, null otherwise.
ThreadRecord* record_at(int index);
// True when index is a used slot whose identity is the caller's.
bool is_thread_owner(int index);
// Raises "Call %s from wrong thread!" unless the caller is the GUI thread.
void check_gui_thread(const char* name);
// The lookup every routine makes on entry; reports (never raises) thread mismatches.
inline ThreadRecord* thread_record(int expected, const char* name);

// Number of slots ever used (slots 0..count-1).
int thread_count();
// System identity stored in a slot (0 free, placeholder until the thread starts).
uintptr_t slot_identity(int index);
// The calling thread's system identity.
uintptr_t self_identity();

// Mismatch reporting switches (command-line X / XX, debug switch THREADREPORT).
void set_thread_checks(bool check, bool unbound);

// Slot management for BThread, called under the thread table lock.
// take_thread_slot returns -1 when the table is full.
int take_thread_slot(FILE* log_file, FILE* debug_file, TraceStack* trace);
void set_slot_identity(int index, uintptr_t identity);
void free_thread_slot(int index);

// Held while a diagnostic reads other threads' records (record_at): a slot freed meanwhile
// waits in free_thread_slot until every holder is gone, so the record and the trace stack
// its thread owns stay alive while they are read. Hold it only briefly.
class RecordReadGuard {
public:
  RecordReadGuard();
  ~RecordReadGuard();
  RecordReadGuard(const RecordReadGuard&) = delete;
  RecordReadGuard& operator=(const RecordReadGuard&) = delete;
};

// Writes "\n\n TRACE_ALL(%d)\n\n" and every registered thread's traceback to file, each from a
// consistent snapshot of its stack.
void trace_all(FILE* file);
// "Error in %s: %s\n" with name and the stack's error text, then trace_all to the program log.
void report_error(TraceStack* trace, const char* name);

namespace thread_table_detail {
// The calling thread's own record once it is known (main thread at start-up, a BThread
// when it starts); null for threads the table does not know.
// constinit: no dynamic initialisation, so access is a plain thread-local load (no wrapper call).
extern thread_local constinit ThreadRecord* own_record;
extern std::atomic<bool> check_switch;
extern std::atomic<bool> unbound_switch;
ThreadRecord* thread_record_slow(int expected, const char* name);
}  // namespace thread_table_detail

// Fast path: a registered thread with no mismatch to report is one load and one increment.
inline ThreadRecord* thread_record(int expected, const char* name) {
  using namespace thread_table_detail;
  ThreadRecord* r = own_record;
  if (r && (!check_switch.load(std::memory_order_relaxed) || expected == r->index ||
            (expected == -1 && !unbound_switch.load(std::memory_order_relaxed)))) {
    ++r->lookups;
    return r;
  }
  return thread_record_slow(expected, name);
}
