// The main window's command handlers. Commands on a job tab find none yet (the notebook
// opens no tabs in this version) and do nothing; the commands that would open a file, a
// dialog or a job say that they are not built.
#include <wx/printdlg.h>
#include <wx/utils.h>
#include <wx/mousestate.h>

#include "base/GlobalData.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/TraceGuard.h"
#include "job/Config.h"
#include "problem/NotBuilt.h"
#include "problem/TaskList.h"
#include "shell/About.h"
#include "shell/DesktopTasks.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/PrintSettings.h"

namespace wxw {

void MainWindow::not_built(const char* command) {
  hide_about();
  warning(this, nullptr, NotBuilt::text(command).c_str(), true);
}

void MainWindow::newfile(wxCommandEvent&) { not_built("New Script"); }
void MainWindow::openfile(wxCommandEvent&) { not_built("Opening a file"); }
void MainWindow::viewfile(wxCommandEvent&) { not_built("Viewing a plot file"); }
void MainWindow::importdxf(wxCommandEvent&) { not_built("Importing a DXF drawing"); }
void MainWindow::importobj(wxCommandEvent&) { not_built("Importing an OBJ model"); }

void MainWindow::openrecent(wxCommandEvent& event) {
  TRACE_ROUTINE("MainWindow::openrecent");
  hide_about();
  const size_t i = static_cast<size_t>(event.GetId() - cmd_recent);
  if (i < 1 || i > config().recent_files.size()) return;
  const std::string& path = config().recent_files[i - 1];
  if (!platform::is_plain_file(path.c_str())) {
    char text[4200];
    snprintf(text, sizeof text, "Cannot find file :\n\"%s\"", path.c_str());
    warning(this, "File Error - ", text, true);
    return;
  }
  not_built("Opening a file");
}

// The tab commands: no tab exists yet, so each does nothing after its log line.
void MainWindow::savefile(wxCommandEvent&) {
  hide_about();
  log_thread_line(thread_, "savefile\n");
}
void MainWindow::saveasfile(wxCommandEvent&) {
  hide_about();
  log_thread_line(thread_, "saveasfile\n");
}
void MainWindow::savecopyas(wxCommandEvent&) {
  hide_about();
  log_thread_line(thread_, "savecopyas\n");
}
void MainWindow::closefile(wxCommandEvent&) {
  PageStack* stack = notebook();
  if (PageItem* item = stack ? stack->selected_item() : nullptr) stack->closefile(item, false);
}
void MainWindow::printscript(wxCommandEvent&) {}
void MainWindow::printpreview(wxCommandEvent&) {}
void MainWindow::runscript(wxCommandEvent&) {
  global_data().stop_batch = 0;
  hide_about();
}
void MainWindow::domainreview(wxCommandEvent&) { hide_about(); }
void MainWindow::showeditor(wxCommandEvent&) {
  hide_about();
  PageStack* stack = notebook();
  if (PageItem* item = stack ? stack->selected_item() : nullptr) stack->GUIeditmode(item, PageItem::EDIT);
}
void MainWindow::showplots(wxCommandEvent&) {
  hide_about();
  PageStack* stack = notebook();
  if (PageItem* item = stack ? stack->selected_item() : nullptr) stack->GUIeditmode(item, PageItem::PLOT);
}
void MainWindow::stopbutton(wxCommandEvent&) { hide_about(); }
void MainWindow::pausebutton(wxCommandEvent&) { hide_about(); }
// The Edit menu's commands act on the selected tab's editor.
void MainWindow::editcommand(wxCommandEvent& event) {
  if (PageStack* stack = notebook()) stack->edit_command(event.GetId());
}
void MainWindow::framecommand(wxCommandEvent&) { hide_about(); }

void MainWindow::stoppopup(wxCommandEvent&) {
  hide_about();
  PopupMenu(stop_popup_.get());
}

// The open menu is remembered; the Stop menus' entries by the job's state come with the job
// tabs.
void MainWindow::menuopen(wxMenuEvent& event) {
  open_menu_ = event.GetMenu();
  event.Skip();
}

void MainWindow::menuclose(wxMenuEvent& event) {
  open_menu_ = nullptr;
  event.Skip();
}

void MainWindow::stopbatch(wxCommandEvent&) { global_data().stop_batch = 1; }

void MainWindow::pagesetup(wxCommandEvent&) {
  PrintSettings& s = print_settings();
  if (!s.print_data || !s.page_setup_data) return;
  *s.page_setup_data = *s.print_data;
  wxPageSetupDialog dialog(this, s.page_setup_data);
  dialog.ShowModal();
  *s.print_data = dialog.GetPageSetupDialogData().GetPrintData();
  *s.page_setup_data = dialog.GetPageSetupDialogData();
}

void MainWindow::helpbrowser(wxCommandEvent&) {
  hide_about();
  const wxString path = wxString(global_data().exe_dir.c_str(), wxConvLibc) + "Help/index.html";
  if (!wxLaunchDefaultBrowser("file://" + path))
    warning(this, "Browser Error",
            "Varnoke could not open your default browser.\nPlease direct your browser to 'Help/index.html'\n in "
            "the Varnoke installation directory.",
            true);
}

void MainWindow::preferences(wxCommandEvent&) { not_built("The preferences dialog"); }
void MainWindow::fontdialog(wxCommandEvent&) { not_built("The preferences dialog"); }

void MainWindow::about(wxCommandEvent&) {
  if (About* box = about_box()) {
    box->Show();
    box->Raise();
  }
}

// The close box and File/Exit only queue the exit sequence; it ends the loop once every
// job has agreed to close.
void MainWindow::exitbutton(wxCloseEvent& event) {
  TRACE_ROUTINE("MainWindow::exitbutton");
  hide_about();
  if (event.CanVeto()) event.Veto();
  task_list().push(task_exit_all, nullptr, 0, nullptr, 0, nullptr, nullptr, thread_);
}

void MainWindow::exitmenu(wxCommandEvent&) {
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
  close.SetCanVeto(true);
  exitbutton(close);
}

// The frame's geometry goes to the preferences record at once, whatever the remember flag
// says (the flag decides only whether the next start-up uses it).
void MainWindow::store_geometry() {
  const wxSize size = GetSize();
  const wxPoint at = GetPosition();
  Config& c = config();
  c.window[0] = at.x;
  c.window[1] = at.y;
  c.window[2] = size.x;
  c.window[3] = size.y;
}

void MainWindow::sizeevent(wxSizeEvent& event) {
  if (About* box = about_box(); box && box->IsShown()) box->follow_parent();
  store_geometry();
  event.Skip();
}

// A move by the person (the frame dragged with a mouse button down) hides the splash. The
// window manager's own placement of the new frame is no such move: the splash stays, centred
// over the frame where the manager put it.
void MainWindow::moveevent(wxMoveEvent& event) {
  const wxMouseState mouse = wxGetMouseState();
  const bool dragged = mouse.LeftIsDown() || mouse.MiddleIsDown() || mouse.RightIsDown();
  if (dragged) {
    hide_about();
  } else if (About* box = about_box(); box && box->IsShown()) {
    box->follow_parent();
    box->Raise();
  }
  store_geometry();
  event.Skip();
}

}  // namespace wxw
