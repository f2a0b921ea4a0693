// The result files of console runs as other programs find them: complete or absent when the
// disk fills, no temporaries left by a stop or a signal (and a killed run's removed by the
// next run of the same script only), and a closing summary whose grid, counts and error
// belong to one grid.
#include <dirent.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/OutputFile.h"
#include "support/ConsoleProgram.h"
#include "support/TempDir.h"

namespace {

// u = x + y on the unit square (quadratic cells hold it exactly, so two runs write the same
// values) with a page of each kind and an export of each file kind.
const char* const exports_script =
    "TITLE 'full'\nSELECT ORDER=2\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\n"
    " REGION 1 START(0,0) VALUE(u)=x+y LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nPLOTS\n"
    " CONTOUR(u) SVG EPS\n CDF(u)\n VTK(u)\n TABLE(u)\nEND\n";

// A source whose error keeps the mesh refining for several grid passes.
const char* const grids_script =
    "TITLE 'grids'\nSELECT ERRLIM=3e-5 ORDER=1 GRIDLIMIT=20\nVARIABLES u\n"
    "EQUATIONS u: div(grad(u)) + 1000*exp(-100*((x-0.3)^2+(y-0.4)^2)) = 0\nBOUNDARIES\n"
    " REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nPLOTS\n CONTOUR(u) SVG\n CDF(u)\nEND\n";

// A table big enough to take a while to write.
const char* const slow_table_script =
    "TITLE 'slow'\nVARIABLES u\nEQUATIONS u: div(grad(u)) + 1 = 0\nBOUNDARIES\n"
    " REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nPLOTS\n"
    " TABLE(u) POINTS=3000\nEND\n";

std::vector<std::string> temporaries_in(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : TempDir::names_in(folder))
    if (name.find(OutputFile::temporary_suffix) != std::string::npos) found.push_back(name);
  return found;
}

bool is_log(const std::string& name) {
  auto ends = [&](const std::string& tail) {
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends("_log.txt") || ends("_debug.txt");
}

// A file's bytes with the run's clock times ("19:38:25 12/29/26") blanked.
std::string without_times(const std::string& bytes) {
  static const std::regex stamp("[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{2}/[0-9]{2}/[0-9]{2}");
  return std::regex_replace(bytes, stamp, "hh:mm:ss mm/dd/yy");
}

// The last "GRID n Nodes=... Cells=... ... RMS ERR=..." line of a job log, as its numbers.
struct GridLine {
  int grid = 0, nodes = 0, cells = 0;
  double error = -1;
};
GridLine last_grid_line(const std::string& log) {
  GridLine g;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("GRID ");
    if (at == std::string::npos) continue;
    int dofs = 0;
    sscanf(line.c_str() + at, "GRID %d Nodes=%d Cells=%d DOF=%d RMS ERR= %lf", &g.grid, &g.nodes, &g.cells, &dofs,
           &g.error);
  }
  return g;
}

class OutputFilesTest : public ConsoleProgram {
protected:
  // Runs with every file the program writes limited to `bytes` (a write beyond it fails as
  // on a full disk).
  std::string run_limited(const std::string& args, rlim_t bytes) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
    const std::string out = run(args);
    setrlimit(RLIMIT_FSIZE, &saved);
    return out;
  }

  // Starts the program in the folder (its own process, HOME there, output discarded).
  pid_t start(const std::vector<std::string>& args) {
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("HOME", (dir + "/home").c_str(), 1);
      freopen("/dev/null", "r", stdin);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      exec(args);
    }
    return child;
  }

  // Runs the program on a terminal of its own: once ready() holds it types q, answers the
  // question with Y and reads the rest. Returns the terminal's text.
  std::string run_on_terminal(const std::vector<std::string>& args, const std::function<bool()>& ready) {
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("HOME", (dir + "/home").c_str(), 1);
      exec(args);
    }
    std::string out;
    if (child < 0) return out;
    bool typed = false, answered = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the program has ended: its side of the terminal is gone
        out.append(buffer, static_cast<size_t>(n));
      }
      if (!typed && ready()) typed = write(master, "q", 1) == 1;
      if (typed && !answered && out.find("(Y/N)?") != std::string::npos) answered = write(master, "Y\n", 2) == 2;
      if (std::chrono::steady_clock::now() > give_up) {
        kill(child, SIGKILL);
        break;
      }
    }
    int status = 0;
    waitpid(child, &status, 0);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(master);
    // The terminal ends its lines with CR LF.
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    return out;
  }

  // Waits until the folder holds a temporary of the file named `target` (at most a minute).
  bool wait_for_temporary(const std::string& folder, const std::string& target) {
    const std::string prefix = target + OutputFile::temporary_suffix;
    for (int i = 0; i < 6000; ++i) {
      for (const std::string& name : TempDir::names_in(folder))
        if (name.rfind(prefix, 0) == 0) return true;
      usleep(10000);
    }
    return false;
  }

private:
  [[noreturn]] static void exec(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    static char program[] = VARNOKE8N;
    argv.push_back(program);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
};

}  // namespace

// Every file of a run on a disk that fills (each write beyond the limit fails) is either
// complete, the same as an unlimited run's, or absent; the terminal names the file that
// could not be written and why, the summary lists only files that are there, and no
// temporary is left.
TEST_F(OutputFilesTest, OnAFullDiskEveryFileIsCompleteOrAbsent) {
  write_script("full", exports_script);
  const std::string folder = output_dir("full");
  const std::string first = run("-S full");
  ASSERT_EQ(code, 0) << first;
  std::map<std::string, std::string> complete;
  for (const std::string& name : TempDir::names_in(folder))
    if (!is_log(name)) complete[name] = without_times(read_file(folder + name));
  // Per limit, what the terminal says of each file that could not be written ('@' stands for
  // the output folder); the pages and the mesh dump are reported and the run goes on, the
  // first export or plot record that fails stops it.
  const struct {
    rlim_t limit;
    std::vector<std::string> lines;
  } cases[] = {
      {20000,
       {"EXPORT FAILED. @full_initialmesh.xfr: File too large: OK to continue? \n",
        "EPS file create failed! @full_01.eps: File too large: OK to continue? \n",
        "SVG file create failed! @full_01.svg: File too large: OK to continue? \n",
        "\n***** Write: @full.pg8\nFile too large\n"}},
      {90000,
       {"EPS file create failed! @full_01.eps: File too large: OK to continue? \n",
        "SVG file create failed! @full_01.svg: File too large: OK to continue? \n",
        "\n***** Can't write Export FILE @full_02.vtk: File too large\n"}},
      {105000,
       {"SVG file create failed! @full_01.svg: File too large: OK to continue? \n",
        "\n***** Can't write Export FILE @full_02.vtk: File too large\n"}},
      {140000, {"***** Can't write Export FILE @full_03.tbl: File too large\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    for (const std::string& name : TempDir::names_in(folder)) remove((folder + name).c_str());
    const std::string out = run_limited("-S full", c.limit);
    EXPECT_EQ(code, 2) << out;
    for (std::string line : c.lines) {
      line.replace(line.find('@'), 1, folder);
      EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    EXPECT_EQ(temporaries_in(folder), std::vector<std::string>{});
    for (const std::string& name : TempDir::names_in(folder)) {
      if (is_log(name)) continue;
      ASSERT_TRUE(complete.count(name)) << name;
      const std::string bytes = without_times(read_file(folder + name));
      // The plot record file holds the records of the frames drawn before the run stopped.
      if (name == "full.pg8") {
        EXPECT_EQ(complete[name].compare(0, bytes.size(), bytes), 0) << name;
      } else {
        EXPECT_EQ(bytes, complete[name]) << name;
      }
    }
    // Every file a complete run writes that is larger than the limit is absent.
    for (const auto& [name, bytes] : complete) {
      if (bytes.size() > c.limit) {
        EXPECT_FALSE(exists(folder + name)) << name;
      }
    }
    // The summary's file list names only files that are there.
    const size_t list = out.find("  files: ");
    ASSERT_NE(list, std::string::npos) << out;
    std::istringstream lines(out.substr(list + 9));
    for (std::string line; std::getline(lines, line);) {
      const std::string path = line.substr(line.find_first_not_of(' '));
      EXPECT_TRUE(exists(path)) << path;
    }
  }
}

// A run stopped with q between its grid passes: its summary gives the grid, nodes, cells and
// error of the last grid pass the job log shows, and no temporary is left.
TEST_F(OutputFilesTest, AStopBetweenGridsSummarisesOneGrid) {
  write_script("grids", grids_script);
  const std::string log_path = output_dir("grids") + "grids_log.txt";
  const std::string out = run_on_terminal({"grids.pde"}, [&] { return read_file(log_path).find("GRID 1 ") != std::string::npos; });
  ASSERT_NE(out.find("DONE  grids: closed before its run was done\n"), std::string::npos) << out;
  const GridLine g = last_grid_line(read_file(log_path));
  ASSERT_GT(g.grid, 0) << out;
  int grid = -1, nodes = -1, cells = -1;
  double error = -1;
  const size_t at = out.find(", grids ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(sscanf(out.c_str() + at, ", grids %d, nodes %d, cells %d, RMS error estimate %lf", &grid, &nodes, &cells,
                   &error),
            4)
      << out;
  EXPECT_EQ(grid, g.grid) << out;
  EXPECT_EQ(nodes, g.nodes) << out;
  EXPECT_EQ(cells, g.cells) << out;
  EXPECT_NEAR(error, g.error, 1e-3 * g.error) << out;
  EXPECT_EQ(temporaries_in(output_dir("grids")), std::vector<std::string>{});
}

// A run ended by a signal while it writes an export removes the unfinished files: the
// export and the plot file are absent, what was complete before stays.
TEST_F(OutputFilesTest, ASignalLeavesNoTemporaries) {
  write_script("slow", slow_table_script);
  const std::string folder = output_dir("slow");
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    for (const std::string& name : TempDir::names_in(folder)) remove((folder + name).c_str());
    const pid_t child = start({"-S", "slow"});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(wait_for_temporary(folder, "slow_01.tbl"));
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(temporaries_in(folder), std::vector<std::string>{});
    EXPECT_FALSE(exists(folder + "slow_01.tbl"));
    EXPECT_FALSE(exists(folder + "slow.pg8"));
    EXPECT_TRUE(exists(folder + "slow_initialmesh.xfr"));
  }
}

// A killed run's temporaries are removed by the next run of the same script, and only its
// own: another script's abandoned temporary and a temporary whose writer still runs stay.
TEST_F(OutputFilesTest, AKilledRunsTemporariesGoWithItsNextRun) {
  write_script("slow", slow_table_script);
  const std::string folder = output_dir("slow");
  const pid_t child = start({"-S", "slow"});
  ASSERT_GT(child, 0);
  ASSERT_TRUE(wait_for_temporary(folder, "slow_01.tbl"));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  const std::vector<std::string> left = temporaries_in(folder);
  ASSERT_EQ(left.size(), 2u);  // the table's and the plot file's
  // The same names in the folder of another script, and one of a writer still running.
  const std::string other = output_dir("slow_2");
  mkdir(other.c_str(), 0755);
  for (const std::string& name : left) std::ofstream(other + name) << "x";
  const std::string running = "slow_02.tbl" + std::string(OutputFile::temporary_suffix) + std::to_string(getpid()) + "-abcdef";
  std::ofstream(folder + running) << "x";

  write_script("slow", "TITLE 'slow'\nVARIABLES u\nEQUATIONS u: div(grad(u)) + 1 = 0\nBOUNDARIES\n"
                       " REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n");
  const std::string out = run("-S slow");
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(temporaries_in(folder), std::vector<std::string>{running});
  EXPECT_EQ(temporaries_in(other), left);
  EXPECT_TRUE(exists(folder + "slow.pg8"));
}
