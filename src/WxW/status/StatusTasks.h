// The two tasks the run-status widgets take from engine threads: the side panel's re-layout
// (35) and a gauge operation (41). Each travels as a request record on the poster's stack,
// which waits for the GUI thread (TaskList::call).
#pragma once

#include "problem/TaskList.h"

namespace wxw {

class ProgressGauge;
class SidePanelWindow;

enum StatusTask : int {
  task_resize_side_panel = 35,
  task_progress = 41,
};

struct GaugeCall {
  ProgressGauge* gauge;
  int op;
  const char* text;
  int n;
};

struct ResizeCall {
  SidePanelWindow* panel;
  int n;
};

// Sets the bodies of tasks 35 and 41 in the list.
void install_status_tasks(TaskList& list);

}  // namespace wxw
