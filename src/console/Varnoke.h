// The console program's record and its three phases: start-up (user folder, logs, settings,
// command line, the one job), the main loop that runs the task queue until the last job is
// gone, and the shut-down.
#pragma once

class Varnoke {
public:
  static constexpr const char* missing_file = "File %s Does not exist!";
  static constexpr const char* plot_file_refused =
      "File %s is a plot file: the console program runs scripts only.";
  static constexpr const char* no_file_named = "No script file named.";
  static constexpr const char* no_job = "No job to run.";

  Varnoke(int count, char** vector) : argc(count), argv(vector) {}

  // False when the named file is missing or no job could start.
  bool OnInit();
  // 0 when the loop ended because the last job was gone, 1 after an escaping error.
  int OnRun();
  // 0, or 1 after an error in the shut-down.
  int OnExit();

  int argc;
  char** argv;
};

// The console program: the status of the whole run (see ExitStatus in JobSummary.h).
int console_main(int argc, char** argv);
