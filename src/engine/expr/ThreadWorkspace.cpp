// Name lookups of the calling thread's workspace.
#include "expr/ThreadWorkspace.h"

#include "base/ThreadTable.h"
#include "text/BStringVector.h"
#include "text/BStringVector2.h"
#include "vector/NVector.h"

// Null when the calling thread has no workspace, which the lookups below check for.
ThreadWorkspace* ThreadWorkspace::current() { return find_thread_record(-1)->workspace; }

// Returns the previous workspace so that the caller can put it back; neither one is deleted here.
ThreadWorkspace* ThreadWorkspace::install(ThreadWorkspace* ws) {
  ThreadRecord* record = find_thread_record(-1);
  ThreadWorkspace* old = record->workspace;
  record->workspace = ws;
  return old;
}

namespace {
// Positions count from 1. The result points into the list, so it is valid only as long as the
// list's entry is.
const BString* entry(const BStringVector* list, int k) {
  if (!list || k < 1 || k > list->length()) return nullptr;
  return &(*list)[k];
}
}  // namespace

const BString* ThreadWorkspace::coord_name(int code) {
  ThreadWorkspace* ws = current();
  return ws ? entry(ws->coord_names, code) : nullptr;
}

const BString* ThreadWorkspace::var_name(int number) {
  ThreadWorkspace* ws = current();
  return ws ? entry(ws->var_names, number) : nullptr;
}

// Gives the position of the first match, or 0: for the numbers 7, 3, 9, looking up 3 gives 2.
int ThreadWorkspace::function_position(int number) {
  ThreadWorkspace* ws = current();
  if (!ws || !ws->function_numbers) return 0;
  const NVector& list = *ws->function_numbers;
  for (int i = 1; i <= list.length; ++i)
    if (list.data[i] == number) return i;
  return 0;
}
