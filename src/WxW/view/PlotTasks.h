// The plot view's task codes: what engine threads hand the GUI thread for the plot panels
// and plot windows, and the installation of their bodies.
#pragma once

#include "problem/TaskList.h"

class PDEData;
class PageList;

namespace wxw {

class PDEPanel;

enum PlotTask : int {
  task_explode = 12,        // int1 slot; the poster does not wait
  task_implode = 13,        // int1 slot; no wait
  task_create_panes = 14,   // int1 pane count, int2 style word
  task_plot_group = 17,     // pointer2: the slots of the group
  task_display_all = 18,
  task_redraw_pane = 20,    // int1 slot
  task_show_layout = 21,
  task_clear_panel = 22,    // int1 relayout flag
  task_read_plot = 23,      // int1 slot, pointer2 the stream, int2 = GL flag + 2 x refresh flag
  task_export_window = 25,
  task_rotate_pane = 28,    // int1 slot: the pane's rotation starts  // pointer1 the window, int1 format, pointer2 path, int2 pen + 256 x width
  task_set_caption = 36,    // int1 slot, pointer2 text
};

void install_plot_tasks(TaskList& list);

// The page as a PNG (4) or JPEG (5) picture width wide and 3:4 high (a page without window).
void export_page_bitmap(PageList& page, const char* path, int format, int width, int pen_code);

// The plot panel of a problem's job page (null for the console, a job without a page, or
// a page without a panel).
PDEPanel* panel_of(const PDEData* problem);
// Runs the panel body on the GUI thread: at once there, else as the task with a wait (or,
// for wait = false, queued without one).
void panel_call(PDEPanel* panel, int code, int integer1, void* pointer2, int integer2, bool wait,
                const char* name);

}  // namespace wxw
