// Console bodies of the error raisers: each writes its lines to the program log and the
// calling thread's files and throws RTException with the category that tells the job thread
// what to do (100 back to the script, 1 end of the run). No window is involved.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/ParseError.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/MessageText.h"
#include "text/TextFile.h"
#include "text/TextLoc.h"

namespace {

constexpr const char* run_halted = "Run Halted.";
constexpr const char* internal_notice =
    "An internal processing error has occurred.\n       Please contact Tessmark Inc.";
constexpr int exec_text_size = 512;  // Exec_Error's text: at most 511 characters

std::string traceback_of(ThreadRecord* record) {
  if (!record->trace) return std::string();
  char text[ThreadRecord::scratch_size] = "";
  record->trace->build_traceback(text, sizeof text);
  return text;
}

// The thread's job log when it has one of its own (not its debug file, not the terminal).
FILE* job_log_of(ThreadRecord* record) {
  FILE* log = record->log_file;
  return log && log != stdout && log != record->debug_file ? log : nullptr;
}

// Fatal_Error and Exec_Error: the text to the program log and the debug file, then the throw.
// The text is cut to size - 1 characters.
[[noreturn]] void raise_run_error(const char* format, const char* message, const char* addition,
                                  int size) {
  ThreadRecord* record = find_thread_record(-1);
  const std::string trace = traceback_of(record);
  char text[ThreadRecord::scratch_size];
  snprintf(text, static_cast<size_t>(size), format, message ? message : "", addition);
  log_line("%s\n", text);
  if (record->debug_file && record->debug_file != program_log_file()) {
    fprintf(record->debug_file, "%s\n", text);
    fflush(record->debug_file);
  }
  throw RTException(text, trace.c_str(), stop_exec);
}

}  // namespace

void Parse_Error(const TextLoc& where, const char* message, const char* text2, const char* text3) {
  ThreadRecord* record = find_thread_record(-1);
  const std::string trace = traceback_of(record);
  char* line = record->scratch();
  const int n = snprintf(line, ThreadRecord::scratch_size, ParseError::position_format, where.start_line,
                         where.start_column);
  if (n >= 0 && n < ThreadRecord::scratch_size)
    snprintf(line + n, ThreadRecord::scratch_size - n, "%s ", message ? message : "");
  log_line("%s\n", line);
  if (record->debug_file && record->debug_file != program_log_file())
    fprintf(record->debug_file, "%s\n", line);
  if (FILE* log = job_log_of(record)) {
    fprintf(log, "%s\n", line);
    fflush(log);
  }
  MessageText text = Copy_Message(line);
  if (text2) text = Append_Message(std::move(text), text2);
  if (text3) text = Append_Message(std::move(text), text3);
  text = Append_Message(std::move(text), "\n");
  RTException error(text.get(), trace.c_str(), stop_parse);
  // The script's name travels with the error, so the terminal report can name the file; the
  // span goes with it, so the editor can mark it after the file record is gone.
  if (!where.file) throw ParseError(error);
  error.set_info(where.file->name().c_str());
  throw ParseError(error, where.file->name().c_str(), where.start_line, where.start_column, where.end_line,
                   where.end_column);
}

void Parse_Error(const char* message) { Parse_Error(TextLoc(), message); }

void Parse_Error(const Tree* node, const char* message, const char* text2, const char* text3) {
  if (!node) Parse_Error(TextLoc(), message, text2, text3);
  if (FILE* debug = find_thread_record(-1)->debug_file) Tree::print_tree(node, debug, "Parse_Error");
  if (!node->where.file) Exec_Error(message);
  Parse_Error(node->where.text_loc(), message, text2, text3);
}

void Fatal_Error(const char* message) {
  raise_run_error("Error: \n%s\n%s", message, run_halted, ThreadRecord::scratch_size);
}

void Exec_Error(const char* message) {
  raise_run_error("Error: %s\n%s", message, internal_notice, exec_text_size);
}
