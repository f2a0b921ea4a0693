// The bodies of tasks 35 (side panel re-layout) and 41 (a gauge operation).
#include "status/StatusTasks.h"

#include "status/ProgressGauge.h"
#include "status/SidePanelWindow.h"

namespace wxw {

namespace {

void resize_side_panel(const TaskRecord& r) {
  auto* request = static_cast<ResizeCall*>(r.pointer1);
  request->panel->GUIresizesidepanel(request->n);
  request->panel->Refresh(true);
}

void progress(const TaskRecord& r) {
  auto* request = static_cast<GaugeCall*>(r.pointer1);
  request->gauge->GUIprogress(request->op, request->text, request->n);
}

}  // namespace

void install_status_tasks(TaskList& list) {
  list.set_handler(task_resize_side_panel, resize_side_panel);
  list.set_handler(task_progress, progress);
}

}  // namespace wxw
