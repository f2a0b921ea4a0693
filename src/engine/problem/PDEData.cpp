// The problem record's services.
#include "problem/PDEData.h"

#include <cstdio>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "problem/FrontEnd.h"

void PDEData::pause_quit(const char* message, int code) {
  if (!quiet) {
    Dialog::pause_quit(nullptr, problem_name, message);
    return;
  }
  if (code != 0) return;
  ThreadRecord* record = find_thread_record(-1);
  if (record->log_file) fprintf(record->log_file, "%s\n", message ? message : "");
  throw RTException(message, stop_exec);
}

void PDEData::tick() {
  ++ticks;
  if (stop_code.load() >= 1) throw RTException(user_stop, stop_exec);
}
