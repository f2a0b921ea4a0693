// The leg-ring record and the split-nest stack.
#include "mesh/CellEnvironment.h"

#include "base/ThreadTable.h"
#include "problem/FrontEnd.h"

// Empties and prints leg-ring records and hands them out from a fixed stack, so that nested splits
// each work in their own record. Each push must be matched by a pop, which SplitNestGuard does.
void CellEnvironment::empty() {
  kcells.length = lcells.length = llegs.length = 0;
  leftnab.length = rightnab.length = kflags.length = lflags.length = 0;
}

void CellEnvironment::print(FILE* file, const char* title) const {
  if (!file) return;
  fprintf(file, "CellEnvironment %p %s axis leg=%d\n", static_cast<const void*>(this), title ? title : "", axis_leg);
  const LVector* rows[7] = {&kcells, &lcells, &llegs, &leftnab, &rightnab, &kflags, &lflags};
  const char* labels[7] = {"kcells", "lcells", "llegs", "leftnab", "rightnab", "kflags", "lflags"};
  for (int i = 0; i < 7; ++i) rows[i]->print_labelled(file, labels[i], 7, 20);
}

CellEnvironment& SplitNest::push(int axis_leg) {
  if (depth >= limit) {
    if (FILE* file = find_thread_record(-1)->log_file)
      fprintf(file, overflow_line, depth, static_cast<const void*>(this), limit);
    Exec_Error(overflow);
  }
  CellEnvironment& e = records[++depth];
  // Records are reused and pop leaves their contents, so the previous user's entries are dropped
  // here.
  e.empty();
  e.axis_leg = axis_leg;
  return e;
}
