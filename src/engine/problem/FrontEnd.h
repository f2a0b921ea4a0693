// Front-end services: what the engine asks of the program around it (message dialogs, the
// error raisers, questions). The engine calls these declarations only; each program supplies
// their bodies (the console program with terminal prompts and printed lines, the desktop
// program with dialogs on the main window, the tests a quiet stub), so no engine file forks
// on which program it is built into.
#pragma once

#include <cstdint>

class TextLoc;
class Tree;

// Raises a parse error (RTException category 100) at a source range of the script, so the
// editor can mark the text; text2 and text3 are appended to the message when given.
[[noreturn]] void Parse_Error(const TextLoc& where, const char* message,
                              const char* text2 = nullptr, const char* text3 = nullptr);
// A parse error without a position.
[[noreturn]] void Parse_Error(const char* message);
// A parse error at the source range of an expression node; a node without a source file
// relays to Exec_Error.
[[noreturn]] void Parse_Error(const Tree* node, const char* message,
                              const char* text2 = nullptr, const char* text3 = nullptr);
// Raises an internal error (category 1) whose text is "Error: %s\n%s": the message, then the
// program's fixed internal-error notice.
[[noreturn]] void Exec_Error(const char* message);
// Raises a fatal run error (category 1): "Error: \n%s\n%s" with "Run Halted.".
[[noreturn]] void Fatal_Error(const char* message);

// Message dialogs. `parent` is the front end's window (null from the console and the engine).
namespace Dialog {
// A message with OK; returns at once in quiet mode.
void askok(void* parent, const char* title, const char* text, int icon = 0, bool flag = false);
// A yes/no question; true for yes. With questions suppressed it returns the default.
bool askyesno(const char* question, bool default_answer);
// A warning message (printed by the console program).
void warning(void* parent, const char* title, const char* text, bool flag = false);
// An error box that ends what the caller was doing (the task dispatcher's error report).
void halt(void* parent, const char* title, const char* text, int icon = 0);
// Continue or stop; stopping raises RTException category 255.
void pause_quit(void* parent, const char* title, const char* text, bool flag = false);
// A choice of three labelled answers; returns 1, 2 or 3 (the console always answers 1).
int yesnodlg(const char* title, const char* label1, const char* label2, const char* label3);
// A feature that is not available: raises the run-time trap "UNDER CONSTRUCTION".
[[noreturn]] void under_construction();
}  // namespace Dialog

// Asks for a number with the value as its initial text and stores the reply in value (the
// console program leaves the value unchanged).
void Get_Double(void* parent, double& value, const char* caption, const char* prompt);

class Drawing;
class StatusPlot;

// The run-status side panel of a job's page (null in the console: nothing is shown). Status
// lines are 1-based; `held` says the caller already holds the panel's line lock (taken with
// SidePanel::lock). Every report form ends in set_line.
namespace SidePanel {
// Widgets that show, for resizesidepanel.
enum Widget : int { show_gauge = 1, show_conv = 2, show_nodes = 4, show_error = 8, show_time = 16 };

// n = 0 appends (label, text) and returns the new count; 1..count replaces the non-null
// halves and returns n; any other n changes nothing and returns 0.
int set_line(void* panel, int n, const char* label, const char* text, bool held);
int report(void* panel, int n, const char* label, const char* text, bool held);
int report(void* panel, int n, const char* label, int value, bool held);             // "%d"
int report(void* panel, int n, int value, bool held);                                // label kept
int report(void* panel, int n, int64_t value, bool held);                            // label kept
int report(void* panel, int n, const char* label, int64_t value, bool held);         // "%lld"
int report(void* panel, int n, const char* label, int a, int b, bool held);          // "%d,%d"
int report(void* panel, int n, int a, int b, bool held);                             // label kept
int report(void* panel, int n, const char* label, double value, bool held);          // 7 digits
int report(void* panel, int n, double value, bool held);                             // label kept
// Removes lines n (n <= 0 counts as 1) to the end; nothing when n is past the last line.
void clear_lines(void* panel, int n, bool held);
// The line lock, for a table of lines written as one.
void lock(void* panel, const char* owner);
void unlock(void* panel, const char* owner);
// One of the panel's history plots (StatusPlot::Kind), null without a panel.
StatusPlot* plot(void* panel, int kind);
// Chooses the widgets shown (Widget bits) and shows the worker-count image n (n <= 0 keeps
// it); from any thread, returning once the panel is laid out again.
void resizesidepanel(void* panel, int flags, int n);
// One gauge operation (Progress::Op) of the panel's gauge; returns once it is applied.
void progress(void* panel, int op, const char* text, int n);
// The drawing of the panel's Mesh pane (it lives as long as the panel, its plot style with
// it), null without a panel.
Drawing* mesh_drawing(void* panel);
}  // namespace SidePanel
