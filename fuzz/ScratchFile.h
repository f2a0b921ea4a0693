// A scratch file of the fuzzing process for the readers that read files, not memory: a unique
// name in TMPDIR (or /tmp) ending in the reader's suffix, written whole with each input and
// removed when the process ends.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

class ScratchFile {
 public:
  // stem names the target in the file name; suffix (".obj", ".dxf", or "") is kept at the end
  // because some readers take the kind of file from it.
  ScratchFile(const char* stem, const char* suffix) {
    const char* base = getenv("TMPDIR");
    path_ = std::string(base && *base ? base : "/tmp") + "/" + stem + "-XXXXXX" + suffix;
    const int fd = mkstemps(path_.data(), static_cast<int>(std::string(suffix).size()));
    if (fd < 0) abort();
    close(fd);
  }
  ~ScratchFile() { unlink(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

  // Replaces the file's contents with the input; a failed write stops the run, since every
  // later finding would be about a file that does not hold the input.
  void write(const uint8_t* data, size_t size) const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) abort();
    size_t done = 0;
    while (done < size) {
      const ssize_t w = ::write(fd, data + done, size - done);
      if (w <= 0) abort();
      done += static_cast<size_t>(w);
    }
    close(fd);
  }

 private:
  std::string path_;
};
