// Directory, file, limit, time, memory and identity services of the platform layer, the
// console keyboard poll and the signal test hook (the signal paths live in SignalGuard.cpp).
#include "base/Platform.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <termios.h>
#include <unistd.h>

#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"

namespace {

constexpr const char symlink_error[] = "Error resolving symlink /proc/self/exe.";
constexpr const char path_too_long[] = "Path too long. Truncated.";

// Raises the error for a path that does not fit the caller's buffer of size bytes.
[[noreturn]] void raise_too_long(const char* what, size_t size) {
  char message[200];
  snprintf(message, sizeof message, "%s does not fit a buffer of %zu bytes", what, size);
  throw RTException(message, stop_exec);
}

// Copies text (n characters) and, when add_slash and it does not end in '/', a '/' into
// buffer; raises when the result and its terminator do not fit. Returns the length written.
int store_path(char* buffer, size_t size, const char* text, size_t n, bool add_slash,
               const char* what) {
  bool slash = add_slash && (n == 0 || text[n - 1] != '/');
  size_t length = n + (slash ? 1 : 0);
  if (!buffer || length + 1 > size || length > INT_MAX) raise_too_long(what, size);
  memmove(buffer, text, n);
  if (slash) buffer[n] = '/';
  buffer[length] = 0;
  return static_cast<int>(length);
}

// A resource limit as the "%d" of the log lines: -1 for no limit, else capped at INT_MAX.
int limit_value(rlim_t value) {
  if (value == RLIM_INFINITY) return -1;
  return value > static_cast<rlim_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// The last text from os_version; written at start-up only.
char os_text[1024];

// Random bytes for test_exception: a SplitMix64 sequence over one atomic counter, so that
// threads never share a half-updated state. Seeded once from the clock.
uint8_t random_byte() {
  static std::atomic<uint64_t> state{static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count())};
  uint64_t z = state.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed) +
               0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint8_t>(z >> 56);
}

}  // namespace

void platform::startup() {}

int platform::current_dir(char* buffer, size_t size) {
  char path[PATH_MAX];
  if (!getcwd(path, sizeof path)) {
    if (errno == ERANGE || errno == ENAMETOOLONG) raise_too_long("The working directory", size);
    throw RTException("Cannot read the working directory", sys_err);
  }
  return store_path(buffer, size, path, strlen(path), true, "The working directory");
}

int platform::exe_dir(char* buffer, size_t size) {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n < 0) throw RTException(symlink_error, stop_exec);
  // A link that fills the whole buffer may have been cut short.
  if (static_cast<size_t>(n) >= sizeof path) throw RTException(path_too_long, stop_exec);
  size_t cut = static_cast<size_t>(n);
  while (cut > 0 && path[cut - 1] != '/') --cut;
  if (!buffer || cut + 1 > size) throw RTException(path_too_long, stop_exec);
  memcpy(buffer, path, cut);
  buffer[cut] = 0;
  return static_cast<int>(cut);
}

int platform::home_dir(char* buffer, size_t size) {
  const char* home = getenv("HOME");
  if (home && *home) return store_path(buffer, size, home, strlen(home), true, "HOME");
  // No usable HOME: the home directory of the user's passwd entry.
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  size_t room = hint > 0 ? static_cast<size_t>(hint) : 16384;
  std::unique_ptr<char[]> work(new char[room]);
  struct passwd entry;
  struct passwd* found = nullptr;
  int error = getpwuid_r(getuid(), &entry, work.get(), room, &found);
  if (error != 0 || !found || !found->pw_dir || !*found->pw_dir)
    throw RTException("No home directory: HOME is not set and the user has no passwd entry",
                      stop_exec);
  return store_path(buffer, size, found->pw_dir, strlen(found->pw_dir), true,
                    "The home directory");
}

int platform::make_home_dir(char* buffer, size_t size, const char* name) {
  int length = home_dir(buffer, size);
  if (!name || !*name) return length;
  size_t n = strlen(name);
  if (static_cast<size_t>(length) + n + 2 > size) raise_too_long("The user folder path", size);
  memcpy(buffer + length, name, n);
  buffer[length + n] = 0;
  if (mkdir(buffer, 0755) != 0) {
    int error = errno;
    struct stat info;
    if (error != EEXIST || stat(buffer, &info) != 0 || !S_ISDIR(info.st_mode)) {
      char message[PATH_MAX + 64];
      snprintf(message, sizeof message, "Cannot create the directory %s", buffer);
      errno = error == EEXIST ? ENOTDIR : error;
      throw RTException(message, sys_err);
    }
  }
  return store_path(buffer, size, buffer, static_cast<size_t>(length) + n, true,
                    "The user folder path");
}

int platform::change_dir(const char* path) { return chdir(path); }

bool platform::stat_file(const char* path, bool& writable, bool& directory, int64_t& size) {
  struct stat info;
  if (!path || stat(path, &info) != 0) return false;
  writable = (info.st_mode & S_IWUSR) != 0;
  directory = S_ISDIR(info.st_mode);
  size = static_cast<int64_t>(info.st_size);
  return true;
}

bool platform::is_plain_file(const char* path) {
  struct stat info;
  return path && stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

int platform::error_number() { return errno; }

const char* platform::error_text() {
  thread_local char text[256];
  int error = errno;
  // GNU strerror_r: either text or a static string of the library.
  const char* result = strerror_r(error, text, sizeof text);
  return result ? result : "";
}

void platform::set_stack_limit(long bytes) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_STACK, &limit) != 0) return;
  log_line("Stack size was %d\n", limit_value(limit.rlim_cur));
  if (bytes <= 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= static_cast<rlim_t>(bytes))
    return;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  int result = setrlimit(RLIMIT_STACK, &limit);
  if (result != 0) log_line("setrlimit returned result = %d\n", result);
}

void platform::set_cpu_limit(long seconds) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_CPU, &limit) != 0) return;
  log_line("CPU limit was %d %d\n", limit_value(limit.rlim_cur), limit_value(limit.rlim_max));
  if (seconds <= 0) return;
  // SIGXCPU comes from the soft limit; the hard limit is only raised, never lowered, so
  // that a later call can still move the soft limit up.
  limit.rlim_cur = static_cast<rlim_t>(seconds);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur)
    limit.rlim_max = limit.rlim_cur;
  int result = setrlimit(RLIMIT_CPU, &limit);
  if (result != 0) log_line("setrlimit returned result = %d\n", result);
}

int64_t platform::cpu_ms() {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  int64_t seconds = static_cast<int64_t>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec;
  int64_t micros = static_cast<int64_t>(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec;
  return seconds * 1000 + micros / 1000;
}

int64_t platform::cpu_ms_since(int64_t start) { return cpu_ms() - start; }

int platform::kib_to_mb(long kib) { return static_cast<int>(kib / 1024); }

int platform::peak_memory_mb() {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return kib_to_mb(usage.ru_maxrss);
}

const char* platform::os_version() {
  struct utsname name;
  if (uname(&name) != 0)
    snprintf(os_text, sizeof os_text, "OS Version is unknown");
  else
    snprintf(os_text, sizeof os_text, "%s(%s)  %s  %s  %s", name.sysname, name.nodename,
             name.release, name.version, name.machine);
  return os_text;
}

bool platform::key_pressed() {
  const int fd = fileno(stdin);
  if (fd < 0) return false;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  struct termios saved;
  const bool terminal = tcgetattr(fd, &saved) == 0;
  if (terminal) {
    struct termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(fd, TCSANOW, &quiet);
  }
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  // Through the stream, so that a character put back by an earlier poll is seen again.
  int c = fgetc(stdin);
  if (c == EOF)
    clearerr(stdin);
  else
    ungetc(c, stdin);
  fcntl(fd, F_SETFL, flags);
  if (terminal) tcsetattr(fd, TCSANOW, &saved);
  return c != EOF;
}

void platform::open_files_report(const char* label) {
  const char* text = label ? label : "";
  log_line("\n%s\n", text);
  // Only the process id goes into the command; the label is never handed to the shell.
  char command[64];
  snprintf(command, sizeof command, "lsof -p %ld 2>/dev/null", static_cast<long>(getpid()));
  fflush(stdout);
  char last[1024] = "";
  if (FILE* list = popen(command, "r")) {
    char line[1024];
    bool line_start = true;  // a line longer than the buffer arrives in pieces
    while (fgets(line, sizeof line, list)) {
      size_t n = strlen(line);
      if (line_start) memcpy(last, line, n + 1);
      line_start = n > 0 && line[n - 1] == '\n';
    }
    pclose(list);
  }
  size_t n = strlen(last);
  if (n > 0 && last[n - 1] == '\n') last[n - 1] = 0;
  printf("%s\n%s\n", text, last[0] ? last : "(no list of open files)");
  fflush(stdout);
}

void Platform::test_exception(int n) {
  const int b = random_byte();
  if (b >= n) return;
  const int signal = (b & 1) ? SIGSEGV : SIGFPE;
  const int index = current_thread_index(-1);
  log_line("RaiseException %d\n", signal);
  printf("RaiseException %d thread %d\n", signal, index);
  fflush(stdout);
  raise(signal);
}
