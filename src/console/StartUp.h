// The start-up and shut-down steps both programs take in the same order: the user folder,
// the main log and the program log, the main thread's workspace, the preferences record, the
// folders, signals and numeric tables, and after the command line the settings it changes.
#pragma once

#include <cstdio>

#include "base/BString.h"
#include "job/PDEThread.h"

namespace StartUp {

inline constexpr const char* user_folder = "Varnoke8user";
inline constexpr const char* main_log_name = "Varnoke8_debug";
inline constexpr const char* program_log_name = "Q8console_debug";
inline constexpr long stack_bytes = 8388608;

// User folder, logs, workspace, preferences pointer, folders, palette, signals and tables.
void open();
// The preferences file, then what the command line sets over it (threads, consolidation,
// thread checks, the refinement debug level) and the stack limit.
void apply_settings();
// The main log (standard output when it could not be opened).
FILE* main_log();
// Closes the program log and the main log; standard output serves afterwards.
void close_logs();
// file as given, or in the working folder when it names no folder.
BString full_path(const BString& file);
// What the command line and the preferences give a job (both programs; the console marks its
// own as console jobs).
JobOptions job_options();
// extension equals wanted by length, then ignoring case.
bool same_extension(const BString& extension, const BString& wanted);

}  // namespace StartUp
