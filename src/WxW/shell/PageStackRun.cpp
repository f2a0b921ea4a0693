// The notebook's run commands: Run and Domain Review start the selected tab's idle job, the
// Stop entries write the job's stop code (Stop Now also its halt word), Pause holds the job
// while the person decides, a parse error marks its span in the script; batch members get
// tabs of their own. The GUI thread writes single words the job thread polls: no lock.
#include <cstdio>
#include <cstring>
#include <string>

#include <wx/sizer.h>

#include "base/GlobalData.h"
#include "base/ParseError.h"
#include "base/TraceGuard.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "shell/Dialog.h"
#include "shell/EditPage.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/RunPage.h"
#include "view/ViewPage.h"
#include "view/ViewThread.h"

namespace wxw {

namespace {

constexpr const char* autosave_failed =
    "Varnoke was not able to automatically save the script file.\nRun aborted.Please save the script to a new name.";
constexpr const char* halt_question = "Halt %s?";
constexpr const char* pause_question =
    "Pause:  %s\n\nDo you want to Continue running\nor stop and return to the Editor?";
constexpr const char* stop_reading_question = "Stop Reading %s?";
constexpr const char* view_pause_question = "Pause %s\nContinue?";
constexpr const char* error_line = "***** Line %d ERROR: %s";
constexpr const char* error_warning = "%s\n\n(see highlighted item)";
constexpr int scratch_size = 1024;

// Idle, done and closing jobs are not running: Stop Now and Pause leave them alone.
bool not_running(int state) { return state == PDEIdle || state == PDEDone || state == PDEClose; }

std::string formatted(const char* format, const char* text) {
  char out[scratch_size];
  std::snprintf(out, sizeof out, format, text ? text : "");
  return out;
}

// The viewer of a plot-file view tab, null for other tabs.
ViewThread* viewer_of(PageItem* item) {
  return item && item->view_page ? item->view_page->viewer() : nullptr;
}

// A viewer reading its file (the load commands) can be stopped or paused while it reads.
bool reading(const ViewThread* viewer) {
  const int word = viewer->command_word();
  return word == ViewThread::load || word == ViewThread::reload;
}

}  // namespace

int PageStack::stop_code_for(int id) {
  static constexpr int codes[7] = {stop_now, stop_solver, stop_modes, stop_resits, stop_grids, stop_stages, stop_step};
  return id >= cmd_stop_now && id <= cmd_finish_timestep ? codes[id - cmd_stop_now]
                                                                                   : 0;
}

void PageStack::runjob(PageItem* item, bool review) {
  TRACE_ROUTINE("PageStack::runjob");
  if (!item || !item->run_page || !item->job) return;
  if (item->editor && item->editor->is_modified() && !item->editor->save()) {
    halt(item, "Error", autosave_failed, true);
    return;
  }
  item->run_page->clear();
  if (item->editor) item->editor->Hide();
  if (!global_data().quiet) item->run_page->Show();
  if (item->sizer) item->sizer->Layout();
  item->job->run_command(review ? 1 : 0);
}

void PageStack::stopbutton(int id) {
  PageItem* item = selected_item();
  if (ViewThread* viewer = viewer_of(item)) {
    // Stop on a view that is reading its file ends the indexing pass (the groups read stay).
    if (!reading(viewer)) return;
    const std::string question = formatted(stop_reading_question, item->name.c_str());
    if (askyesno(item, "Interrupt", question.c_str(), true, 3, true)) viewer->set_stop(4);
    return;
  }
  if (!item || !item->run_page || !item->job) return;
  PDEThread* job = item->job;
  if (id == cmd_stop_now) {
    if (not_running(job->state.load())) return;
    const std::string question = formatted(halt_question, job->name.c_str());
    if (!askyesno(item, "Interrupt", question.c_str(), true, 3, true)) return;
    // The code first: the halted run reads it to say why it ended.
    if (job->problem) job->problem->stop_code.store(stop_now);
    PDEThread* target = job->child.load();
    (target ? target : job)->interrupt.store(interrupt_halt);
    return;
  }
  if (job->problem) job->problem->stop_code.store(stop_code_for(id));
}

void PageStack::pausebutton() {
  PageItem* item = selected_item();
  if (ViewThread* viewer = viewer_of(item)) {
    // A view pauses while it reads its file or runs to its last frame; between frames it
    // has nothing to pause.
    if (!reading(viewer) && viewer->command_word() != ViewThread::last) return;
    const std::string question = formatted(view_pause_question, (viewer->base() + viewer->extension()).c_str());
    viewer->set_stop(1);
    const int answer = yesnodlg(item, "Pause", question.c_str(), "Continue", "Halt", nullptr, true);
    viewer->set_stop(answer == 1 ? 0 : 4);
    return;
  }
  if (!item || !item->run_page || !item->job) return;
  PDEThread* job = item->job;
  if (not_running(job->state.load())) return;
  const std::string question = formatted(pause_question, job->name.c_str());
  job->interrupt.store(interrupt_pause);
  const int answer = yesnodlg(item, "Pause", question.c_str(), "Continue", "Edit", nullptr, true);
  job->interrupt.store(answer == 1 ? interrupt_run : interrupt_halt);
}

void PageStack::GUIcatch_parserror(PageItem* item, const ParseError& error) {
  TRACE_ROUTINE("PageStack::GUIcatch_parserror");
  if (!item || !item->job) return;
  PDEThread* job = item->job;
  const char* message = error.message() ? error.message() : "";
  char line[scratch_size];
  std::snprintf(line, sizeof line, error_line, error.start_line(), message);
  job->log_line(line);
  if (job->batch_child || global_data().quiet) {
    job->interrupt.store(interrupt_close);
    return;
  }
  job->state.store(PDEIdle);
  GUIeditmode(item, PageItem::EDIT);
  // The error's file: this tab's script, another open tab, or a new text tab of the file.
  EditPage* editor = item->editor;
  const char* file = error.file().c_str();
  if (*file && std::strcmp(file, item->path.c_str()) != 0) {
    PageItem* other = find_item(file);
    if (other) {
      const int tab = page_index(other);
      if (tab >= 0) ChangeSelection(static_cast<size_t>(tab));
    } else {
      BString path;
      path.assign_text(file);
      other = GUIcreatejob(path, PageItem::text_job, false, false);
    }
    if (other && other->editor) editor = other->editor;
  }
  if (!editor) return;
  editor->SetFocus();
  // Lines and columns count from 1 in the error, from 0 in the editor; a column outside its
  // line gives no position.
  const int first = editor->PositionFromLine(error.start_line() - 1);
  const int line_end = first >= 0 ? editor->GetLineEndPosition(error.start_line() - 1) : -1;
  auto position = [&](int offset) { return first >= 0 && offset >= 0 && first + offset <= line_end ? first + offset : -1; };
  int start = position(error.start_column() - 1);
  int end = position(error.end_column());
  if (start < 0 && end < 0) {
    start = 0;
    end = editor->GetLength();
  } else if (start < 0) {
    start = first >= 0 ? first : 0;
  } else if (end < 0) {
    end = line_end;
  }
  editor->SetSelBackground(true, EditPage::error_colour());
  editor->SetSelection(start, end);  // the caret at the end
  editor->EnsureCaretVisible();
  const std::string text = formatted(error_warning, message);
  warning(editor, "Error", text.c_str(), true);
}

PDEThread* PageStack::GUIbatchchild(const BString& path, PDEThread* parent) {
  PageItem* item = GUIcreatejob(path, PageItem::script_job, true, true);
  if (!item || !item->job) {
    // The parent goes on with its next member (the engine logs the one not started).
    (void)parent;
    return nullptr;
  }
  item->job->batch_child = 1;
  return item->job;
}

}  // namespace wxw
