// The preferences the engine reads and writes ("varnoke8.ini" in the user folder), as far as
// the script front end needs them: the mark that the ATAN2 notice was shown. Stand-in for the
// job subsystem's preferences record, which reads and writes the whole file.
#pragma once

#include <atomic>
#include <cstdint>

class Config {
public:
  // The ATAN2 notice was shown (the bare "ATAN2" line of the preferences file).
  std::atomic<uint8_t> ATAN2{0};
  // Reads the marks from the preferences file once.
  void read_config();
  // Writes the marks into the preferences file, keeping its other lines. False when the file
  // cannot be written.
  bool write_config();

private:
  std::atomic<uint8_t> read_{0};
};

// The process's one record.
Config& config();
