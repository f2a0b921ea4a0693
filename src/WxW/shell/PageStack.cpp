// The notebook's task draining.
#include "shell/PageStack.h"

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "problem/TaskList.h"
#include "shell/StateFile.h"

namespace wxw {

PageStack* notebook() { return static_cast<PageStack*>(global_data().notebook); }

PageStack::PageStack(wxWindow* parent)
    : wxNotebook(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(), 0, "notebook"),
      timer_(this, timer_id) {
  Bind(wxEVT_IDLE, &PageStack::idle_evt, this);
  Bind(wxEVT_TIMER, &PageStack::timer_evt, this, timer_id);
  timer_.Start(timer_ms);
}

PageStack::~PageStack() {
  timer_.Stop();
  if (global_data().notebook == this) global_data().notebook = nullptr;
}

void PageStack::drain() {
  task_list().run_all(gui_thread_index);
  StateFile::update();
}

void PageStack::idle_evt(wxIdleEvent& event) {
  drain();
  if (task_list().count() > 0) event.RequestMore();
}

// The timer only makes idle events come: a wake-up can be lost while a modal loop runs.
void PageStack::timer_evt(wxTimerEvent&) {}

}  // namespace wxw
