// The viewer of a stored plot file: a thread that owns the open file, indexes its plot groups
// once, then waits for frame commands (restart, back, next, last, select, movie, close) and
// shows the chosen group by reading its plots from the file into a plot panel, its status
// lines into the page's side panel; the run's initial mesh beside the file goes into the side
// panel's Mesh pane. It never
// touches windows itself: panel work goes to the GUI thread as queued tasks it waits for;
// messages and the end of a load go out through the hooks the owner gives.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "base/BThread.h"
#include "base/Mutex.h"
#include "base/Semaphore.h"
#include "plot/InitialMesh.h"
#include "plot/PlotFileIndex.h"
#include "problem/Progress.h"
#include "text/BFile.h"

namespace wxw {

class PDEPanel;
class SidePanelWindow;

class ViewThread : public BThread {
public:
  enum Command : int {
    load = 0, idle = 1, reload = 2, back = 3, next = 4, restart = 5, movie = 6, close = 7, quit = 8,
    last = 9, select = 10,
  };
  static constexpr const char* no_more = "No More Plot Data";
  static constexpr const char* empty_plot = "Empty Plot File";
  static constexpr const char* cannot_open = "Can't open file ";
  static constexpr int default_delay_ms = 500;

  struct Hooks {
    // A message for the user ("No More Plot Data", "Empty Plot File", an error's text).
    std::function<void(const std::string&)> message;
    // The index is complete (the selector can be built from it).
    std::function<void(const PlotFileIndex&)> loaded;
    // Group g was shown (after its plots reached the panel).
    std::function<void(int)> shown;
    // Command 7 was served: the file is closed and the thread returns.
    std::function<void()> closed;
  };

  // Splits the path, opens "<dir><base>_view_debug.txt" as the thread's log, becomes the
  // panel's viewer and starts the thread, which then waits for its first command.
  ViewThread(const std::string& path, PDEPanel* panel, Hooks hooks);
  // Removes the debug file; the panel has no viewer after it.
  ~ViewThread() override;

  // Sets the command word and wakes the thread (GUI thread).
  void command(int code);
  int command_word() const { return command_.load(); }
  // Stop Movie: the idle word without a wake-up; a movie ends after its next frame.
  void stop_movie() { command_.store(idle); }
  // The group a select command shows (counted from 1), set before command(select).
  void choose(int group) { chosen_.store(group); }
  // The stop word: 4 ends an indexing pass early; 1 holds it (the Pause question is open)
  // until the word changes.
  void set_stop(int word) { stop_ = word; }
  int stop_word() const { return stop_; }
  // The view page's side panel (set before the load command): the gauge shows the indexing
  // pass and the movie, the status lines the shown group.
  void set_side_panel(SidePanelWindow* side);
  // Export Movie: the next movie writes the enlarged pane's picture at every frame, to base
  // followed by the pane's export suffix, in format at width with pen; then starts the movie.
  // The movie start clock is set to the millisecond clock.
  void export_movie(const std::string& base, int format, int width, int pen);
  bool exporting() const { return export_.load(); }
  // The millisecond clock when the last movie export was armed (0 before any).
  uint32_t movie_start() const { return movie_start_.load(); }
  // The viewer's own gauge record (bound to the side panel's gauge).
  const Progress& progress() const { return progress_; }
  // The movie frame delay, one for every view (Frame Delay sets it).
  static void set_delay(int ms) { delay_ms_.store(ms); }
  static int delay() { return delay_ms_.load(); }

  // The group shown last (0 before any); the number of commands served.
  int current() const { return current_.load(); }
  int served() const { return served_.load(); }
  bool load_failed() const { return failed_.load(); }
  const std::string& debug_path() const { return debug_path_; }
  const std::string& directory() const { return directory_; }
  const std::string& base() const { return base_; }
  const std::string& extension() const { return extension_; }
  // The index; read it only after the loaded hook ran.
  const PlotFileIndex& index() const { return index_; }
  // The initial mesh read by the last load (read it after that command was served).
  const InitialMesh& initial_mesh() const { return initial_mesh_; }
  // The viewpoint of the initial mesh's 3D picture, which the Mesh pane's rotation turns.
  Viewpoint& mesh_viewpoint() const { return initial_mesh_.viewpoint(); }
  // Draws the initial mesh into the side panel's Mesh pane again, from its viewpoint (GUI
  // thread); nothing while the viewer itself is reading or drawing it.
  void redraw_mesh();

protected:
  void run() override;

private:
  void serve(int code);
  void loadview();
  void loadmesh();
  bool get_view(int mode);
  void show_group(int g, int enlarged);
  void run_movie();
  void viewstatus(int g);
  void export_frame(int enlarged);
  void say(const std::string& text);

  PDEPanel* panel_;
  SidePanelWindow* side_ = nullptr;
  Hooks hooks_;
  std::string path_, directory_, base_, extension_, debug_path_;
  FILE* debug_ = nullptr;
  Semaphore started_, goview_;
  std::atomic<int> command_{idle}, chosen_{0}, current_{0}, served_{0};
  static inline std::atomic<int> delay_ms_{default_delay_ms};
  std::atomic<bool> failed_{false};
  volatile int stop_ = 0;
  BFile stream_;
  PlotFileIndex index_;
  Progress progress_;
  std::atomic<bool> export_{false};
  std::atomic<uint32_t> movie_start_{0};
  InitialMesh initial_mesh_;
  // Guards initial_mesh_ and the Mesh pane's drawing: held while the viewer reads and draws
  // the mesh, tried by a redraw from the GUI thread.
  Mutex mesh_lock_;
  std::string export_base_;
  int export_format_ = 4, export_width_ = 0, export_pen_ = 0;
};

}  // namespace wxw
