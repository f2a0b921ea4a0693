// A scoped "Timing: <label> ms=<n>" line for the steady run's stages (initial values,
// mapping, assembly, residual, linear solve): written to the job thread's debug file when the
// run times itself, so a benchmark can break a whole run down by summing the lines by label.
#pragma once

#include <chrono>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "problem/PDEData.h"

class StageTiming {
 public:
  StageTiming(const PDEData& p, const char* label)
      : label_(label), on_(p.timing || global_data().timing), start_(std::chrono::steady_clock::now()) {}
  ~StageTiming() {
    if (!on_) return;
    ThreadRecord* r = find_thread_record(-1);
    if (!r || !r->debug_file) return;
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(r->debug_file, "Timing: %s ms=%.1f\n", label_, ms);
  }
  StageTiming(const StageTiming&) = delete;
  StageTiming& operator=(const StageTiming&) = delete;

 private:
  const char* label_;
  bool on_;
  std::chrono::steady_clock::time_point start_;
};
