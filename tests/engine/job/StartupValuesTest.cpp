// The process-wide values of the engine units as a fresh process holds them, before any job
// ran: this binary runs nothing else first. One row per value; rows of values that are made
// by the programs' start-up call (the basis tables) run that call first, as the programs do.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dense/DColMatrix.h"
#include "draw/Palette.h"
#include "eval/Basis.h"
#include "expr/FuzzStep.h"
#include "mesh/BasisDescriptor.h"
#include "problem/TaskList.h"

namespace {

struct Row {
  const char* value;
  bool (*holds)();
};

bool basis_names(int order, const char* const (&names)[3]) {
  for (int dim = 1; dim <= 3; ++dim)
    if (std::strcmp(basis_lookup(dim, order).name, names[dim - 1]) != 0) return false;
  return true;
}

// Barycentric centre of the reference cell of each dimension: 1/(d+1) in each of its d+1
// coordinates, 0 beyond them.
bool centroid_rows() {
  for (int dim = 1; dim <= 3; ++dim)
    for (int k = 1; k <= 4; ++k) {
      const double want = k <= dim + 1 ? 1.0 / (dim + 1) : 0.0;
      if (Basis::centroids[dim].c[k] != want) return false;
    }
  return true;
}

const Row rows[] = {
    {"task queue empty with room for 100",
     [] { return task_list().count() == 0 && task_list().capacity() == 100; }},
    {"smoothed-step b bit-exact", [] { return fuzz_step().b == 0.32503565815499336; }},
    {"smoothed-step 1/b bit-exact", [] { return fuzz_step().inverse_b == 3.0765855219587928; }},
    {"work split across threads from 100 elements",
     [] { return DColMatrix::min_thread_length() == 100; }},
    {"order 1 bases line2 tri3 tet4", [] { return basis_names(1, {"line2", "tri3", "tet4"}); }},
    {"order 2 bases line3 tri6 tet10", [] { return basis_names(2, {"line3", "tri6", "tet10"}); }},
    {"palette built once, at its first use, with version 7",
     [] {
       Palette& p = process_palette();
       return &p == &process_palette() && p.index_base_version == 7 && p.colours.length > 0;
     }},
    {"reference centroids after the programs' start-up call",
     [] {
       Basis::init_tables();
       const bool ok = centroid_rows();
       Basis::free_tables();
       return ok;
     }},
};

TEST(StartupValues, EachUnitHoldsItsStartupValue) {
  for (const Row& r : rows) EXPECT_TRUE(r.holds()) << r.value;
}

}  // namespace
