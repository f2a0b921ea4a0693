// Test helper: runs the desktop program Varnoke8 as a person would meet it, on the test's
// X server (support/gui-session.sh) under a window manager: its own HOME, the state file it
// rewrites after each idle pass, the tools that act on windows (xdotool, wmctrl) and
// screenshots kept under the build's gui-artifacts folder.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace desktop_test {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a shell command with the test's display; its exit status.
inline int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first line a command prints.
inline std::string shell_line(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    if (fgets(buffer, sizeof buffer, pipe)) out = buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Polls condition every 20 ms until it holds or seconds pass.
inline bool eventually(const std::function<bool()>& condition, double seconds = 20) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A window manager for the whole test program (close boxes, activation, focus).
class WindowManager {
public:
  WindowManager() {
    pid_ = fork();
    if (pid_ == 0) {
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    ready_ = eventually([] { return shell("wmctrl -m > /dev/null 2>&1") == 0; }, 20);
  }
  ~WindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }

private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// The fixture of a suite that drives Varnoke8 from outside: one window manager for the whole
// suite, started before its first test and checked before each.
class ProgramSuite : public testing::Test {
protected:
  static void SetUpTestSuite() { window_manager_ = std::make_unique<WindowManager>(); }
  static void TearDownTestSuite() { window_manager_.reset(); }
  void SetUp() override { ASSERT_TRUE(window_manager_->ready()) << "openbox did not start"; }

private:
  static inline std::unique_ptr<WindowManager> window_manager_;
};

class Program {
public:
  // Starts Varnoke8 with the words in a fresh HOME of its own (name: a folder under the
  // program's HOME); files put in the user folder first (name, text) are there at start.
  Program(const std::string& name, const std::vector<std::string>& words,
          const std::vector<std::pair<std::string, std::string>>& user_files = {}) {
    home_ = std::string(std::getenv("HOME")) + "/" + name;
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_ + "/Varnoke8user");
    for (const auto& [file, text] : user_files) std::ofstream(home_ + "/Varnoke8user/" + file) << text;
    state_ = home_ + "/state.txt";
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", home_.c_str(), 1);
      setenv("VARNOKE_STATE_FILE", state_.c_str(), 1);
      if (chdir(home_.c_str()) != 0) _exit(126);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(VARNOKE8));
      for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
      argv.push_back(nullptr);
      execv(VARNOKE8, argv.data());
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status (a signal: 128 + its number), or -1 when it still runs after seconds.
  int wait_exit(double seconds = 20) {
    int status = 0;
    const bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Closes the frame by its close box (through the window manager) and waits for the end:
  // the exit status as wait_exit gives it, -2 when the window manager found no frame.
  int close(double seconds = 20) {
    if (shell("wmctrl -c Varnoke8") != 0) return -2;
    return wait_exit(seconds);
  }
  std::string state() const { return read_file(state_); }
  // Waits until the state file holds line.
  bool state_has(const std::string& line, double seconds = 20) const {
    return eventually([&] { return ("\n" + state()).find("\n" + line + "\n") != std::string::npos; }, seconds);
  }
  std::string program_log() const { return read_file(home_ + "/Varnoke8user/Q8console_debug.txt"); }
  const std::string& home() const { return home_; }

private:
  std::string home_, state_;
  pid_t pid_ = -1;
};

// The id of the visible window named exactly name, waiting for it (empty when none came).
// xdotool's search gives up at once, with nothing, when a window it is reading vanishes (a
// closed box): the search is repeated until a window is found or the time is up.
inline std::string find_window(const std::string& name, int seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const std::string id = shell_line("timeout " + std::to_string(seconds) +
                                      " xdotool search --sync --onlyvisible --name '^" + name + "$' 2>/dev/null | head -n1");
    if (!id.empty() || std::chrono::steady_clock::now() >= end) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Presses keys (xdotool's names, "ctrl+r Return") in the window, raised and focused first.
inline bool press_keys(const std::string& window, const std::string& keys) {
  return shell("xdotool windowactivate --sync " + window + " key " + keys) == 0;
}

// Gives the frame its usual place and size, 1220 x 954 at (30, 30): under this window manager
// the frame now and then comes up at its smallest size (a race of the start-up).
inline bool place_frame(const std::string& frame) {
  return shell("xdotool windowsize --sync " + frame + " 1220 954 windowmove --sync " + frame + " 30 30") == 0;
}

// The frame's id once it is shown and the script named at the start is open and idle on its
// editor (state code 473), placed first when asked; empty when any of it did not come.
inline std::string script_frame(const Program& program, bool placed = false) {
  const std::string frame = find_window("Varnoke8");
  if (frame.empty() || !program.state_has("code 473")) return "";
  return !placed || place_frame(frame) ? frame : "";
}

// Runs the open script by Ctrl+R in the frame and waits for its end: the run page of the idle
// job (state code 389).
inline bool run_script(const Program& program, const std::string& frame, double seconds = 60) {
  return press_keys(frame, "ctrl+r") && program.state_has("code 389", seconds);
}

// A screenshot of the whole screen as a 24-bit PNG, kept as GUI_ARTIFACTS/<name>.png.
inline std::string screenshot(const std::string& name) {
  std::filesystem::create_directories(GUI_ARTIFACTS);
  const std::string path = std::string(GUI_ARTIFACTS) + "/" + name + ".png";
  shell("import -window root png24:" + path + " 2>/dev/null");
  return path;
}

// A window's place on the screen, as the program's state file gives it.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The side panel's Mesh pane from the state file ("meshpane 1 data x y w h"), when shown.
inline bool mesh_pane(const std::string& state, Rect& r) {
  std::istringstream lines(state);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key, data;
    int shown = 0;
    if (words >> key >> shown >> data >> r.x >> r.y >> r.w >> r.h && key == "meshpane")
      return shown == 1 && r.w > 0 && r.h > 0;
  }
  return false;
}

}  // namespace desktop_test
