// Tests of the console program as users run it: the built Varnoke8n in a private folder with
// its own home folder, its terminal output, its files and its exit status.
#include "Varnoke.h"

#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

class VarnokeTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/varnoke-console-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    mkdir((dir + "/home").c_str(), 0755);
    std::ofstream(dir + "/plain.pde") << "TITLE 'plain'\nVARIABLES u\nDEFINITIONS k = 1\n"
                                         "EQUATIONS u: div(k*grad(u)) = 0\nBOUNDARIES\nEND\n";
    std::ofstream(dir + "/bad.pde") << "TITLE 'x'\nVARIABLES u\nEQUATIONS u: div(grad(u) = 0\nEND\n";
  }
  void TearDown() override { nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

  // Runs the program in the folder with HOME there and no terminal; the output and status.
  std::string run(const std::string& args) {
    const std::string command = "cd '" + dir + "' && HOME='" + dir + "/home' '" VARNOKE8N "' " +
                                args + " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = pclose(pipe);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }
  std::string user_dir() const { return dir + "/home/Varnoke8user/"; }

  std::string dir;
  int code = -1;
};

}  // namespace

TEST_F(VarnokeTest, WithoutArgumentNothingIsMadeAndTheStatusIsOne) {
  EXPECT_EQ(run(""), "");
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(exists(dir + "/home/Varnoke8user"));
}

TEST_F(VarnokeTest, AMissingScriptIsReportedWithItsFullName) {
  EXPECT_EQ(run("missing"), "Halt: Error: File " + dir + "/missing.pde Does not exist!\n");
  EXPECT_EQ(code, 1);
  struct stat info;
  ASSERT_EQ(stat(user_dir().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_NE(read_file(user_dir() + "Q8console_debug.txt").find("ERROR: File " + dir + "/missing.pde Does not exist!\n"),
            std::string::npos);
}

TEST_F(VarnokeTest, AParseOnlyRunEndsNormallyWithItsSummary) {
  const std::string out = run("-P plain.pde");
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(out.rfind("START  plain\nDONE  plain: ended normally\n  time ", 0), 0u) << out;
  EXPECT_NE(out.find("  files: " + dir + "/plain_output/plain_log.txt\n"), std::string::npos) << out;
  // The job log opens with the program's version line.
  EXPECT_EQ(read_file(dir + "/plain_output/plain_log.txt").rfind("Varnoke Version 8.00/L64  ", 0), 0u);
}

TEST_F(VarnokeTest, ASteadyScriptRunsToANormalEnd) {
  std::ofstream(dir + "/square.pde") << "TITLE 'square'\nVARIABLES u\nEQUATIONS u: -div(grad(u)) = 1\nBOUNDARIES\n"
                                        "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";
  const std::string out = run("-S square");
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(out.rfind("START  square\n<00>.", 0), 0u) << out;
  EXPECT_NE(out.find("DONE  square: ended normally\n  time "), std::string::npos) << out;
  EXPECT_NE(out.find(", grids 1, nodes "), std::string::npos) << out;
  EXPECT_NE(read_file(dir + "/square_output/square_log.txt").find("GRID 1 Nodes="), std::string::npos);
}

TEST_F(VarnokeTest, AStageThatIsNotBuiltEndsTheRunWithAnError) {
  std::ofstream(dir + "/timed.pde") << "TITLE 'timed'\nVARIABLES u(threshold=0.1)\nEQUATIONS u: div(grad(u)) = dt(u)\n"
                                       "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
                                       "TIME 0 TO 1\nEND\n";
  const std::string out = run("-S timed");
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("***** Error: The time-dependent solver (evolve) is not built in this version.\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("DONE  timed: stopped by an error\n"), std::string::npos) << out;
}

TEST_F(VarnokeTest, AScriptErrorNamesTheFileLineAndColumn) {
  const std::string out = run("bad.pde");
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("\n" + dir + "/bad.pde: Line 3 Col 26: "), std::string::npos) << out;
  EXPECT_NE(out.find("DONE  bad: stopped by an error in the script\n"), std::string::npos) << out;
}

TEST_F(VarnokeTest, SwitchesWithoutAJobOrWithAnUnknownLetter) {
  EXPECT_EQ(run("-E plain"), "No job to run.\n");
  EXPECT_EQ(code, 0);
  const std::string out = run("-Z -P plain");
  EXPECT_EQ(out.rfind("Halt: Varnoke: Invalid Switch\nSTART  plain\n", 0), 0u) << out;
  EXPECT_EQ(code, 0);
}

// The parameter list ends at the first word without "=", which is the script; a parameter
// word reaches the parser, where a bad one is a script error.
TEST_F(VarnokeTest, ParameterWordsGoToTheScriptsDefinitions) {
  std::string out = run("-param k=2 m=3 plain -P");
  EXPECT_EQ(code, 0) << out;
  out = run("-P -param 'k=(2' plain");
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("DONE  plain: stopped by an error in the script\n"), std::string::npos) << out;
}

// The example scripts are read whole (every section, the END) by a parse-only run; their
// outputs go beside the copies made here.
TEST_F(VarnokeTest, TheExampleScriptsParse) {
  for (const char* name : {"poisson_square", "quadratic_exact", "adaptive_lshape"}) {
    std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
    const std::string out = run(std::string("-P ") + name);
    EXPECT_EQ(code, 0) << name << "\n" << out;
    EXPECT_NE(out.find(std::string("DONE  ") + name + ": ended normally\n"), std::string::npos) << out;
  }
}

TEST_F(VarnokeTest, AHomeFolderThatCannotHoldTheUserFolderIsReported) {
  rmdir((dir + "/home").c_str());
  std::ofstream(dir + "/home") << "a file, not a folder";
  const std::string out = run("plain");
  EXPECT_NE(out.find("Halt: Error: Cannot create the directory " + dir + "/home/Varnoke8user"), std::string::npos) << out;
  EXPECT_EQ(code, 1);
}

TEST_F(VarnokeTest, APlotFileIsNotRunAsAScript) {
  std::ofstream(dir + "/old.pg8") << "binary";
  EXPECT_EQ(run("old.pg8"), "Halt: Error: File " + dir + "/old.pg8 is a plot file: the console program runs scripts only.\n");
  EXPECT_EQ(code, 1);
}

namespace {

// The second run of a script finds the first run's initial mesh, reads it back with the
// transfer reader and imports it instead of generating a mesh; the saved file stays as it is.
TEST_F(VarnokeTest, TheSecondRunReadsTheSavedInitialMesh) {
  std::ofstream(dir + "/sq.pde") << "TITLE 'sq'\nSELECT ngrid=2\nVARIABLES u\nEQUATIONS u: div(grad(u)) + 1 = 0\n"
                                    "BOUNDARIES\n REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO "
                                    "CLOSE\nEND\n";
  run("-S sq");
  const std::string mesh = dir + "/sq_output/sq_initialmesh.xfr";
  ASSERT_TRUE(exists(mesh));
  EXPECT_NE(read_file(mesh).find("\n Varnoke v800 Transfer File\n"), std::string::npos);
  const std::string saved = read_file(mesh);
  run("-S sq");
  const std::string log = read_file(dir + "/sq_output/sq_log.txt");
  EXPECT_NE(log.find("Mesh Import Complete\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Mesh Import Failed\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Mesh dump written"), std::string::npos) << log;
  EXPECT_EQ(read_file(mesh), saved);
  EXPECT_EQ(log.find("Abort Transfer"), std::string::npos) << log;
  EXPECT_EQ(read_file(dir + "/sq_output/sq_debug.txt").find("Saved initial mesh not read"), std::string::npos);
}

}  // namespace

namespace {

// The values of a TABLE file: the coordinate blocks and the DATA block of its one expression.
struct TableFile {
  std::vector<double> x, y, data;
};

bool read_block(std::istringstream& in, std::vector<double>& out, size_t count) {
  double v;
  while (out.size() < count && in >> v) out.push_back(v);
  return out.size() == count;
}

TableFile read_table(const std::string& text) {
  TableFile t;
  const size_t xs = text.find("\n X ");
  const size_t ys = text.find("\n Y ");
  const size_t ds = text.find("DATA {");
  if (xs == std::string::npos || ys == std::string::npos || ds == std::string::npos) return t;
  std::istringstream xin(text.substr(xs + 4)), yin(text.substr(ys + 4));
  size_t nx = 0, ny = 0;
  xin >> nx;
  yin >> ny;
  read_block(xin, t.x, nx);
  read_block(yin, t.y, ny);
  std::istringstream din(text.substr(text.find('}', ds) + 1));
  read_block(din, t.data, nx * ny);
  return t;
}

// A solved run exports u = x^2 + y^2 as a transfer file and a table; a second script reads
// the file back with TRANSFER, uses it as boundary values and tabulates it: its table holds
// the first run's values (x^2 + y^2, which quadratic cells hold exactly).
TEST_F(VarnokeTest, ATransferFileOfOneRunGivesItsValuesToTheNext) {
  std::ofstream(dir + "/exact.pde") << "TITLE 'exact'\nSELECT ORDER=2 NGRID=4\nVARIABLES u\nDEFINITIONS\n"
                                       " exact = x^2 + y^2\nEQUATIONS u: div(grad(u)) = 4\nBOUNDARIES\n"
                                       " REGION 1 START(0,0) VALUE(u)=exact LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
                                       "PLOTS\n TRANSFER(u)\n TABLE(u) POINTS=6\nEND\n";
  std::ofstream(dir + "/back.pde") << "TITLE 'back'\nSELECT ORDER=2 NGRID=3\nVARIABLES v\nDEFINITIONS\n"
                                      " TRANSFER('exact_output/exact_01.xfr', w)\nEQUATIONS v: div(grad(v)) = 4\n"
                                      "BOUNDARIES\n REGION 1 START(0,0) VALUE(v)=w LINE TO (1,0) TO (1,1) TO (0,1) TO "
                                      "CLOSE\nPLOTS\n TABLE(w) POINTS=6\nEND\n";
  std::string out = run("-S exact");
  ASSERT_EQ(code, 0) << out;
  ASSERT_TRUE(exists(dir + "/exact_output/exact_01.xfr")) << out;
  out = run("-S back");
  ASSERT_EQ(code, 0) << out;
  const TableFile first = read_table(read_file(dir + "/exact_output/exact_02.tbl"));
  const TableFile second = read_table(read_file(dir + "/back_output/back_01.tbl"));
  ASSERT_EQ(first.x.size(), 6u);
  ASSERT_EQ(first.data.size(), 36u);
  ASSERT_EQ(second.data.size(), 36u);
  for (size_t j = 0; j < 6; ++j)
    for (size_t i = 0; i < 6; ++i) {
      const double exact = first.x[i] * first.x[i] + first.y[j] * first.y[j];
      EXPECT_NEAR(first.data[j * 6 + i], exact, 1e-9) << i << "," << j;
      EXPECT_NEAR(second.data[j * 6 + i], first.data[j * 6 + i], 1e-9) << i << "," << j;
    }
}

}  // namespace
