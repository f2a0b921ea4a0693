// The one way output files are written: plot pages and text files, tables, eigenvalue lists,
// mesh dumps, transfer and netCDF files. A file either appears whole or the previous one stays.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "base/BString.h"

// Two forms:
// - replace: the data goes to a fresh temporary file beside the target (same folder, so the
//   rename never crosses a file system); commit closes it and renames it over the target in
//   one step. A run that is killed, stopped or fails mid-write leaves the target as it was.
//   A target that exists and is neither a regular file nor a folder (a device, a pipe) is
//   written directly: nothing may be renamed over it.
// - append: the data is built in memory and commit appends it to the target in one write;
//   a failed or short write cuts the target back to its old length.
// An output that is neither committed nor discarded is discarded by the destructor, so an
// exception (a stop, an error) thrown while writing leaves no partial file behind.
class OutputFile {
public:
  enum Mode : int { replace = 0, append = 1 };

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts an output for path. False when the temporary file cannot be created (replace) or
  // the target cannot be opened for appending (append); error_text() then holds the system's
  // text and nothing has been created. An output still open is discarded first.
  bool open(const char* path, Mode mode = replace);
  bool is_open() const { return stream_ != nullptr; }
  // The stream to write through (fprintf, fwrite); null when not open.
  FILE* stream() const { return stream_; }
  void write(const void* bytes, size_t n);
  void write_text(const char* text);

  // Finishes the output: flushes and closes, then renames the temporary over the target
  // (replace) or appends the buffered bytes in one write (append). False on any failure,
  // with error_text() set; the temporary is then removed and an append cut back, so the
  // target holds either its old or its complete new content. Not open: false.
  bool commit();
  // Drops what was written: the temporary is removed, nothing is appended.
  void discard();

  const char* path() const { return path_.c_str(); }
  // The temporary file of a replace output while it is open (for tests and diagnostics).
  const char* temporary_path() const { return temporary_.c_str(); }
  // The file the data goes to: the temporary, or the target itself when written directly. A
  // writer with a stream of its own (the plot file, netCDF) creates its stream on this path.
  const char* writing_path() const { return temporary_.empty() ? path_.c_str() : temporary_.c_str(); }
  const char* error_text() const { return error_.c_str(); }
  // The system's error number behind error_text(), 0 when the failure was not the system's.
  int error_number() const { return error_number_; }

  // The files this process has written, for the run summaries: every committed output and
  // every path noted here by a writer that does not commit through this class. A mark taken
  // before a run lists, with written_since, each path written after it once, in the order
  // first written.
  static void note_written(const char* path);
  static size_t written_mark();
  static std::vector<std::string> written_since(size_t mark);

  // The suffix of temporary names: target + suffix + the writing process's number + "-" +
  // six unique characters.
  static constexpr const char* temporary_suffix = ".part-";
  // The process number a temporary's name carries; 0 when the name is not a temporary's.
  static pid_t writer_of(const char* path);
  // Removes the temporaries of every output still open in this process. Safe inside a signal
  // handler (no allocation, no locks): the handlers of the signals that end the program call
  // it so that nothing half-written is left behind.
  static void remove_unfinished();
  // Removes the temporaries in folder whose name starts with prefix and whose writing process
  // has ended (left by a run that was killed); a temporary of a process still running is
  // kept. Returns the number removed.
  static int remove_stale(const char* folder, const char* prefix);

private:
  bool fail(const char* what);
  bool fail_errno(int error);
  bool open_stream();
  void close_stream();
  static ssize_t stream_write(void* self, const char* bytes, size_t n);

  FILE* stream_ = nullptr;
  Mode mode_ = replace;
  BString path_;
  BString temporary_;
  BString error_;
  int fd_ = -1;             // the temporary (replace) or the target opened for appending
  int slot_ = -1;           // the temporary's place in the table the signal handlers read
  int error_number_ = 0;
  int write_error_ = 0;     // the first system error of a write through the stream
  std::string block_;       // what an append output has written so far
};
