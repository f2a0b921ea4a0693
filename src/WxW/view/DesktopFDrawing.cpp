// The desktop form of the drawing hand-over: swaps and merges on the GUI thread, then the
// drawing's pane repainted there; enlarging without a wait; exports of EPS and SVG pages
// through the drawing tasks, of PNG and JPEG pictures through the connected plot window.
#include "draw/FDrawing.h"

#include "base/Semaphore.h"
#include "base/ThreadTable.h"
#include "draw/DrawTasks.h"
#include "draw/Drawing.h"
#include "draw/PageList.h"
#include "problem/TaskList.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"
#include "view/PlotTasks.h"
#include "view/PlotWindow.h"

using namespace wxw;

namespace {

PlotPane* pane_of(Drawing& drawing) { return dynamic_cast<PlotPane*>(drawing.window); }

bool on_gui_thread() { return is_thread_owner(gui_thread_index); }

}  // namespace

void FDrawing::refresh(Drawing& drawing) {
  PlotPane* pane = pane_of(drawing);
  if (pane && pane->owner) {
    panel_call(pane->owner, task_redraw_pane, pane->pane_index, nullptr, 0, true, "PDEPanel::redraw_pane");
  } else if (auto* window = dynamic_cast<PlotWindow*>(drawing.window); window && on_gui_thread()) {
    window->refresh_lists();
  }
}

void FDrawing::explode(Drawing& drawing) {
  PlotPane* pane = pane_of(drawing);
  if (pane && pane->owner) panel_call(pane->owner, task_explode, pane->pane_index, nullptr, 0, false, "PDEPanel::explode");
}

void FDrawing::set_rotatable(Drawing& drawing, bool rotatable) {
  PlotPane* pane = pane_of(drawing);
  if (pane && pane->owner) pane->owner->set_rotatable(0, rotatable);
}

void FDrawing::swap_redraw(Drawing& drawing) {
  if (!drawing.page) return;
  drawing.page->hand_over_swap();
  refresh(drawing);
}

void FDrawing::merge_redraw(Drawing& drawing) {
  if (!drawing.page) return;
  drawing.page->hand_over_merge();
  refresh(drawing);
}

bool FDrawing::writes_bitmaps() { return true; }

int FDrawing::exportplot(Drawing& drawing, const char* path, int format, int width, int line_width) {
  if (format >= 1 && format <= 3) {
    // The page writer runs where the lists are swapped; the GUI thread itself writes at once.
    if (on_gui_thread())
      drawing.export_page(path, format, width, line_width);
    else
      post_draw_task(task_export_page, &drawing, format, const_cast<char*>(path), (width << 8) + (line_width & 0xFF),
                     "FDrawing::exportplot");
    return 0;
  }
  if (format != 4 && format != 5) return 0;
  if (auto* window = dynamic_cast<PlotWindow*>(drawing.window)) {
    window->exportplot(path, format, width, line_width);
    return 0;
  }
  // A drawing without a window (a job run without panes) still writes its picture, at 3:4.
  if (!drawing.page) return 0;
  if (on_gui_thread()) {
    export_page_bitmap(*drawing.page, path, format, width, line_width);
    return 0;
  }
  Semaphore reply;
  task_list().push(task_export_window, nullptr, format, const_cast<char*>(path), line_width + 256 * width,
                   drawing.page.get(), &reply, current_thread_index(-1));
  reply.wait("FDrawing::exportplot");
  return 0;
}
