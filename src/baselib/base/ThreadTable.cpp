// The thread table and the record lookups that every routine makes on entry.
#include "base/ThreadTable.h"

#include <pthread.h>
#include <sched.h>

#include "base/ProgramLog.h"

namespace thread_table_detail {
constinit thread_local ThreadRecord* own_record = nullptr;
std::atomic<bool> check_switch{false};
std::atomic<bool> unbound_switch{false};
}  // namespace thread_table_detail

using namespace thread_table_detail;

namespace {

std::atomic<uintptr_t> identities[max_threads];
std::atomic<ThreadRecord*> records[max_threads];
std::atomic<int> used_count{1};
// Diagnostics reading other threads' records now (RecordReadGuard).
std::atomic<int> record_readers{0};

// The slot this thread matched last; checked against the table before use.
thread_local int cached_slot = -1;

TraceStack& main_trace() {
  static TraceStack stack;
  return stack;
}

ThreadRecord& main_record() {
  static ThreadRecord record(stdout, stdout, &main_trace(), 0);
  return record;
}

// A thread the table does not know (a toolkit's or driver's thread) acts as slot 0, but on a
// record of its own so that it never races with the main thread on slot 0's trace stack.
ThreadRecord& foreign_record() {
  thread_local TraceStack stack;
  thread_local ThreadRecord record(stdout, stdout, &stack, 0);
  return record;
}

// Slot of the calling thread, -1 when it is not registered.
int lookup(int expected) {
  uintptr_t self = self_identity();
  int count = used_count.load(std::memory_order_acquire);
  if (expected >= 0 && expected < count &&
      identities[expected].load(std::memory_order_relaxed) == self)
    return expected;
  int c = cached_slot;
  if (c >= 0 && c < count && identities[c].load(std::memory_order_relaxed) == self) return c;
  for (int i = 0; i < count; ++i)
    if (identities[i].load(std::memory_order_relaxed) == self) {
      cached_slot = i;
      return i;
    }
  return -1;
}

ThreadRecord* record_of(int slot) {
  if (slot < 0) return &foreign_record();
  ThreadRecord* r = records[slot].load(std::memory_order_acquire);
  return r ? r : &foreign_record();
}

struct TableInit {
  TableInit() { init_thread_table(); }
};
// Slot 0 exists before any other static initialisation of the system.
__attribute__((init_priority(101))) TableInit table_init;

}  // namespace

uintptr_t self_identity() { return static_cast<uintptr_t>(pthread_self()); }

void init_thread_table() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int i = 1; i < max_threads; ++i) {
    identities[i].store(0);
    records[i].store(nullptr);
  }
  records[0].store(&main_record());
  identities[0].store(self_identity());
  used_count.store(1);
  own_record = &main_record();
}

ThreadIndex current_thread_index(int expected) {
  if (ThreadRecord* r = own_record) {
    ++r->lookups;
    return r->index;
  }
  int slot = lookup(expected);
  if (slot < 0) return 0;
  ++record_of(slot)->lookups;
  return static_cast<ThreadIndex>(slot);
}

ThreadRecord* find_thread_record(int expected) {
  if (ThreadRecord* r = own_record) {
    ++r->lookups;
    return r;
  }
  int slot = lookup(expected);
  ThreadRecord* r = record_of(slot);
  if (slot >= 0) ++r->lookups;
  return r;
}

ThreadRecord* get_thread_record(int index) {
  if (is_thread_owner(index)) {
    ThreadRecord* r = records[index].load(std::memory_order_acquire);
    if (r) return r;
  }
  return find_thread_record(-1);
}

ThreadRecord* record_at(int index) {
  if (index < 0 || index >= used_count.load()) return nullptr;
  return records[index].load(std::memory_order_acquire);
}

bool is_thread_owner(int index) {
  return index >= 0 && index < used_count.load() &&
         identities[index].load(std::memory_order_relaxed) == self_identity();
}

void check_gui_thread(const char* name) {
  if (lookup(gui_thread_index) == gui_thread_index) return;
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "Call %s from wrong thread!", name ? name : "");
  uncle(text);
}

ThreadRecord* thread_table_detail::thread_record_slow(int expected, const char* name) {
  int slot = lookup(expected);
  ThreadRecord* r = record_of(slot);
  if (slot >= 0) ++r->lookups;
  int index = slot < 0 ? 0 : slot;
  if (!check_switch.load(std::memory_order_relaxed) || index == expected ||
      (expected == -1 && !unbound_switch.load(std::memory_order_relaxed)))
    return r;
  log_thread_line(static_cast<ThreadIndex>(index), "Thread Mismatch was %d is %d(%d) in %s\n",
                  expected, index, static_cast<int>(identities[index].load()), name ? name : "");
  if (FILE* log = program_log_file()) r->trace->chain_print(log, 10);
  return r;
}

int thread_count() { return used_count.load(); }

uintptr_t slot_identity(int index) {
  return index >= 0 && index < max_threads ? identities[index].load() : 0;
}

void set_thread_checks(bool check, bool unbound) {
  check_switch.store(check);
  unbound_switch.store(unbound);
}

int take_thread_slot(FILE* log_file, FILE* debug_file, TraceStack* trace) {
  int count = used_count.load();
  int slot = -1;
  for (int i = 1; i < count; ++i)
    if (identities[i].load() == 0 && records[i].load() == nullptr) {
      slot = i;
      break;
    }
  if (slot < 0) {
    if (count >= max_threads) return -1;
    slot = count;
  }
  trace->set_owner(slot);
  records[slot].store(new ThreadRecord(log_file, debug_file, trace, static_cast<ThreadIndex>(slot)),
                      std::memory_order_release);
  identities[slot].store(thread_placeholder);
  if (slot == count) used_count.store(count + 1, std::memory_order_release);
  return slot;
}

void set_slot_identity(int index, uintptr_t identity) {
  if (index <= 0 || index >= max_threads) return;
  identities[index].store(identity);
  // The thread that makes its slot real is the slot's thread: remember its record.
  if (identity == self_identity()) own_record = records[index].load(std::memory_order_acquire);
}

RecordReadGuard::RecordReadGuard() { record_readers.fetch_add(1); }
RecordReadGuard::~RecordReadGuard() { record_readers.fetch_sub(1); }

void free_thread_slot(int index) {
  if (index <= 0 || index >= max_threads) return;  // slot 0 belongs to the program
  identities[index].store(0);
  ThreadRecord* r = records[index].exchange(nullptr);
  // A reader that found the record took its guard first (both are sequentially consistent):
  // wait until it has finished. The thread's trace stack is freed after this returns.
  while (record_readers.load() > 0) sched_yield();
  delete r;
}

void trace_all(FILE* file) {
  if (!file) return;
  RecordReadGuard guard;
  int count = used_count.load();
  fprintf(file, "\n\n TRACE_ALL(%d)\n\n", count);
  for (int i = 0; i < count; ++i) {
    ThreadRecord* r = records[i].load(std::memory_order_acquire);
    if (!r) continue;
    fprintf(file, "Thread %d\n", r->index);
    r->trace->traceback_print(file, 10);
    fprintf(file, "\n");
  }
  fflush(file);
}

void report_error(TraceStack* trace, const char* name) {
  const char* text = trace ? trace->error_text() : "";
  printf("Error in %s: %s\n", name ? name : "", text);
  log_line("Error in %s: %s\n", name ? name : "", text);
  trace_all(program_log_file());
}
