// The desktop bodies of the engine's front-end seams: message boxes on the main window from
// any thread, the number prompt, the rows of the run-status side panel.
#include "base/ThreadTable.h"
#include "problem/FrontEnd.h"
#include "problem/TaskList.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "status/ProgressGauge.h"
#include "status/SidePanelWindow.h"

namespace {
// Every box of the program has the main window as parent: what the engine hands in is no
// window (a job's tab record, the settings record's main-window word, or null).
wxWindow* parent_of(void*) { return wxw::main_frame(); }
}  // namespace

namespace Dialog {

void askok(void* parent, const char* title, const char* text, int icon, bool centre) {
  wxw::askok(parent_of(parent), title, text, icon, centre);
}

bool askyesno(const char* question, bool default_answer) {
  return wxw::askyesno(wxw::main_frame(), nullptr, question, default_answer, wxw::Dialog::question, false);
}

void warning(void* parent, const char* title, const char* text, bool centre) {
  wxw::warning(parent_of(parent), title, text, centre);
}

void halt(void* parent, const char* title, const char* text, int centre) {
  wxw::halt(parent_of(parent), title, text, centre != 0);
}

void pause_quit(void* parent, const char* title, const char* text, bool centre) {
  wxw::pause_quit(parent_of(parent), title, text, centre);
}

// The engine's three-way question names its text in the title: the box shows it under the
// default caption.
int yesnodlg(const char* title, const char* label1, const char* label2, const char* label3) {
  return wxw::yesnodlg(wxw::main_frame(), nullptr, title, label1, label2, label3, false);
}

void under_construction() { trap("UNDER CONSTRUCTION"); }

}  // namespace Dialog

// On the GUI thread the box at once; from another thread through task 48, which shows it on
// the GUI thread while the caller waits.
void Get_Double(void* parent, double& value, const char* caption, const char* prompt) {
  if (is_thread_owner(gui_thread_index)) {
    wxw::Get_Double(parent_of(parent), &value, caption, prompt);
    return;
  }
  task_list().call("Get_Double", task_get_double, &value, const_cast<char*>(caption),
                   const_cast<char*>(prompt), current_thread_index(-1));
}

// The run-status side panel: the panel is the run page's SidePanelWindow (PDEPanel::sidepanel).
namespace SidePanel {

namespace {
wxw::SidePanelWindow* window(void* panel) { return static_cast<wxw::SidePanelWindow*>(panel); }
int here() { return current_thread_index(-1); }
}  // namespace

int set_line(void* panel, int n, const char* label, const char* text, bool held) {
  if (!panel) return 0;
  StatusLines& lines = window(panel)->lines();
  if (held) return lines.set_line(n, label, text);
  Locker hold(lines.lock, "SidePanel::report", here());
  return lines.set_line(n, label, text);
}

void clear_lines(void* panel, int n, bool held) {
  if (!panel) return;
  StatusLines& lines = window(panel)->lines();
  if (held) return lines.clear_lines(n);
  Locker hold(lines.lock, "SidePanel::report", here());
  lines.clear_lines(n);
}

void lock(void* panel, const char* owner) {
  if (panel) window(panel)->lines().lock.lock(owner, here());
}

void unlock(void* panel, const char* owner) {
  if (panel) window(panel)->lines().lock.unlock(owner);
}

StatusPlot* plot(void* panel, int kind) { return panel ? window(panel)->plot(kind) : nullptr; }

void resizesidepanel(void* panel, int flags, int n) {
  if (panel) window(panel)->resizesidepanel(flags, n);
}

void progress(void* panel, int op, const char* text, int n) {
  if (panel) window(panel)->gauge()->call(op, text, n);
}

Drawing* mesh_drawing(void* panel) { return panel ? &window(panel)->mesh_drawing() : nullptr; }

}  // namespace SidePanel
