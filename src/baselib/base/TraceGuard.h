// Scoped push and pop of a routine's name on the calling thread's trace stack.
// Usage, at the start of a routine:  TRACE_ROUTINE("CompMesh::fix_jumps1d");
// A normal exit with another name on top raises the stack error; an exit during
// unwinding only repairs the stack, since raising there would end the process.
#pragma once

#include <exception>

#include "base/ThreadTable.h"

class TraceGuard {
public:
  TraceGuard(ThreadRecord* record, const char* name) : trace_(record->trace), name_(name) {
    trace_->push(name);
  }
  ~TraceGuard() noexcept(false) {
    if (trace_->leave_if_top(name_)) return;
    // Raising from a destructor during unwinding would end the process: repair instead.
    if (std::uncaught_exceptions() > 0)
      trace_->leave_quietly(name_);
    else
      trace_->stack_error(name_);
  }
  TraceGuard(const TraceGuard&) = delete;
  TraceGuard& operator=(const TraceGuard&) = delete;

private:
  TraceStack* trace_;
  const char* name_;
};

// Defines `trace_name` (the routine's one literal) and `trace_record` (the caller's record,
// looked up with expected index -1) and pushes the name until the scope ends.
#define TRACE_ROUTINE(literal) TRACE_ROUTINE_AT(-1, literal)
// The same with the thread index the routine believes it runs on.
#define TRACE_ROUTINE_AT(expected, literal)                               \
  static constexpr const char trace_name[] = literal;                     \
  ThreadRecord* const trace_record = thread_record((expected), trace_name); \
  TraceGuard trace_guard(trace_record, trace_name)
