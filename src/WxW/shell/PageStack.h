// The job notebook: the main window's client area, one tab per job. It is the window that
// runs the task queue: its idle handler drains the queue, a 500 ms timer keeps idle events
// coming, and after a pass that changed something the state file is rewritten. Job tabs
// themselves come with the job pages; until then the notebook stays empty.
#pragma once

#include <wx/notebook.h>
#include <wx/timer.h>

namespace wxw {

class PageStack : public wxNotebook {
public:
  static constexpr int timer_id = 1201;
  static constexpr int timer_ms = 500;

  explicit PageStack(wxWindow* parent);
  ~PageStack() override;

  // Runs every queued task, then refreshes the state file.
  void drain();

private:
  void idle_evt(wxIdleEvent& event);
  void timer_evt(wxTimerEvent& event);

  wxTimer timer_;
};

// The notebook, or null before the start-up made it.
PageStack* notebook();

}  // namespace wxw
