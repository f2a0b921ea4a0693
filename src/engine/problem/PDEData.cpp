// The problem record's services.
#include "problem/PDEData.h"

#include <chrono>
#include <cstdio>
#include <thread>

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
  ticks.fetch_add(1, std::memory_order_relaxed);
  while (interrupt_word.load(std::memory_order_relaxed) == 1)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  switch (interrupt_word.load(std::memory_order_relaxed)) {
    case 2:
      interrupt_word.store(5, std::memory_order_relaxed);
      throw RTException("TEST_STOP INTERRUPT", stop_exec);
    case 3:
      interrupt_word.store(5, std::memory_order_relaxed);
      throw RTException(stop_close);
    case 4:
      interrupt_word.store(5, std::memory_order_relaxed);
      throw RTException(stop_now);
    default:
      return;
  }
}
