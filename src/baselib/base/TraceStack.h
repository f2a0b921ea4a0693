// Per-thread stack of routine names: the live call chain that every traceback shows.
// Names are compared by address: each routine passes one static literal.
// The stack grows downward: top runs from count-1 toward 0; top == count means empty.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

class TraceStack {
public:
  static constexpr int grow_step = 64;
  static constexpr int max_entries = 8192;
  static constexpr int text_limit = 1024;
  static constexpr int line_limit = 80;
  static constexpr int error_limit = 120;

  TraceStack();
  ~TraceStack();
  // A new stack holding a copy of all of other's entries, owner 0.
  static std::unique_ptr<TraceStack> copy(const TraceStack& other);
  TraceStack(const TraceStack&) = delete;
  TraceStack& operator=(const TraceStack&) = delete;

  // Only the owning thread pushes and pops. Every change is one write section of a sequence
  // lock, so that another thread's dump (build_chain, build_traceback and the prints) reads
  // a consistent snapshot; arrays replaced by growth are kept until destruction, so such a
  // reader never reads freed entries. Both cost the owner two plain stores per change.

  // Pushes a routine's name; grows by 64 entries when full.
  void push(const char* name) {
    const int t = top_.load(std::memory_order_relaxed);
    if (t == 0) {
      grow(name);
      return;
    }
    begin_write();
    entries()[t - 1].store(name, std::memory_order_release);
    top_.store(t - 1, std::memory_order_release);
    end_write();
  }
  // Pops name; a different name on top is a stack error (raised, stack unchanged).
  void leave(const char* name) {
    if (!leave_if_top(name)) stack_error(name);
  }
  // Pops name when it is on top; false (nothing changed) otherwise.
  bool leave_if_top(const char* name) {
    const int t = top_.load(std::memory_order_relaxed);
    if (t < count() && entries()[t].load(std::memory_order_relaxed) == name) {
      begin_write();
      top_.store(t + 1, std::memory_order_release);
      end_write();
      return true;
    }
    return false;
  }
  // Pops name without raising, for exits during unwinding; false on a mismatch
  // (which is then cut back to name when name is found below the top).
  bool leave_quietly(const char* name) noexcept;

  // Pops entries until name is on top or the stack is empty.
  void cut_back(const char* name);
  // The entry i places below the top (0 = top), null past the bottom (owner's view).
  const char* entry(int i) const;
  // The same, "(null)" past the bottom.
  const char* entry_text(int i) const;

  int depth() const { return count() - top(); }
  int top() const { return top_.load(std::memory_order_relaxed); }
  int count() const { return count_.load(std::memory_order_relaxed); }
  int owner() const { return owner_; }
  void set_owner(int index) { owner_ = index; }

  // Chain "<-%s " of the top n names on one line, into the stack's text.
  const char* chain_text(int n);
  // Folded traceback "-----Called from %s\n" / "(%3d)Called from %s\n", at most n+1 lines,
  // into the stack's text.
  const char* traceback_text(int n);
  const char* traceback_string() { return traceback_text(10); }
  // The same texts into a caller's buffer of text_limit characters, from a consistent
  // snapshot: diagnostics may use them on another thread's stack while it changes (then
  // of its top 256 entries only).
  void build_chain(char* out, int n) const;
  void build_traceback(char* out, int n) const;
  // The chain and a newline; nothing when file is null.
  void chain_print(FILE* file, int n) const;
  // The traceback then "Table %p\n"; nothing when file is null.
  void traceback_print(FILE* file, int n = 10) const;

  // Description of the last fatal signal on this thread.
  char* error_text() { return error_; }
  const char* error_text() const { return error_; }

  // Raises "TRACEBACK OVERFLOW." past 8192 entries; otherwise grows by 64 entries, pushes
  // name and returns the new top (63).
  int grow(const char* name);
  // Raises the "STACK ERROR LEAVING ..." text through uncle.
  [[noreturn]] void stack_error(const char* name);

private:
  using Entry = std::atomic<const char*>;

  Entry* entries() const { return entries_.load(std::memory_order_relaxed); }
  // The owner's write section: the sequence is odd while the stack changes. The stores
  // inside are release stores and a reader's loads acquire loads, so that a reader that saw
  // one of them also sees the odd sequence (no fences: ThreadSanitizer does not model them).
  void begin_write() {
    sequence_.store(sequence_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  void end_write() {
    sequence_.store(sequence_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }
  // Entries a dump copies from the top of a stack that changes while it is read.
  static constexpr int snapshot_entries = 256;
  // What a dump reads: entries top..size-1 of the live array or of a copy; any: the stack
  // has ever held an entry.
  struct View {
    const Entry* live;
    const char* const* copy;
    int top;
    int size;
    bool any;
    const char* at(int i) const { return copy ? copy[i] : live[i].load(std::memory_order_acquire); }
  };
  // Calls read with one state of the stack: in place when the stack did not change while
  // it was read, else with a copy of its top snapshot_entries entries taken while it held
  // still.
  template <class Read>
  void read_snapshot(Read&& read) const;

  // An entries array with its size: a reader takes both in one load, so that an index it
  // checks against the size stays inside the array it reads.
  struct Block {
    int size = 0;
    std::unique_ptr<Entry[]> slots;
  };

  // The owner's view (entries_ and count_ describe block_).
  std::atomic<Entry*> entries_{nullptr};
  std::atomic<int> top_{0};
  std::atomic<int> count_{0};
  std::atomic<const Block*> block_{nullptr};
  std::atomic<unsigned> sequence_{0};
  // The current block and those it replaced (a reader may still be in one).
  std::vector<std::unique_ptr<Block>> blocks_;
  std::unique_ptr<char[]> text_;
  int owner_ = 0;
  char error_[error_limit] = {};
};

// Free-function forms of the stack texts, as the rest of the system calls them.
inline const char* trace_chain_text(TraceStack* t, int n) { return t->chain_text(n); }
inline void trace_chain_print(TraceStack* t, FILE* file, int n) { t->chain_print(file, n); }
inline const char* traceback_text(TraceStack* t, int n) { return t->traceback_text(n); }
inline const char* traceback_string(TraceStack* t) { return t->traceback_string(); }
inline void traceback_print(TraceStack* t, FILE* file, int n = 10) { t->traceback_print(file, n); }
inline void trace_leave(TraceStack* t, const char* name) { t->leave(name); }
inline int trace_grow(TraceStack* t, const char* name) { return t->grow(name); }
[[noreturn]] inline void trace_stack_error(TraceStack* t, const char* name) { t->stack_error(name); }
