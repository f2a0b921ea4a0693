// Closing summaries of console jobs.
#include "JobSummary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <vector>

#include "ConsoleIO.h"
#include "base/GlobalData.h"
#include "base/OutputFile.h"
#include "base/RTException.h"
#include "job/PDEThread.h"

namespace {

int ended = 0;
int failed = 0;
// The written-files mark of each started job (the main thread's alone).
std::map<const PDEThread*, size_t> start_marks;

bool exists(const BString& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

}  // namespace

const char* outcome_text(int outcome) {
  switch (outcome) {
    case 0: return "ended normally";
    case stop_parse: return "stopped by an error in the script";
    case stop_close: return "closed before its run was done";
    case stop_now:
    case stop_quit: return "stopped by the user";
    case -1: return "did not run";
    default: return "stopped by an error";
  }
}

std::string job_summary(const PDEThread& job, unsigned wall_ms) {
  char time[80];
  GlobalData::format_elapsed_ms(time, sizeof time, wall_ms);
  char line[512];
  std::string text;
  snprintf(line, sizeof line, "DONE  %s: %s\n", job.name.c_str(), outcome_text(job.outcome.load()));
  text += line;
  if (job.summary_error >= 0)
    snprintf(line, sizeof line, "  time %s, grids %d, nodes %d, cells %d, RMS error estimate %.6g\n", time,
             job.summary_grid, job.summary_nodes, job.summary_cells, job.summary_error);
  else
    snprintf(line, sizeof line, "  time %s, grids %d, nodes %d, cells %d, no RMS error estimate\n", time,
             job.summary_grid, job.summary_nodes, job.summary_cells);
  text += line;
  if (!job.summary_modes.empty()) text += "  eigenvalues " + job.summary_modes + "\n";
  if (job.summary_steps > 0) {
    snprintf(line, sizeof line, "  steps %d, end time %.8g\n", job.summary_steps, job.summary_time);
    text += line;
  }
  // The job's own files first, then every other file it wrote (exports, dumps, restart files).
  std::vector<std::string> paths;
  for (const BString* path : {&job.log_path, &job.plot_path, &job.debug_path})
    if (exists(*path)) paths.push_back(path->c_str());
  auto mark = start_marks.find(&job);
  if (mark != start_marks.end())
    for (const std::string& path : OutputFile::written_since(mark->second))
      if (std::find(paths.begin(), paths.end(), path) == paths.end() && exists(BString(path.c_str())))
        paths.push_back(path);
  std::string files;
  for (const std::string& path : paths) {
    files += files.empty() ? "  files: " : "\n         ";
    files += path;
  }
  if (!files.empty()) text += files + "\n";
  return text;
}

void note_job_start(const PDEThread* job) { start_marks[job] = OutputFile::written_mark(); }

void note_job_end(PDEThread* job) {
  ++ended;
  if (job->outcome.load() != 0) ++failed;
  const unsigned wall = job->start_clock ? GlobalData::clock_ms() - job->start_clock : 0;
  console_print("%s", job_summary(*job, wall).c_str());
  start_marks.erase(job);
}

void note_job_unstarted(const char* path) {
  ++ended;
  ++failed;
  console_print("DONE  %s: could not be started\n", path);
}

int jobs_ended() { return ended; }
int jobs_failed() { return failed; }
