// The process-wide preferences record, as far as a job reads it when a problem is defined:
// the worker count, the default interpolation order and the AUTOMESH default. Holds its
// defaults until the preferences file is read into it.
#pragma once

#include <cstdint>

struct Config {
  int32_t threads = 4;         // worker threads per job
  int32_t default_order = 3;   // default interpolation order
  uint8_t auto_load_mesh = 1;  // default of AUTOMESH
  uint8_t consolidate_output = 1;  // a job's files go to "<name>_output/"
  uint8_t autotransfer = 1;        // a run that ended normally writes its restart file
};

// The one record of the process.
Config& config();
