// Heap-report hooks of the front end's heap services: the dump writes the caller's routine
// chain, the summary has nothing to report.
#pragma once

#include <cstdio>

// Pushes "gHeapDump" and writes the calling thread's ten innermost routine names to the
// program log; file and label are not used. Returns 0.
int gHeapDump(FILE* file, const char* label);
// Writes nothing and returns 1; file and label are not used.
int gHeapSummary(FILE* file, const char* label);
