// The job tab's front-end operations the job thread calls. Until the desktop shell builds
// them they are recording fakes: each call is kept as a line ("editmode 8", ...) that
// tests read; closejob also queues the close task for the main thread, as the shell does.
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
}  // namespace PageStack

namespace PDEPanel {
void clearplotpanel(PageItem* page, int relayout);
}  // namespace PDEPanel

namespace PDEPage {
void catch_parserror(PageItem* page, const char* position, const char* message);
}  // namespace PDEPage

// The restart transfer file of a normal run's end: DataExport::write_restart (plot/DataExport.h).

// The recorded calls: problem/FrontEndCalls.h.
