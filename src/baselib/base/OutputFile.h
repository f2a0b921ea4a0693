// The one way output files are written: plot pages and text files, tables, eigenvalue lists,
// mesh dumps and transfer files. A file either appears whole or the previous one stays.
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
  const char* error_text() const { return error_.c_str(); }

  // The files this process has written, for the run summaries: every committed output and
  // every path a writer of its own (netCDF) notes. A mark taken before a run lists, with
  // written_since, each path written after it once, in the order first written.
  static void note_written(const char* path);
  static size_t written_mark();
  static std::vector<std::string> written_since(size_t mark);

  // The suffix of temporary names: target + suffix + six unique characters.
  static constexpr const char* temporary_suffix = ".part-";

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
  int write_error_ = 0;     // the first system error of a write through the stream
  std::string block_;       // what an append output has written so far
};
