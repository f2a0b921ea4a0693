// Program log state and line writers. The lock serialises whole lines; the file, the
// flush switch and the time origin are set at start-up and read without the lock.
#include "base/ProgramLog.h"

#include <atomic>
#include <cstdarg>
#include <mutex>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"

namespace {

// Null until set means "standard output", the default before the front end starts.
std::atomic<FILE*> log_file{nullptr};
// Tells "never set" apart from "set to null": while false, lines go to standard output; once true,
// a null log_file silences the log.
std::atomic<bool> log_file_set{false};
std::atomic<bool> flush_switch{false};
std::atomic<uint32_t> origin{0};
std::mutex log_lock;

// The elapsed time is taken before the lock, so when threads compete, neighbouring lines can show
// times slightly out of order.
void write_line(ThreadIndex index, bool may_flush, const char* format, va_list args) {
  FILE* file = program_log_file();
  if (!file) return;
  char elapsed[80];
  GlobalData::format_elapsed_ms(elapsed, sizeof elapsed, GlobalData::clock_ms() - origin.load());
  // Held across both prints and the flush, so no other thread's line can land between the prefix
  // and its text.
  std::lock_guard<std::mutex> hold(log_lock);
  fprintf(file, "[T %d] %s ", static_cast<int>(index), elapsed);
  vfprintf(file, format, args);
  if (may_flush && flush_switch.load()) fflush(file);
}

}  // namespace

FILE* program_log_file() { return log_file_set.load() ? log_file.load() : stdout; }

void set_log_file(FILE* file, bool flush) {
  // The file is stored before the flag; in the reverse order, a thread logging during the first
  // call could see the flag with a null file and drop its line.
  log_file.store(file);
  log_file_set.store(true);
  flush_switch.store(flush);
}

FILE* open_log_file(const char* path) {
  FILE* file = path ? fopen(path, "w") : nullptr;
  return file ? file : stdout;
}

void close_log_file(FILE* file) {
  if (!file) return;
  fflush(file);
  // open_log_file may have returned stdout, so the standard streams are flushed but stay open.
  if (file != stdout && file != stderr) fclose(file);
}

void set_log_origin(uint32_t clock_ms) { origin.store(clock_ms); }
uint32_t log_origin() { return origin.load(); }

void log_thread_line(ThreadIndex index, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line(index, true, format, args);
  va_end(args);
}

void log_thread_line_noflush(ThreadIndex index, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line(index, false, format, args);
  va_end(args);
}

int log_line(const char* format, ...) {
  // With the log silenced, the thread lookup is skipped too.
  if (!program_log_file()) return 0;
  ThreadIndex index = current_thread_index(-1);
  va_list args;
  va_start(args, format);
  write_line(index, true, format, args);
  va_end(args);
  return index;
}

int log_line_noflush(const char* format, ...) {
  if (!program_log_file()) return 0;
  ThreadIndex index = current_thread_index(-1);
  va_list args;
  va_start(args, format);
  // Passing false leaves the line in the stream's buffer even when the flush switch is on.
  write_line(index, false, format, args);
  va_end(args);
  return index;
}
