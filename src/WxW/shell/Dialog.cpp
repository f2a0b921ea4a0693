// The message-box record and the desktop message-box operations, from any thread.
#include "shell/Dialog.h"

#include <cstdio>
#include <cstdlib>

#include <wx/textdlg.h>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "problem/TaskList.h"
#include "shell/About.h"
#include "shell/DesktopTasks.h"
#include "shell/innerDialog.h"

namespace wxw {

// Runs message boxes from any thread and turns their endings into plain answers. In quiet mode the
// helpers skip the box; otherwise they fill a local Dialog record and call RunDialog, which shows
// it modally on the GUI thread or hands it over through the task list and blocks. The record
// travels by address, so it must outlive both tasks, which the waits in RunDialog ensure.
// Get_Double differs: it uses a wx text prompt and works on the GUI thread alone.
std::atomic<int> live_boxes{0};

namespace {

void set_text(BString& to, const char* text) { to.assign_text(text ? text : ""); }

bool quiet() { return global_data().quiet != 0; }

}  // namespace

Dialog::Dialog(wxWindow* parent_window, const char* title_text, const char* message, int icon_kind,
               const char* first, const char* second, const char* third, bool centred)
    : centre(centred ? 1 : 0), icon(icon_kind), parent(parent_window) {
  TRACE_ROUTINE("Dialog::Dialog");
  // Only a null title takes the default; an empty one stays empty.
  set_text(title, title_text ? title_text : default_title);
  set_text(text, message);
  set_text(first_label, first);
  set_text(second_label, second);
  set_text(third_label, third);
}

Dialog::~Dialog() {
  TRACE_ROUTINE("Dialog::~Dialog");
  // Only the GUI thread deletes windows; a worker's box is gone after task 47.
  if (window && is_thread_owner(gui_thread_index)) delete window;
}

int Dialog::RunDialog() {
  TRACE_ROUTINE("Dialog::RunDialog");
  if (is_thread_owner(gui_thread_index)) {
    hide_about();
    innerDialog box(this, true);
    result = box.ShowModal();
    return result;
  }
  const int self = current_thread_index(-1);
  // One local semaphore answers both tasks in turn: each wait uses up one post, and the last wait
  // keeps it alive until the second task has replied.
  Semaphore reply;
  task_list().push(task_show_box, this, 0, nullptr, 0, nullptr, &reply, self);
  reply.wait("Dialog::RunDialog");  // the box is on screen
  // This wait must stand between the two tasks: with the deletion pushed earlier, the box could
  // vanish before the person answered.
  semaphore.wait("Dialog::RunDialog");  // a button was pressed: the result is set
  task_list().push(task_delete_box, this, 0, nullptr, 0, nullptr, &reply, self);
  reply.wait("Dialog::RunDialog");  // the window is gone
  return result;
}

void askok(wxWindow* parent, const char* title, const char* text, int icon, bool centre) {
  if (quiet()) return;
  Dialog box(parent, title, text, icon, "OK", nullptr, nullptr, centre);
  box.RunDialog();
}

void warning(wxWindow* parent, const char* title, const char* text, bool centre) {
  askok(parent, title, text, Dialog::warning_icon, centre);
}

// Despite its name it returns to the caller once the box is closed, and at once in quiet mode.
void halt(wxWindow* parent, const char* title, const char* text, bool centre) {
  askok(parent, title, text, Dialog::error, centre);
}

bool askyesno(wxWindow* parent, const char* title, const char* text, bool default_answer, int icon,
              bool centre) {
  if (quiet()) return default_answer;
  Dialog box(parent, title, text, icon, "YES", "NO", nullptr, centre);
  // NO and every other ending give false; default_answer counts only in quiet mode.
  return box.RunDialog() == Dialog::first;
}

void pause_quit(wxWindow* parent, const char* title, const char* text, bool centre) {
  // An unattended run never waits: quiet mode continues at once.
  if (quiet()) return;
  Dialog box(parent, title, text, Dialog::question, "Continue", "Edit", nullptr, centre);
  if (box.RunDialog() == Dialog::second) throw RTException(stop_quit);
}

int yesnodlg(wxWindow* parent, const char* title, const char* text, const char* first_label,
             const char* second_label, const char* third_label, bool centre) {
  if (quiet()) return 0;
  Dialog box(parent, title, text, Dialog::question, first_label, second_label, third_label, centre);
  const int answer = box.RunDialog();
  return answer == Dialog::first || answer == Dialog::second ? answer : Dialog::third;
}

bool Get_Double(wxWindow*, double* value, const char* caption, const char* message) {
  TRACE_ROUTINE("Get_Double");
  // Checked before quiet mode, so a call from the wrong thread is noticed in unattended runs too.
  check_gui_thread("Get_Double");
  if (quiet()) return true;
  char initial[64];
  // "%g" gives six significant digits: 1234567 is offered as 1.23457e+06.
  snprintf(initial, sizeof initial, "%g", *value);
  hide_about();
  wxString text = initial;
  for (;;) {
    wxTextEntryDialog entry(nullptr, wxString::FromUTF8(message ? message : ""),
                            wxString::FromUTF8(caption ? caption : ""), text, wxOK | wxCANCEL | wxCENTRE);
    // Cancel, Escape and the close box keep the value as it was.
    if (entry.ShowModal() != wxID_OK) return true;
    text = entry.GetValue();
    const wxScopedCharBuffer bytes = text.utf8_str();
    const char* start = bytes.data();
    char* end = nullptr;
    const double number = std::strtod(start, &end);
    // Accepts the entry only if strtod used all of it: "1e3" gives 1000, while "12abc" stops at
    // the a and an empty entry leaves end at start, so both ask again.
    if (end != start && *end == '\0') {
      *value = number;
      return true;
    }
  }
}

}  // namespace wxw
