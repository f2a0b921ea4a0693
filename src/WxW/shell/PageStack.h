// The job notebook: the main window's client area, one tab per job (a script with its
// editor, or a plain text file). It is the window that runs the task queue: only it gets
// idle events; its idle handler drains the queue, a 500 ms timer keeps idle events coming,
// and after a pass that changed something the state file is rewritten. It creates and closes
// the tabs, keeps the main window's commands in step with the selected tab and runs the exit
// sequence that asks every job whether it may close.
#pragma once

#include <cstdint>
#include <string>

#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/timer.h>

#include "base/BString.h"

class PageItem;
class PDEThread;

namespace wxw {

class PageStack : public wxNotebook {
public:
  static constexpr int timer_id = 1201;
  static constexpr int timer_ms = 500;
  static constexpr int close_context_id = 1203;
  // Tab images.
  static constexpr int image_idle = 0, image_running = 1, image_text = 2, image_view = 3;

  explicit PageStack(wxWindow* parent);
  ~PageStack() override;

  // Runs every queued task, refreshes the status at most every 200 ms once running, runs the
  // queue again, then refreshes the state file.
  void drain();

  // A tab for the file: kind 1 script, 3 text; null when none was made.
  PageItem* GUIcreatejob(const BString& path, int kind, bool plot_mode, bool batch_child);
  void GUIeditmode(PageItem* item, int flags);
  void GUIsetbuttonstate(PageItem* item, int code);
  void GUIactivetab(PageItem* item, bool running);
  void GUIhidetab(PageItem* item);
  // Removes and destroys a tab ("TAB NOT FOUND", "DeletePage FAILED!" otherwise).
  void GUIclosejob(PageItem* item);
  // File/Close: asks about edits (and a running job); force skips the questions.
  void closefile(PageItem* item, bool force);
  // Asks every job; true when all agreed and their tabs are gone.
  bool GUIexitall();
  void reorder_itemlist();
  PageItem* find_item(const char* path) const;
  int page_index(wxWindow* page) const;
  PageItem* selected_item() const;
  // Undo, Redo, Cut, Copy, Paste or Select All (by command id) on the selected tab's editor.
  void edit_command(int id);
  // Saves the editor of the tab of path when it is modified (GUI thread).
  void GUIcheck_save(const char* path);

  // Appends the tab's image, its editor's modified flag and text (newlines as "\\n") as
  // "image", "modified" and "text" lines of the state file.
  void describe_tab(std::string& out, size_t index) const;

  bool exiting() const { return exit_in_progress_; }

private:
  void idle_evt(wxIdleEvent& event);
  void timer_evt(wxTimerEvent& event);
  void picktab(wxBookCtrlEvent& event);
  void contextmenu(wxContextMenuEvent& event);
  void close_context_item(wxCommandEvent& event);
  // Asks whether the job of a script tab may close (save question or interrupt question).
  bool oktoclose(PageItem* item);
  // Tells the job to close; a tab without a job thread is removed at once.
  void force_close(PageItem* item);

  wxTimer timer_;
  int16_t gui_index_ = 0;
  PageItem* context_item_ = nullptr;
  uint32_t last_status_ = 0;
  bool exit_in_progress_ = false;
};

// The notebook, or null before the start-up made it.
PageStack* notebook();

}  // namespace wxw
