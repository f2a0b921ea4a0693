// The exception class, its category table and the raisers.
#include "base/RTException.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"

namespace {

// Builds, logs, throws and reports the program's exceptions. The raisers format a text and throw;
// the constructors copy each text they are given, so a raiser may pass a stack buffer, and copies
// of an exception share the stored texts. The constructors without an origin argument also
// dereference the current thread record and log its trace chain, while the one taking an origin
// needs no record. A catcher later calls report, which names the category through the table.
struct CategoryRow {
  unsigned char code;
  const char* name;
};

// Keep in step with RTCategory in RTException.h; the last row terminates the table.
constexpr CategoryRow category_table[] = {
    {1, "stop_exec"},     {2, "sys_err"},      {255, "stop_quit"},   {100, "stop_parse"},
    {101, "stop_close"},  {102, "stop_stages"}, {103, "stop_grids"}, {104, "stop_resits"},
    {105, "stop_modes"},  {106, "stop_step"},  {107, "stop_solver"}, {108, "stop_now"},
    {0, "no_more"},
};
// Index of the last row, 12 for the 13 rows here, so added rows are counted without an edit.
constexpr int terminator_row = sizeof(category_table) / sizeof(category_table[0]) - 1;

// The system's text for an error number, copied into buffer (strerror is not thread-safe).
const char* system_text(int error, char* buffer, size_t size) {
  // GNU strerror_r returns a pointer that need not be buffer.
  const char* text = strerror_r(error, buffer, size);
  return text ? text : "";
}

void write_chain(ThreadRecord* record, int n) {
  FILE* log = program_log_file();
  if (log && record->trace) record->trace->chain_print(log, n);
}

}  // namespace

int category_index(int code) {
  // The scan stops before the terminator, so code 0 also ends there by falling through: 103 gives
  // row 6, while 0 and 999 both give 12.
  for (int i = 0; i < terminator_row; ++i)
    if (category_table[i].code == code) return i;
  return terminator_row;
}

const char* category_name(int code) {
  int row = category_index(code);
  return row == 0 ? "" : category_table[row].name;
}

RTException::Text RTException::copy_text(const char* text) {
  if (!text) text = "";
  size_t n = strlen(text);
  // The trailing parentheses zero the array, so the copied bytes are followed by two null
  // characters and memcpy need not bring the terminator. Null text becomes an allocated empty
  // string, not a null pointer.
  std::shared_ptr<char[]> copy(new char[n + 2]());
  memcpy(copy.get(), text, n);
  return copy;
}

RTException::RTException(const char* message, int category) : category_(category) {
  ThreadRecord* record = find_thread_record(-1);
  FILE* log = program_log_file();
  if (category == sys_err) {
    system_error_ = errno;
    if (log) fprintf(log, "Construct RTException sys_err %d Thread %d\n", system_error_, record->index);
    write_chain(record, 5);
    // Formatted locally: the message may itself live in the thread's scratch text.
    char errbuf[256];
    const char* text = system_text(system_error_, errbuf, sizeof errbuf);
    const char* msg = message ? message : "";
    // The 2 covers the newline and the terminating null: a 4-character message with a 25-character
    // system text needs 31 bytes.
    size_t n = strlen(msg) + strlen(text) + 2;
    std::unique_ptr<char[]> both(new char[n]);
    snprintf(both.get(), n, "%s\n%s", msg, text);
    message_ = copy_text(both.get());
  } else {
    if (log)
      fprintf(log, "Construct RTException (Cat %d) Thread %d msg=%p %s\n", category, record->index,
              static_cast<const void*>(message), message ? message : "");
    write_chain(record, 5);
    message_ = copy_text(message);
  }
  // Without a trace this stores an empty string, which keeps the %s below valid.
  traceback_ = copy_text(record->trace ? record->trace->traceback_string() : nullptr);
  if (log) fprintf(log, "  Trace %s\n", traceback_.get());
}

RTException::RTException(int category) : category_(category) {
  ThreadRecord* record = find_thread_record(-1);
  FILE* log = program_log_file();
  // Saved before the log writes, which can change errno.
  int saved = errno;
  if (log) fprintf(log, "Construct RTException (Cat %d) Thread %d\n", category, record->index);
  write_chain(record, 5);
  // Other categories keep null texts, so report leaves out their errmsg and Traceback lines.
  if (category == sys_err) {
    system_error_ = saved;
    char errbuf[256];
    message_ = copy_text(system_text(saved, errbuf, sizeof errbuf));
    traceback_ = copy_text(record->trace ? record->trace->traceback_string() : nullptr);
  }
}

// Does not read errno, even for sys_err: system_error_ stays 0.
RTException::RTException(const char* message, const char* origin, int category)
    : category_(category), message_(copy_text(message)), traceback_(copy_text(origin)) {
  if (FILE* log = program_log_file())
    fprintf(log, "Construct RTException (%d)%s\nFrom %s\n", category, message_.get(), traceback_.get());
}

// Replaces only this object's text; copies made earlier keep the old one. The returned pointer
// lasts until the next call unless such a copy still holds the text.
const char* RTException::set_info(const char* text) {
  info_ = copy_text(text);
  return info_.get();
}

void RTException::report(FILE* file, const char* name) const {
  const char* catname = category_name(category_);
  log_line("%s Catches RTException %s(%d,%p,%p)\n", name ? name : "", catname, category_,
           static_cast<const void*>(message()), static_cast<const void*>(traceback()));
  // With a null file, only the program log gets the report.
  if (!file) return;
  fprintf(file, "%s Catches RTException %s(%d,%p,%p)\n", name ? name : "", catname, category_,
          static_cast<const void*>(message()), static_cast<const void*>(traceback()));
  // Tests for null, not for empty: an empty message still prints its errmsg line.
  if (message()) fprintf(file, "errmsg: %s\n", message());
  if (traceback()) fprintf(file, "Traceback:\n%s\n", traceback());
}

void trap(const char* message) {
  const char* msg = message ? message : "";
  if (FILE* log = program_log_file()) {
    fprintf(log, "TRAP: %s\n", msg);
    // Pushes the line out of the stdio buffer before the throw, so it is not lost if the process
    // then dies.
    fflush(log);
  }
  ThreadRecord* record = find_thread_record(-1);
  if (record->log_file) {
    fprintf(record->log_file, "TRAP: %s\n", msg);
    if (record->trace) record->trace->chain_print(record->log_file, 10);
  }
  throw RTException(msg, stop_exec);
}

// Unlike trap, it neither flushes the program log nor writes the trace chain to the thread's own
// log.
void uncle(const char* message) {
  const char* msg = message ? message : "";
  log_line("UNCLE: %s\n", msg);
  ThreadRecord* record = find_thread_record(-1);
  if (record->log_file) fprintf(record->log_file, "UNCLE: %s\n", msg);
  throw RTException(msg, stop_exec);
}

// A null where also drops what. Index 9 of 8 in "f" with a null what gives "Index Error [9] of 8
// in f (null)"; longer texts are cut to the buffer size.
void index_error(int index, int size, const char* where, const char* what) {
  char text[ThreadRecord::scratch_size];
  if (!where)
    snprintf(text, sizeof text, "Index Error [%d] of %d", index, size);
  else if (!what)
    snprintf(text, sizeof text, "Index Error [%d] of %d in %s (null)", index, size, where);
  else
    snprintf(text, sizeof text, "Index Error [%d] of %d in %s (%s)", index, size, where, what);
  // The local buffer may be passed because the exception copies it before the stack unwinds.
  trap(text);
}

void length_error(int a, int b, const char* where) {
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "Length Error %d:%d in %s", a, b, where ? where : "");
  trap(text);
}

void throw_stop_close() { throw RTException(stop_close); }
void throw_stop_close_text(const char* message) { throw RTException(message, stop_close); }
void throw_stop_now() { throw RTException(stop_now); }
