// The start-up steps shared by the console and the desktop program.
#include "StartUp.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "base/FileLock.h"
#include "base/GlobalData.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "draw/Palette.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "expr/ThreadWorkspace.h"
#include "job/Config.h"
#include "problem/GlobalSettings.h"

namespace {

FILE* main_log_file = nullptr;

// Opens folder + stem + ".txt" for writing, truncated. The file is locked while the program
// runs; when another run holds it, this run writes folder + stem + "_<pid>.txt" instead, so
// concurrent runs never write into one file. Null when neither can be opened.
FILE* open_private_log(const std::string& folder, const char* stem) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    char tail[64] = ".txt";
    if (attempt == 1) snprintf(tail, sizeof tail, "_%ld.txt", static_cast<long>(getpid()));
    std::string path = folder;
    path.append(stem).append(tail);
    const int fd = lock_file(path.c_str());
    if (fd == lock_unopenable) return nullptr;
    if (fd == lock_held_elsewhere) continue;
    FILE* file = ftruncate(fd, 0) == 0 ? fdopen(fd, "w") : nullptr;
    if (!file) close(fd);
    return file;
  }
  return nullptr;
}

}  // namespace

namespace StartUp {

void open() {
  GlobalData& g = global_data();
  ThreadRecord* record = find_thread_record(gui_thread_index);
  record->bytes_in_use = 0;
  set_log_origin(GlobalData::clock_ms());

  char dir[4096];
  platform::make_home_dir(dir, sizeof dir, user_folder);
  g.user_dir.assign_text(dir);
  main_log_file = open_private_log(dir, main_log_name);
  if (!main_log_file) main_log_file = stdout;
  record->log_file = main_log_file;
  ThreadWorkspace::of_thread(gui_thread_index);
  FILE* program_log = open_private_log(dir, program_log_name);
  set_log_file(program_log ? program_log : main_log_file, true);

  g.config = &config();
  if (platform::exe_dir(dir, sizeof dir) > 0) g.exe_dir.assign_text(dir);
  g.os_version = platform::os_version();
  process_palette();  // built by its first use
  platform::set_signals();
  if (!QuadratureTable) Quadrature::build_table();
  Basis::init_tables();
}

void apply_settings() {
  GlobalData& g = global_data();
  config().read_config();
  if (g.threads > 0) {
    config().threads = g.threads;
    config().write_config();
  }
  if (g.no_consolidate) config().consolidate_output = 0;
  if (g.thread_check) set_thread_checks(true, g.thread_check == 2);
  // -RD and -RDB<d>: the refinement debug level the SELECT selector RDEBUG also sets.
  if (g.rdebug) global_settings().RDEBUG = g.rdebug;
  platform::set_stack_limit(stack_bytes);
}

FILE* main_log() { return main_log_file ? main_log_file : stdout; }

void close_logs() {
  find_thread_record(gui_thread_index)->log_file = stdout;
  if (program_log_file() != main_log_file) {
    FILE* program_log = program_log_file();
    set_log_file(main_log_file != stdout ? main_log_file : nullptr, true);
    close_log_file(program_log);
  }
  set_log_file(nullptr, false);
  close_log_file(main_log_file);
  main_log_file = nullptr;
}

BString full_path(const BString& file) {
  // A relative name (with or without a folder) is taken in the working folder: a job's files
  // are named from its script's folder, which must not depend on a later working folder.
  if (!file.empty() && file[0] == '/') return file;
  char dir[4096];
  platform::current_dir(dir, sizeof dir);
  BString path;
  path.assign_text(dir);
  if (path.empty() || path[path.length() - 1] != '/') path.push('/');
  path.append(file);
  return path;
}

bool same_extension(const BString& extension, const BString& wanted) {
  return extension.length() == wanted.length() && strcasecmp(extension.c_str(), wanted.c_str()) == 0;
}

JobOptions job_options() {
  const GlobalData& g = global_data();
  JobOptions options;
  options.quiet = g.quiet != 0;
  options.timing = g.timing != 0;
  options.exit_after_last_job = g.quit_when_done != 0;
  options.consolidate_output = config().consolidate_output != 0;
  options.autotransfer = config().autotransfer != 0;
  options.parse_only = g.parse_only != 0;
  options.flush_log = g.flush_log != 0;
  options.no_mesh_file = g.no_mesh_autoload != 0;
  options.param_texts = g.param_defs;
  // Script names are compared in upper case.
  for (const BString& name : g.param_names) {
    BString upper(name);
    upper.to_upper();
    options.param_names.push_back(upper);
  }
  return options;
}

}  // namespace StartUp
