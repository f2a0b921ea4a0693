// The process-wide preferences record: the worker count, the default interpolation order, the
// AUTOMESH and output defaults, the editor's font and colours, the window placement, recent
// files, and the marks of one-time notices. It is read from "varnoke8.ini" in the user folder
// and written back whole. Job threads set the notice marks while parsing, so reading, parsing
// and writing take one process-wide lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "base/BString.h"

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
  static constexpr const char* file_name = "varnoke8.ini";
  static constexpr const char* backup_suffix = ".bak";
  static constexpr size_t recent_capacity = 20;
  // Error codes of parse: a syntax error; otherwise the code of a character the reader does
  // not know.
  static constexpr int syntax_error = 0xffff;

  // The ATAN2 notice was shown (the line "[ATAN2]").
  ConfigMark ATAN2;
  // The TRANSFERMESHTIME notice was shown (the line "[TRANSFERMESHTIME]").
  ConfigMark TRANSFERMESHTIME;
  // Reads the file once per process: later calls do nothing. A missing file keeps the
  // defaults; a corrupt one is reported, kept as "varnoke8.ini.bak" and rewritten from the
  // values read before the error.
  void read_config();
  // Writes the whole record to the file (through a temporary, so no reader ever sees half a
  // file); false when the file cannot be created.
  bool write_config();
  // Every scalar at its default, recent files emptied; the texts, font and colours kept.
  void reset();
  // Reads preferences text into the record: 0, or the error code (entries before the error
  // keep their values).
  int parse(const std::string& text);
  // The file's text for the record as it stands.
  std::string text() const;
  // Puts a path at the front of the recent files (an equal entry moves; the oldest beyond
  // the capacity drops).
  void push_recent(const std::string& file);
  ConfigMark marks_read;

  uint8_t read_ok = 0;
  uint8_t consolidate_output = 1;  // a job's files go to "<name>_output/"
  uint8_t remember_window = 1;
  uint8_t auto_load_mesh = 1;      // default of AUTOMESH
  uint8_t autotransfer = 1;        // a run that ended normally writes its restart file
  uint8_t auto_backup = 1;
  int32_t threads = 4;             // worker threads per job
  int32_t default_order = 3;       // default interpolation order, 1..3
  std::string path;                // the file's full path, once read or written
  std::string dir;                 // folder last used in file dialogs
  std::string edit_font_face;
  std::deque<std::string> recent_files;  // newest first
  int32_t edit_font[3] = {0, 0, 0};
  uint8_t has_edit_font = 0;
  uint8_t has_edit_colors = 0;
  uint8_t edit_colors[15] = {};
  int32_t window[4] = {0, 0, 0, 0};
  int32_t flags = 0;
};

// The one record of the process.
Config& config();
