// The restart file a normal run leaves at its end: the final mesh and the value of every
// variable in the transfer format, which a later run's RESTART statement reads back.
#include <cstdio>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "plot/DataExport.h"
#include "problem/PDEData.h"

namespace {
constexpr const char* not_written_format = "Restart file %s not written: %s\n";
}

void DataExport::write_restart(PDEData* problem, const char* path) {
  TraceGuard trace(find_thread_record(-1), "DataExport::write_restart");
  if (!problem || !path) return;
  DataExport out(kind_restart, problem);
  out.file_spec.assign_text(path);
  try {
    out.restart_export(problem->evaluator);
  } catch (const RTException& e) {
    // The run itself ended normally: a restart file that cannot be written is reported,
    // and the earlier file (if any) stays as it was.
    char text[1200];
    std::snprintf(text, sizeof text, not_written_format, path, e.message() ? e.message() : "");
    if (problem->job_log) {
      problem->job_log(text);
    } else if (FILE* log = find_thread_record(-1)->log_file) {
      std::fputs(text, log);
    }
  }
}
