// Writing under a temporary name renamed over the target, and appending a block built in
// memory in one write: output files are complete or unchanged, never cut short.
#include "base/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/Platform.h"

namespace {
// Stream buffer: large enough that a big dump is written in few system calls.
constexpr size_t stream_buffer = 1 << 16;

// Writes all n bytes, continuing partial writes; the system error, or 0.
int write_all(int fd, const char* bytes, size_t n, size_t& done) {
  done = 0;
  while (done < n) {
    const ssize_t k = ::write(fd, bytes + done, n - done);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return errno;
    if (k == 0) return EIO;
    done += static_cast<size_t>(k);
  }
  return 0;
}
// The written paths: each with the number of its latest write, in the order first written.
struct WrittenFiles {
  std::mutex lock;
  size_t writes = 0;
  std::vector<std::pair<std::string, size_t>> paths;
  std::unordered_map<std::string, size_t> position;
};
WrittenFiles& written_files() {
  static WrittenFiles files;
  return files;
}

// The temporaries open in this process, where a signal handler can read them: a slot is
// free (0), being filled (1) or holds a path (2). Outputs beyond the table's size go
// unlisted; a later run's sweep of stale temporaries removes what they leave.
struct UnfinishedSlot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
constexpr int unfinished_slots = 64;
UnfinishedSlot unfinished[unfinished_slots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers read the slots");

int list_unfinished(const char* path) {
  const size_t n = strlen(path);
  if (n >= PATH_MAX) return -1;
  for (int i = 0; i < unfinished_slots; ++i) {
    int free_state = 0;
    if (!unfinished[i].state.compare_exchange_strong(free_state, 1)) continue;
    memcpy(unfinished[i].path, path, n + 1);
    unfinished[i].state.store(2);
    return i;
  }
  return -1;
}

void unlist_unfinished(int& slot) {
  if (slot >= 0) unfinished[slot].state.store(0);
  slot = -1;
}
}  // namespace

void OutputFile::remove_unfinished() {
  for (UnfinishedSlot& slot : unfinished)
    if (slot.state.load() == 2) ::unlink(slot.path);
}

pid_t OutputFile::writer_of(const char* path) {
  if (!path) return 0;
  const char* at = strstr(path, temporary_suffix);
  if (!at) return 0;
  // The last suffix counts: a folder or a target may itself hold the text.
  for (const char* next; (next = strstr(at + 1, temporary_suffix)) != nullptr;) at = next;
  const char* p = at + strlen(temporary_suffix);
  long pid = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && pid < INT_MAX / 10) pid = pid * 10 + (*p++ - '0');
  if (p == digits || *p != '-' || strlen(p + 1) != 6 || strchr(p + 1, '/')) return 0;
  return static_cast<pid_t>(pid);
}

int OutputFile::remove_stale(const char* folder, const char* prefix) {
  DIR* d = folder ? opendir(folder) : nullptr;
  if (!d) return 0;
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  const size_t prefix_length = prefix ? strlen(prefix) : 0;
  int removed = 0;
  while (const dirent* e = readdir(d)) {
    if (prefix_length && strncmp(e->d_name, prefix, prefix_length) != 0) continue;
    const pid_t writer = writer_of(e->d_name);
    if (writer <= 0 || writer == getpid()) continue;
    // A writer that still runs (or that this user may not signal) keeps its temporary.
    if (kill(writer, 0) == 0 || errno != ESRCH) continue;
    const std::string path = base + e->d_name;
    struct stat facts;
    if (lstat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  }
  closedir(d);
  return removed;
}

void OutputFile::note_written(const char* path) {
  if (!path || !*path) return;
  WrittenFiles& w = written_files();
  std::lock_guard<std::mutex> hold(w.lock);
  const size_t write = ++w.writes;
  auto [at, added] = w.position.emplace(path, w.paths.size());
  if (added) w.paths.emplace_back(path, write);
  else w.paths[at->second].second = write;
}

size_t OutputFile::written_mark() {
  WrittenFiles& w = written_files();
  std::lock_guard<std::mutex> hold(w.lock);
  return w.writes;
}

std::vector<std::string> OutputFile::written_since(size_t mark) {
  WrittenFiles& w = written_files();
  std::lock_guard<std::mutex> hold(w.lock);
  std::vector<std::string> list;
  for (const auto& [path, write] : w.paths)
    if (write > mark) list.push_back(path);
  return list;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::fail(const char* what) {
  error_.assign_text(what && *what ? what : "Unknown error");
  return false;
}

bool OutputFile::fail_errno(int error) {
  errno = error;
  fail(platform::error_text());
  error_number_ = error;
  return false;
}

// The stream hands every buffer it flushes to stream_write, which keeps the first error so
// that commit reports the real cause (a full disk, a size limit), not a stale errno.
ssize_t OutputFile::stream_write(void* self, const char* bytes, size_t n) {
  OutputFile& out = *static_cast<OutputFile*>(self);
  if (out.write_error_) return -1;
  if (out.mode_ == append) {
    try {
      out.block_.append(bytes, n);
    } catch (const std::bad_alloc&) {
      out.write_error_ = ENOMEM;
      return -1;
    }
    return static_cast<ssize_t>(n);
  }
  size_t done = 0;
  out.write_error_ = write_all(out.fd_, bytes, n, done);
  return out.write_error_ ? -1 : static_cast<ssize_t>(n);
}

bool OutputFile::open_stream() {
  cookie_io_functions_t calls{nullptr, &OutputFile::stream_write, nullptr, nullptr};
  stream_ = fopencookie(this, "w", calls);
  if (!stream_) return fail_errno(errno ? errno : ENOMEM);
  setvbuf(stream_, nullptr, _IOFBF, stream_buffer);
  return true;
}

void OutputFile::close_stream() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  write_error_ = 0;
  std::string().swap(block_);
}

void OutputFile::discard() {
  const bool had_temporary = stream_ && mode_ == replace && !temporary_.empty();
  close_stream();
  if (had_temporary) ::unlink(temporary_.c_str());
  unlist_unfinished(slot_);
  temporary_.release();
}

bool OutputFile::open(const char* path, Mode mode) {
  discard();
  error_.release();
  error_number_ = 0;
  path_.assign_text(path ? path : "");
  mode_ = mode;
  if (path_.empty()) return fail("No file name");
  if (mode == append) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return fail_errno(errno);
    if (!open_stream()) {
      close_stream();
      return false;
    }
    return true;
  }
  struct stat facts;
  const bool exists = ::stat(path_.c_str(), &facts) == 0;
  if (exists && !S_ISREG(facts.st_mode) && !S_ISDIR(facts.st_mode)) {
    // Without waiting: a pipe that nobody reads is refused (ENXIO) instead of hanging the run.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return fail_errno(errno);
    const int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    if (!open_stream()) {
      close_stream();
      return false;
    }
    return true;
  }
  char writer[24];
  snprintf(writer, sizeof writer, "%d-XXXXXX", static_cast<int>(getpid()));
  BString name;
  name.concat(path_.c_str(), temporary_suffix, writer);
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return fail_errno(errno);
  slot_ = list_unfinished(name.c_str());
  // A replaced file keeps its permissions; a new one gets the usual 0644 (mkstemp's 0600
  // would hide results from the other users of a shared folder).
  fchmod(fd_, exists ? facts.st_mode & 07777 : 0644);
  if (!open_stream()) {
    close_stream();
    ::unlink(name.c_str());
    unlist_unfinished(slot_);
    return false;
  }
  temporary_.take(name);
  return true;
}

void OutputFile::write(const void* bytes, size_t n) {
  if (stream_ && n > 0) std::fwrite(bytes, 1, n, stream_);
}

void OutputFile::write_text(const char* text) {
  if (stream_ && text) std::fputs(text, stream_);
}

bool OutputFile::commit() {
  if (!stream_) return fail("File not open");
  const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
  std::fclose(stream_);
  stream_ = nullptr;
  bool ok = flushed && !write_error_;
  if (!ok) fail_errno(write_error_ ? write_error_ : EIO);
  if (mode_ == replace) {
    if (ok && ::close(fd_) != 0) ok = fail_errno(errno);
    else if (!ok) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
      if (ok && ::rename(temporary_.c_str(), path_.c_str()) != 0) ok = fail_errno(errno);
      if (!ok) ::unlink(temporary_.c_str());
    }
    unlist_unfinished(slot_);
    temporary_.release();
  } else {
    // One write of the whole block; anything short of it is cut back off the target, so a
    // reader never sees half a frame.
    struct stat facts {};
    if (ok && fstat(fd_, &facts) != 0) ok = fail_errno(errno);
    size_t done = 0;
    if (ok) {
      const int error = write_all(fd_, block_.data(), block_.size(), done);
      if (error) ok = fail_errno(error);
    }
    // A failed cut leaves the write error as the one reported.
    if (!ok && done > 0 && ftruncate(fd_, facts.st_size) != 0) errno = 0;
    if (::close(fd_) != 0 && ok) ok = fail_errno(errno);
    fd_ = -1;
  }
  close_stream();
  if (ok) note_written(path_.c_str());
  return ok;
}
