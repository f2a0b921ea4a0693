// Per-thread stack of routine names: the live call chain that every traceback shows.
// Names are compared by address: each routine passes one static literal.
// The stack grows downward: top runs from count-1 toward 0; top == count means empty.
#pragma once

#include <cstdio>
#include <memory>

class TraceStack {
public:
  static constexpr int grow_step = 64;
  static constexpr int max_entries = 8192;
  static constexpr int text_limit = 1024;
  static constexpr int line_limit = 80;
  static constexpr int error_limit = 120;

  TraceStack();
  // A new stack holding a copy of all of other's entries, owner 0.
  static std::unique_ptr<TraceStack> copy(const TraceStack& other);
  TraceStack(const TraceStack&) = delete;
  TraceStack& operator=(const TraceStack&) = delete;

  // Pushes a routine's name; grows by 64 entries when full.
  void push(const char* name) {
    if (top_ > 0)
      entries_[--top_] = name;
    else
      entries_[grow(name)] = name;
  }
  // Pops name; a different name on top is a stack error (raised, stack unchanged).
  void leave(const char* name) {
    if (top_ < count_ && entries_[top_] == name)
      ++top_;
    else
      stack_error(name);
  }
  // Pops name when it is on top; false (nothing changed) otherwise.
  bool leave_if_top(const char* name) {
    if (top_ < count_ && entries_[top_] == name) {
      ++top_;
      return true;
    }
    return false;
  }
  // Pops name without raising, for exits during unwinding; false on a mismatch
  // (which is then cut back to name when name is found below the top).
  bool leave_quietly(const char* name) noexcept;

  // Pops entries until name is on top or the stack is empty.
  void cut_back(const char* name);
  // The entry i places below the top (0 = top), null past the bottom.
  const char* entry(int i) const;
  // The same, "(null)" past the bottom.
  const char* entry_text(int i) const;

  int depth() const { return count_ - top_; }
  int top() const { return top_; }
  int count() const { return count_; }
  int owner() const { return owner_; }
  void set_owner(int index) { owner_ = index; }

  // Chain "<-%s " of the top n names on one line, into the stack's text.
  const char* chain_text(int n);
  // Folded traceback "-----Called from %s\n" / "(%3d)Called from %s\n", at most n+1 lines,
  // into the stack's text.
  const char* traceback_text(int n);
  const char* traceback_string() { return traceback_text(10); }
  // The same texts into a caller's buffer of text_limit characters. These only read the
  // stack, so diagnostics may use them on another thread's stack.
  void build_chain(char* out, int n) const;
  void build_traceback(char* out, int n) const;
  // The chain and a newline; nothing when file is null.
  void chain_print(FILE* file, int n) const;
  // The traceback then "Table %p\n"; nothing when file is null.
  void traceback_print(FILE* file, int n = 10) const;

  // Description of the last fatal signal on this thread.
  char* error_text() { return error_; }
  const char* error_text() const { return error_; }

  // Raises "TRACEBACK OVERFLOW." past 8192 entries; returns the new top (63).
  int grow(const char* name);
  // Raises the "STACK ERROR LEAVING ..." text through uncle.
  [[noreturn]] void stack_error(const char* name);

private:
  std::unique_ptr<const char*[]> entries_;
  int top_ = 0;
  int count_ = 0;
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
