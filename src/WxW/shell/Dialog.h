// One message box: its caption, text, up to three button labels, icon and placement, the
// window that shows it for a worker thread and the answer. The caller owns the record (as a
// rule a local object) and runs it with RunDialog from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/BString.h"
#include "base/Semaphore.h"

class wxWindow;

namespace wxw {

class innerDialog;

class Dialog {
public:
  static constexpr const char* default_title = "Varnoke";
  // Icon kinds; any other value shows the information icon.
  enum Icon : int { information = 1, warning_icon = 2, question = 3, error = 4 };
  // Results of the three buttons.
  enum Answer : int { first = 1, second = 2, third = 3 };

  // Null texts leave their strings empty; a null title gives "Varnoke".
  Dialog(wxWindow* parent, const char* title, const char* text, int icon, const char* first_label,
         const char* second_label, const char* third_label, bool centre);
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Shows the box and returns the answer: modal on the GUI thread; from any other thread the
  // GUI thread creates the box (task 46) and deletes it (task 47) while the caller waits, so
  // the answer is returned only once the window is gone.
  int RunDialog();

  BString title, text, first_label, second_label, third_label;
  uint8_t centre = 0;
  int32_t icon = information;
  wxWindow* parent = nullptr;
  innerDialog* window = nullptr;  // the worker's box between tasks 46 and 47
  int32_t result = 0;
  Semaphore semaphore;  // posted by a button of a worker's box
};

// Windows of message boxes alive now (the tests' check that a worker's box is gone).
extern std::atomic<int> live_boxes;

// The desktop message-box operations (the engine reaches them through its front-end seams).
void askok(wxWindow* parent, const char* title, const char* text, int icon, bool centre);
void warning(wxWindow* parent, const char* title, const char* text, bool centre);
void halt(wxWindow* parent, const char* title, const char* text, bool centre);
bool askyesno(wxWindow* parent, const char* title, const char* text, bool default_answer, int icon,
              bool centre);
// Continue or "Edit"; "Edit" raises RTException category 255. Quiet: continues at once.
void pause_quit(wxWindow* parent, const char* title, const char* text, bool centre);
// 1, 2 or 3 (every ending but the first two buttons is 3); quiet: 0 without a box.
int yesnodlg(wxWindow* parent, const char* title, const char* text, const char* first_label,
             const char* second_label, const char* third_label, bool centre);
// A number from the person, the value's "%g" text first; a text that is not wholly a number
// shows the box again with that text. Cancel (and the close box) keeps the value; quiet mode
// keeps it without a box. GUI thread only ("Call Get_Double from wrong thread!").
bool Get_Double(wxWindow* parent, double* value, const char* caption, const char* message);

}  // namespace wxw
