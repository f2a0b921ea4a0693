// The one wording of the stand-ins for features not built: the stop and the note.
#include "problem/NotBuilt.h"

#include <cstdio>
#include <cstring>

#include "base/RTException.h"
#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceStack.h"
#include "problem/PDEData.h"

namespace NotBuilt {

namespace {
constexpr const char* error_prefix = "Error: ";
}  // namespace

std::string text(const char* feature, const char* detail) {
  return std::string(feature ? feature : "") + tail + (detail ? detail : "") + ".";
}

void stop(const char* feature) {
  const std::string message = error_prefix + text(feature);
  std::string trace;
  if (ThreadRecord* record = find_thread_record(-1); record && record->trace) {
    char buffer[ThreadRecord::scratch_size] = "";
    record->trace->build_traceback(buffer, sizeof buffer);
    trace = buffer;
  }
  throw RTException(message.c_str(), trace.c_str(), stop_exec);
}

bool raised(const RTException& error) {
  const char* message = error.message();
  return error.category() == stop_exec && message &&
         std::strncmp(message, error_prefix, std::strlen(error_prefix)) == 0 && std::strstr(message, tail);
}

void note(PDEData& problem, const std::string& line) {
  problem.log_elapsed_time((line + "\n").c_str());
  if (problem.console) {
    // A note may fall between the solve's progress dots: it takes a line of its own (the
    // line after the dots, or after the note before it when no dot came in between).
    const bool after_dots = problem.grid_dots > 0 && problem.grid_dots != problem.noted_dots;
    std::printf("%s%s\n", after_dots ? "\n" : "", line.c_str());
    problem.noted_dots = problem.grid_dots;
    std::fflush(stdout);
  }
}

}  // namespace NotBuilt
