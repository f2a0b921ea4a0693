// The process-wide preferences record, as far as a job reads it when a problem is defined:
// the worker count, the default interpolation order and the AUTOMESH default, and the marks of
// one-time notices the script front end sets. Holds its defaults until the preferences file
// ("varnoke8.ini" in the user folder) is read into it.
#pragma once

#include <atomic>
#include <cstdint>

// A yes/no mark that job threads parsing at the same time test and set at once; copies take
// the value.
struct ConfigMark {
  std::atomic<uint8_t> value{0};
  ConfigMark() = default;
  ConfigMark(const ConfigMark& other) : value(other.value.load()) {}
  ConfigMark& operator=(const ConfigMark& other) {
    value = other.value.load();
    return *this;
  }
};

struct Config {
  // The ATAN2 notice was shown (the bare "ATAN2" line of the preferences file).
  ConfigMark ATAN2;
  // The TRANSFERMESHTIME notice was shown (the line "[TRANSFERMESHTIME]").
  ConfigMark TRANSFERMESHTIME;
  // Reads the marks from the preferences file, once per process.
  void read_config();
  // Writes the marks into the preferences file, keeping its other lines; false when the file
  // cannot be written.
  bool write_config();
  ConfigMark marks_read;

  int32_t threads = 4;         // worker threads per job
  int32_t default_order = 3;   // default interpolation order
  uint8_t auto_load_mesh = 1;  // default of AUTOMESH
  uint8_t consolidate_output = 1;  // a job's files go to "<name>_output/"
  uint8_t autotransfer = 1;        // a run that ended normally writes its restart file
};

// The one record of the process.
Config& config();
