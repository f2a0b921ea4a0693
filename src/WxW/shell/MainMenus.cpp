// The main window's menus: File, Controls, View, Stop, Edit and Help, the Stop popup, and
// the recent-files submenu.
#include <wx/artprov.h>
#include <wx/menu.h>

#include "job/Config.h"
#include "shell/MainWindow.h"

namespace wxw {

namespace {

// One row of a menu table. For a separator only id matters: append tests it first, so the null
// label of such a row is never turned into a string.
struct Entry {
  int id;  // 0: a separator
  const char* label;
  bool enabled;
};

// Adds the rows after whatever the menu already holds, so build_menus can call it several times on
// one menu and slip a submenu in between two calls.
void append(wxMenu* menu, std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) {
    if (e.id == 0) {
      menu->AppendSeparator();
      continue;
    }
    // The part of the label after the tab becomes the accelerator, which bound_to later reads back
    // from the item when the editor passes a key on.
    menu->Append(e.id, wxString::FromUTF8(e.label), wxEmptyString, wxITEM_NORMAL);
    // Enable looks the entry up by id, so it must come after the Append.
    if (!e.enabled) menu->Enable(e.id, false);
  }
}

}  // namespace

// Runs once, from the constructor, before build_toolbar. The bar takes ownership of the menus
// appended to it, so the member pointers only refer to them. Entries marked false stay grey until
// setbuttonstate gets a code with their bit.
void MainWindow::build_menus() {
  bar_ = new wxMenuBar(0);
  SetMenuBar(bar_);

  file_menu_ = new wxMenu;
  append(file_menu_, {{cmd_new, "&New Script\tCtrl+N", true}, {cmd_open, "&Open File\tCtrl+O", true}});
  // The submenu is filled from the stored list here and keeps the same wxMenu for good:
  // addrecentfile swaps its entries, not the menu itself.
  recent_menu_ = makerecentmenu(new wxMenu);
  file_menu_->AppendSubMenu(recent_menu_, "Open &Recent");
  append(file_menu_, {{cmd_save, "&Save Script\tCtrl+S", false},
                      {cmd_save_as, "Save &As\tCtrl+Shift+S", false},
                      {cmd_save_copy, "Save Cop&y As\tCtrl+Shift+Y", false},
                      {cmd_close, "&Close\tCtrl+W", false},
                      {0, nullptr, false},
                      {cmd_print, "&Print Script...\tCtrl+P", false},
                      {cmd_print_preview, "Print Pre&view\tCtrl+Shift+P", false},
                      {cmd_print_setup, "Print Set&up...", false},
                      {0, nullptr, false}});
  import_menu_ = new wxMenu;
  append(import_menu_, {{cmd_import_dxf, "&DXF 2d", true}, {cmd_import_obj, "&OBJ 3d", true}});
  file_menu_->AppendSubMenu(import_menu_, "&Import");
  // cmd_view stands here and again in the View menu. Both entries send the same id and so reach
  // the same handler, viewfile.
  append(file_menu_, {{cmd_view, "&View\tCtrl+Shift+V", true}, {0, nullptr, false}, {cmd_exit, "E&xit", true}});
  bar_->Append(file_menu_, "&File");

  controls_menu_ = new wxMenu;
  append(controls_menu_, {{cmd_review, "&Domain Review\tCtrl+D", false},
                          {cmd_run, "&Run Script\tCtrl+R", false},
                          {cmd_editor, "Show &Editor\tCtrl+E", false},
                          {cmd_plots, "Show &Plots\tCtrl+L", false},
                          {cmd_stop_batch, "Stop &Batch\tCtrl+B", false}});
  bar_->Append(controls_menu_, "&Controls");

  view_menu_ = new wxMenu;
  // The ids from cmd_next_frame to cmd_stop_movie (1016 to 1024) are switched together by bit 32
  // of the state code; cmd_view lies just outside that range and stays enabled.
  append(view_menu_, {{cmd_next_frame, "&Next Frame\tCtrl+Shift+N", false},
                      {cmd_back, "&Back\tCtrl+Shift+B", false},
                      {cmd_restart, "&Restart\tCtrl+Shift+R", false},
                      {cmd_last_frame, "&Last Frame\tCtrl+Shift+L", false},
                      {cmd_select_frame, "Select &Frame\tCtrl+Shift+F", false},
                      {0, nullptr, false},
                      {cmd_movie, "&Movie\tCtrl+Shift+M", false},
                      {cmd_export_movie, "&Export Movie\tCtrl+Shift+E", false},
                      {cmd_frame_delay, "Frame &Delay\tCtrl+Shift+D", false},
                      {cmd_stop_movie, "&Stop Movie\tCtrl+Shift+S", false},
                      {0, nullptr, false},
                      {cmd_view, "&View File\tCtrl+Shift+V", true}});
  bar_->Append(view_menu_, "&View");
  view_position_ = bar_->FindMenu("&View");

  stop_menu_ = makestopmenu();
  bar_->Append(stop_menu_, "&Stop");
  // The position can be looked up only after the menu is on the bar. With File, Controls and View
  // before it, Stop gets 3 and Edit gets 4; setbuttonstate and menu_key rely on these numbers, so
  // a menu inserted later in front of them would make them stale.
  stop_position_ = bar_->FindMenu("&Stop");
  edit_menu_ = makeeditmenu();
  bar_->Append(edit_menu_, "&Edit");
  edit_position_ = bar_->FindMenu("&Edit");
  // A menu disabled at the bar cannot even be opened.
  bar_->EnableTop(static_cast<size_t>(stop_position_), false);
  // Edit's own entries are all made enabled, so this switch at the bar is what holds them back
  // until a code with bit 16 arrives.
  bar_->EnableTop(static_cast<size_t>(edit_position_), false);

  help_menu_ = new wxMenu;
  // Built by hand because append has no place for a bitmap. The bitmap is set before the item
  // joins the menu, since the native entry is made from the item at that point.
  auto* help = new wxMenuItem(help_menu_, cmd_help, "&Help\tCtrl+H", wxEmptyString, wxITEM_NORMAL);
  help->SetBitmap(wxArtProvider::GetBitmap(wxART_HELP, wxART_MENU, wxSize(18, 18)));
  help_menu_->Append(help);
  append(help_menu_, {{cmd_preferences, "&Preferences\tCtrl+Shift+P", true},
                      {0, nullptr, false},
                      {cmd_about, "&About Varnoke", true}});
  bar_->Append(help_menu_, "&Help");

  // A second menu with the same ids, because a menu attached to the bar cannot also be popped up.
  // No bar owns this one, so the unique_ptr frees it.
  stop_popup_.reset(makestopmenu());
}

wxMenu* MainWindow::makeeditmenu() {
  auto* menu = new wxMenu;
  append(menu, {{cmd_select_all, "Select &All\tCtrl+A", true},
                {cmd_undo, "&Undo\tCtrl+Z", true},
                {cmd_redo, "&Redo\tCtrl+Shift+Z", true},
                {0, nullptr, false},
                {cmd_cut, "Cu&t\tCtrl+X", true},
                {cmd_copy, "&Copy\tCtrl+C", true},
                {cmd_paste, "&Paste\tCtrl+V", true},
                {0, nullptr, false},
                {cmd_find, "&Find\tCtrl+F", true},
                {cmd_font, "F&ont", true}});
  return menu;
}

// Makes a fresh menu at each call, and the caller must give it an owner: the bar takes one copy
// and stop_popup_ the other.
wxMenu* MainWindow::makestopmenu() {
  auto* menu = new wxMenu;
  append(menu, {{cmd_stop_now, "Stop Now!", true},
                {cmd_stop_solver, "Stop Solver", true},
                {cmd_finish_modes, "Finish Modes", true},
                {cmd_finish_iteration, "Finish Iteration", true},
                {cmd_finish_grid, "Finish Grid", true},
                {cmd_finish_stage, "Finish Stage", true},
                {cmd_finish_timestep, "Finish Timestep", true},
                {cmd_pause, "Pause", true},
                {cmd_stop_batch, "Stop Batch", true}});
  return menu;
}

// Appends to the menu it is given without clearing it, and returns that same menu. Ids count up
// from cmd_recent + 1, so the third path gets 1403.
wxMenu* MainWindow::makerecentmenu(wxMenu* submenu) {
  int i = 0;
  for (const std::string& path : config().recent_files) {
    // Stops at the capacity even if the list is longer, which bounds the ids handed out.
    if (++i > static_cast<int>(Config::recent_capacity)) break;
    // File names are decoded with the C library's locale encoding, unlike the fixed labels, which
    // are UTF-8.
    submenu->Append(cmd_recent + i, wxString(path.c_str(), wxConvLibc), wxEmptyString, wxITEM_NORMAL);
  }
  return submenu;
}

void MainWindow::addrecentfile(const BString& path) {
  config().push_recent(path.c_str());
  // Counted before the loop, as each Destroy shrinks the menu. With three entries held, ids 1401
  // to 1403 are destroyed. This works only while the submenu holds nothing but recent files
  // numbered without gaps.
  const int held = static_cast<int>(recent_menu_->GetMenuItemCount());
  for (int id = cmd_recent + 1; id <= cmd_recent + held; ++id) recent_menu_->Destroy(id);
  makerecentmenu(recent_menu_);
}

}  // namespace wxw
