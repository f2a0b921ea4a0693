// Console bodies of the message dialogs: questions are printed on the terminal and answered
// by one typed word, messages are printed and copied to the calling thread's job log. Any
// thread calls them directly; only one job runs at a time, so prompts do not interleave.
#include <cstdio>
#include <string>

#include "ConsoleIO.h"
#include "base/RTException.h"
#include "problem/FrontEnd.h"

namespace {

const char* text_of(const char* text) { return text ? text : ""; }

// "<title>: <text>", or the text alone without a title.
std::string titled(const char* title, const char* text) {
  return title ? std::string(title) + ": " + text_of(text) : std::string(text_of(text));
}

}  // namespace

namespace Dialog {

void askok(void*, const char* title, const char* text, int, bool) {
  const std::string line = titled(title, text);
  job_log_copy(("Warning: " + line + "\n").c_str());
  console_print("%s: OK to continue? ", line.c_str());
  if (!console_io().answers) {
    console_print("\n");
    return;
  }
  char word[answer_length + 1];
  read_word(word);  // any word, or the end of input, continues
}

void warning(void*, const char* title, const char* text, bool) {
  const std::string line = "Warning: " + titled(title, text) + "\n";
  job_log_copy(line.c_str());
  console_print("%s", line.c_str());
}

void halt(void*, const char* title, const char* text, int) {
  const std::string line = "Halt: " + titled(title, text) + "\n";
  job_log_copy(line.c_str());
  console_print("%s", line.c_str());
}

bool askyesno(const char* question, bool default_answer) {
  console_print("%s:\nContinue(y/n)? ", text_of(question));
  if (!console_io().answers) {
    console_print("\n");
    return default_answer;
  }
  char word[answer_length + 1];
  if (!read_word(word)) return false;  // end of input answers no
  return word[0] == 'y' || word[0] == 'Y';
}

void pause_quit(void*, const char* title, const char* text, bool) {
  if (!askyesno(titled(title, text).c_str(), true)) throw RTException(stop_quit);
}

// The console takes the first choice at once and prints nothing.
int yesnodlg(const char*, const char*, const char*, const char*) { return 1; }

void under_construction() { trap("UNDER CONSTRUCTION"); }

}  // namespace Dialog

// The console asks nothing: the value stays as it was.
void Get_Double(void*, double&, const char*, const char*) {}

// The console has no run-status side panel: lines, plots and gauge are not kept.
namespace SidePanel {
int set_line(void*, int, const char*, const char*, bool) { return 0; }
void clear_lines(void*, int, bool) {}
void lock(void*, const char*) {}
void unlock(void*, const char*) {}
StatusPlot* plot(void*, int) { return nullptr; }
void resizesidepanel(void*, int, int) {}
void progress(void*, int, const char*, int) {}
Drawing* mesh_drawing(void*) { return nullptr; }
}  // namespace SidePanel
