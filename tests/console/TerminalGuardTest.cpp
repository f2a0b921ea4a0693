// Tests of the terminal guard: a program ended by SIGINT, SIGTERM or SIGHUP while standard
// input is out of line mode leaves the terminal in the mode it found.
#include "TerminalGuard.h"

#include <csignal>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(TerminalGuardTest, AStopSignalRestoresTheModeAndStillEndsTheProgram) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios before;
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child: the terminal as its input, the guard, then line mode off as the key poll
      // does it, and the signal.
      dup2(slave, STDIN_FILENO);
      guard_terminal();
      struct termios raw = before;
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      raise(signal);
      _exit(0);  // not reached: the signal ends the child
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    struct termios after;
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(after.c_lflag & ICANON) << signal;
    EXPECT_TRUE(after.c_lflag & ECHO) << signal;
    close(master);
    close(slave);
  }
}
