// A system the engine solved, read from the file named by VARNOKE_SPLIT_SYSTEM (first line the
// row count; then per row its length and that many "column value" pairs), with the right side
// A e for a pseudo-random e. Benchmarks that need it are skipped when it does not read.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sparse/SparseMatrix.h"
#include "support/KrylovSystems.h"
#include "vector/DVector.h"

namespace bench_system {

struct System {
  SparseMatrix A;
  DVector b;
  std::string error;  // empty when the system read
};

inline void read(System& s) {
  const char* path = std::getenv("VARNOKE_SPLIT_SYSTEM");
  if (!path) {
    s.error = "VARNOKE_SPLIT_SYSTEM names no system file";
    return;
  }
  FILE* f = std::fopen(path, "r");
  if (!f) {
    s.error = std::string("cannot open ") + path;
    return;
  }
  int n = 0;
  bool ok = std::fscanf(f, "%d", &n) == 1 && n > 0;
  if (ok) {
    SparseMatrix grown(n, n);
    for (int i = 1; ok && i <= n; ++i) {
      int length = 0;
      ok = std::fscanf(f, "%d", &length) == 1 && length >= 0;
      for (int e = 1; ok && e <= length; ++e) {
        int column = 0;
        double value = 0;
        ok = std::fscanf(f, "%d %lf", &column, &value) == 2 && column >= 1 && column <= n;
        if (ok) grown.add_element(i, column, 0, value);
      }
      if (!ok) s.error = std::string(path) + ": bad row " + std::to_string(i);
    }
    if (ok) s.A.copy_rows(grown, 0, 0);
  } else {
    s.error = std::string(path) + ": no row count";
  }
  std::fclose(f);
  if (!ok) return;
  DVector exact;
  krylov_systems::pseudo_random(exact, s.A.nrows(), 5);
  s.A.mv(s.b, exact);
}

// The system of the file, read once.
inline System& once() {
  static System s;
  static const bool read_once = (read(s), true);
  (void)read_once;
  return s;
}

}  // namespace bench_system
