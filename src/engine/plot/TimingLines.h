// "Timing: <what> ms=<n>" lines of the job's log, each the time since the record was made,
// written only when the mesh's problem has timing switched on.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "mesh/CoreMesh.h"
#include "problem/PDEData.h"

class TimingLines {
public:
  explicit TimingLines(const CoreMesh& mesh) : on_(mesh.problem && mesh.problem->timing) {}
  void line(const char* what) const {
    if (!on_) return;
    ThreadRecord* r = find_thread_record(-1);
    FILE* log = r ? r->log_file : nullptr;
    if (log) std::fprintf(log, "Timing: %s ms=%d\n", what, static_cast<int>(GlobalData::clock_ms() - start_));
  }

private:
  bool on_;
  uint32_t start_ = GlobalData::clock_ms();
};
