// Heap-report hooks.
#include "base/HeapReport.h"

#include "base/ProgramLog.h"
#include "base/TraceGuard.h"

int gHeapDump(FILE*, const char*) {
  TRACE_ROUTINE("gHeapDump");
  // When program_log_file gives null nothing is printed, and the result is 0 either way.
  if (FILE* log = program_log_file()) trace_record->trace->chain_print(log, 10);
  return 0;
}

int gHeapSummary(FILE*, const char*) { return 1; }
