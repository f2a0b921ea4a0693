// The job thread: one per open script job. It owns the job's problem record, service team,
// log, debug and plot files, and carries the job through its state machine, whose states
// call the stage actions; it reaches the front end only through the task queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "base/BThread.h"
#include "base/BTime.h"
#include "base/OutputFile.h"
#include "base/Mutex.h"
#include "base/Semaphore.h"
#include "base/ServiceThreadVector.h"
#include "math/RANTABLE.h"
#include "text/BFile.h"
#include "job/Control.h"
#include "job/JobFrontEnd.h"
#include "job/Optimizer.h"
#include "plot/HistorySave.h"
#include "problem/PDEData.h"
#include "problem/TaskList.h"

// What the settings and preference records will give a job; set by the program.
struct JobOptions {
  bool console = false;               // the console program's forms
  bool quiet = false;                 // no message boxes: errors close the job
  bool timing = false;                // state names in the job log, CPU column in ms
  bool exit_after_last_job = false;   // the program ends with its last job
  bool consolidate_output = false;    // CONSOLIDATE_OUTPUT: files go to "<name>_output/"
  bool autotransfer = false;          // AUTOTRANSFER preference: write the restart file
  bool parse_only = false;            // -P: parse the script, then stop
  bool flush_log = false;             // -F: flush the job log after each line
  bool no_mesh_file = false;          // -N or -NM: never re-read the initial mesh file
  // The command line's "-param" definitions (name=value) and their names, which the script's
  // definitions may be redefined by.
  std::vector<BString> param_texts, param_names;
};

class ParseError;

class PDEThread : public BThread {
public:
  static constexpr const char* too_many_threads = "Too Many Threads.  Close some jobs.";
  static constexpr const char* debug_open_failed =
      "Failed to open file %s!\n\nFolder is not writable or file is locked. Exiting.";
  static constexpr const char* user_interrupt = " User Interrupt\n";
  static constexpr const char* already_running =
      "Job %s is already running in this folder: its log %s is in use.";
  // Suffixes of the job's files.
  static constexpr const char* output_suffix = "_output/";
  static constexpr const char* plot_suffix = ".pg8";
  static constexpr const char* log_suffix = "_log.txt";
  static constexpr const char* debug_suffix = "_debug.txt";
  static constexpr const char* restart_suffix = "_restart.xfr";

  // Creates and starts the job thread for the script and returns once it runs (idle).
  // Null after "Too Many Threads.  Close some jobs." when the thread table is full; a thread
  // whose debug file cannot be opened, or whose job log another job or run holds, is returned
  // unstarted with `failed` set.
  static std::unique_ptr<PDEThread> create(const BString& path, bool batch_child, PageItem* page,
                                           const JobOptions& options = {},
                                           const JobStages& stages = {});
  // On the main thread, after the thread has ended; removes an empty debug file.
  ~PDEThread() override;

  // Starts the member `path` of the parent's batch: on the main thread it makes the member's
  // job through `make_batch_child`, links it both ways with the parent, gives it the parent's
  // delay and wakes it; on any other thread it hands that work to the main thread (task 30)
  // and waits. False when the member could not be made (the reason has been reported).
  static bool nogui_batch_run(PDEThread* parent, const BString& path);
  // Set by the program: makes the job record and thread of a batch member (failed or null
  // when it cannot), owned by the program's job record. Unset: no member can be made.
  static PDEThread* (*make_batch_child)(const BString& path, PDEThread* parent);
  // The body of task 30 on the main thread (pointer 1 the start record, pointer 2 the parent).
  static void batch_task(const TaskRecord& r);

  // Commands from the user interface (any thread).
  void run_command(int review);  // start a run
  void request_close();
  void request_halt();

  // Job files.
  void setpdename(const BString& path);
  void open_logfile();
  void log_elapsed_time(const char* text);
  void log_line(const char* text);
  void log_banner(const char* label);
  int64_t memory_kib(bool reset);
  int find_file(const BString& name, BString& out);

  uint8_t review_mode = 0;
  uint8_t batch_child = 0;
  uint8_t has_batch = 0;
  std::vector<BString> batch_list;  // a batch job's scripts, as found
  uint8_t optimize = 0;
  Optimizer optimizer;  // the simplex search of an optimisation run
  uint8_t failed = 0;
  std::atomic<int32_t> batch_stop{0};
  int32_t delay_count = 1;
  std::atomic<int32_t> interrupt{0};
  int32_t stage = 0;
  int32_t sys_errors = 0;
  int32_t threads = 1;
  BTime header_time;  // the clock of the run header
  uint32_t start_clock = 0;
  int64_t start_cpu = 0;
  uint64_t shown_clock = 0;
  uint64_t shown_cpu = 0;
  BTime start_time;
  BTime banner_time;
  std::atomic<int32_t> state{0};
  // How the last run ended: -1 still running (or never run), 0 normally, else the category of
  // the error or stop that ended it (1 for a run that could not start).
  std::atomic<int32_t> outcome{-1};
  // What the last run reached, kept for the closing summary after the record is gone.
  int32_t summary_grid = 0, summary_nodes = 0, summary_cells = 0;
  double summary_error = 0;  // RMS error estimate of the summary grid; -1 when it has none
  // The eigenvalues of an eigenvalue run's modes, "v1, v2, ..." ("(re,im)" for a complex one);
  // empty for other runs and before the first grid was measured.
  std::string summary_modes;
  // A time run: the steps taken (0 for other runs) and the time reached.
  int32_t summary_steps = 0;
  double summary_time = 0;
  std::atomic<PDEThread*> parent{nullptr};
  std::atomic<PDEThread*> child{nullptr};
  PageItem* page = nullptr;
  // The job's random table (seeded from the clock when the job is made; SELECT RANDOM_SEED
  // seeds it again): RANDOM() of the script, mesh smoothing and random solver start vectors
  // draw from it. Declared before the record, which points at it.
  RANTABLE random;
  std::unique_ptr<PDEData> problem;
  FILE* log_file = nullptr;
  std::unique_ptr<ServiceThreadVector> service_team;
  BString script_path, folder, name, extension, plot_path, log_path, debug_path;
  BString subfolder;  // the output subfolder text of the page ("<name>_output/" or empty)
  // The plot record file of the current run; the problem record writes to it. It is written
  // under the temporary name of `plot_output` and takes the .pg8 name when it is closed, so
  // a killed run leaves the previous run's plot file whole.
  std::unique_ptr<BFile> plot_file;
  OutputFile plot_output;
  static constexpr int plot_buffer_size = 32768;
  // Closes the plot file and gives it its name (the end of a run, a new run, the close).
  void close_plot_stream();
  Semaphore start_sem;
  Semaphore idle_sem;
  Mutex close_lock;
  Mutex log_lock;
  JobOptions options;
  JobStages stages;
  // The stage histories carried across a re-definition between stages.
  HistorySave saved_histories;

protected:
  void run() override;

private:
  PDEThread(bool batch_child, PageItem* page, const JobOptions& options, const JobStages& stages);
  // Steps after the thread slot: files, start, wait for the thread to run.
  void begin(const BString& path);

  void state_machine();
  // Polls the interrupt word at the top of a round.
  void poll_interrupt();
  // The work of the current state.
  void run_state();
  void pde_named();
  void pde_defined();
  void pde_done();
  void pde_close();
  // The batch step: runs the next member of the list, or ends the batch.
  void pde_batchrun();
  // A member's part of the close: a user stop may end the whole batch, else the delay.
  void batch_child_close();
  // After a close round that raised: releases what it can, ends the loop and hands the job to
  // the front end, so that a failure that repeats (memory still exhausted) ends the job once.
  void end_after_failed_close();
  // located: the span of a parse error raised with one (null otherwise).
  void handle(const RTException& e, const ParseError* located);
  // Ends the run with the error text in the job log and a halt box (close when quiet).
  void stop_with(const char* message, const char* trace, bool close_when_quiet);
  void clear_autotransfer();
  // Sets outcome to code unless the run already has one.
  void note_outcome(int32_t code);
  // Copies the grid, counts and error of the record into the summary fields.
  void keep_summary();
  void sync(const char* owner);

  void start_service_team();
  void stop_service_team(const char* owner);
  void open_plot_stream();
  // Removes the temporaries that an earlier run of this script left when it was killed: in
  // its own output folder every one whose writer has ended; with the output kept beside the
  // script (a folder other scripts share) only its plot file's.
  void remove_stale_temporaries();
  void run_banner();
  FILE* debug_file_ = nullptr;
  // Memory held while a run goes and let go when an allocation fails, so that the error
  // report and the close still find some.
  static constexpr size_t memory_reserve_bytes = 1 << 20;
  std::unique_ptr<char[]> memory_reserve;
  bool memory_reported = false;  // this run has said that it ran out of memory
  // The descriptor that holds the job log's lock while the job lives, else a FileLockFailure.
  int log_hold = -1;
  // The close task was queued (the front end will join the thread).
  bool close_sent = false;

public:
  FILE* debug_file() const { return debug_file_; }
};
