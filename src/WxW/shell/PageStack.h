// The job notebook: the main window's client area, one tab per job (a script with its
// editor, or a plain text file). It is the window that runs the task queue: only it gets
// idle events; its idle handler drains the queue, a 500 ms timer keeps idle events coming,
// and after a pass that changed something the state file is rewritten. It creates and closes
// the tabs, keeps the main window's commands in step with the selected tab and runs the exit
// sequence that asks every job whether it may close.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/timer.h>

#include "base/BString.h"

class PageItem;
class TaskList;
class wxPreviewFrame;
class PDEThread;
class ParseError;

namespace wxw {

class PageStack : public wxNotebook {
public:
  static constexpr int timer_id = 1201;
  static constexpr int timer_ms = 500;
  static constexpr int close_context_id = 1203;
  static constexpr uint32_t drain_budget_ms = 2;  // task time per idle pass at most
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
  // File/Print Script and File/Print Preview of the selected tab's editor text; nothing
  // without an editor. The preview returns its frame (null when none was made).
  void printscript();
  wxPreviewFrame* printpreview();
  // The preview frame's place: the notebook's position + 16, its size clipped to the display.
  wxRect preview_rect() const;
  // Saves the editor of the tab of path when it is modified (GUI thread).
  void GUIcheck_save(const char* path);

  // Run (review false) or Domain Review (true) of a script tab: a modified script is saved
  // first, the run page is shown and the idle job is started.
  void runjob(PageItem* item, bool review);
  // A Stop menu entry (ids 1026..1032) on the selected tab's job.
  void stopbutton(int id);
  // Pause of the selected tab's running job: it waits while the person decides.
  void pausebutton();
  // The stop code of a Stop menu id: 1026..1032 → 108, 107, 105, 104, 103, 102, 106; else 0.
  static int stop_code_for(int id);
  // Marks a parse error's span in red in the editor of its file and warns (task 33).
  void GUIcatch_parserror(PageItem* item, const ParseError& error);
  // The job's tab of a batch member (task 30 through the engine's batch start): its run page,
  // no recent-files entry; null when no tab could be made.
  PDEThread* GUIbatchchild(const BString& path, PDEThread* parent);

  // File commands. The dialogs ask for the path; the path operations do the work.
  static constexpr int file_dxf = 4, file_obj = 5;  // file classes beyond the job kinds
  // The 21 lines a new script starts with.
  static const char* new_script_text();
  // By the upper-case extension: ".PDE" script, ".PG" plot view, ".DXF", ".OBJ", else text.
  static int file_class(const BString& extension);
  void newfile();
  void openfile(int mode);  // 0 choose, 1 plot file, 2 DXF, 3 OBJ (the dialog's first type)
  void savefile(PageItem* item);
  void saveasfile(PageItem* item);
  void savecopyas(PageItem* item);
  // Writes the template to path and opens it ("Error" / "File Creation Failed." otherwise).
  PageItem* create_script(const BString& path);
  // Opens path by its class; a path open in a tab only selects that tab.
  // A dropped file's questions and errors name its path, and a failed conversion opens
  // nothing; the Open command's do not name it.
  PageItem* open_path(const BString& path, bool dropped = false);
  // A DXF drawing converted into the script beside it (folder + name + ".pde"), which then
  // opens as a script tab; null when the person declines, or the conversion fails.
  PageItem* import_dxf(const BString& path, bool dropped);
  // An OBJ model's starter script written beside it (folder + name + ".pde"), which then
  // opens as a script tab; null when the person declines, the model cannot be read (the
  // reader's error, with its line, is shown and nothing is written) or the script cannot be
  // written.
  PageItem* import_obj(const BString& path, bool dropped);
  // Before a converted script is written over target: the overwrite question and, for a drop,
  // the open tab of target closed with its save question. False when the person declines or
  // the tab stays.
  bool free_target(const std::string& target, bool dropped);
  bool save_item(PageItem* item);
  // Writes the text to path, opens it as a new tab and closes the original when it may.
  PageItem* save_item_as(PageItem* item, const BString& path);
  // Writes the text to path; the tab keeps its file.
  bool save_item_copy(PageItem* item, const BString& path);
  // Files dropped on an editor: each existing one opened (or its tab selected); false when
  // one could not be opened.
  bool drop_files(const std::vector<std::string>& names);

  // Appends the tab's image, its editor's modified flag and text (newlines as "\\n") as
  // "image", "modified" and "text" lines of the state file.
  void describe_tab(std::string& out, size_t index) const;

  bool exiting() const { return exit_in_progress_; }

  // Set by a plot pane while its popup menu is open: the status refresh waits meanwhile.
  bool pane_menu_open = false;

private:
  void idle_evt(wxIdleEvent& event);
  void run_queued(TaskList& tasks);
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
