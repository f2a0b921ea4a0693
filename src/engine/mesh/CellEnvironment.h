// The ring of tetrahedra around one leg, gathered for a split, a merge or a leg removal, and
// the small per-mesh stack of such records that nested splits take them from.
#pragma once

#include <cstdio>

#include "vector/LVector.h"

// One work record: the cells around a leg in ring order with their local data.
struct CellEnvironment {
  int axis_leg = 0;  // the leg being split or examined
  LVector kcells{"kcells"};      // ring cells; a 0 entry separates two open chains
  LVector lcells{"lcells"};      // per entry: the new cell of a split, or the partner of a merge
  LVector llegs{"llegs"};        // per entry: the local number (1..6) of the axis leg
  LVector leftnab{"leftnab"};    // per entry: the local face on the cell's left of the leg
  LVector rightnab{"rightnab"};  // per entry: the local face on its right
  LVector kflags{"kflags"}, lflags{"lflags"};  // per entry flags for other users

  // Empties the seven vectors (their storage stays).
  void empty();
  void print(FILE* file, const char* title) const;
};

// The split-nest stack: 21 records, record 0 never handed out, so at most twenty nest.
class SplitNest {
public:
  static constexpr int limit = 20;  // NESTLIMIT
  int depth = 0;
  CellEnvironment records[limit + 1];

  // The next free record, emptied, with its axis leg set; the 21st request logs the depth
  // line and raises an internal error.
  CellEnvironment& push(int axis_leg);
  void pop() {
    if (depth > 0) --depth;
  }

  static constexpr const char* overflow = "SplitNest Overflow";
  static constexpr const char* overflow_line = "splitnest=%d splitstack=%p NESTLIMIT=%d\n";
};

// Takes a record on construction and gives it back on every way out.
class SplitNestGuard {
public:
  SplitNestGuard(SplitNest& nest, int axis_leg) : nest_(nest), record_(nest.push(axis_leg)) {}
  ~SplitNestGuard() { nest_.pop(); }
  SplitNestGuard(const SplitNestGuard&) = delete;
  SplitNestGuard& operator=(const SplitNestGuard&) = delete;
  CellEnvironment& record() { return record_; }

private:
  SplitNest& nest_;
  CellEnvironment& record_;
};
