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

// The run-status side panel of a job's page.
namespace SidePanel {
// Writes label and value into row (1-based) of the panel, or appends a row when row is 0;
// returns the row written. `locked`: the caller already holds the panel's lock.
int report(void* panel, int row, const char* label, const char* value, bool locked);
// Sets the value of row (1-based) to a number, keeping its label; appends an unlabelled row
// when row is 0 or beyond the panel. Returns the row written.
int report(void* panel, int row, int64_t value, bool locked);
}  // namespace SidePanel
