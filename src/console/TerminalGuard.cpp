// Terminal mode saved at start-up and restored on an interrupting signal.
#include "TerminalGuard.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

#include "base/OutputFile.h"

namespace {

struct termios saved_mode;
volatile sig_atomic_t have_mode = 0;

void on_stop_signal(int signal) {
  // tcsetattr, unlink, signal and raise are async-signal-safe. The result files being
  // written go with their temporaries; the complete ones stay.
  if (have_mode) tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  OutputFile::remove_unfinished();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void guard_terminal() {
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_mode) == 0) have_mode = 1;
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

void restore_terminal() {
  if (have_mode) tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
}
