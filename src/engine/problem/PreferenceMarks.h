// Marks kept in the preferences file ("varnoke8.ini" in the user folder) that the script
// front end reads and sets: that the ATAN2 notice was shown. Stand-in until the job's
// preferences record (job/Config) reads and writes the whole file.
#pragma once

#include <atomic>
#include <cstdint>

class PreferenceMarks {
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
PreferenceMarks& preference_marks();
