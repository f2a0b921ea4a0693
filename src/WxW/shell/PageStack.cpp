// The notebook's construction and its idle task loop.
#include "shell/PageStack.h"

#include <wx/menu.h>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "problem/TaskList.h"
#include "shell/PageItem.h"
#include "shell/StateFile.h"
#include "shell/TabIcons.h"

namespace wxw {

PageStack* notebook() { return static_cast<PageStack*>(global_data().notebook); }

PageStack::PageStack(wxWindow* parent)
    : wxNotebook(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(), 0, "notebook"),
      timer_(this, timer_id) {
  gui_index_ = current_thread_index(-1);
  AssignImageList(make_tab_icons());
  Bind(wxEVT_IDLE, &PageStack::idle_evt, this);
  Bind(wxEVT_TIMER, &PageStack::timer_evt, this, timer_id);
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &PageStack::picktab, this);
  Bind(wxEVT_CONTEXT_MENU, &PageStack::contextmenu, this);
  Bind(wxEVT_MENU, &PageStack::close_context_item, this, close_context_id);
  timer_.Start(timer_ms);
  // Only the notebook gets idle events: the queue is drained in one place.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
  wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
  last_status_ = GlobalData::clock_ms();
}

PageStack::~PageStack() {
  timer_.Stop();
  if (global_data().notebook == this) global_data().notebook = nullptr;
}

// One idle pass runs the tasks queued when it began, for at most drain_budget_ms: workers
// that keep pushing would otherwise hold the GUI thread in the drain and starve the paints.
// The rest waits for the next idle event, in order.
void PageStack::run_queued(TaskList& tasks) {
  const uint32_t start = GlobalData::clock_ms();
  for (int n = tasks.count(); n > 0 && tasks.count() > 0; --n) {
    tasks.one_task(gui_thread_index);
    if (GlobalData::clock_ms() - start >= drain_budget_ms) break;
  }
}

void PageStack::drain() {
  TaskList& tasks = task_list();
  run_queued(tasks);
  GlobalData& g = global_data();
  if (g.running) {
    const uint32_t now = GlobalData::clock_ms();
    const uint32_t gap = now - last_status_;
    uint32_t mark = now;
    if (gap > 199) {
      if (g.timing && gap > 201) log_thread_line(gui_index_, "Tick delay=%d\n", static_cast<int>(gap));
      // The run-status panels come with the run page; nothing to repaint yet.
      last_status_ = now;
      if (g.timing) mark = GlobalData::clock_ms();
    }
    run_queued(tasks);
    if (g.timing) {
      const uint32_t t = GlobalData::elapsed_ms(mark);
      if (t != 0) log_thread_line(gui_index_, "Task_Loop time = %d ms\n", static_cast<int>(t));
    }
  }
  StateFile::update();
}

void PageStack::idle_evt(wxIdleEvent& event) {
  drain();
  if (task_list().count() > 0) event.RequestMore();
}

// The timer only makes idle events come: a wake-up can be lost while a modal loop runs.
void PageStack::timer_evt(wxTimerEvent&) {}

void PageStack::contextmenu(wxContextMenuEvent& event) {
  const wxPoint at = ScreenToClient(event.GetPosition());
  long flags = 0;
  const int tab = HitTest(at, &flags);
  if (tab < 0 || !(flags & (wxBK_HITTEST_ONICON | wxBK_HITTEST_ONLABEL))) return;
  context_item_ = dynamic_cast<PageItem*>(GetPage(tab));
  if (!context_item_) return;
  wxMenu menu;
  menu.Append(close_context_id, "Close", "");
  PopupMenu(&menu, at);
}

void PageStack::close_context_item(wxCommandEvent&) {
  if (context_item_) closefile(context_item_, false);
  context_item_ = nullptr;
}

}  // namespace wxw
