// The names of every plot-related output file and the opening of the ".p" print and ".tbl"
// table files of a frame.
#include <cstdio>
#include <cstring>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "plot/Plot.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {
void append_int(BString& text, const char* format, int i) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, i);
  text.append_text(buffer);
}
}  // namespace

void Plot::print_file_name(const char* ext, uint8_t no_series, int number_mode, int frame) {
  TraceGuard trace(find_thread_record(-1), "Plot::print_file_name");
  PDEData& P = *problem;
  BString extension(ext);
  file_name = P.output_folder;
  if (file_spec.length() > 0) {
    // FILE may name any folder the user can write to: an absolute folder replaces the output
    // folder, a relative one (".." included) goes below it. The name is only ever opened as
    // a file, never handed to a shell.
    BString folder, base, file_ext;
    split_path(file_spec.c_str(), folder, base, file_ext);
    if (folder.length() > 0 && folder[0] == '/')
      file_name = folder;
    else if (folder.length() > 0)
      file_name.append(folder);
    else
      file_name.append(P.output_subfolder);
    file_name.append(base);
    extension = file_ext;
  } else {
    // "%2d" with its leading blank turned into "0": 01 .. 99, then 100 ...
    char number[16];
    std::snprintf(number, sizeof number, "%2d", list_index);
    if (number[0] == ' ') number[0] = '0';
    file_name.append(P.output_subfolder);
    file_name.append_text(P.problem_name);
    if (number_mode == 1) {
      extension.append_text(number);
    } else {
      file_name.append_text("_");
      file_name.append_text(number);
    }
  }
  if (!no_series) {
    if (P.eigenvalue_problem) {
      // A plot carries its own mode (0 for one of every mode, as a history over the modes is),
      // whichever mode the pass left current; a restart item writes one file per mode itself,
      // setting the current mode for each.
      if (kind != kind_summary) append_int(file_name, "_mode%d", kind == kind_restart ? P.current_mode : mode);
      if (P.stage_count > 0) append_int(file_name, "_stage%d", P.stage);
    } else if (P.stage_count > 1) {
      append_int(file_name, "_%d", P.stage);
    } else if (P.time_dependent) {
      append_int(file_name, "_%d", frame);
    }
  }
  file_name.append(extension);
}

namespace {
// Writes a report to the thread's log (a quiet run logs it itself before it stops) and passes
// it to the pause box.
void report_file_failure(PDEData& problem, const char* message) {
  if (!problem.quiet) {
    ThreadRecord* record = find_thread_record(-1);
    if (record->log_file) std::fputs(message, record->log_file);
  }
  problem.pause_quit(message, 0);
}
}  // namespace

FILE* Plot::open_text_file(bool append) {
  if (text_output.open(file_name.c_str(), append ? OutputFile::append : OutputFile::replace))
    return text_output.stream();
  char message[BString::max_length / 8];
  std::snprintf(message, sizeof message, cant_open_export, file_name.c_str());
  report_file_failure(*problem, message);
  return nullptr;
}

bool Plot::close_text_file() {
  TraceGuard trace(find_thread_record(-1), "Plot::close_text_file");
  if (!text_output.is_open()) return false;
  if (text_output.commit()) return true;
  char message[BString::max_length / 8];
  std::snprintf(message, sizeof message, cant_write_export, text_output.path(), text_output.error_text());
  report_file_failure(*problem, message);
  return false;
}

FILE* Plot::get_print_file(int frame) {
  TraceGuard trace(find_thread_record(-1), "Plot::get_print_file");
  print_file_name(".p", merge || kind == kind_history, 1, frame);
  return open_text_file(sequence > 1 && merge);
}

FILE* Plot::get_table_file(int frame) {
  TraceGuard trace(find_thread_record(-1), "Plot::get_table_file");
  print_file_name(".tbl", merge, 2, frame);
  return open_text_file(sequence > 1 && merge);
}

int Plot::report_filename() {
  if (!problem || problem->console || !problem->side_panel) return 0;
  const char* name = file_name.c_str();
  const char* slash = std::strrchr(name, '/');
  const int line = SidePanel::report(problem->side_panel, 0, "Writing:", "", false);
  SidePanel::report(problem->side_panel, 0, slash ? slash + 1 : name, "", false);
  return line;
}
