// Front-end services for the engine's tests: errors are raised with the texts the programs
// raise, dialogs are silent (questions take their default), nothing is printed; the texts of
// pause boxes are recorded for the tests to read.
#include <memory>
#include <mutex>
#include <string>

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/ParseError.h"
#include "job/JobFrontEnd.h"
#include "job/PDEThread.h"
#include "problem/FrontEndCalls.h"
#include "problem/TaskList.h"
#include "base/RTException.h"
#include "draw/Drawing.h"
#include "draw/FDrawing.h"
#include "draw/PageList.h"
#include "plot/Plot.h"
#include "plot/PlotPanel.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/StatusPlot.h"
#include "support/DialogRecord.h"
#include "support/SwapRecord.h"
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
std::recursive_mutex side_panel_lock;
std::unique_ptr<StatusPlot> side_panel_plots[4];
}  // namespace

StatusPlot& side_panel_plot(int kind) {
  std::unique_ptr<StatusPlot>& plot = side_panel_plots[kind];
  if (!plot) plot = std::make_unique<StatusPlot>(static_cast<StatusPlot::Kind>(kind));
  return *plot;
}
void reset_side_panel_plots() {
  for (std::unique_ptr<StatusPlot>& plot : side_panel_plots) plot.reset();
}

// The stub keeps the lines as the desktop pad does (1-based, set_line's rules), the four
// plots of a panel and a line per resize and gauge call.
namespace SidePanel {
int set_line(void*, int n, const char* label, const char* text, bool held) {
  std::unique_lock<std::recursive_mutex> hold(side_panel_lock, std::defer_lock);
  if (!held) hold.lock();
  std::vector<std::pair<std::string, std::string>>& rows = side_panel_rows();
  if (n == 0) {
    rows.emplace_back(label ? label : "", text ? text : "");
    side_panel_appended().emplace_back(label ? label : "");
    return static_cast<int>(rows.size());
  }
  if (n < 1 || n > static_cast<int>(rows.size())) return 0;
  if (label) rows[static_cast<size_t>(n - 1)].first = label;
  if (text) rows[static_cast<size_t>(n - 1)].second = text;
  return n;
}
void clear_lines(void*, int n, bool held) {
  std::unique_lock<std::recursive_mutex> hold(side_panel_lock, std::defer_lock);
  if (!held) hold.lock();
  std::vector<std::pair<std::string, std::string>>& rows = side_panel_rows();
  if (n <= 0) n = 1;
  if (n <= static_cast<int>(rows.size())) rows.resize(static_cast<size_t>(n - 1));
}
void lock(void*, const char*) { side_panel_lock.lock(); }
void unlock(void*, const char*) { side_panel_lock.unlock(); }
StatusPlot* plot(void* panel, int kind) {
  if (!panel || kind < 0 || kind > 3) return nullptr;
  return &side_panel_plot(kind);
}
void resizesidepanel(void*, int flags, int n) {
  std::lock_guard<std::recursive_mutex> hold(side_panel_lock);
  side_panel_calls().push_back("resizesidepanel " + std::to_string(flags) + " " + std::to_string(n));
}
void progress(void*, int op, const char* text, int n) {
  std::lock_guard<std::recursive_mutex> hold(side_panel_lock);
  side_panel_calls().push_back("progress " + std::to_string(op) + " " + (text ? text : "-") + " " +
                               std::to_string(n));
}
Drawing* mesh_drawing(void*) { return stub_mesh_drawing(); }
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

// The run page's operations are recorded as lines.
namespace PDEPanel {
void clearplotpanel(PageItem*, int relayout) {
  record_front_end_call("clearplotpanel " + std::to_string(relayout));
}
void* sidepanel(PageItem*) { return stub_side_panel(); }
}  // namespace PDEPanel

namespace PDEPage {
void catch_parserror(PageItem*, const ParseError& error) {
  record_front_end_call(std::string("catch_parserror |") + (error.message() ? error.message() : ""));
}
}  // namespace PDEPage

// The plot panel requests, recorded ("displayall", "setplot 2 5").
namespace PDEPanel {
void displayall(PDEData*) { record_front_end_call("displayall"); }
void explode(PDEData*, int slot) { record_front_end_call("explode " + std::to_string(slot)); }
void displayplotgroup(PDEData*, int group) {
  record_front_end_call("displayplotgroup " + std::to_string(group));
}
}  // namespace PDEPanel

namespace PDEPanel {
void createplotpanel(PDEData*, int panes, int version) {
  record_front_end_call("createplotpanel " + std::to_string(panes) + " " + std::to_string(version));
}
void setplot(PDEData*, int pane, Plot* plot) {
  record_front_end_call("setplot " + std::to_string(pane) + " " +
                        std::to_string(plot ? plot->plot_index : 0));
}
void setcaption(PDEData*, int pane, const char* caption) {
  record_front_end_call("setcaption " + std::to_string(pane) + " " + (caption ? caption : ""));
}
DebugMesh* debugmesh(PDEData*) { return stub_debug_mesh(); }
}  // namespace PDEPanel

// The drawing hand-over in the console's form: the lists handed over, no window.
void FDrawing::refresh(Drawing&) {}

void FDrawing::explode(Drawing&) {}

void FDrawing::set_rotatable(Drawing&, bool) {}

std::function<void(Drawing&)>& swap_observer() {
  static std::function<void(Drawing&)> observer;
  return observer;
}

void FDrawing::swap_redraw(Drawing& drawing) {
  if (drawing.page) drawing.page->hand_over_swap();
  if (swap_observer()) swap_observer()(drawing);
}

void FDrawing::merge_redraw(Drawing& drawing) {
  if (drawing.page) drawing.page->hand_over_merge();
}

bool FDrawing::writes_bitmaps() { return false; }

int FDrawing::exportplot(Drawing& drawing, const char* path, int format, int width, int line_width) {
  if (format >= 1 && format <= 3) drawing.export_page(path, format, width, line_width);
  return 0;
}
