// Platform services: paths and the user folder, file status, limits and their log lines,
// CPU time and peak memory, system identity, the keyboard poll on a pseudo-terminal, the
// open-files report and the signal test hook under a recovery point.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/TraceGuard.h"

namespace {

// Reads a whole stream from its start.
std::string read_all(FILE* file) {
  // Pending output is flushed before the stream is read. Reading runs to the end of the file, so
  // the position is back at the end for later writes, and a second call returns the whole text
  // again.
  fflush(file);
  rewind(file);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

// The program log with the "[T %d] <elapsed> " tag of each line removed.
std::string untagged(FILE* file) {
  // The thread number may be negative, hence the optional minus. A line "[T -1] 0:01 Stack size
  // was 5" becomes "Stack size was 5", which makes log texts comparable despite changing times.
  static const std::regex tag(R"(\[T -?\d+\] [0-9:.]+ )");
  return std::regex_replace(read_all(file), tag, "");
}

// Each test writes the program log into a temporary file of its own.
class PlatformTest : public testing::Test {
protected:
  void SetUp() override {
    log_ = tmpfile();
    ASSERT_NE(log_, nullptr);
    set_log_file(log_, true);
  }
  void TearDown() override {
    // The log is pointed back to stdout before the file is closed, otherwise later log lines would
    // go to a closed stream.
    set_log_file(stdout, false);
    fclose(log_);
  }
  std::string log() { return untagged(log_); }

  FILE* log_ = nullptr;
};

// A fresh directory under /tmp, removed with its user folders at the end.
class TempDir {
public:
  TempDir() {
    // The name is a writable array because mkdtemp replaces the X characters in place. If that
    // fails, the path stays empty, which the tests and the destructor check for.
    char pattern[] = "/tmp/platformtest.XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made ? made : "";
  }
  ~TempDir() {
    std::string command = "rm -rf '" + path_ + "'";
    if (!path_.empty() && system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << path_;
  }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// Sets an environment variable for a scope and restores it.
class ScopedEnv {
public:
  // The name is kept as a pointer, so it must outlive the object; the old value is copied because
  // a later setenv may overwrite what getenv returned. A null value removes the variable for the
  // scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    // This keeps a variable that was unset apart from one that was set to an empty text, so each
    // is restored as it was.
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Nested scopes for the same variable unwind in reverse order: the inner one brings back the
  // outer one's value, then the outer one brings back the original.
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  const char* name_;
  bool had_;
  std::string old_;
};

// Restores the working directory at the end of a scope.
class ScopedCwd {
public:
  ScopedCwd() {
    // An empty text marks a failed getcwd, and the destructor then leaves the working directory
    // alone.
    if (!getcwd(saved_, sizeof saved_)) saved_[0] = 0;
  }
  ~ScopedCwd() {
    if (saved_[0] && chdir(saved_) != 0) ADD_FAILURE() << "cannot return to " << saved_;
  }

private:
  char saved_[PATH_MAX];
};

// Building a std::string from a null pointer is undefined, so a missing message becomes an empty
// text.
std::string message_of(const RTException& e) { return e.message() ? e.message() : ""; }

}  // namespace

TEST_F(PlatformTest, MakeHomeDirCreatesTheUserFolder) {
  TempDir home;
  ASSERT_FALSE(home.path().empty());
  ScopedEnv env("HOME", home.path().c_str());
  // A fixed mask makes the folder's mode predictable: 0777 without the bits of 022 gives the 0755
  // expected below. The caller's mask is put back at the end.
  mode_t old_mask = umask(022);
  char buffer[PATH_MAX];
  const std::string expected = home.path() + "/run/";
  EXPECT_EQ(platform::make_home_dir(buffer, sizeof buffer, "run"),
            static_cast<int>(expected.size()));
  EXPECT_EQ(std::string(buffer), expected);
  struct stat info;
  ASSERT_EQ(stat(expected.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // An existing folder is fine; a HOME with its own trailing '/' gets no second one.
  ScopedEnv slash("HOME", (home.path() + "/").c_str());
  platform::make_home_dir(buffer, sizeof buffer, "run");
  EXPECT_EQ(std::string(buffer), expected);
  // The returned length counts the closing '/', but not the terminator.
  EXPECT_EQ(platform::home_dir(buffer, sizeof buffer), static_cast<int>(home.path().size() + 1));
  EXPECT_EQ(std::string(buffer), home.path() + "/");
  umask(old_mask);
}

TEST_F(PlatformTest, MakeHomeDirRefusesWhatItCannotMake) {
  TempDir home;
  ScopedEnv env("HOME", home.path().c_str());
  char buffer[PATH_MAX];
  // A plain file in the way of the folder.
  const std::string file = home.path() + "/taken";
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  try {
    platform::make_home_dir(buffer, sizeof buffer, "taken");
    ADD_FAILURE() << "no error for a file in the way";
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), sys_err);
    EXPECT_EQ(message_of(e), "Cannot create the directory " + file + "\nNot a directory");
  }
  // A missing parent.
  EXPECT_THROW(platform::make_home_dir(buffer, sizeof buffer, "no/such"), RTException);
}

TEST_F(PlatformTest, PathHelpersNeverOverrunTheBuffer) {
  TempDir home;
  ScopedEnv env("HOME", home.path().c_str());
  // A 24-character home path needs 26 bytes and returns a length of 25. One byte less must already
  // be refused.
  const size_t fits = home.path().size() + 2;  // text, '/', terminator
  struct Case {
    size_t size;
    bool ok;
  };
  for (const Case c : {Case{fits, true}, Case{fits - 1, false}, Case{1, false}, Case{0, false}}) {
    // The buffer is longer than the size passed in and filled with '#', so a write past the stated
    // size shows up as a changed byte. For size 0 the whole buffer must stay untouched.
    std::vector<char> buffer(fits + 8, '#');
    if (c.ok) {
      EXPECT_EQ(platform::home_dir(buffer.data(), c.size), static_cast<int>(fits - 2 + 1));
    } else {
      try {
        platform::home_dir(buffer.data(), c.size);
        ADD_FAILURE() << "no error for size " << c.size;
      } catch (const RTException& e) {
        EXPECT_EQ(message_of(e), "HOME does not fit a buffer of " + std::to_string(c.size) +
                                     " bytes");
      }
    }
    for (size_t i = c.size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << c.size;
  }
  // The user folder's name must fit as well, and nothing is created when it does not.
  std::vector<char> buffer(fits + 3, '#');
  // The text needs the home path plus "/run/" and a terminator, six bytes more than the path, but
  // only five more are given. The home part fits by itself, so this tests the check on the
  // folder's name.
  EXPECT_THROW(platform::make_home_dir(buffer.data(), fits + 3, "run"), RTException);
  EXPECT_EQ(buffer.back(), '#');
  EXPECT_FALSE(platform::is_plain_file((home.path() + "/run").c_str()));
  struct stat info;
  // A folder is not a plain file either, so the check above would miss a created folder; stat
  // shows that nothing of that name exists.
  EXPECT_NE(stat((home.path() + "/run").c_str(), &info), 0);
  // Working directory and program directory likewise.
  char tiny[2];
  // Two bytes hold at most "/" and its terminator, so a working directory below the root does not
  // fit.
  EXPECT_THROW(platform::current_dir(tiny, sizeof tiny), RTException);
  try {
    platform::exe_dir(tiny, sizeof tiny);
    ADD_FAILURE() << "no error for a tiny buffer";
  } catch (const RTException& e) {
    EXPECT_EQ(message_of(e), "Path too long. Truncated.");
  }
}

TEST_F(PlatformTest, HomeDirWithoutHomeUsesThePasswdEntry) {
  ScopedEnv env("HOME", nullptr);
  char buffer[PATH_MAX];
  const struct passwd* entry = getpwuid(getuid());
  // Which branch runs depends on the machine: with a usable passwd entry its folder is expected,
  // otherwise the error text.
  if (entry && entry->pw_dir && *entry->pw_dir) {
    std::string expected = entry->pw_dir;
    if (expected.back() != '/') expected += '/';
    EXPECT_EQ(platform::home_dir(buffer, sizeof buffer), static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(buffer), expected);
    // An empty HOME must count the same as one that is not set.
    ScopedEnv empty("HOME", "");
    platform::home_dir(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), expected);
  } else {
    try {
      platform::home_dir(buffer, sizeof buffer);
      ADD_FAILURE() << "no error without a home directory";
    } catch (const RTException& e) {
      EXPECT_EQ(message_of(e),
                "No home directory: HOME is not set and the user has no passwd entry");
    }
  }
}

TEST_F(PlatformTest, CurrentDirAndChangeDir) {
  // Declared before the temporary directory, this object is destroyed after it. The directory is
  // therefore removed while it is still the current one, which Linux allows, and only then does
  // the process return.
  ScopedCwd restore;
  TempDir dir;
  char buffer[PATH_MAX];
  ASSERT_EQ(platform::change_dir("/"), 0);
  // The root already ends in '/', so no second one is added and the length is 1.
  EXPECT_EQ(platform::current_dir(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "/");
  ASSERT_EQ(platform::change_dir(dir.path().c_str()), 0);
  // Both arguments are evaluated before the string is built, so the buffer is already filled when
  // its characters are copied.
  EXPECT_EQ(std::string(buffer, platform::current_dir(buffer, sizeof buffer)), dir.path() + "/");
  EXPECT_EQ(platform::change_dir("/no/such/directory"), -1);
  EXPECT_EQ(platform::error_number(), ENOENT);
  EXPECT_STREQ(platform::error_text(), "No such file or directory");
}

TEST_F(PlatformTest, ExeDirIsTheTestProgramsDirectory) {
  char buffer[PATH_MAX];
  int n = platform::exe_dir(buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  EXPECT_EQ(buffer[n - 1], '/');
  EXPECT_EQ(static_cast<int>(strlen(buffer)), n);
  char self[PATH_MAX];
  // readlink writes no terminator, so one byte is held back for the zero stored below.
  ssize_t m = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(m, 0);
  self[m] = 0;
  EXPECT_EQ(std::string(buffer) + (strrchr(self, '/') + 1), std::string(self));
}

TEST_F(PlatformTest, StatFileAndPlainFile) {
  TempDir dir;
  const std::string file = dir.path() + "/data.txt";
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("12345", f);
  fclose(f);
  // The outputs start with values opposite to those expected, so a call that leaves them unset
  // fails the checks.
  bool writable = false, directory = true;
  int64_t size = -1;
  ASSERT_TRUE(platform::stat_file(file.c_str(), writable, directory, size));
  EXPECT_TRUE(writable);
  EXPECT_FALSE(directory);
  EXPECT_EQ(size, 5);
  EXPECT_TRUE(platform::is_plain_file(file.c_str()));

  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  ASSERT_TRUE(platform::stat_file(file.c_str(), writable, directory, size));
  EXPECT_FALSE(writable);

  ASSERT_TRUE(platform::stat_file(dir.path().c_str(), writable, directory, size));
  EXPECT_TRUE(directory);
  EXPECT_FALSE(platform::is_plain_file(dir.path().c_str()));

  const std::string missing = dir.path() + "/missing";
  writable = directory = true;
  size = 77;
  EXPECT_FALSE(platform::stat_file(missing.c_str(), writable, directory, size));
  EXPECT_EQ(size, 77);  // untouched
  EXPECT_FALSE(platform::is_plain_file(missing.c_str()));
}

TEST_F(PlatformTest, PeakMemoryInMiB) {
  struct Case {
    long kib;
    int mb;
  };
  // The conversion divides by 1024 and drops the remainder: 2097151 KiB is just under 2048 MiB and
  // gives 2047, and 1023 KiB gives 0.
  for (const Case c : {Case{2097151, 2047}, Case{2097152, 2048}, Case{1023, 0}, Case{1024, 1},
                       Case{0, 0}})
    EXPECT_EQ(platform::kib_to_mb(c.kib), c.mb) << c.kib;
  // Touch 96 MiB: the peak resident size cannot be below that afterwards.
  std::vector<char> block(96u << 20);
  // Writing to the whole block makes its pages resident, and the volatile read below keeps the
  // compiler from dropping the work.
  memset(block.data(), 1, block.size());
  volatile char sink = block[block.size() / 2];
  (void)sink;
  EXPECT_GE(platform::peak_memory_mb(), 96);
}

TEST_F(PlatformTest, CpuTimeAgreesWithTheProcessClock) {
  const int64_t start = platform::cpu_ms();
  // Spend some CPU time; bounded by iterations, not by a clock.
  volatile double x = 0;
  // The loop ends once 30 ms of CPU time are used. The clock is read once per 1000 additions, and
  // the iteration limit ends the loop even if the clock stands still.
  for (long i = 0; i < 200000000L && platform::cpu_ms_since(start) < 30; ++i)
    for (int k = 0; k < 1000; ++k) x = x + 1e-9 * k;
  const int64_t used = platform::cpu_ms_since(start);
  EXPECT_GE(used, 30);
  struct timespec now;
  ASSERT_EQ(clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now), 0);
  const int64_t clock = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  // The two clocks are read one after the other and in whole milliseconds, so a difference of up
  // to 20 ms is accepted.
  EXPECT_NEAR(static_cast<double>(platform::cpu_ms()), static_cast<double>(clock), 20.0);
}

TEST_F(PlatformTest, StackLimitIsRaisedAndLogged) {
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &before), 0);
  platform::set_stack_limit(8388608);
  struct rlimit after;
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &after), 0);
  // An unlimited soft limit appears in the log as -1.
  const int was = before.rlim_cur == RLIM_INFINITY ? -1 : static_cast<int>(before.rlim_cur);
  EXPECT_EQ(log(), "Stack size was " + std::to_string(was) + "\n");
  // The soft limit can reach 8 MiB only where the hard limit permits it, so the result is checked
  // under that condition.
  if (before.rlim_max == RLIM_INFINITY || before.rlim_max >= 8388608u) {
    EXPECT_TRUE(after.rlim_cur == RLIM_INFINITY || after.rlim_cur >= 8388608u);
  }
  EXPECT_EQ(after.rlim_max, before.rlim_max);
}

TEST_F(PlatformTest, StackLimitRaiseSmallerThanSoftLimitChangesNothing) {
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &before), 0);
  platform::set_stack_limit(4096);
  struct rlimit after;
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &after), 0);
  // A request of 4096 bytes is below the usual soft limit, and the call must not lower what the
  // process already has.
  EXPECT_EQ(after.rlim_cur, before.rlim_cur);
  EXPECT_EQ(log().find("setrlimit"), std::string::npos);
}

// Limit changes run in a child process (a death test), so that this process keeps its own
// limits. Each child exits 0 when the log and the limits are as expected.
namespace {

std::string shown(rlim_t value) {
  return value == RLIM_INFINITY ? std::string("-1") : std::to_string(value);
}

[[noreturn]] void stack_limit_refused() {
  FILE* child_log = tmpfile();
  set_log_file(child_log, true);
  // The soft limit is 8 MiB and the hard limit 16 MiB, so the 32 MiB asked for below exceeds both.
  // Exit code 2 marks a failed setup, apart from 1 for a wrong result.
  struct rlimit limit = {8388608, 16777216};
  if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(2);
  platform::set_stack_limit(33554432);  // above the hard limit: refused
  struct rlimit now;
  getrlimit(RLIMIT_STACK, &now);
  bool ok = untagged(child_log) == "Stack size was 8388608\nsetrlimit returned result = -1\n" &&
            now.rlim_cur == 8388608u;
  // _exit ends the child at once, without exit handlers or the test framework's own closing steps,
  // so the code reports just this check.
  _exit(ok ? 0 : 1);
}

[[noreturn]] void cpu_limit_moves_soft_limit() {
  FILE* child_log = tmpfile();
  set_log_file(child_log, true);
  struct rlimit limit;
  if (getrlimit(RLIMIT_CPU, &limit) != 0) _exit(2);
  platform::set_cpu_limit(100000);
  struct rlimit now;
  getrlimit(RLIMIT_CPU, &now);
  // The log is compared before the further calls, which would add lines of their own. RLIMIT_CPU
  // counts seconds, so the values used here are far above what the child needs.
  bool ok = untagged(child_log) ==
                "CPU limit was " + shown(limit.rlim_cur) + " " + shown(limit.rlim_max) + "\n" &&
            now.rlim_cur == 100000u && now.rlim_max == limit.rlim_max;
  // Lower, then raise again: only the soft limit moves, so both are possible.
  platform::set_cpu_limit(50000);
  getrlimit(RLIMIT_CPU, &now);
  ok = ok && now.rlim_cur == 50000u && now.rlim_max == limit.rlim_max;
  platform::set_cpu_limit(90000);
  getrlimit(RLIMIT_CPU, &now);
  ok = ok && now.rlim_cur == 90000u && now.rlim_max == limit.rlim_max;
  _exit(ok ? 0 : 1);
}

[[noreturn]] void cpu_limit_refused() {
  FILE* child_log = tmpfile();
  set_log_file(child_log, true);
  // Without privilege a hard limit can only go down.
  if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
  // Soft and hard limit are both 1000 s, so a soft limit of 5000 s could be had only by raising
  // the hard one. The refusal must leave both unchanged and add a second log line.
  struct rlimit limit = {1000, 1000};
  if (setrlimit(RLIMIT_CPU, &limit) != 0) _exit(3);
  platform::set_cpu_limit(5000);
  struct rlimit now;
  getrlimit(RLIMIT_CPU, &now);
  bool ok = untagged(child_log) == "CPU limit was 1000 1000\nsetrlimit returned result = -1\n" &&
            now.rlim_cur == 1000u && now.rlim_max == 1000u;
  _exit(ok ? 0 : 1);
}

}  // namespace

TEST_F(PlatformTest, StackLimitRefusalIsLogged) {
  // This style starts the test program anew for the child instead of carrying on from a bare fork,
  // so limits and log settings changed there stay in that process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(stack_limit_refused(), testing::ExitedWithCode(0), "");
}

TEST_F(PlatformTest, CpuLimitSetsTheSoftLimit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(cpu_limit_moves_soft_limit(), testing::ExitedWithCode(0), "");
}

TEST_F(PlatformTest, CpuLimitRefusalIsLogged) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(cpu_limit_refused(), testing::ExitedWithCode(0), "");
}

TEST_F(PlatformTest, OsVersionText) {
  struct utsname name;
  ASSERT_EQ(uname(&name), 0);
  const std::string expected = std::string(name.sysname) + "(" + name.nodename + ")  " +
                               name.release + "  " + name.version + "  " + name.machine;
  EXPECT_EQ(std::string(platform::os_version()), expected);
}

namespace {

// Guarded call of the test hook, as a routine with its own trace entry.
std::string raise_guarded(int n) {
  // The macro supplies trace_name, which is passed to guarded below; the name shows up in the
  // "Error in ..." text that the tests expect.
  TRACE_ROUTINE("PlatformTest::raise_guarded");
  try {
    // A signal raised inside the guarded call arrives here as an RTException of category
    // stop_exec. An empty return text means that nothing was raised.
    platform::guarded(trace_name, [n] { Platform::test_exception(n); });
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_exec);
    return message_of(e);
  }
  return "";
}

}  // namespace

TEST_F(PlatformTest, TestExceptionWithZeroNeverFires) {
  testing::internal::CaptureStdout();
  for (int i = 0; i < 500; ++i) EXPECT_EQ(raise_guarded(0), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(log(), "");
}

TEST_F(PlatformTest, TestExceptionWith256AlwaysFires) {
  // The depth is noted before the loop and compared after each recovery, since entries left behind
  // by an interrupted routine would pile up.
  TraceStack* trace = find_thread_record(-1)->trace;
  const int depth = trace->depth();
  const std::string fpe = " Floating Point Error SIGNAL 8 Thread 0\n";
  const std::string segv = " Memory Protection Fault SIGNAL 11 Thread 0\n";
  int fpe_count = 0, segv_count = 0;
  for (int i = 0; i < 40; ++i) {
    testing::internal::CaptureStdout();
    const std::string message = raise_guarded(256);
    const std::string out = testing::internal::GetCapturedStdout();
    if (message == fpe) {
      ++fpe_count;
      // The message already ends in a line break and the report adds another, hence the empty line
      // at the end. The log's version of the first line has no thread number, as checked after the
      // loop.
      EXPECT_EQ(out, "RaiseException 8 thread 0\nError in PlatformTest::raise_guarded: " + fpe +
                         "\n");
    } else {
      ++segv_count;
      EXPECT_EQ(message, segv);
      EXPECT_EQ(out, "RaiseException 11 thread 0\nError in PlatformTest::raise_guarded: " +
                         segv + "\n");
    }
    EXPECT_EQ(trace->depth(), depth);
  }
  // Both signals come up (the chance that 40 draws share one parity is 2^-39).
  EXPECT_GT(fpe_count, 0);
  EXPECT_GT(segv_count, 0);
  const std::string text = log();
  EXPECT_NE(text.find("RaiseException 8\n"), std::string::npos);
  EXPECT_NE(text.find("RaiseException 11\n"), std::string::npos);
}

TEST_F(PlatformTest, KeyPressedOnAPseudoTerminal) {
  int master = -1, slave = -1;
  // The slave end takes the place of stdin, while the test types and watches the echo through the
  // master end.
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int saved_stdin = dup(STDIN_FILENO);
  ASSERT_EQ(dup2(slave, STDIN_FILENO), STDIN_FILENO);
  clearerr(stdin);
  struct termios before;
  ASSERT_EQ(tcgetattr(STDIN_FILENO, &before), 0);
  // Line mode and echo must be on at the start, or finding them unchanged later would say little
  // about the poll restoring them.
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_TRUE(before.c_lflag & ECHO);
  const int flags = fcntl(STDIN_FILENO, F_GETFL);

  EXPECT_FALSE(platform::key_pressed());

  // Type one key; the echo on the master shows that the terminal has taken it in.
  ASSERT_EQ(write(master, "k", 1), 1);
  struct pollfd echo = {master, POLLIN, 0};
  ASSERT_EQ(poll(&echo, 1, 10000), 1);
  char echoed[8];
  // Reading the echo also empties the master side, so that the later check for silence sees only
  // output caused by the poll.
  ASSERT_EQ(read(master, echoed, sizeof echoed), 1);
  EXPECT_EQ(echoed[0], 'k');

  // No line end has been typed, so in line mode the key would not be readable yet; the poll has to
  // see it all the same.
  EXPECT_TRUE(platform::key_pressed());
  EXPECT_TRUE(platform::key_pressed());  // still there for a second poll

  // Line mode, echo and blocking input are back as they were.
  struct termios after;
  ASSERT_EQ(tcgetattr(STDIN_FILENO, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL), flags);
  // The poll itself echoed nothing.
  struct pollfd quiet = {master, POLLIN, 0};
  EXPECT_EQ(poll(&quiet, 1, 0), 0);

  // The key is still there for the next read (non-blocking here, so that a lost key
  // fails the test instead of hanging it).
  fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
  // Reading through stdio also finds a key that is held in the stream's buffer, which a plain read
  // would miss.
  EXPECT_EQ(fgetc(stdin), 'k');
  clearerr(stdin);
  fcntl(STDIN_FILENO, F_SETFL, flags);
  EXPECT_FALSE(platform::key_pressed());

  // A negative value means stdin was closed before the test, so it is closed again instead of
  // being restored.
  if (saved_stdin >= 0) {
    dup2(saved_stdin, STDIN_FILENO);
    close(saved_stdin);
  } else {
    close(STDIN_FILENO);
  }
  clearerr(stdin);
  close(slave);
  close(master);
}

TEST_F(PlatformTest, OpenFilesReportPrintsTheLabelAndOneLine) {
  TempDir dir;
  const std::string marker = dir.path() + "/touched";
  // The label holds shell commands and printf conversions. It must come out character for
  // character; a shell would create the marker file, and use as a format would change the text.
  const std::string label = "files $(touch " + marker + ") `touch " + marker + "`; %s %d";
  testing::internal::CaptureStdout();
  platform::open_files_report(label.c_str());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(out.compare(0, label.size() + 1, label + "\n"), 0) << out;
  const std::string line = out.substr(label.size() + 1);
  ASSERT_GT(line.size(), 1u);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);  // exactly one line
  // The process number is looked for only where lsof is installed at this path; the one-line rule
  // above holds either way.
  if (access("/usr/bin/lsof", X_OK) == 0) {
    EXPECT_NE(line.find(" " + std::to_string(getpid()) + " "), std::string::npos) << line;
  }
  EXPECT_EQ(log(), "\n" + label + "\n");
  struct stat info;
  EXPECT_NE(stat(marker.c_str(), &info), 0);  // the label never reached a shell
}
