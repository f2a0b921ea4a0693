// The main window's command handlers. The run, stop and edit commands act on the selected
// tab; the commands that would open a file or a dialog say that they are not built.
#include <cstdio>

#include <wx/printdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>
#include <wx/mousestate.h>

#include "base/GlobalData.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/TraceGuard.h"
#include "job/Config.h"
#include "job/PDEThread.h"
#include "plot/ViewStep.h"
#include "problem/NotBuilt.h"
#include "problem/TaskList.h"
#include "shell/About.h"
#include "shell/DesktopTasks.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/Preferences.h"
#include "shell/PrintSettings.h"
#include "view/ExportDialog.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"
#include "view/ViewPage.h"
#include "view/ViewThread.h"

namespace wxw {

void MainWindow::not_built(const char* command) {
  hide_about();
  warning(this, nullptr, NotBuilt::text(command).c_str(), true);
}

void MainWindow::newfile(wxCommandEvent&) {
  if (PageStack* stack = notebook()) stack->newfile();
}
void MainWindow::openfile(wxCommandEvent&) {
  if (PageStack* stack = notebook()) stack->openfile(0);
}
void MainWindow::viewfile(wxCommandEvent&) { not_built("Viewing a plot file"); }
void MainWindow::importdxf(wxCommandEvent&) {
  hide_about();
  if (PageStack* stack = notebook()) stack->openfile(2);
}
void MainWindow::importobj(wxCommandEvent&) {
  hide_about();
  if (PageStack* stack = notebook()) stack->openfile(3);
}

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
  // The entry's folder becomes the file dialogs' folder.
  BString folder, base, extension;
  split_path(path.c_str(), folder, base, extension, '/');
  config().dir = folder.c_str();
  if (PageStack* stack = notebook()) {
    BString file;
    file.assign_text(path.c_str());
    stack->open_path(file);
  }
}

// The save commands act on the selected tab.
void MainWindow::savefile(wxCommandEvent&) {
  hide_about();
  PageStack* stack = notebook();
  if (PageItem* item = stack ? stack->selected_item() : nullptr) stack->savefile(item);
}
void MainWindow::saveasfile(wxCommandEvent&) {
  hide_about();
  PageStack* stack = notebook();
  if (PageItem* item = stack ? stack->selected_item() : nullptr) stack->saveasfile(item);
}
void MainWindow::savecopyas(wxCommandEvent&) {
  hide_about();
  PageStack* stack = notebook();
  if (PageItem* item = stack ? stack->selected_item() : nullptr) stack->savecopyas(item);
}
void MainWindow::closefile(wxCommandEvent&) {
  PageStack* stack = notebook();
  if (PageItem* item = stack ? stack->selected_item() : nullptr) stack->closefile(item, false);
}
void MainWindow::printscript(wxCommandEvent&) {
  if (PageStack* stack = notebook()) stack->printscript();
}
void MainWindow::printpreview(wxCommandEvent&) {
  if (PageStack* stack = notebook()) stack->printpreview();
}
void MainWindow::runscript(wxCommandEvent&) {
  global_data().stop_batch = 0;
  hide_about();
  PageStack* stack = notebook();
  if (PageItem* item = stack ? stack->selected_item() : nullptr) stack->runjob(item, false);
}
void MainWindow::domainreview(wxCommandEvent&) {
  hide_about();
  PageStack* stack = notebook();
  if (PageItem* item = stack ? stack->selected_item() : nullptr) stack->runjob(item, true);
}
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
void MainWindow::stopbutton(wxCommandEvent& event) {
  hide_about();
  if (PageStack* stack = notebook()) stack->stopbutton(event.GetId());
}
void MainWindow::pausebutton(wxCommandEvent&) {
  hide_about();
  if (PageStack* stack = notebook()) stack->pausebutton();
}
// The Edit menu's commands act on the selected tab's editor.
void MainWindow::editcommand(wxCommandEvent& event) {
  if (PageStack* stack = notebook()) stack->edit_command(event.GetId());
}
// The View menu's frame commands act on the selected tab's viewer; other tabs ignore them.
// The menu takes no lock of the viewer (its command word is written plainly, then it is woken).
void MainWindow::framecommand(wxCommandEvent& event) {
  hide_about();
  PageStack* stack = notebook();
  PageItem* item = stack ? stack->selected_item() : nullptr;
  ViewPage* page = item ? item->view_page : nullptr;
  ViewThread* viewer = page ? page->viewer() : nullptr;
  if (!viewer) return;
  switch (event.GetId()) {
    case cmd_next_frame: viewer->command(ViewThread::next); break;
    case cmd_back: viewer->command(ViewThread::back); break;
    case cmd_restart:
      page->set_current_group(0);
      viewer->command(ViewThread::restart);
      break;
    case cmd_last_frame: viewer->command(ViewThread::last); break;
    case cmd_select_frame: page->select_frame(); break;
    case cmd_movie: viewer->command(ViewThread::movie); break;
    // Stop Movie: the word alone; the viewer looks at it between frames.
    case cmd_stop_movie: viewer->stop_movie(); break;
    case cmd_frame_delay: {
      char current[16];
      std::snprintf(current, sizeof current, "%d", ViewThread::delay());
      wxTextEntryDialog entry(this, "Enter Delay in Milliseconds:", "Movie Frame Delay", current,
                              wxOK | wxCANCEL | wxCENTRE);
      if (entry.ShowModal() == wxID_OK) ViewThread::set_delay(parse_frame_delay(entry.GetValue().ToStdString()));
      break;
    }
    case cmd_export_movie: exportmovie(page); break;
    default: break;
  }
}

// The enlarged pane's picture of every frame goes to the chosen file name followed by the
// pane's export suffix: the current frame here, the others by the viewer as its movie runs.
void MainWindow::exportmovie(ViewPage* page) {
  TRACE_ROUTINE("MainWindow::exportmovie");
  PDEPanel* panel = page->plot_panel();
  if (panel->enlarged() < 0) {
    warning(this, nullptr, "Explode a single plot pane\nbefore exporting a movie.", true);
    return;
  }
  PlotPane* pane = panel->getplot(panel->enlarged());
  if (!pane) return;
  ExportDialog dialog(this, "Graphic Export", 4.0 / 3.0);
  if (pane->is_gl()) dialog.disable_vector_formats();
  if (dialog.ShowModal() <= 0) return;
  const ExportSettings& s = export_settings();
  BString folder, base;
  if (!pane->get_export_file(folder, base, s.extension.c_str())) return;
  BString first;
  pane->export_suffix(first, base.c_str());
  pane->exportplot(first.c_str(), s.format, s.width, s.pen);
  page->viewer()->export_movie(base.c_str(), s.format, s.width, s.pen);
}

void MainWindow::stoppopup(wxCommandEvent&) {
  hide_about();
  PopupMenu(stop_popup_.get());
}

// The open menu is remembered; a Stop menu sets its entries by the selected job's problem.
void MainWindow::menuopen(wxMenuEvent& event) {
  open_menu_ = event.GetMenu();
  if (open_menu_ && (open_menu_ == stop_menu_ || open_menu_ == stop_popup_.get())) showstopmenu(open_menu_);
  event.Skip();
}

void MainWindow::menuclose(wxMenuEvent& event) {
  if (open_menu_ && (open_menu_ == stop_menu_ || open_menu_ == stop_popup_.get() || open_menu_ == view_menu_))
    exitstopmenu();
  open_menu_ = nullptr;
  event.Skip();
}

void MainWindow::showstopmenu(wxMenu* menu) {
  TRACE_ROUTINE("MainWindow::showstopmenu");
  PageStack* stack = notebook();
  PageItem* item = stack ? stack->selected_item() : nullptr;
  PDEThread* job = item ? item->job : nullptr;
  if (!menu || !job || stop_lock_job_) return;
  // The job thread takes this lock when it closes and frees its problem record: held, the
  // record stays while the entries are read; busy, the entries stay as they are.
  if (!job->close_lock.trylock("MainWindow::buildstopmenu", thread_)) return;
  stop_lock_job_ = job;
  const PDEData* problem = job->problem.get();
  if (!problem) return;
  auto enable = [menu](int id, bool on) {
    if (menu->FindItem(id)) menu->Enable(id, on);
  };
  for (int id : {cmd_stop_now, cmd_stop_solver, cmd_finish_iteration, cmd_pause}) enable(id, true);
  enable(cmd_finish_modes, problem->eigenvalue_problem != 0);
  enable(cmd_finish_grid, problem->time_dependent == 0);
  enable(cmd_finish_stage, problem->stage_count > 1);
  enable(cmd_finish_timestep, problem->time_dependent != 0);
  enable(cmd_stop_batch, job->has_batch != 0 || job->batch_child != 0);
}

void MainWindow::exitstopmenu() {
  if (!stop_lock_job_) return;
  stop_lock_job_->close_lock.unlock("MainWindow::exitstopmenu");
  stop_lock_job_ = nullptr;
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

void MainWindow::preferences(wxCommandEvent&) { run_preferences(this, last_preferences_tab()); }
void MainWindow::fontdialog(wxCommandEvent&) { run_preferences(this, 1); }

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
  // A frame the manager shrank while mapping it gets its own size back (only in its first
  // seconds: later the person may make it as small as they like).
  if (wxGetUTCTimeMillis() - made_at_ < 3000) CallAfter([this] { keep_placement(); });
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
