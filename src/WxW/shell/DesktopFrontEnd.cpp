// The desktop bodies of the engine's front-end seams: message boxes on the main window from
// any thread, the number prompt, the rows of the run-status side panel.
#include "base/ThreadTable.h"
#include "problem/FrontEnd.h"
#include "problem/TaskList.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"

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

// The run-status side panel is not built yet: rows are numbered but not kept.
namespace SidePanel {
int report(void*, int row, const char*, const char*, bool) { return row > 0 ? row : 1; }
int report(void*, int row, int64_t, bool) { return row > 0 ? row : 1; }
}  // namespace SidePanel
