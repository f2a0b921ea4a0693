// Scripts and command lines that ask for more than a run can hold, or that are not what the
// program expects, end with one clear message and the right exit status: out of memory,
// sizes beyond memory or disk, a bad switch or parameter, an empty or over-long script.
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ConsoleProgram.h"

namespace {

// Address-space limits cannot be used under AddressSanitizer or ThreadSanitizer, whose
// shadow memory needs far more address space than any such limit leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool shadow_memory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool shadow_memory = true;
#else
constexpr bool shadow_memory = false;
#endif
#else
constexpr bool shadow_memory = false;
#endif

// The unit square with u = 0 on its sides, after the given SELECT lines, with the given
// PLOTS lines.
std::string square(const std::string& select, const std::string& plots = "") {
  return "TITLE 'square'\n" + select + "VARIABLES u\nEQUATIONS u: div(grad(u)) + 1 = 0\nBOUNDARIES\n"
         "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n" +
         (plots.empty() ? "" : "PLOTS\n" + plots) + "END\n";
}

struct LimitCase {
  const char* label;
  std::string script;  // written as case.pde; none when empty
  const char* prefix;  // shell commands before the program
  const char* args;
  // The message, "@" standing for the test folder; the whole output when `whole` is set,
  // else whole lines of it.
  std::string message;
  bool whole;
  int code;
  bool limits_memory;  // runs under an address-space limit
};

class ResourceLimitsTest : public ConsoleProgram {};

}  // namespace

TEST_F(ResourceLimitsTest, EachCaseEndsWithItsMessageAndStatus) {
  const std::string defined_k =
      "TITLE 'k'\nVARIABLES u\nDEFINITIONS k = 1\nEQUATIONS u: div(k*grad(u)) = 0\nBOUNDARIES\n"
      "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";
  const std::string long_line =
      "TITLE 'long'\nVARIABLES u\nDEFINITIONS k = 1" + std::string(70000, ' ') + "\nEND\n";
  // The terminal's report of a script error (the message's own line break, a blank line)
  // and of a run error, each followed by the closing summary's first line.
  auto script_error = [](const std::string& text) {
    return text + "\n\nDONE  case: stopped by an error in the script\n";
  };
  auto run_error = [](const std::string& text) {
    return "\n***** " + text + "\n\nDONE  case: stopped by an error\n";
  };
  const char* const memory_limit = "ulimit -v 4000000; ";
  const LimitCase cases[] = {
      {"unknown switch", square(""), "", "-Z -S case", "Halt: Varnoke: Invalid Switch\n", true, 1, false},
      // A -param word's errors name the word, also when its text ends too soon.
      {"bad parameter", defined_k, "", "-S -param k=zz case",
       script_error("\n-param k=zz: Line 1 Col 3: Undefined Name: ZZ\n "), false, 2, false},
      {"unfinished parameter", defined_k, "", "-S -param 'k=(2' case",
       script_error("\n-param k=(2: The definition ends before it is complete."), false, 2, false},
      {"empty script", "\n \n", "", "-S case", script_error("\n@/case.pde: The script file is empty."), false,
       2, false},
      {"over-long line", long_line, "", "-S case",
       run_error("Line 3 is longer than 65519 characters in @/case.pde"), false, 2, false},
      // Sizes no run could hold are refused where the script gives them, before the work.
      {"mesh density", square("SELECT NGRID=999999999\n"), memory_limit, "-S case",
       script_error("\n@/case.pde: Line 2 Col 8: NGRID=999999999 asks for a mesh of at least 2e+09 nodes, "
                    "more than the memory of this run can hold "),
       false, 2, true},
      {"table points", square("", "TABLE(u) POINTS=1e9\n"), "", "-S case",
       script_error("\n@/case.pde: Line 7 Col 10: POINTS=1000000000 asks for a table of 1e+18 rows, more "
                    "than the free space of the output folder can hold "),
       false, 2, false},
      {"contour grid", square("SELECT CONTOURGRID=100000\n", "CONTOUR(u)\n"), memory_limit, "-S case",
       script_error("@/case.pde: Line 8 Col 1: CONTOURGRID=100000 asks for about 9.75e+08 plot cells, more "
                    "than the memory of this run can hold "),
       false, 2, true},
      // A small window refines few cells, however fine its grid: it runs.
      {"small zoom", square("", "CONTOUR(u) ZOOM(0.5,0.5,1e-5)\n"), memory_limit, "-S case",
       "\nDONE  case: ended normally\n", false, 0, true},
      {"out of memory", square("SELECT NGRID=400 ORDER=3\n"), "ulimit -v 300000; ", "-S -T2 case",
       run_error("Out of memory: the run needs more memory than the system can give it."), false, 2, true},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.limits_memory && shadow_memory) continue;
    // A fresh folder per case (the fixture removes the last one).
    TearDown();
    SetUp();
    if (!c.script.empty()) write_script("case", c.script);
    shell_prefix = c.prefix;
    const std::string out = run(c.args);
    std::string message = c.message;
    for (size_t at = message.find('@'); at != std::string::npos; at = message.find('@', at + dir.size()))
      message.replace(at, 1, dir);
    if (c.whole)
      EXPECT_EQ(out, message);
    else
      EXPECT_NE(out.find(message), std::string::npos) << out;
    EXPECT_EQ(code, c.code) << out;
  }
}

// A run of the script is going on in the folder (here: its job log is locked as a running job
// holds it): a second run stops before it writes anything, and the first one's files stay.
TEST_F(ResourceLimitsTest, ASecondRunInTheFolderLeavesTheFirstRunsFiles) {
  write_script("case", square(""));
  mkdir(output_dir("case").c_str(), 0755);
  const std::string log = output_dir("case") + "case_log.txt";
  const std::string debug = output_dir("case") + "case_debug.txt";
  std::ofstream(log) << "the first run's log\n";
  std::ofstream(debug) << "the first run's debug lines\n";
  const int held = open(log.c_str(), O_WRONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(run("-S case"), "Halt: Error: Job case is already running in this folder: its log " + log + " is in use.\n");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(read_file(log), "the first run's log\n");
  EXPECT_EQ(read_file(debug), "the first run's debug lines\n");
  close(held);
  // Once the first run is gone the script runs again.
  run("-S case");
  EXPECT_EQ(code, 0);
}
