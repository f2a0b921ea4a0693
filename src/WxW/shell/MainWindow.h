// The one top-level frame of the desktop program: the menu bar, the vertical toolbar and the
// command table that binds every menu entry, tool and frame event to its handler. The job
// notebook fills its client area; the notebook's 9-bit state code says which commands the
// selected tab allows (setbuttonstate).
#pragma once

#include <memory>

#include <wx/frame.h>
#include <wx/longlong.h>
#include <wx/time.h>
#include <wx/menu.h>

#include "base/BString.h"
#include "base/ThreadRecord.h"

class wxMenuBar;
class wxToolBar;
class PDEThread;

namespace wxw {

class ViewPage;

// Command ids shared by menu entries and tools (a tool click is a menu command of its id).
enum Command : int {
  cmd_run = 1001, cmd_review = 1002, cmd_editor = 1004, cmd_plots = 1005, cmd_import_dxf = 1006,
  cmd_import_obj = 1007, cmd_new = 1008, cmd_open = 1009, cmd_save = 1010, cmd_save_as = 1011,
  cmd_save_copy = 1012, cmd_close = 1013, cmd_print = 1014, cmd_find = 1015, cmd_next_frame = 1016,
  cmd_back = 1017, cmd_restart = 1018, cmd_last_frame = 1019, cmd_select_frame = 1020, cmd_movie = 1021,
  cmd_export_movie = 1022, cmd_frame_delay = 1023, cmd_stop_movie = 1024, cmd_view = 1025,
  cmd_stop_now = 1026, cmd_stop_solver = 1027, cmd_finish_modes = 1028, cmd_finish_iteration = 1029,
  cmd_finish_grid = 1030, cmd_finish_stage = 1031, cmd_finish_timestep = 1032, cmd_pause = 1033,
  cmd_stop_tool = 1034, cmd_help = 1035, cmd_preferences = 1037, cmd_about = 1038, cmd_stop_batch = 1041,
  cmd_font = 1361, cmd_recent = 1400,  // recent file i is 1400 + i, i = 1..20
  cmd_exit = 5006, cmd_undo = 5007, cmd_redo = 5008, cmd_print_setup = 5011, cmd_print_preview = 5013,
  cmd_cut = 5031, cmd_copy = 5032, cmd_paste = 5033, cmd_select_all = 5037,
};

// A display area: the client rectangle the frame is placed in.
struct DisplayArea {
  int x = 0, y = 0, width = 0, height = 0;
};

class MainWindow : public wxFrame {
public:
  static constexpr const char* title_text = "Varnoke8";

  MainWindow(const DisplayArea& area, const char* title);
  ~MainWindow() override;

  // Enables the commands of a state code (bits: 1 run, 2 stop, 4 editor, 8 plots, 16 edit
  // menu, 32 frame commands, 64 print, 128 save, 256 close); a code equal to the last one
  // changes nothing; the menu bar is refreshed every time.
  void setbuttonstate(int code);
  wxMenu* makeeditmenu();
  wxMenu* makestopmenu();
  wxMenu* makerecentmenu(wxMenu* submenu);
  // Puts path at the front of the recent files and rebuilds the submenu.
  void addrecentfile(const BString& path);

  // Whether command id is enabled in the menus (or at the bar for the Stop and Edit menus),
  // and whether tool id is enabled: what the tests and the state file read.
  bool menu_enabled(int id) const;
  bool tool_enabled(int id) const;
  bool stop_menu_enabled() const;
  bool edit_menu_enabled() const;
  // A key pressed in the script editor: the entry bound to it in a menu other than Edit (whose
  // keys the editor serves itself) runs when it is enabled. True when such an entry exists,
  // enabled or not: the key is the menu's then and the editor does nothing with it.
  bool menu_key(const wxKeyEvent& key);
  int last_code() const { return last_code_; }
  wxMenu* recent_menu() const { return recent_menu_; }
  // A Stop menu opening: its entries by the selected job's problem, and the job's close lock
  // held until exitstopmenu (taken only when free: a busy lock leaves the entries as they are).
  void showstopmenu(wxMenu* menu);
  // Releases the close lock that showstopmenu took, and only that one.
  void exitstopmenu();
  // The title of the menu open now ("&File"), empty when none is.
  wxString open_menu_title() const;
  wxToolBar* toolbar() const { return toolbar_; }
  // Gives the shown frame its placement again when the window manager mapped it at another
  // size (a frame mapped while the manager is busy can come up at its smallest size).
  void keep_placement();

private:
  void build_menus();
  void build_toolbar();
  void enable(int id, bool on, bool tool);
  void not_built(const char* command);
  void store_geometry();

  // Command handlers.
  void newfile(wxCommandEvent& event);
  void openfile(wxCommandEvent& event);
  void viewfile(wxCommandEvent& event);
  void importdxf(wxCommandEvent& event);
  void importobj(wxCommandEvent& event);
  void openrecent(wxCommandEvent& event);
  void savefile(wxCommandEvent& event);
  void saveasfile(wxCommandEvent& event);
  void savecopyas(wxCommandEvent& event);
  void closefile(wxCommandEvent& event);
  void printscript(wxCommandEvent& event);
  void printpreview(wxCommandEvent& event);
  void pagesetup(wxCommandEvent& event);
  void runscript(wxCommandEvent& event);
  void domainreview(wxCommandEvent& event);
  void showeditor(wxCommandEvent& event);
  void showplots(wxCommandEvent& event);
  void stopbutton(wxCommandEvent& event);
  void pausebutton(wxCommandEvent& event);
  void stoppopup(wxCommandEvent& event);
  void stopbatch(wxCommandEvent& event);
  void editcommand(wxCommandEvent& event);
  void framecommand(wxCommandEvent& event);
  // Export Movie on a view page: every frame of a movie of its enlarged pane written out.
  void exportmovie(ViewPage* page);
  void helpbrowser(wxCommandEvent& event);
  void preferences(wxCommandEvent& event);
  void fontdialog(wxCommandEvent& event);
  void about(wxCommandEvent& event);
  void exitmenu(wxCommandEvent& event);
  void menuopen(wxMenuEvent& event);
  void menuclose(wxMenuEvent& event);
  void exitbutton(wxCloseEvent& event);
  void sizeevent(wxSizeEvent& event);
  void moveevent(wxMoveEvent& event);

  int stop_position_ = -1;
  int edit_position_ = -1;
  int view_position_ = -1;
  ThreadIndex thread_ = 0;
  wxRect placement_;  // the position and size the frame was made with
  wxLongLong made_at_;  // when (ms): the manager's first placements come within seconds
  wxMenuBar* bar_ = nullptr;
  wxMenu* recent_menu_ = nullptr;
  wxMenu* import_menu_ = nullptr;
  wxMenu* file_menu_ = nullptr;
  wxMenu* edit_menu_ = nullptr;
  wxMenu* stop_menu_ = nullptr;
  wxMenu* controls_menu_ = nullptr;
  wxMenu* view_menu_ = nullptr;
  wxMenu* help_menu_ = nullptr;
  std::unique_ptr<wxMenu> stop_popup_;
  wxToolBar* toolbar_ = nullptr;
  wxMenu* open_menu_ = nullptr;  // the menu of the last menu-open event
  PDEThread* stop_lock_job_ = nullptr;  // the job whose close lock an open Stop menu holds
  int last_code_ = -1;
};

// The main window, or null before the start-up made it (every dialog's parent).
MainWindow* main_frame();
// The frame's placement: the stored geometry when the remember flag is set and its width is
// over 100, else 30 pixels in from the area's corner, 60 narrower and 70 lower.
DisplayArea frame_placement(const DisplayArea& area, bool remember, const int stored[4]);

}  // namespace wxw
