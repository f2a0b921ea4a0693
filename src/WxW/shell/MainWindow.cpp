// The main window's construction, placement, toolbar and state codes.
#include "shell/MainWindow.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/Config.h"
#include "shell/Artwork.h"

namespace wxw {

// The global pointer is set at the start of the constructor and cleared by the destructor, so
// callers must expect null outside that span.
MainWindow* main_frame() { return static_cast<MainWindow*>(global_data().main_window); }

// A stored width of exactly 100 is refused. For an area of 1920 x 1080 at (0,0) the default is
// then 1860 x 1010 at (30,30).
DisplayArea frame_placement(const DisplayArea& area, bool remember, const int stored[4]) {
  if (remember && stored[2] > 100) return DisplayArea{stored[0], stored[1], stored[2], stored[3]};
  return DisplayArea{area.x + 30, area.y + 30, area.width - 60, area.height - 70};
}

// The base frame is made at the default place and size; the real geometry is applied only after
// the menus and toolbar exist. The event handlers are bound last.
MainWindow::MainWindow(const DisplayArea& area, const char* title)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN, "frame") {
  // Registered before anything else, so that main_frame() already answers while the rest of the
  // constructor runs.
  global_data().main_window = this;
  thread_ = current_thread_index(-1);
  TRACE_ROUTINE("MainWindow");
  const Config& c = config();
  const DisplayArea at = frame_placement(area, c.remember_window != 0, c.window);
  log_thread_line(thread_, "Create MAINWIN %d x %d @(%d,%d) (debug=%s)\n", at.width, at.height, at.x, at.y, "Off");
  // Remembered for keep_placement, which compares the frame's later size with it.
  placement_ = wxRect(at.x, at.y, at.width, at.height);
  made_at_ = wxGetUTCTimeMillis();
  SetIcon(program_icon());
  build_menus();
  build_toolbar();
  // Sized once its menus and toolbar are in: their layout no longer asks for a new size.
  SetSize(at.x, at.y, at.width, at.height, wxSIZE_AUTO);

  // Bound after SetSize, so size and move events delivered during that call do not reach sizeevent
  // and moveevent.
  Bind(wxEVT_MENU_OPEN, &MainWindow::menuopen, this);
  Bind(wxEVT_MENU_CLOSE, &MainWindow::menuclose, this);
  Bind(wxEVT_MENU, &MainWindow::newfile, this, cmd_new);
  Bind(wxEVT_MENU, &MainWindow::openfile, this, cmd_open);
  // One handler for a whole id range, 1400 to 1420. The entries themselves start at 1401, so a
  // larger recent list needs this range widened too.
  Bind(wxEVT_MENU, &MainWindow::openrecent, this, cmd_recent, cmd_recent + 20);
  Bind(wxEVT_MENU, &MainWindow::savefile, this, cmd_save);
  Bind(wxEVT_MENU, &MainWindow::saveasfile, this, cmd_save_as);
  Bind(wxEVT_MENU, &MainWindow::savecopyas, this, cmd_save_copy);
  Bind(wxEVT_MENU, &MainWindow::closefile, this, cmd_close);
  Bind(wxEVT_MENU, &MainWindow::pagesetup, this, cmd_print_setup);
  Bind(wxEVT_MENU, &MainWindow::printpreview, this, cmd_print_preview);
  Bind(wxEVT_MENU, &MainWindow::printscript, this, cmd_print);
  Bind(wxEVT_MENU, &MainWindow::importdxf, this, cmd_import_dxf);
  Bind(wxEVT_MENU, &MainWindow::importobj, this, cmd_import_obj);
  Bind(wxEVT_MENU, &MainWindow::exitmenu, this, cmd_exit);
  Bind(wxEVT_MENU, &MainWindow::runscript, this, cmd_run);
  Bind(wxEVT_MENU, &MainWindow::domainreview, this, cmd_review);
  Bind(wxEVT_MENU, &MainWindow::showeditor, this, cmd_editor);
  Bind(wxEVT_MENU, &MainWindow::showplots, this, cmd_plots);
  // The same id stands in the Controls and the Stop menus, and this one binding serves both.
  Bind(wxEVT_MENU, &MainWindow::stopbatch, this, cmd_stop_batch);
  // Covers ids 1026 to 1032, the entries that carry a stop code. Pause, 1033, lies just past the
  // range and has its own handler. A new id placed in between would be caught here.
  Bind(wxEVT_MENU, &MainWindow::stopbutton, this, cmd_stop_now, cmd_finish_timestep);
  Bind(wxEVT_MENU, &MainWindow::pausebutton, this, cmd_pause);
  Bind(wxEVT_CLOSE_WINDOW, &MainWindow::exitbutton, this);
  // These ids are not consecutive, so each is bound on its own instead of as a range.
  for (int id : {cmd_select_all, cmd_undo, cmd_redo, cmd_cut, cmd_copy, cmd_paste, cmd_find})
    Bind(wxEVT_MENU, &MainWindow::editcommand, this, id);
  Bind(wxEVT_MENU, &MainWindow::fontdialog, this, cmd_font);
  Bind(wxEVT_MENU, &MainWindow::framecommand, this, cmd_next_frame, cmd_stop_movie);
  Bind(wxEVT_MENU, &MainWindow::viewfile, this, cmd_view);
  Bind(wxEVT_MENU, &MainWindow::helpbrowser, this, cmd_help);
  Bind(wxEVT_MENU, &MainWindow::preferences, this, cmd_preferences);
  Bind(wxEVT_MENU, &MainWindow::about, this, cmd_about);
  Bind(wxEVT_SIZE, &MainWindow::sizeevent, this);
  Bind(wxEVT_MOVE, &MainWindow::moveevent, this);
  // A tool click arrives as a menu event, which is why the Stop tool is bound like a menu entry.
  Bind(wxEVT_MENU, &MainWindow::stoppopup, this, cmd_stop_tool);
}

void MainWindow::keep_placement() {
  // Hidden, minimised and maximised frames have sizes that say nothing about a bad placement, so
  // they are left alone.
  if (!IsShown() || IsIconized() || IsMaximized()) return;
  const wxSize now = GetSize();
  // Only a frame below half its original width or height is put back. One made at 1860 x 1010 is
  // restored when narrower than 930 or lower than 505; a milder resize is kept.
  if (now.x < placement_.width / 2 || now.y < placement_.height / 2) SetSize(placement_);
}

MainWindow::~MainWindow() {
  // Cleared only if it still points here, so that a frame registered since is not forgotten.
  if (global_data().main_window == this) global_data().main_window = nullptr;
}

// Must run before the first setbuttonstate, which uses toolbar_ without a null test. Tools share
// their ids with the menu entries, so a click runs the same handler.
void MainWindow::build_toolbar() {
  toolbar_ = CreateToolBar(wxTB_VERTICAL | wxTB_FLAT, wxID_ANY, "toolbar");
  struct Tool {
    int id;
    const char* tip;
    ToolArt art;
    bool enabled;
  };
  const Tool tools[] = {
      {cmd_new, "New Script", ToolArt::new_document, true},   {cmd_open, "Open Script", ToolArt::open_folder, true},
      {cmd_save, "Save Script", ToolArt::save, false},        {cmd_print, "Print Script", ToolArt::printer, false},
      {0, nullptr, ToolArt::help, false},                     {cmd_review, "Domain Review", ToolArt::domain, false},
      {cmd_run, "Run Script", ToolArt::run, false},           {cmd_stop_tool, "Stop...", ToolArt::stop, false},
      {0, nullptr, ToolArt::help, false},                     {cmd_editor, "Show Editor", ToolArt::editor, false},
      {cmd_plots, "Show Plots", ToolArt::plots, false},       {cmd_help, "Help", ToolArt::help, true},
  };
  for (const Tool& t : tools) {
    if (t.id == 0) {
      toolbar_->AddSeparator();
      continue;
    }
    // The Help tool uses its icon in both states.
    const wxBitmap disabled = tool_icon(t.art, t.art == ToolArt::help);
    toolbar_->AddTool(t.id, wxEmptyString, tool_icon(t.art, true), disabled, wxITEM_NORMAL, t.tip, wxEmptyString);
    if (!t.enabled) toolbar_->EnableTool(t.id, false);
  }
  // Realize lays out the tools added so far and has to follow the last AddTool.
  toolbar_->Realize();
}

// Brings every place that shows a command in step. The bar's search does not see the popup, so
// that is asked separately. Pass tool as true only for an id that has a toolbar button; Save As,
// for example, has none.
void MainWindow::enable(int id, bool on, bool tool) {
  if (wxMenuItem* item = bar_->FindItem(id)) item->Enable(on);
  if (stop_popup_ && stop_popup_->FindItem(id)) stop_popup_->Enable(id, on);
  if (tool) toolbar_->EnableTool(id, on);
}

void MainWindow::setbuttonstate(int code) {
  // last_code_ starts at -1, so the first real code is applied in full. Afterwards a repeated code
  // is skipped, which means that an entry changed elsewhere is not set back by sending the same
  // code again.
  if (code != last_code_) {
    // Example: 389 is 256 + 128 + 4 + 1, so Run, Domain Review, Show Editor, the save commands and
    // Close come on, while Stop, Plots, Edit, the frame commands and printing go off.
    auto on = [code](int bit) { return (code & bit) != 0; };
    enable(cmd_run, on(1), true);
    enable(cmd_review, on(1), true);
    // Stop and Edit are switched as whole menus at the bar; the states of their entries are not
    // touched here.
    bar_->EnableTop(static_cast<size_t>(stop_position_), on(2));
    toolbar_->EnableTool(cmd_stop_tool, on(2));
    enable(cmd_editor, on(4), true);
    enable(cmd_plots, on(8), true);
    bar_->EnableTop(static_cast<size_t>(edit_position_), on(16));
    // Relies on the frame commands having consecutive ids in the Command enum.
    for (int id = cmd_next_frame; id <= cmd_stop_movie; ++id) enable(id, on(32), false);
    enable(cmd_print, on(64), true);
    enable(cmd_print_preview, on(64), false);
    enable(cmd_print_setup, on(64), false);
    enable(cmd_save, on(128), true);
    enable(cmd_save_as, on(128), false);
    enable(cmd_save_copy, on(128), false);
    enable(cmd_close, on(256), false);
    last_code_ = code;
  }
  bar_->Refresh();
}

// An entry counts as enabled only if both it and the bar menu above it are. Copy, for instance, is
// enabled in itself but reports false while Edit is off at the bar. An id found in no menu gives
// false.
bool MainWindow::menu_enabled(int id) const {
  int position = -1;
  wxMenu* menu = nullptr;
  // Also yields the menu that directly holds the entry, which for a recent file is the submenu and
  // not File.
  wxMenuItem* item = bar_->FindItem(id, &menu);
  if (!item) return false;
  for (size_t i = 0; i < bar_->GetMenuCount(); ++i) {
    if (bar_->GetMenu(i) == menu) position = static_cast<int>(i);
  }
  // An entry of a submenu belongs to the bar menu that holds it.
  if (position < 0) {
    // Searching a menu by id descends into its submenus, so a recent file is found through File,
    // at position 0.
    for (size_t i = 0; i < bar_->GetMenuCount() && position < 0; ++i)
      if (bar_->GetMenu(i)->FindItem(id)) position = static_cast<int>(i);
  }
  if (position >= 0 && !bar_->IsEnabledTop(static_cast<size_t>(position))) return false;
  return item->IsEnabled();
}

// Compares pointers only. The popup is tested first because it is not on the bar, and whatever is
// left over must be a submenu.
wxString MainWindow::open_menu_title() const {
  if (!open_menu_) return wxString();
  if (open_menu_ == stop_popup_.get()) return "Stop popup";
  for (size_t i = 0; i < bar_->GetMenuCount(); ++i)
    if (bar_->GetMenu(i) == open_menu_) return bar_->GetMenuLabel(i);
  return "submenu";
}

// An id without a button, such as Save As, gives false before its state is asked for.
bool MainWindow::tool_enabled(int id) const { return toolbar_->FindById(id) && toolbar_->GetToolEnabled(id); }
bool MainWindow::stop_menu_enabled() const { return bar_->IsEnabledTop(static_cast<size_t>(stop_position_)); }
bool MainWindow::edit_menu_enabled() const { return bar_->IsEnabledTop(static_cast<size_t>(edit_position_)); }

}  // namespace wxw
