// The job tab's front-end operations the job thread calls. Each program has its own bodies:
// the desktop shell acts on its tabs through the task queue, the console ends a job with its
// own task, and the engine's tests record each call as a line ("editmode 8", ...).
#pragma once

#include <string>
#include <vector>

#include "problem/FrontEndCalls.h"

class PageItem;  // the job's tab record (desktop shell)
class PDEThread;

namespace PageStack {
void editmode(PageItem* page, int mode);
void activetab(PageItem* page, int flag);
// Queues task 8 (join the thread, then close the tab) without waiting.
void closejob(PageItem* page, PDEThread* thread);
void autoquit();
// Saves the editor of the open tab of path when it has unsaved edits, so that a file the
// parser is about to read is read as edited (desktop: on the GUI thread, the caller waits).
void check_save(const char* path);
}  // namespace PageStack

class ParseError;

namespace PDEPanel {
// Empties the run page's plot panel before a run.
void clearplotpanel(PageItem* page, int relayout);
// The run-status side panel of the job's page (SidePanel's first argument), null when the
// program has none (the console, the tests' stub).
void* sidepanel(PageItem* page);
}  // namespace PDEPanel

namespace PDEPage {
// A parse error (category 100) ended the run: the desktop marks the error's span in the
// script's editor and returns the job to it (the caller waits).
void catch_parserror(PageItem* page, const ParseError& error);
}  // namespace PDEPage

// The restart transfer file of a normal run's end: DataExport::write_restart (plot/DataExport.h).

// The recorded calls: problem/FrontEndCalls.h.
