// The closing summary of each console job (outcome, time, mesh, error, files) and the
// process status that follows from all of them.
#pragma once

#include <string>

class PDEThread;

// Exit statuses of the console program.
enum ExitStatus : int {
  exit_normal = 0,     // every job ended normally
  exit_start_failed = 1,  // no argument, a missing or unusable file, a job that could not start
  exit_job_failed = 2,    // a job ended by a script error, a run error or a stop
};

// Outcome text of a job's outcome code ("ended normally", ...).
const char* outcome_text(int outcome);
// Marks the start of a job: its summary lists the files written after this.
void note_job_start(const PDEThread* job);
// The summary lines of an ended job.
std::string job_summary(const PDEThread& job, unsigned wall_ms);
// Prints the summary of a job whose thread has ended (a batch member too) and notes its
// outcome (task 37).
void note_job_end(PDEThread* job);
// Notes a job (a batch member) whose thread could not be made as failed, with its line.
void note_job_unstarted(const char* path);
// Number of jobs ended, and of those that did not end normally.
int jobs_ended();
int jobs_failed();
