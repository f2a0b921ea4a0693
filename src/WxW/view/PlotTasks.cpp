// The plot view's task bodies and the desktop forms of the plot panel requests the engine
// makes: on the GUI thread they run at once, from job threads through the task queue.
#include "view/PlotTasks.h"

#include <vector>

#include "base/Semaphore.h"
#include "base/ThreadTable.h"
#include "job/JobFrontEnd.h"
#include "job/PDEThread.h"
#include "plot/Plot.h"
#include "plot/PlotPanel.h"
#include "problem/PDEData.h"
#include "shell/PageItem.h"
#include "shell/RunPage.h"
#include "text/BFile.h"
#include "view/PDEPanel.h"
#include "view/PlotWindow.h"
#include "view/WPlayList.h"

namespace wxw {

namespace {

// Packs each plot panel request into a task code, two integers and pointers, and unpacks it again
// next to the panel method it names. The PDEPanel functions at the end find the panel with
// panel_of and hand over to panel_call, which either runs run_panel_task directly or queues the
// same fields. install_plot_tasks must have registered the handlers before queued requests can be
// served. Pointers travel uncopied, so a caller that passes one waits for the reply.
bool on_gui_thread() { return is_thread_owner(gui_thread_index); }

PDEPanel* panel(const TaskRecord& r) { return static_cast<PDEPanel*>(r.pointer1); }

// The meaning of integer1, integer2 and pointer2 depends on the code and must match what the
// sender packed. Unknown codes and a null panel are ignored.
void run_panel_task(const TaskRecord& r) {
  PDEPanel* p = panel(r);
  if (!p) return;
  switch (r.code) {
    case task_explode: p->GUIexplode(r.integer1); break;
    case task_implode: p->GUIimplode(r.integer1); break;
    case task_create_panes: p->GUIcreateplotpanel(r.integer1, r.integer2); break;
    case task_plot_group: p->GUIdisplayplotgroup(*static_cast<const std::vector<int>*>(r.pointer2)); break;
    case task_display_all: p->GUIdisplayall(); break;
    case task_redraw_pane: p->GUIredraw(r.integer1); break;
    case task_show_layout: p->GUIshowlayout(); break;
    case task_rotate_pane:
      if (PlotPane* pane = p->getplot(r.integer1)) p->rotate(pane);
      break;
    case task_clear_panel: p->GUIclearplotpanel(r.integer1 > 0); break;
    case task_read_plot:
      // integer2 carries two flags: 1 is GL only, 2 refresh only, 3 both.
      p->GUIreadplot(*static_cast<BFile*>(r.pointer2), r.integer1, r.integer2 > 1, (r.integer2 & 1) != 0);
      break;
    case task_set_caption: p->GUIsetcaption(r.integer1, static_cast<const char*>(r.pointer2)); break;
    default: break;
  }
}

// integer2 holds the pen code in its low 8 bits and the width in the 16 above: 204801 is 800 * 256
// + 1, so width 800 and pen 1. Without a window the page in pointer3 is exported directly; with
// neither, nothing happens.
void export_window_task(const TaskRecord& r) {
  auto* w = static_cast<PlotWindow*>(r.pointer1);
  if (!w && r.pointer3)
    export_page_bitmap(*static_cast<PageList*>(r.pointer3), static_cast<const char*>(r.pointer2), r.integer1 & 0xFFFF,
                       (r.integer2 >> 8) & 0xFFFF, r.integer2 & 0xFF);
  if (w) w->exportplot(static_cast<const char*>(r.pointer2), r.integer1 & 0xFFFF, (r.integer2 >> 8) & 0xFFFF,
                       r.integer2 & 0xFF);
}

}  // namespace

void export_page_bitmap(PageList& page, const char* path, int format, int width, int pen_code) {
  const wxSize size = PlotWindow::export_size(width, wxSize(0, 0));
  page.set_export_viewports();
  // Puts the page's viewports back on every way out of the function, an exception from the export
  // included.
  struct Restore {
    PageList& page;
    ~Restore() { page.reset_viewports(); }
  } restore{page};
  WPlayList(size.x, size.y, 0, pen_code).exportbitmap(path, format, page, nullptr);
}

void install_plot_tasks(TaskList& list) {
  // A new panel task needs its code both in this list and in the switch of run_panel_task.
  for (int code : {task_explode, task_implode, task_create_panes, task_plot_group, task_display_all,
                   task_redraw_pane, task_show_layout, task_clear_panel, task_read_plot, task_set_caption,
                   task_rotate_pane})
    list.set_handler(code, run_panel_task);
  list.set_handler(task_export_window, export_window_task);
}

// Null for a console run or a problem without a page; panel_call then returns at once, so the
// engine can make its requests without testing for a panel.
PDEPanel* panel_of(const PDEData* problem) {
  if (!problem || problem->console || !problem->thread || !problem->thread->page) return nullptr;
  RunPage* run = problem->thread->page->run_page;
  return run ? run->plot_panel() : nullptr;
}

void panel_call(PDEPanel* p, int code, int integer1, void* pointer2, int integer2, bool wait, const char* name) {
  if (!p) return;
  // The GUI thread must not queue and wait, since it is the thread that would have to serve the
  // task.
  if (on_gui_thread()) {
    TaskRecord r;
    r.code = code;
    r.pointer1 = p;
    r.integer1 = integer1;
    r.pointer2 = pointer2;
    r.integer2 = integer2;
    run_panel_task(r);
    return;
  }
  // Nobody tells the caller when the task has run, so pointer2 must not point to anything
  // short-lived here.
  if (!wait) {
    task_list().push(code, p, integer1, pointer2, integer2, nullptr, nullptr, current_thread_index(-1));
    return;
  }
  // The semaphore is on this stack frame, so the function may not return before the reply arrives.
  Semaphore reply;
  task_list().push(code, p, integer1, pointer2, integer2, nullptr, &reply, current_thread_index(-1));
  reply.wait(name);
}

}  // namespace wxw

using wxw::panel_call;
using wxw::panel_of;

namespace PDEPanel {

void displayall(PDEData* problem) {
  panel_call(panel_of(problem), wxw::task_display_all, 0, nullptr, 0, true, "PDEPanel::displayall");
}

void explode(PDEData* problem, int slot) {
  panel_call(panel_of(problem), wxw::task_explode, slot, nullptr, 0, false, "PDEPanel::explode");
}

// Group 1 is the monitor panes, any other value the plot panes. The slots are copied from the
// 1-based LVector into a local list, which stays alive because the call waits.
void displayplotgroup(PDEData* problem, int group) {
  wxw::PDEPanel* p = panel_of(problem);
  if (!p) return;
  const LVector& slots = group == 1 ? problem->monitor_panes : problem->plot_panes;
  std::vector<int> list;
  for (int i = 1; i <= slots.length; ++i) list.push_back(slots[i]);
  panel_call(p, wxw::task_plot_group, 0, &list, 0, true, "PDEPanel::displayplotgroup");
}

void createplotpanel(PDEData* problem, int panes, int version) {
  panel_call(panel_of(problem), wxw::task_create_panes, panes, nullptr, version, true, "PDEPanel::createplotpanel");
}

void setplot(PDEData* problem, int pane, Plot* plot) {
  // A data word of the pane: set from the job thread, read by the GUI thread when it paints.
  if (wxw::PDEPanel* p = panel_of(problem)) p->setplot(pane, plot);
}

// A null caption becomes empty text. The cast only fits the pointer into the record; GUIsetcaption
// receives it as const again.
void setcaption(PDEData* problem, int pane, const char* caption) {
  panel_call(panel_of(problem), wxw::task_set_caption, pane, const_cast<char*>(caption ? caption : ""), 0, true,
             "PDEPanel::setcaption");
}

DebugMesh* debugmesh(PDEData* problem) {
  // The drawer lives as long as the page's panel; the job binds and unbinds it.
  wxw::PDEPanel* p = panel_of(problem);
  return p ? p->debug_mesh() : nullptr;
}

// Starts from the page instead of the problem, so it works without a job. Only a relayout above 0
// asks for the new layout.
void clearplotpanel(PageItem* page, int relayout) {
  wxw::PDEPanel* p = page && page->run_page ? page->run_page->plot_panel() : nullptr;
  panel_call(p, wxw::task_clear_panel, relayout, nullptr, 0, true, "PDEPanel::clearplotpanel");
}

}  // namespace PDEPanel
