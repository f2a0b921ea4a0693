// The desktop program's application object: the start-up that builds every process-wide
// object and opens the file named on the command line, the guarded main loop, and the
// shut-down that writes the preferences and frees what the start-up built.
#pragma once

#include <wx/app.h>

namespace wxw {

class Varnoke : public wxApp {
public:
  static constexpr const char* missing_file = "File %s Does not exist!";
  static constexpr const char* no_file_named = "No file named.";

  // False ends the program with status -1 (a missing file in quiet or minimised mode).
  bool OnInit() override;
  // 0 after a normal end, 1 after an escaping error.
  int OnRun() override;
  // 0, or 1 after an error in the shut-down.
  int OnExit() override;
  // An error that escaped an event handler: reported, and the loop runs on.
  bool OnExceptionInMainLoop() override;
  void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override;

private:
  bool open_named_file(const char* file);
};

// Reports an error caught by routine: "<routine> Caught RTException: %s\n%s\n" (an
// RTException) or "Unknown exception in Varnoke Main\n%s\n" (anything else) on standard
// output and the program log, and in an "Error" box unless the program runs quiet. Call
// from inside a catch block.
void report_caught(const char* routine);

}  // namespace wxw
