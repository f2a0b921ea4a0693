// Front-end services for the engine's tests: errors are raised with the texts the programs
// raise, dialogs are silent (questions take their default), nothing is printed; the texts of
// pause boxes are recorded for the tests to read.
#include <mutex>
#include <string>

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "job/JobFrontEnd.h"
#include "job/PDEThread.h"
#include "problem/FrontEndCalls.h"
#include "problem/TaskList.h"
#include "base/RTException.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "support/DialogRecord.h"
#include "text/TextLoc.h"

namespace {

std::string joined(const char* message, const char* text2, const char* text3) {
  std::string text = message ? message : "";
  if (text2) text += text2;
  if (text3) text += text3;
  return text;
}

}  // namespace

void Parse_Error(const TextLoc& where, const char* message, const char* text2, const char* text3) {
  std::string text = "Line " + std::to_string(where.start_line) + " Col " +
                     std::to_string(where.start_column) + ": " + joined(message, text2, text3);
  throw RTException(text.c_str(), stop_parse);
}

void Parse_Error(const char* message) { throw RTException(message, stop_parse); }

void Parse_Error(const Tree* node, const char* message, const char* text2, const char* text3) {
  if (!node) Parse_Error(joined(message, text2, text3).c_str());
  if (!node->where.file) {
    log_line("Invalid Tree reference in Parse_Error (Relay to Exec_Error)\n");
    Exec_Error(joined(message, text2, text3).c_str());
  }
  Parse_Error(node->where.text_loc(), message, text2, text3);
}

void Exec_Error(const char* message) {
  std::string text = std::string("Error: ") + (message ? message : "") + "\n";
  throw RTException(text.c_str(), stop_exec);
}

void Fatal_Error(const char* message) {
  std::string text = std::string("Error: \n") + (message ? message : "") + "\nRun Halted.";
  throw RTException(text.c_str(), stop_exec);
}

namespace Dialog {
void askok(void*, const char* title, const char* text, int, bool) {
  dialog_texts().push_back(std::string("askok ") + (title ? title : "") + ": " + (text ? text : ""));
}
void halt(void*, const char* title, const char* text, int) {
  dialog_texts().push_back(std::string("halt ") + (title ? title : "") + ": " + (text ? text : ""));
}
bool askyesno(const char* question, bool default_answer) {
  asked_questions().push_back(question ? question : "");
  if (scripted_answers().empty()) return default_answer;
  int answer = scripted_answers().front();
  scripted_answers().erase(scripted_answers().begin());
  return answer != 0;
}
void warning(void*, const char* title, const char* text, bool) {
  dialog_texts().push_back(std::string("warning ") + (title ? title : "") + ": " + (text ? text : ""));
}
void pause_quit(void*, const char*, const char* text, bool) { paused_texts().push_back(text ? text : ""); }
int yesnodlg(const char*, const char*, const char*, const char*) { return 1; }
void under_construction() { trap("UNDER CONSTRUCTION"); }
}  // namespace Dialog

// A scripted number replaces the value when one is left; otherwise the value stays.
void Get_Double(void*, double& value, const char*, const char*) {
  if (scripted_numbers().empty()) return;
  value = scripted_numbers().front();
  scripted_numbers().erase(scripted_numbers().begin());
}

// The side panel: a table of (label, value) rows, shared by the tests. The job's workers
// report their elapsed times from several threads at once (the desktop panel queues them), so
// the table is written under a lock.
namespace {
std::mutex side_panel_lock;
}  // namespace

namespace SidePanel {
int report(void*, int row, const char* label, const char* value, bool) {
  std::lock_guard<std::mutex> hold(side_panel_lock);
  std::vector<std::pair<std::string, std::string>>& rows = side_panel_rows();
  if (row <= 0 || row > static_cast<int>(rows.size())) {
    rows.emplace_back(label ? label : "", value ? value : "");
    return static_cast<int>(rows.size());
  }
  rows[row - 1] = {label ? label : "", value ? value : ""};
  return row;
}
int report(void*, int row, int64_t value, bool) {
  std::lock_guard<std::mutex> hold(side_panel_lock);
  std::vector<std::pair<std::string, std::string>>& rows = side_panel_rows();
  const std::string text = std::to_string(value);
  if (row <= 0 || row > static_cast<int>(rows.size())) {
    rows.emplace_back("", text);
    return static_cast<int>(rows.size());
  }
  rows[row - 1].second = text;
  return row;
}
}  // namespace SidePanel

// The job tab's operations: each call is recorded as a line for the tests to read; closejob
// also queues the close task for the main thread, as the programs do.
namespace PageStack {
void editmode(PageItem*, int mode) { record_front_end_call("editmode " + std::to_string(mode)); }
void activetab(PageItem*, int flag) { record_front_end_call("activetab " + std::to_string(flag)); }
void closejob(PageItem* page, PDEThread* thread) {
  record_front_end_call("closejob");
  // The console program ends a job with its own task (37: join, free the record), the desktop
  // closes the tab (8); neither is waited for, since the main thread joins the poster.
  if (thread && thread->options.console)
    task_list().push(task_destruct_pde, thread, 0, nullptr, 0, nullptr, nullptr, current_thread_index(-1));
  else
    task_list().push(task_close_job, page, 0, thread, 0, nullptr, nullptr, current_thread_index(-1));
}
void autoquit() { record_front_end_call("autoquit"); }
void check_save(const char*) {}
}  // namespace PageStack
