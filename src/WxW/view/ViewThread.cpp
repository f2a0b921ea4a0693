// The plot-file viewer thread (see ViewThread.h).
#include "view/ViewThread.h"

#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "base/BString.h"
#include "base/GlobalData.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "plot/ViewStep.h"
#include "problem/FrontEnd.h"
#include "status/SidePanelWindow.h"
#include "view/PDEPanel.h"
#include "view/PlotPane.h"
#include "view/PlotTasks.h"

namespace wxw {

namespace {

// Strips spaces and tabs at both ends and no other white space; a blank string gives "". For "
// a.b\t" the bounds are 1 and 3, so three characters are kept.
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

}  // namespace

ViewThread::ViewThread(const std::string& path, PDEPanel* panel, Hooks hooks)
    : BThread(nullptr, nullptr), panel_(panel), hooks_(std::move(hooks)) {
  path_ = trimmed(path);
  BString dir, base, ext;
  split_path(path_.c_str(), dir, base, ext);
  directory_ = dir.c_str();
  base_ = base.c_str();
  extension_ = ext.c_str();
  // A bare file name gets the working directory with a closing slash, since the names below are
  // made by plain concatenation. If getcwd fails, the directory stays empty and the names remain
  // relative.
  if (directory_.empty()) {
    char here[4096];
    if (getcwd(here, sizeof here)) directory_ = std::string(here) + "/";
  }
  debug_path_ = directory_ + base_ + "_view_debug.txt";
  debug_ = std::fopen(debug_path_.c_str(), "w");
  record()->log_file = debug_;
  // The panel is linked before the thread starts, and the constructor returns only after run has
  // posted started_.
  if (panel_) panel_->viewer = this;
  start();
  started_.wait("ViewThread::constructor");
}

// The thread must have ended before this runs, as it uses the panel and debug_; ViewPage waits for
// it before the delete.
ViewThread::~ViewThread() {
  TRACE_ROUTINE("ViewThread::Destruct");
  // A panel that already has another viewer keeps it.
  if (panel_ && panel_->viewer == this) panel_->viewer = nullptr;
  if (debug_) {
    std::fclose(debug_);
    std::remove(debug_path_.c_str());
  }
}

// The word is stored before the post, so the woken thread finds it. There is one word and no
// queue: a command sent before the last one is read replaces it.
void ViewThread::command(int code) {
  command_.store(code);
  goview_.post("ViewThread::command");
}

void ViewThread::set_side_panel(SidePanelWindow* side) {
  side_ = side;
  progress_.panel = side;
}

// The plain export fields are written before the atomic flag and the command, so the viewer thread
// sees them complete once it sees the flag set.
void ViewThread::export_movie(const std::string& base, int format, int width, int pen) {
  export_base_ = base;
  export_format_ = format;
  export_width_ = width;
  export_pen_ = pen;
  export_.store(true);
  movie_start_.store(GlobalData::elapsed_ms(0));
  command(movie);
}

void ViewThread::say(const std::string& text) {
  if (hooks_.message) hooks_.message(text);
}

void ViewThread::run() {
  TRACE_ROUTINE("ViewThread::run");
  platform::set_signals();
  started_.post("ViewThread::run");
  while (command_.load() != quit) {
    goview_.wait("ViewThread::run->goview");
    // Works from a copy, because serving a command changes the word, and the test for close below
    // needs the code that was served.
    const int code = command_.load();
    try {
      serve(code);
    } catch (const RTException& e) {
      log_line("ViewThread Catches RTException (%d,%p,%p) (dbf=%p)\n", e.category(),
               static_cast<const void*>(e.message()), nullptr, static_cast<void*>(debug_));
      if (e.message()) log_line("errmsg: %s\n", e.message());
      // Errors of these two categories reach the user; others are only logged. Either way the
      // thread goes on to its next command.
      if (e.category() == 1 || e.category() == 100) {
        say(e.message() ? e.message() : "");
        // A failed load keeps the close word: the next command closes the tab.
        if (!failed_.load()) command_.store(idle);
      }
    }
    served_.fetch_add(1);
    if (code == close) return;
  }
}

void ViewThread::serve(int code) {
  switch (code) {
    case load:
    case reload:
      loadview();
      // The mesh is read only after a load that did not fail.
      if (!failed_.load()) loadmesh();
      break;
    case back: get_view(ViewStep::back); break;
    case next: get_view(ViewStep::next); break;
    case restart: get_view(ViewStep::first); break;
    case last: get_view(ViewStep::last); break;
    case select: get_view(ViewStep::select); break;
    case movie: run_movie(); break;
    case close:
      // The file is closed before the owner hears of it, as the owner's answer is to wait for this
      // thread and delete it.
      stream_.close_input();
      if (hooks_.closed) hooks_.closed();
      return;
    default: return;
  }
  if (code != load && code != reload) {
    int expected = code;
    // Goes idle only if the word is still the one served. If close (7) arrives while next (4) is
    // being drawn, the exchange fails and 7 stays for the next turn of the loop.
    command_.compare_exchange_strong(expected, idle);
  }
}

void ViewThread::loadview() {
  TRACE_ROUTINE("ViewThread::loadview");
  if (debug_) {
    std::fprintf(debug_, "\n%s\n===  %s%s%s\n%s\n", std::string(64, '=').c_str(), directory_.c_str(),
                 base_.c_str(), extension_.c_str(), std::string(64, '=').c_str());
    std::fflush(debug_);
  }
  // A reload finds the file still open from the load before it.
  if (stream_.state() != BFile::closed) stream_.close_input();
  if (!stream_.open(1 << 20, path_.c_str())) {
    failed_.store(true);
    command_.store(close);
    say(std::string(cannot_open) + path_);
    return;
  }
  if (stream_.file_size() == 0) {
    failed_.store(true);
    command_.store(close);
    say(empty_plot);
    return;
  }
  try {
    index_.read_header(stream_, PlotFileIndex::extension_digit(extension_));
  } catch (...) {
    // Set before the rethrow: run puts the word back to idle after a reported error unless the
    // load is marked as failed.
    failed_.store(true);
    command_.store(close);
    throw;
  }
  const PlotFileHeader& h = index_.header();
  panel_call(panel_, task_create_panes, h.plot_count, nullptr, h.version, true, "ViewThread::createplotpanel");
  SidePanel::resizesidepanel(side_, SidePanel::show_gauge, 0);
  progress_.start("Reading...", 100, true);
  auto after_group = [this](int64_t position, int64_t size) {
    // Percent of the file passed: position 3000 of 12000 gives 25. An empty size counts as 100 and
    // avoids a division by zero.
    progress_.update(size > 0 ? static_cast<int>(position * 100 / size) : 100);
    viewstatus(index_.group_count());
    // Held while the Pause question is open; its answer continues (0) or stops (4).
    while (stop_ == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  index_.index(stream_, &stop_, after_group);
  stop_ = 0;  // a stop ends this pass only
  if (hooks_.loaded) hooks_.loaded(index_);
  progress_.idle();
  if (index_.group_count() >= 1 && h.plot_count >= 1) {
    // A load's word is cleared here, not in serve, and before the first group is drawn, so a
    // command that arrives during the drawing is kept.
    command_.store(idle);
    get_view(ViewStep::first);
  } else {
    failed_.store(true);
    command_.store(close);
    say(empty_plot);
  }
}

// The run's initial mesh beside the plot file into the side panel's Mesh pane; a file that
// cannot be read is named in the debug file with the reader's reason.
void ViewThread::loadmesh() {
  TRACE_ROUTINE("ViewThread::loadmesh");
  // Held over both reading and drawing, so a redraw from the GUI thread cannot meet a half-read
  // mesh. An unreadable mesh does not fail the load.
  const Locker hold(mesh_lock_, "ViewThread::loadmesh", current_thread_index(-1));
  const InitialMesh::Outcome outcome = initial_mesh_.load(InitialMesh::file_name(directory_, base_));
  if (outcome == InitialMesh::unreadable && debug_) {
    std::fprintf(debug_, "%s\n%s\n", InitialMesh::read_error, initial_mesh_.reason().c_str());
    std::fflush(debug_);
  }
  if (side_) initial_mesh_.draw(side_->mesh_drawing());
}

void ViewThread::redraw_mesh() {
  TRACE_ROUTINE("ViewThread::redraw_mesh");
  // Tried, not waited for, so the GUI thread is not held up by a long read. A skipped redraw is
  // not made up later; loadmesh draws the mesh itself before it lets go.
  if (!side_ || !mesh_lock_.trylock("ViewThread::redraw_mesh", gui_thread_index)) return;
  struct Release {
    Mutex& lock;
    ~Release() { lock.unlock("ViewThread::redraw_mesh"); }
  } release{mesh_lock_};
  initial_mesh_.draw(side_->mesh_drawing());
}

// view_step picks the group from the mode, the current group, the enlarged pane and the chosen
// group. Back or next without a change returns false and draws nothing; the other modes show their
// group again even if it is the same.
bool ViewThread::get_view(int mode) {
  const int enlarged = panel_ ? panel_->enlarged() : 0;
  const int c = current_.load();
  const ViewStep s = view_step(index_, mode, c, enlarged, chosen_.load());
  if (s.implode) panel_call(panel_, task_implode, enlarged, nullptr, 0, true, "ViewThread::implode");
  if (!s.changed && (mode == ViewStep::back || mode == ViewStep::next)) {
    // The current picture stays; a movie ends at its last frame without a message.
    if (command_.load() != movie) say(no_more);
  }
  current_.store(s.group);
  // The enlarged number was read before the implode, so 0 is passed after one and the whole group
  // is drawn.
  show_group(s.group, s.implode ? 0 : enlarged);
  viewstatus(s.group);
  return s.changed;
}

void ViewThread::show_group(int g, int enlarged) {
  TRACE_ROUTINE("ViewThread::show_group");
  if (g <= 0) return;
  stream_.seek(index_.group(g).offset);
  PlotGroupEntry entry;
  // Called for the plot records of the group while read_group walks the stream. The panel task
  // reads from that same stream, so it has to finish before the walk goes on.
  auto reader = [this](BFile& in, const PlotRecordHead& head) {
    if (panel_) panel_->setmodemap(head.plot, head.map[0], head.map[1], head.map[2]);
    panel_call(panel_, task_set_caption, head.plot, const_cast<char*>(head.caption.c_str()), 0, true,
               "ViewThread::setcaption");
    const bool gl = head.kind >= 20 && head.kind <= 22;
    if (!panel_) return false;
    // The flag word is 3 for kinds 20 to 22 and 2 for others: kind 21 gives 1 + 2.
    panel_call(panel_, task_read_plot, head.plot, &in, (gl ? 1 : 0) + 2, true, "ViewThread::readplot");
    return true;
  };
  if (index_.read_group(stream_, entry, reader) <= 0) Exec_Error(PlotFileIndex::corrupted);
  if (enlarged <= 0) {
    std::vector<int> plots = entry.plots;
    panel_call(panel_, task_plot_group, 0, &plots, 0, true, "ViewThread::displayplotgroup");
  } else {
    // Pictures are written only while a pane is enlarged; an export movie without one runs but
    // writes no files.
    if (export_.load()) export_frame(enlarged);
    panel_call(panel_, task_redraw_pane, enlarged, nullptr, 0, true, "ViewThread::redraw_pane");
  }
  if (hooks_.shown) hooks_.shown(g);
}

void ViewThread::export_frame(int enlarged) {
  PlotPane* pane = panel_ ? panel_->getplot(enlarged) : nullptr;
  if (!pane) return;
  BString file;
  pane->export_suffix(file, export_base_.c_str());
  pane->exportplot(file.c_str(), export_format_, export_width_, export_pen_);
}

// The status lines of group g: the file's base name, then stage, grid and modes when above 0,
// step and time of a time-dependent file, the node and cell counts and the RMS error.
void ViewThread::viewstatus(int g) {
  TRACE_ROUTINE("ViewThread::viewstatus");
  // Group numbers run from 1 to the group count. During indexing this is called with the count so
  // far, so the lines follow the newest group.
  if (!side_ || g < 1 || g > index_.group_count()) return;
  const PlotGroupEntry& e = index_.group(g);
  const PlotFileHeader& h = index_.header();
  void* panel = side_;
  // One lock spans the clearing and all the reports, so the lines change as one set.
  SidePanel::lock(panel, "ViewThread::viewstatus");
  SidePanel::clear_lines(panel, 1, true);
  SidePanel::report(panel, 0, base_.c_str(), "", true);
  if (e.stage > 0) SidePanel::report(panel, 0, "STAGE", e.stage, true);
  if (e.grid > 0) SidePanel::report(panel, 0, "GRID", e.grid, true);
  if (h.modes > 0) SidePanel::report(panel, 0, "MODES", h.modes, true);
  if (h.time_dependent) {
    SidePanel::report(panel, 0, "STEP", e.step, true);
    SidePanel::report(panel, 0, "TIME", e.time, true);
  }
  SidePanel::report(panel, 0, "NODES", e.nodes, true);
  SidePanel::report(panel, 0, "CELLS", e.cells, true);
  SidePanel::report(panel, 0, "RMS Error", e.rms, true);
  SidePanel::unlock(panel, "ViewThread::viewstatus");
}

void ViewThread::run_movie() {
  progress_.start("Movie...", index_.group_count(), false);
  // Runs on every way out, an exception included, so a later plain movie does not go on exporting.
  struct End {
    ViewThread& t;
    ~End() {
      t.export_.store(false);
      t.progress_.idle();
    }
  } end{*this};
  for (;;) {
    if (!get_view(ViewStep::next)) break;
    // A command that came while the frame was being drawn ends the movie here, with no further
    // frame.
    if (command_.load() != movie) break;
    progress_.update(current_.load());
    const int ms = delay_ms_.load();
    // The pause is cut short by a command that ends the movie.
    for (int waited = 0; waited < ms && command_.load() == movie; waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (command_.load() != movie) {
      get_view(ViewStep::next);  // the frame after the request is shown, then the movie ends
      break;
    }
  }
}

}  // namespace wxw
