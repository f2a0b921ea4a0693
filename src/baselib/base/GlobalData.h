// The one process-wide settings record of both programs: command-line switches, fixed
// numbers, default file-name parts, identity and version texts, the -param definitions, the
// millisecond clock and the duration formats. Filled by the program's start-up, read by all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/BString.h"

class GlobalData {
public:
  GlobalData();
  GlobalData(const GlobalData&) = delete;
  GlobalData& operator=(const GlobalData&) = delete;

  // Switches (bytes, 0 or 1).
  uint8_t dxf_mode = 0;        // -D: a missing name gets ".dxf"
  uint8_t quit_when_done = 0;  // -X, -Q, -S: a finished job closes; the program ends with the last
  uint8_t file_named = 0;      // a file name was given
  uint8_t run_on_start = 0;    // run the named script at start-up
  uint8_t view_mode = 0;       // open the named file as a plot-file view
  uint8_t stop_batch = 0;      // stop-batch request (main thread writes, job threads read)
  uint8_t running = 0;         // the main loop's running flag
  uint8_t minimized = 0;       // -M, -Q, -S
  uint8_t no_mesh_autoload = 0;  // -N, -NM
  uint8_t no_consolidate = 0;    // -NC
  uint8_t parse_only = 0;        // -P
  // No-run mode: scripts are parsed, table and transfer files are not read.
  uint8_t no_run = 0;
  uint8_t quiet = 0;             // -S: prompts never wait for the user
  uint8_t invalid_switch = 0;    // the command line held a switch outside the table
  uint16_t major_version = 8;
  int16_t pg_version = 0;  // the digit after ".pg" in a plot-file name
  int32_t tab_width = 0;   // -U<n>
  int32_t fault_rate = 0;  // -B<hex>
  int32_t side_panel_width = 180;
  int32_t threads = 0;     // -T<n>: thread count stored in the preferences at start-up
  int32_t thread_cap = 24;
  double epsilon = 0;      // 2^-52, found at construction
  const char* initialmesh_suffix = "_initialmesh.xfr";
  const char* restart_suffix = "_restart.xfr";
  const char* output_folder = "_output/";
  const char* os_version = nullptr;
  void* main_window = nullptr;
  void* notebook = nullptr;
  void* about = nullptr;
  void* config = nullptr;
  std::vector<BString> param_defs;   // "-param" words: name=value
  std::vector<BString> param_names;  // their names (text before the first "=")
  BString product_name, build_stamp, version, version_line, name_version, version_stamp,
      version_copy, tagline, help_file;
  BString maker, rights, web_address, telephone, company, street, city, order_mail;
  BString script_ext, dxf_ext, log_suffix, pg5_ext, pg6_ext, pg7_ext, pg8_ext;
  BString exe_dir, user_dir;

  // Process-wide switches outside the record, set by the command line.
  uint8_t flush_log = 0;      // -F
  uint8_t timing = 0;         // -TM
  int32_t rdebug = 0;         // -RD, -RDB<d>
  uint8_t thread_check = 0;   // -TX (1), -TXX (2)

  // Parses the command line (console form: byte-string words) into the switches; returns the
  // length of the file name, which goes to file. Unknown switches show "Invalid Switch" and
  // set invalid_switch; parsing goes on, and the start-up then runs no job.
  uint16_t get_params(BString& file, int argc, char** argv);
  // Desktop form: wide words, converted by the current locale; the console's presets (run,
  // quit when done, minimized) are not applied.
  uint16_t get_params(BString& file, int argc, wchar_t** argv);

  // Heap diagnostics (bodies with the program): the summary and dump through the front-end
  // thread; heapcheck raises RTException 255 after "Heap Error".
  bool heapsummary(FILE* file, const char* label);
  void heapdump(FILE* file, const char* label, bool flag);
  bool heapcheck(FILE* file, const char* label);

  // The switch table itself, shared by both forms.
  uint16_t parse_words(BString& file, int argc, char** argv);

  // Current local wall-clock time in milliseconds, low 32 bits; differences are taken modulo 2^32.
  static uint32_t clock_ms();
  // clock - mark modulo 2^32; the clock itself when the mark is 0.
  static uint32_t elapsed_ms(uint32_t mark);
  // "%d:%02d" (minutes, seconds) under one hour, "%d:%02d:%02d" from one hour on.
  static int format_time(char* buffer, size_t size, uint32_t ms);
  // "%5d:%02d" (minutes, seconds) under one hour, "%2d:%02d:%02d" from one hour on; returns the
  // length.
  static int format_elapsed(char* buffer, size_t size, uint32_t ms);
  // "%d:%02d.%03d" under one hour, "%d:%02d:%02d.%03d" from one hour on; returns the length.
  static int format_elapsed_ms(char* buffer, size_t size, uint32_t ms);
  // The same text assigned to a BString.
  static void format_elapsed_ms(BString& text, uint32_t ms);
};

// The one record of the process, built before main.
GlobalData& global_data();
