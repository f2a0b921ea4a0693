// Tests of the console program as users run it: the built Varnoke8n in a private folder with
// its own home folder, its terminal output, its files and its exit status.
#include "Varnoke.h"

#include <algorithm>
#include <array>
#include <complex>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>
#include <lapacke.h>

#include "draw/DrawList.h"
#include "draw/Palette.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "mesh/CompMesh.h"
#include "plot/PlotFileIndex.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "support/ConsoleProgram.h"
#include "support/PlotFileRead.h"
#include "support/LineoutBlocks.h"
#include "support/LineoutCheck.h"
#include "support/PageCheck.h"
#include "support/ReaderCheck.h"
#include "support/OBJCubeFile.h"
#include "support/TableFile.h"
#include "support/TempDir.h"
#include "text/BFile.h"

namespace {

void expect_same_table(const TableFile& later, const TableFile& earlier, double tol = 1e-9);

class VarnokeTest : public ConsoleProgram {
protected:
  // Runs examples/<name>.pde twice in the same folder (the second run over the first one's
  // output and saved mesh), checks each run's output folder, and holds the second run's first
  // table to the first run's.
  void run_twice(const std::string& name, const std::function<void(const std::string& folder)>& check) {
    std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
    const std::string folder = dir + "/" + name + "_output/";
    TableFile first;
    for (int pass = 1; pass <= 2; ++pass) {
      SCOPED_TRACE(pass);
      const std::string out = run("-S " + name);
      ASSERT_EQ(code, 0) << out;
      check(folder);
      const TableFile t = TableFile::read(read_file(folder + name + "_01.tbl"));
      if (pass == 1)
        first = t;
      else
        expect_same_table(t, first);
    }
  }
  void SetUp() override {
    ConsoleProgram::SetUp();
    std::ofstream(dir + "/plain.pde") << "TITLE 'plain'\nVARIABLES u\nDEFINITIONS k = 1\n"
                                         "EQUATIONS u: div(k*grad(u)) = 0\nBOUNDARIES\nEND\n";
    std::ofstream(dir + "/bad.pde") << "TITLE 'x'\nVARIABLES u\nEQUATIONS u: div(grad(u) = 0\nEND\n";
  }
  // <name>.pde: u = x^2 + y^2 solved on the unit square with quadratic cells (which hold it
  // exactly), with the given PLOTS items.
  void write_squares_script(const std::string& name, const std::string& plots) {
    std::ofstream(dir + "/" + name + ".pde") << "TITLE '" << name << "'\nSELECT ORDER=2\nVARIABLES u\n"
                                             << "EQUATIONS u: div(grad(u)) = 4\nBOUNDARIES\n REGION 1 START(0,0) "
                                             << "VALUE(u)=x^2+y^2 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nPLOTS\n"
                                             << plots << "END\n";
  }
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
  std::ofstream(dir + "/explicit.pde")
      << "TITLE 'explicit'\nVARIABLES u(threshold=0.1) v(threshold=0.1)\n"
         "EQUATIONS u: div(grad(u)) = dt(u) v: div(grad(v)) = dt(v)\n"
         "BOUNDARIES\nREGION 1 EXPLICIT(v) = u + 1 START(0,0) VALUE(u)=0 VALUE(v)=0 LINE TO (1,0) TO (1,1) TO (0,1) "
         "TO CLOSE\nTIME 0 TO 1\nEND\n";
  const std::string out = run("-S explicit");
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("***** Error: EXPLICIT variables in a time-dependent run is not built in this version.\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("DONE  explicit: stopped by an error\n"), std::string::npos) << out;
}

// The value a SUMMARY export reports as " name=  value" in the one .p01 file of the folder.
static double summary_value(const std::string& folder, const std::string& name) {
  std::string text;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string file = e->d_name;
      if (file.size() > 4 && file.compare(file.size() - 4, 4, ".p01") == 0) {
        std::ifstream in(folder + "/" + file);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    closedir(d);
  }
  const size_t at = text.find(" " + name + "=");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(text.c_str() + at + name.size() + 2, nullptr);
}

TEST_F(VarnokeTest, AnOptimisationEndsAtTheKnownOptimum) {
  struct Case {
    std::string name, script;
    double p;
  } cases[] = {
      // The integral of u is 0.0351442533 p, so the objective vanishes at p = 0.1/0.0351442533.
      {"optimise_load", read_file(EXAMPLES_DIR "/optimise_load.pde"), 0.1 / 0.0351442533},
      {"best",
       "TITLE 'best'\nVARIABLES u\nDEFINITIONS p = 1\nEQUATIONS u: div(grad(u)) + p = 0\n"
       "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
       "PLOTS\n SUMMARY EXPORT REPORT(p)\nMAXIMIZE -(p - 2)^2 VS p(0, 1)\nEND\n",
       2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir + "/" + c.name + ".pde") << c.script;
    const std::string out = run("-S " + c.name);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("DONE  " + c.name + ": ended normally\n"), std::string::npos) << out;
    EXPECT_NEAR(summary_value(dir + "/" + c.name + "_output", "p"), c.p, 1e-3 * c.p);
    const std::string log = read_file(dir + "/" + c.name + "_output/" + c.name + "_log.txt");
    EXPECT_NE(log.find("| End Optimization Step 1  Fmin=0 Fmax=0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("--DONE--"), std::string::npos) << log;
  }
}

// The preferences file of the user folder is read at start-up: its worker count reaches the
// job; the console leaves the file as it was.
TEST_F(VarnokeTest, ThePreferencesFileGivesTheJobItsWorkerCount) {
  mkdir(user_dir().c_str(), 0755);
  const std::string preferences = "[threads] 2\n[WINDOW] -5 10 100 50\n";
  std::ofstream(user_dir() + "varnoke8.ini") << preferences;
  std::ofstream(dir + "/quadratic_exact.pde") << read_file(EXAMPLES_DIR "/quadratic_exact.pde");
  const std::string out = run("-S quadratic_exact");
  ASSERT_EQ(code, 0) << out;
  const std::string log = read_file(dir + "/quadratic_exact_output/quadratic_exact_log.txt");
  EXPECT_NE(log.find(" 2 Threads "), std::string::npos) << log;
  EXPECT_EQ(read_file(user_dir() + "varnoke8.ini"), preferences);
}

TEST_F(VarnokeTest, AZeroOptimisationStepIsAScriptError) {
  std::ofstream(dir + "/flat.pde") << "TITLE 'flat'\nVARIABLES u\nDEFINITIONS p = 1\nEQUATIONS u: div(grad(u)) + p = 0\n"
                                      "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
                                      "MINIMIZE integral(u) VS p(1, 0)\nEND\n";
  const std::string out = run("-S flat");
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find(dir + "/flat.pde: Line 7 Col 30: The step of an optimisation variable must not be zero"),
            std::string::npos)
      << out;
}

TEST_F(VarnokeTest, BitmapExportsSayOnceThatTheyAreNotWritten) {
  write_squares_script("pictures", " CONTOUR(u) PNG\n CONTOUR(u) JPG\n CONTOUR(x) PNG\n CONTOUR(y) SVG\n");
  const std::string out = run("-S pictures.pde");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("DONE  pictures: ended normally\n"), std::string::npos) << out;
  const std::string folder = dir + "/pictures_output/";
  const std::string log = read_file(folder + "pictures_log.txt");
  const struct {
    const char* line;
    size_t count;
  } lines[] = {{"PNG export is not built in this version: no .png file is written.\n", 1},
               {"JPG export is not built in this version: no .jpg file is written.\n", 1}};
  for (const auto& l : lines) {
    size_t count = 0;
    for (size_t at = log.find(l.line); at != std::string::npos; at = log.find(l.line, at + 1)) ++count;
    EXPECT_EQ(count, l.count) << l.line << log;
  }
  // The SVG page is written; no bitmap file exists under any name.
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "pictures_04.svg"), names.end());
  for (const std::string& name : names) {
    const bool bitmap = name.find(".png") != std::string::npos || name.find(".jpg") != std::string::npos;
    EXPECT_FALSE(bitmap) << name;
  }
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
  // An unknown switch is shown and nothing runs.
  EXPECT_EQ(run("-Z -P plain"), "Halt: Varnoke: Invalid Switch\n");
  EXPECT_EQ(code, 1);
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
  for (const char* name : {"poisson_square", "quadratic_exact", "adaptive_lshape", "fit_smoothing", "matrix_report"}) {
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

// A table of n x n points holds x^2 + y^2 at every point (to round-off).
void expect_sum_of_squares(const TableFile& t, size_t n) {
  ASSERT_EQ(t.x.size(), n);
  ASSERT_EQ(t.y.size(), n);
  ASSERT_EQ(t.data.size(), n * n);
  for (size_t j = 0; j < n; ++j)
    for (size_t i = 0; i < n; ++i)
      EXPECT_NEAR(t.data[j * n + i], t.x[i] * t.x[i] + t.y[j] * t.y[j], 1e-9) << i << "," << j;
}

// Whether a table point lies in the domain; every point of a box-shaped one does.
bool whole_box(double, double, double) { return true; }

// A table of nx x ny x nz points holds exact(x, y, z) within tol at every point inside the
// domain, and 0 at every point outside it. Returns how many points were inside.
template <class Exact>
size_t expect_table_3d(const TableFile& t, size_t nx, size_t ny, size_t nz, Exact exact, double tol,
                       bool (*inside)(double, double, double) = whole_box) {
  EXPECT_EQ(t.x.size(), nx);
  EXPECT_EQ(t.y.size(), ny);
  EXPECT_EQ(t.z.size(), nz);
  EXPECT_EQ(t.data.size(), nx * ny * nz);
  if (t.x.size() != nx || t.y.size() != ny || t.z.size() != nz || t.data.size() != nx * ny * nz) return 0;
  size_t in = 0;
  for (size_t k = 0; k < nz; ++k)
    for (size_t j = 0; j < ny; ++j)
      for (size_t i = 0; i < nx; ++i) {
        const double x = t.x[i], y = t.y[j], z = t.z[k], value = t.data[(k * ny + j) * nx + i];
        if (inside(x, y, z)) {
          ++in;
          EXPECT_NEAR(value, exact(x, y, z), tol) << i << "," << j << "," << k;
        } else {
          EXPECT_EQ(value, 0.0) << i << "," << j << "," << k;
        }
      }
  return in;
}

// The same on a table of n x n x n points.
template <class Exact>
size_t expect_table_3d(const TableFile& t, size_t n, Exact exact, double tol = 1e-9,
                       bool (*inside)(double, double, double) = whole_box) {
  return expect_table_3d(t, n, n, n, exact, tol, inside);
}

// A later run's table holds the same grid and values as an earlier one's, within tol (the
// mesh the later run imports from the earlier one rounds the last digits differently, and an
// iterative solve stops at a slightly different point on it).
void expect_same_table(const TableFile& later, const TableFile& earlier, double tol) {
  EXPECT_EQ(later.x, earlier.x);
  EXPECT_EQ(later.y, earlier.y);
  EXPECT_EQ(later.z, earlier.z);
  ASSERT_EQ(later.data.size(), earlier.data.size());
  ASSERT_FALSE(earlier.data.empty());
  for (size_t i = 0; i < earlier.data.size(); ++i) EXPECT_NEAR(later.data[i], earlier.data[i], tol) << i;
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
  const TableFile first = TableFile::read(read_file(dir + "/exact_output/exact_02.tbl"));
  const TableFile second = TableFile::read(read_file(dir + "/back_output/back_01.tbl"));
  expect_sum_of_squares(first, 6);
  ASSERT_EQ(second.data.size(), 36u);
  for (size_t k = 0; k < 36; ++k) EXPECT_NEAR(second.data[k], first.data[k], 1e-9) << k;
}

// The counts of a run's closing summary ("nodes N, cells M").
struct SummaryCounts {
  int nodes = -1, cells = -1;
};
SummaryCounts summary_counts(const std::string& out) {
  SummaryCounts c;
  const size_t at = out.find(", nodes ");
  if (at != std::string::npos) std::sscanf(out.c_str() + at, ", nodes %d, cells %d", &c.nodes, &c.cells);
  return c;
}

// The main road: a steady P2 run of u = x^2 + y^2 with a contour plot and a table leaves the
// plot record file (the job's header and one group holding the contour's record), the SVG
// page, the table (exact to round-off) and the initial-mesh dump, which the transfer reader
// reads back as the mesh the run reported.
TEST_F(VarnokeTest, APoissonRunLeavesItsPlotRecordPageTableAndMeshDump) {
  write_squares_script("poisson", " CONTOUR(u) SVG\n TABLE(u) POINTS=6\n");
  const std::string out = run("-S poisson.pde");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("DONE  poisson: ended normally\n"), std::string::npos) << out;
  const SummaryCounts counts = summary_counts(out);
  ASSERT_GT(counts.cells, 0) << out;
  const std::string folder = dir + "/poisson_output/";

  const PlotFileRead record = read_plot_file(folder + "poisson.pg8");
  ASSERT_EQ(record.error, "");
  EXPECT_EQ(record.program.rfind("Varnoke ", 0), 0u) << record.program;
  EXPECT_EQ(record.record_count, 1);
  EXPECT_EQ(record.modes, 0);
  EXPECT_EQ(record.timed, 0);
  EXPECT_EQ(record.stages, 0);
  ASSERT_EQ(record.groups.size(), 1u);
  EXPECT_EQ(record.groups[0].nodes, counts.nodes);
  EXPECT_EQ(record.groups[0].cells, counts.cells);
  ASSERT_EQ(record.groups[0].records.size(), 1u);
  const PlotRecordRead& contour = record.groups[0].records[0];
  EXPECT_EQ(contour.id, 1);
  EXPECT_EQ(contour.frame, 1);
  EXPECT_EQ(contour.title, "u");
  EXPECT_EQ(contour.attributes, std::vector<int>{6});
  EXPECT_GT(contour.data_words, 1000);  // level lines, frame and legend
  {
    // The viewer's index reads the same file: one group holding plot 1, labelled by its ordinal.
    BFile in;
    ASSERT_TRUE(in.open(1 << 20, (folder + "poisson.pg8").c_str()));
    PlotFileIndex index;
    index.read_header(in, PlotFileIndex::extension_digit(".pg8"));
    index.index(in);
    ASSERT_EQ(index.group_count(), 1);
    EXPECT_EQ(index.group(1).plots, std::vector<int>{1});
    EXPECT_EQ(index.group(1).nodes, counts.nodes);
    EXPECT_EQ(index.selector_line(1), "(1)1");
  }

  const std::string svg = read_file(folder + "poisson_01.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_EQ(std::system(("xmllint --noout --nonet '" + folder + "poisson_01.svg' > /dev/null 2>&1").c_str()), 0);

  expect_sum_of_squares(TableFile::read(read_file(folder + "poisson_01.tbl")), 6);

  Basis::init_tables();
  Quadrature::build_table();
  PDEData pde;
  pde.quiet = true;
  Transfer dump(&pde);
  bool read = false;
  try {
    read = dump.read_file((folder + "poisson_initialmesh.xfr").c_str());
  } catch (const Transfer::Invalid&) {
  }
  ASSERT_TRUE(read) << dump.error_text.c_str();
  ASSERT_TRUE(dump.mesh);
  EXPECT_EQ(dump.mesh->ncells, counts.cells);
  EXPECT_EQ(dump.mesh->nnodes, counts.nodes);
  EXPECT_EQ(dump.nvars, 0);
}

// The example scripts as users run them: the centre value of the Poisson problem within the
// run's error limit (ERRLIM 0.002 of the solution's size) and the quadratic solution exact.
TEST_F(VarnokeTest, TheExampleScriptsGiveTheirKnownValues) {
  for (const char* name : {"poisson_square", "quadratic_exact"})
    std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
  std::string out = run("-S poisson_square");
  ASSERT_EQ(code, 0) << out;
  const TableFile square = TableFile::read(read_file(dir + "/poisson_square_output/poisson_square_01.tbl"));
  ASSERT_EQ(square.data.size(), 9u);
  EXPECT_EQ(square.x[1], 0.5);
  EXPECT_EQ(square.y[1], 0.5);
  const double centre = 0.0736713533;
  EXPECT_NEAR(square.data[4], centre, 0.002 * centre);
  for (int k : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(square.data[k], 0.0) << k;  // the boundary
  // The contour's picture states the integral of u, 0.0351442537 by the exact series.
  const std::string picture = read_file(dir + "/poisson_square_output/poisson_square_01.svg");
  const size_t integral = picture.find("Integral= ");
  ASSERT_NE(integral, std::string::npos) << picture.substr(0, 400);
  EXPECT_NEAR(std::stod(picture.substr(integral + 10)), 0.0351442537, 0.002 * 0.0351442537);

  out = run("-S quadratic_exact");
  ASSERT_EQ(code, 0) << out;
  expect_sum_of_squares(TableFile::read(read_file(dir + "/quadratic_exact_output/quadratic_exact_01.tbl")), 6);
}

// The quadratic solution on a domain that a SURFACE section puts on a plane through three
// points: the mesh is made on the surface and the solution is still exact.
TEST_F(VarnokeTest, TheSurfacePlaneExampleIsExact) {
  std::ofstream(dir + "/surface_plane.pde") << read_file(std::string(EXAMPLES_DIR "/surface_plane.pde"));
  const std::string out = run("-S surface_plane");
  ASSERT_EQ(code, 0) << out;
  expect_sum_of_squares(TableFile::read(read_file(dir + "/surface_plane_output/surface_plane_01.tbl")), 6);
}

// The layered cube: one layer over the unit square filled with tetrahedra, quadratic cells
// holding u = x^2 + y^2 + z^2 exactly on the 5 x 5 x 5 table; a second run in the same folder
// gives the same table.
TEST_F(VarnokeTest, TheLayerCubeExampleIsExact) {
  run_twice("layer_cube", [](const std::string& folder) {
    const TableFile t = TableFile::read(read_file(folder + "layer_cube_01.tbl"));
    expect_table_3d(t, 5, [](double x, double y, double z) { return x * x + y * y + z * z; });
    ASSERT_EQ(t.z.size(), 5u);
    EXPECT_EQ(t.z[4], 1.0);
  });
}

// Two layers of conductivity 1 and 3 between u = 0 at z = 0 and u = 1 at z = 1: the table of
// u is linear in z in each layer with the kink at z = 1/2, and the table of the flux k dz(u)
// is 1.5 in both layers, so each layer took its own conductivity.
TEST_F(VarnokeTest, TheLayerMaterialsExampleHoldsTheLayeredSolution) {
  std::ofstream(dir + "/layer_materials.pde") << read_file(std::string(EXAMPLES_DIR "/layer_materials.pde"));
  const std::string out = run("-S layer_materials");
  ASSERT_EQ(code, 0) << out;
  struct Case {
    const char* table;
    double (*exact)(double z);
  } cases[] = {
      {"layer_materials_01.tbl", [](double z) { return z <= 0.5 ? 1.5 * z : 0.75 + 0.5 * (z - 0.5); }},
      {"layer_materials_02.tbl", [](double) { return 1.5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const TableFile t = TableFile::read(read_file(dir + "/layer_materials_output/" + c.table));
    expect_table_3d(t, 5, [&](double, double, double z) { return c.exact(z); });
    ASSERT_EQ(t.z.size(), 5u);
    EXPECT_EQ(t.z[2], 0.5);
  }
}

// Two layers joined at z = 1 through a contact conductance of 1 between u = 0 at z = 0 and
// u = 1 at z = 2: u = z/3 below the contact and (z + 1)/3 above it. The z planes 10/11 and
// 12/11 of the table lie on either side of the contact, so both values of the jump of 1/3
// are read there.
TEST_F(VarnokeTest, TheContactLayersExampleHoldsTheJumpAtTheContact) {
  std::ofstream(dir + "/contact_layers.pde") << read_file(std::string(EXAMPLES_DIR "/contact_layers.pde"));
  const std::string out = run("-S contact_layers");
  ASSERT_EQ(code, 0) << out;
  const TableFile t = TableFile::read(read_file(dir + "/contact_layers_output/contact_layers_01.tbl"));
  expect_table_3d(t, 5, 5, 12, [](double, double, double z) { return z < 1 ? z / 3 : (z + 1) / 3; }, 1e-9);
  ASSERT_EQ(t.z.size(), 12u);
  EXPECT_LT(t.z[5], 1.0);
  EXPECT_GT(t.z[6], 1.0);
  EXPECT_NEAR(t.data[6 * 25] - t.data[5 * 25], 1.0 / 3 + (t.z[6] - t.z[5]) / 3, 1e-9);
}

// The x-periodic box: sin(2 pi x + 1) sin(pi z) is held on the paired walls x = 0 and x = 1
// only by their tie; cubic cells reach it within 1e-3 on the whole table, and the two walls'
// table values agree.
TEST_F(VarnokeTest, ThePeriodicBoxExampleGivesThePeriodicSolution) {
  constexpr double pi = 3.14159265358979323846;
  std::ofstream(dir + "/periodic_box.pde") << read_file(std::string(EXAMPLES_DIR "/periodic_box.pde"));
  const std::string out = run("-S periodic_box");
  ASSERT_EQ(code, 0) << out;
  const TableFile t = TableFile::read(read_file(dir + "/periodic_box_output/periodic_box_01.tbl"));
  auto exact = [](double x, double, double z) { return std::sin(2 * pi * x + 1) * std::sin(pi * z); };
  expect_table_3d(t, 5, 5, 5, exact, 1e-3);
  ASSERT_EQ(t.data.size(), 125u);
  for (size_t row = 0; row < 25; ++row) EXPECT_NEAR(t.data[row * 5], t.data[row * 5 + 4], 1e-3) << row;
  EXPECT_GT(std::fabs(exact(0, 0, 0.5)), 0.8);  // the walls are far from a zero value
}

// The unit square in layers z in [0, 1] (k = 1) and [1, 2] (k = 4): u = 0.8 z below and
// 0.8 + 0.2 (z - 1) above to round-off, the flux 0.8 in both. A second run in the same
// folder, over the first run's output, gives the same tables.
TEST_F(VarnokeTest, TheLayeredSlabExampleHoldsTheLayeredSolutionTwice) {
  run_twice("layered_slab", [](const std::string& folder) {
    const TableFile u = TableFile::read(read_file(folder + "layered_slab_01.tbl"));
    expect_table_3d(u, 5, [](double, double, double z) { return z <= 1 ? 0.8 * z : 0.8 + 0.2 * (z - 1); });
    ASSERT_EQ(u.z.size(), 5u);
    EXPECT_EQ(u.z[2], 1.0);
    expect_table_3d(TableFile::read(read_file(folder + "layered_slab_02.tbl")), 5,
                    [](double, double, double) { return 0.8; });
  });
}

// Between coaxial cylinders r = 1 (u = 1) and r = 2 (u = 0): u = ln(2/r)/ln 2 within 1e-3 at
// every table point of the annulus (r = 1, sqrt 2 and 2 at five heights), 0 outside it.
TEST_F(VarnokeTest, TheCoaxialCylindersExampleHoldsTheLogarithm) {
  std::ofstream(dir + "/coaxial_cylinders.pde") << read_file(std::string(EXAMPLES_DIR "/coaxial_cylinders.pde"));
  const std::string out = run("-S coaxial_cylinders");
  ASSERT_EQ(code, 0) << out;
  const std::string text = read_file(dir + "/coaxial_cylinders_output/coaxial_cylinders_01.tbl");
  auto in_annulus = [](double x, double y, double) {
    const double r = std::hypot(x, y);
    return r >= 1 - 1e-12 && r <= 2 + 1e-12;
  };
  EXPECT_EQ(expect_table_3d(TableFile::read(text), 5,
                            [](double x, double y, double) { return std::log(2 / std::hypot(x, y)) / std::log(2.0); },
                            1e-3, in_annulus),
            60u);
}

// The unit disk extruded to z = 1, its side wall curved: quadratic cells curved onto the wall
// hold u = x^2 + y^2 to the curved geometry's error at every table point in the cylinder,
// and their volume is pi (straight cells under the wall would lose about 1e-2 of it). A
// second run in the same folder gives the same tables.
TEST_F(VarnokeTest, TheExtrudedCylinderExampleHoldsItsQuadraticOnTheCurvedWall) {
  run_twice("extruded_cylinder", [](const std::string& folder) {
    const double pi = std::acos(-1.0);
    auto in_disk = [](double x, double y, double) { return x * x + y * y <= 1 + 1e-12; };
    // The centre, the wall's joints and the points at radius 1/2 and sqrt(1/2), at 5 heights.
    EXPECT_EQ(expect_table_3d(TableFile::read(read_file(folder + "extruded_cylinder_01.tbl")), 5,
                              [](double x, double y, double) { return x * x + y * y; }, 2e-5, in_disk),
              65u);
    const TableFile volume = TableFile::read(read_file(folder + "extruded_cylinder_02.tbl"));
    EXPECT_EQ(expect_table_3d(volume, 3, [&](double, double, double) { return pi; }, 1e-4, in_disk), 15u);
    EXPECT_GT(std::fabs(volume.data[4] - pi), 1e-9);  // the curved cells are not the exact disk
  });
}

// A layer that pinches out over half the plan: u = z / 1.5 to round-off in the whole box,
// the volume 1.5 and the pinched layer's volume 0.25 (its wedge over region 'A' only). A
// second run gives the same answer.
TEST_F(VarnokeTest, ThePinchedConductionExampleIsLinearThroughThePinchOut) {
  run_twice("pinched_conduction", [](const std::string& folder) {
    const TableFile u = TableFile::read(read_file(folder + "pinched_conduction_01.tbl"));
    expect_table_3d(u, 5, [](double, double, double z) { return z / 1.5; });
    ASSERT_EQ(u.z.size(), 5u);
    EXPECT_EQ(u.z[4], 1.5);
    expect_table_3d(TableFile::read(read_file(folder + "pinched_conduction_02.tbl")), 3,
                    [](double, double, double) { return 1.5; });
    expect_table_3d(TableFile::read(read_file(folder + "pinched_conduction_03.tbl")), 3,
                    [](double, double, double) { return 0.25; });
  });
}

// A rectangle turned a full circle about the y axis, in quarter turns and (in one step of a
// full circle the script splits) in thirds: u = ln(r) between the walls r = 1 and r = 2 at
// every table point in the ring (the points at r = 1, sqrt(2) and 2), and the ring's volume
// 3 pi, so the turned surfaces and walls are where the revolution puts them, the walls of the
// wider layers mesh soundly and the last layer closes on the first surface.
TEST_F(VarnokeTest, TheRevolvedRingExamplesHoldTheLogarithm) {
  const double pi = std::acos(-1.0);
  auto in_ring = [](double x, double, double z) {
    const double r = std::hypot(x, z);
    return r >= 1 - 1e-12 && r <= 2 + 1e-12;
  };
  for (const std::string name : {"revolved_ring", "revolved_ring_thirds"}) {
    SCOPED_TRACE(name);
    std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
    const std::string out = run("-S " + name);
    ASSERT_EQ(code, 0) << out;
    const std::string folder = dir + "/" + name + "_output/";
    EXPECT_EQ(expect_table_3d(TableFile::read(read_file(folder + name + "_01.tbl")), 5,
                              [](double x, double, double z) { return std::log(std::hypot(x, z)); }, 1e-3, in_ring),
              60u);
    EXPECT_EQ(expect_table_3d(TableFile::read(read_file(folder + name + "_02.tbl")), 3,
                              [&](double, double, double) { return 3 * pi; }, 3 * pi * 2e-4, in_ring),
              12u);
  }
}

// The second run of each layered example imports the mesh the first run saved: its log says
// so, no mesh is written again and its tables agree with the first run's within 1e-9 (the
// periodic box, whose iterative solve stops near 1e-7 of its answer, within 1e-6). After the
// script is edited the saved mesh is not used: the mesh is generated and saved anew.
TEST_F(VarnokeTest, TheLayeredExamplesSecondRunsImportTheSavedMesh) {
  struct Case {
    const char* name;
    double tol;
  };
  for (const Case& c : {Case{"layer_cube", 1e-9}, Case{"layer_materials", 1e-9}, Case{"contact_layers", 1e-9},
                        Case{"periodic_box", 1e-6}}) {
    const char* name = c.name;
    SCOPED_TRACE(name);
    const std::string script = dir + "/" + name + ".pde";
    std::ofstream(script) << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
    const std::string folder = dir + "/" + name + "_output/" + name;
    const std::string log = folder + "_log.txt", mesh = folder + "_initialmesh.xfr", table = folder + "_01.tbl";
    std::string out = run(std::string("-S ") + name);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(read_file(log).find("Mesh Generation Complete\n"), std::string::npos);
    const std::string saved = read_file(mesh);
    ASSERT_NE(saved.find(" CELLS {"), std::string::npos);
    const TableFile first = TableFile::read(read_file(table));

    out = run(std::string("-S ") + name);
    ASSERT_EQ(code, 0) << out;
    const std::string second_log = read_file(log);
    EXPECT_NE(second_log.find("Mesh Import Complete\n"), std::string::npos) << second_log;
    EXPECT_EQ(second_log.find("Mesh Import Failed"), std::string::npos) << second_log;
    EXPECT_EQ(second_log.find("Mesh dump written"), std::string::npos) << second_log;
    EXPECT_EQ(read_file(mesh), saved);
    expect_same_table(TableFile::read(read_file(table)), first, c.tol);

    std::ofstream(script, std::ios::app) << "{ edited }\n";
    out = run(std::string("-S ") + name);
    ASSERT_EQ(code, 0) << out;
    const std::string third_log = read_file(log);
    EXPECT_NE(third_log.find("Mesh Generation Complete\n"), std::string::npos) << third_log;
    EXPECT_EQ(third_log.find("Mesh Import Complete"), std::string::npos) << third_log;
    EXPECT_NE(third_log.find("Mesh dump written"), std::string::npos) << third_log;
  }
}

// The unit cube read from a 12-triangle OBJ surface in three groups and filled with
// tetrahedra: quadratic cells hold u = x^2 + y^2 + z^2, given on every group, exactly.
TEST_F(VarnokeTest, TheOBJCubeExampleIsExact) {
  for (const char* file : {"obj_cube.pde", "obj_cube.obj"})
    std::ofstream(dir + "/" + file) << read_file(std::string(EXAMPLES_DIR "/") + file);
  const std::string out = run("-S obj_cube");
  ASSERT_EQ(code, 0) << out;
  const TableFile t = TableFile::read(read_file(dir + "/obj_cube_output/obj_cube_01.tbl"));
  expect_table_3d(t, 5, [](double x, double y, double z) { return x * x + y * y + z * z; });
}

// Two touching boxes of an OBJ surface, conductivities 1 and 3, between u = 0 at x = 0 and
// u = 1 at x = 2: the piecewise linear solution with its kink at the common face x = 1, so
// each box took its own material and the two share the face's nodes.
TEST_F(VarnokeTest, TheOBJBlocksExampleHoldsThePiecewiseLinearSolution) {
  for (const char* file : {"obj_blocks.pde", "obj_blocks.obj"})
    std::ofstream(dir + "/" + file) << read_file(std::string(EXAMPLES_DIR "/") + file);
  const std::string out = run("-S obj_blocks");
  ASSERT_EQ(code, 0) << out;
  const TableFile t = TableFile::read(read_file(dir + "/obj_blocks_output/obj_blocks_01.tbl"));
  expect_table_3d(t, 5, [](double x, double, double) { return x <= 1 ? 0.75 * x : 0.75 + 0.25 * (x - 1); });
  ASSERT_EQ(t.x.size(), 5u);
  EXPECT_EQ(t.x[2], 1.0);
}

// A batch of the two examples: each member leaves its own files with their known values, the
// members share the batch script's job log and the batch's debug file marks each member.
TEST_F(VarnokeTest, ABatchRunsItsMembersInOrderWithTheirKnownValues) {
  for (const char* name : {"batch_examples", "poisson_square", "quadratic_exact"})
    std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
  const std::string out = run("-S batch_examples");
  ASSERT_EQ(code, 0) << out;
  const std::string first = "--START-- " + dir + "/poisson_square.pde\n";
  const std::string second = "--START-- " + dir + "/quadratic_exact.pde\n";
  const size_t a = out.find(first), b = out.find("DONE  poisson_square: ended normally\n"), c = out.find(second),
               d = out.find("DONE  quadratic_exact: ended normally\n"), e = out.find("DONE  batch_examples: ended normally\n");
  ASSERT_NE(e, std::string::npos) << out;
  EXPECT_TRUE(a < b && b < c && c < d && d < e) << out;
  const TableFile square = TableFile::read(read_file(dir + "/poisson_square_output/poisson_square_01.tbl"));
  ASSERT_EQ(square.data.size(), 9u);
  EXPECT_NEAR(square.data[4], 0.0736713533, 0.002 * 0.0736713533);
  expect_sum_of_squares(TableFile::read(read_file(dir + "/quadratic_exact_output/quadratic_exact_01.tbl")), 6);
  const std::string log = read_file(dir + "/batch_examples_output/batch_examples_log.txt");
  EXPECT_NE(log.find("END poisson_square "), std::string::npos) << log;
  EXPECT_NE(log.find("END quadratic_exact "), std::string::npos) << log;
  EXPECT_FALSE(exists(dir + "/poisson_square_output/poisson_square_log.txt"));
  const std::string debug = read_file(dir + "/batch_examples_output/batch_examples_debug.txt");
  for (const char* name : {"poisson_square", "quadratic_exact"}) {
    const std::string path = dir + "/" + name + ".pde\n";
    EXPECT_NE(debug.find("\nBatch_Run " + path + "AFTER Batch_Run " + path), std::string::npos) << debug;
  }
}

// A member stopped by a script error closes; the next member still runs and the batch ends
// with the failure in its status. Members may sit in another folder.
TEST_F(VarnokeTest, AFailingBatchMemberClosesAndTheNextRuns) {
  mkdir((dir + "/more").c_str(), 0755);
  std::ofstream(dir + "/more/quadratic_exact.pde") << read_file(EXAMPLES_DIR "/quadratic_exact.pde");
  std::ofstream(dir + "/mixed.pde") << "BATCH 'bad', 'more/quadratic_exact'\nEND\n";
  const std::string out = run("-S mixed");
  EXPECT_EQ(code, 2) << out;
  const size_t bad = out.find("DONE  bad: stopped by an error in the script\n");
  const size_t plain = out.find("DONE  quadratic_exact: ended normally\n");
  ASSERT_NE(bad, std::string::npos) << out;
  ASSERT_NE(plain, std::string::npos) << out;
  EXPECT_LT(bad, plain);
  EXPECT_NE(out.find("--START-- " + dir + "/more/quadratic_exact.pde\n"), std::string::npos) << out;
  expect_sum_of_squares(TableFile::read(read_file(dir + "/more/quadratic_exact_output/quadratic_exact_01.tbl")), 6);
}

// An anisotropic conductivity on a plate whose width is a named constant: quadratic cells
// hold u = x^2 + y^2 exactly over [0, width] x [0, 1]. On a disk bounded by a spline the
// curved cells approximate 1 - x^2 - y^2 to the discretisation error; outside it the table is 0.
TEST_F(VarnokeTest, TheConstantTensorAndSplineExamplesGiveTheirExactSolutions) {
  for (const char* name : {"anisotropic_plate", "spline_disk"})
    std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
  std::string out = run("-S anisotropic_plate");
  ASSERT_EQ(code, 0) << out;
  const TableFile plate = TableFile::read(read_file(dir + "/anisotropic_plate_output/anisotropic_plate_01.tbl"));
  ASSERT_EQ(plate.x.size(), 5u);
  EXPECT_EQ(plate.x.back(), 2.0);  // the width's value reached the boundary
  expect_sum_of_squares(plate, 5);

  out = run("-S spline_disk");
  ASSERT_EQ(code, 0) << out;
  const TableFile disk = TableFile::read(read_file(dir + "/spline_disk_output/spline_disk_01.tbl"));
  ASSERT_EQ(disk.data.size(), 49u);
  int inside = 0;
  for (size_t j = 0; j < 7; ++j)
    for (size_t i = 0; i < 7; ++i) {
      const double r2 = disk.x[i] * disk.x[i] + disk.y[j] * disk.y[j];
      if (r2 > 1.0) {
        EXPECT_EQ(disk.data[j * 7 + i], 0.0) << i << "," << j;
      }
      if (r2 > 0.95) continue;
      ++inside;
      EXPECT_NEAR(disk.data[j * 7 + i], 1.0 - r2, 2e-5) << i << "," << j;
    }
  EXPECT_EQ(inside, 25);
}

// The fields made from expressions (the fit_smoothing example, u = x^2 + y^2 exact at ORDER 2):
// SAVE(dx(u)) is 2x to round-off; FIT(dx(u)) and the smoothed FIT(x^2 - y^2, 0.1) come back
// within the fit's solver tolerance; the smoothed wave is damped to 0.862 cos(4 pi x) within
// 0.5 % of its amplitude away from the edges x = 0, 1; the integral of LUMP(x) is that of x;
// the contour's title is the THEN string of an IF whose condition is 2.
TEST_F(VarnokeTest, FitSaveAndLumpFieldsGiveTheirKnownValues) {
  std::ofstream(dir + "/fit_smoothing.pde") << read_file(EXAMPLES_DIR "/fit_smoothing.pde");
  const std::string out = run("-S fit_smoothing");
  ASSERT_EQ(code, 0) << out;
  auto table = [&](int k) {
    char name[64];
    std::snprintf(name, sizeof name, "/fit_smoothing_output/fit_smoothing_%02d.tbl", k);
    return read_file(dir + name);
  };
  struct Case {
    int table;
    double (*f)(double, double);
    double tolerance;
  } cases[] = {
      {1, [](double x, double) { return 2 * x; }, 1e-9},
      {2, [](double x, double) { return 2 * x; }, 1e-6},
      {3, [](double x, double y) { return x * x - y * y; }, 1e-6},
  };
  for (const Case& c : cases) {
    const TableFile t = TableFile::read(table(c.table));
    ASSERT_EQ(t.data.size(), 25u) << c.table;
    for (size_t j = 0; j < 5; ++j)
      for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(t.data[j * 5 + i], c.f(t.x[i], t.y[j]), c.tolerance) << c.table << " " << i << "," << j;
  }
  const double pi = 3.14159265358979323846, damping = 1 / (1 + 0.4 * 0.4);
  const TableFile wave = TableFile::read(table(4));
  ASSERT_EQ(wave.data.size(), 25u);
  for (size_t j = 0; j < 5; ++j)
    for (size_t i = 1; i < 4; ++i)
      EXPECT_NEAR(wave.data[j * 5 + i], damping * std::cos(4 * pi * wave.x[i]), 0.005 * damping) << i << "," << j;
  std::string both = table(5);
  const TableFile lumped = TableFile::read(both);
  const size_t first = both.find("DATA {"), second = both.find("DATA {", first + 1);
  ASSERT_NE(second, std::string::npos) << both;
  const TableFile plain = TableFile::read(both.erase(first, second - first));
  ASSERT_EQ(lumped.data.size(), 4u);
  ASSERT_EQ(plain.data.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(plain.data[k], 0.5, 1e-12);
    EXPECT_NEAR(lumped.data[k], plain.data[k], 1e-12);
  }
  const std::string picture = read_file(dir + "/fit_smoothing_output/fit_smoothing_01.svg");
  EXPECT_NE(picture.find("chosen title"), std::string::npos) << picture.substr(0, 400);
  EXPECT_EQ(picture.find("other title"), std::string::npos);
}

// The item example: integrals over named regions and the whole domain, the boundary flux,
// the maximum and its place, a value at a point and a boundary position, each exported as a
// table of its constant value, against their exact values.
TEST_F(VarnokeTest, TheRegionIntegralsExampleGivesItsExactValues) {
  const char* name = "region_integrals";
  std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
  const std::string out = run(std::string("-S ") + name);
  ASSERT_EQ(code, 0) << out;
  const double exact[] = {2.0 / 3, 8.0 / 3, 10.0 / 3, 10.0 / 3, 8, 5, 2, 1, 2.5, 2};
  for (int k = 1; k <= 10; ++k) {
    char file[64];
    std::snprintf(file, sizeof file, "/%s_output/%s_%02d.tbl", name, name, k);
    const TableFile t = TableFile::read(read_file(dir + file));
    ASSERT_EQ(t.data.size(), 4u) << file;
    for (double v : t.data) EXPECT_NEAR(v, exact[k - 1], 1e-9) << file;
  }
}

// Matrix, array and complex values end to end: the contour of a MATRIX expression (INVERSE,
// **, //, TRANSPOSE and element-wise operators) over ARRAY axes made by array arithmetic is
// exported at its grid nodes, which numpy's values of the same formulas match to the printed
// digits; the second picture's footer reports the complex value 2 e^(i pi/3) = (1, sqrt 3).
TEST_F(VarnokeTest, TheMatrixReportExampleGivesNumpysValuesAndItsComplexReport) {
  const char* name = "matrix_report";
  std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
  const std::string out = run(std::string("-S ") + name);
  ASSERT_EQ(code, 0) << out;
  const std::string table = dir + "/matrix_report_output/matrix.tbl";
  EXPECT_EQ(reader_check("matrix " + table), 0) << read_file(table);
  const std::string picture = read_file(dir + "/matrix_report_output/matrix_report_02.svg");
  EXPECT_NE(picture.find("(1,1.7320508)"), std::string::npos) << picture.substr(0, 400);
}

// A bad matrix or array operand stops the run with its message at its place in the script.
TEST_F(VarnokeTest, BadMatrixOperandsAreReportedAtTheirPlace) {
  struct Case {
    const char* plot;
    const char* message;
  } cases[] = {
      {"CONTOUR(c ** e)", "Line 11 Col 20: Matrix Dimension Mismatch"},
      {"CONTOUR(INVERSE(s))", "Line 11 Col 15: Matrix inverse failed."},
      {"CONTOUR(c // s)", "Line 11 Col 17: Matrix inverse failed"},
      {"CONTOUR(c) VS SQRT(a) VS a", "Line 11 Col 21: Square Root of Negative Number (-1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plot);
    std::ofstream(dir + "/operands.pde")
        << "TITLE 'operands'\nVARIABLES u\nDEFINITIONS\n c = MATRIX((1, 2), (3, 4))\n e = MATRIX((1, 2, 3))\n"
        << " s = MATRIX((1, 2), (2, 4))\n a = ARRAY(-1, 4)\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\n"
        << "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nPLOTS " << c.plot << "\nEND\n";
    const std::string out = run("-S operands");
    EXPECT_EQ(code, 2) << out;
    EXPECT_NE(out.find(dir + "/operands.pde: " + c.message + " \n"), std::string::npos) << out;
  }
}

// FILE names an export's file: a plain name goes into the output folder, one with a folder
// below the script's folder, and the name's own extension is kept.
TEST_F(VarnokeTest, AFileNameGivenToAnExportNamesItsFile) {
  mkdir((dir + "/results").c_str(), 0755);
  write_squares_script("named", " TABLE(u) POINTS=3 FILE 'centre.txt'\n TRANSFER(u) FILE 'results/u.xfr'\n"
                                " TABLE(u) POINTS=3\n CONTOUR(u) SVG FILE 'picture.svg'\n CONTOUR(u) EPS FILE 'page'\n");
  const std::string out = run("-S named");
  ASSERT_EQ(code, 0) << out;
  const TableFile named = TableFile::read(read_file(dir + "/named_output/centre.txt"));
  ASSERT_EQ(named.data.size(), 9u);
  EXPECT_NEAR(named.data[4], 0.5, 1e-9);
  EXPECT_NE(read_file(dir + "/results/u.xfr").find("\n Varnoke v800 Transfer File\n"), std::string::npos);
  // A page takes its format's extension unless its FILE name already ends in it.
  EXPECT_NE(read_file(dir + "/named_output/picture.svg").find("<svg"), std::string::npos);
  EXPECT_FALSE(exists(dir + "/named_output/picture.svg.svg"));
  EXPECT_TRUE(exists(dir + "/named_output/page.eps"));
  // An export without FILE keeps its numbered name; the named ones take no number.
  EXPECT_TRUE(exists(dir + "/named_output/named_03.tbl"));
  EXPECT_FALSE(exists(dir + "/named_output/named_01.tbl"));
  EXPECT_FALSE(exists(dir + "/named_output/named_02.xfr"));
  // The closing summary names every file the run wrote, each once, the job's own first.
  const size_t at = out.find("  files: ");
  ASSERT_NE(at, std::string::npos) << out;
  std::vector<std::string> listed;
  std::stringstream block(out.substr(at + 9));
  for (std::string line; std::getline(block, line);) {
    if (!listed.empty() && line.rfind("         ", 0) != 0) break;
    listed.push_back(listed.empty() ? line : line.substr(9));
  }
  const std::string folder = dir + "/named_output/";
  ASSERT_GE(listed.size(), 2u) << out;
  EXPECT_EQ(listed[0], folder + "named_log.txt");
  EXPECT_EQ(listed[1], folder + "named.pg8");
  for (const std::string& file :
       {folder + "centre.txt", dir + "/results/u.xfr", folder + "named_03.tbl", folder + "picture.svg",
        folder + "page.eps", folder + "named_initialmesh.xfr"})
    EXPECT_EQ(std::count(listed.begin(), listed.end(), file), 1) << file << "\n" << out;
  for (const std::string& file : listed) EXPECT_TRUE(exists(file)) << file;
}

// BOUNDARIES without a REGION leaves nothing to mesh: a script error at BOUNDARIES, not a
// normal end with no cells.
TEST_F(VarnokeTest, ADomainWithoutARegionIsAScriptError) {
  const std::string out = run("-S plain");
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find(dir + "/plain.pde: Line 5 Col 1: No REGION in BOUNDARIES: the domain holds nothing to mesh"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("DONE  plain: stopped by an error in the script\n"), std::string::npos) << out;
}

}  // namespace

// The staged example's history, summary and array plot, read back by the page checker: the
// history's four curves through 0.5s, 2s and 2s/3 at stages 1 to 3 with their tags, its export
// (abscissas and values, and the FORMAT copy), the summary's last values, the array curve
// through the points of y = x^2 and its Simpson integral, and every EPS page rendered.
TEST_F(VarnokeTest, TheStageHistoryExampleDrawsAndExportsItsKnownValues) {
  std::ofstream(dir + "/stage_history.pde") << read_file(EXAMPLES_DIR "/stage_history.pde");
  const std::string out = run("-S stage_history");
  ASSERT_EQ(code, 0) << out;
  const std::string o = dir + "/stage_history_output/stage_history";
  const std::string history = o + "_01_3.svg", summary = o + "_03_3.svg", array = o + "_04_3.svg";
  for (const char* curve : {"1,0.5 2,1 3,1.5", "1,2 2,4 3,6", "1,0.666667 2,1.333333 3,2"})
    EXPECT_EQ(page_check({"curve", history, curve}), 0) << curve;
  EXPECT_EQ(page_check({"curves", history, "4", "3"}), 0);
  EXPECT_EQ(page_check({"texts", history, "HISTORY", "Stage", "1a", "1b", "2a", "2b", "a", "b", "1: u",
                        "2: integral(u)"}),
            0);
  const std::string third = "0.6666666667", two_thirds = "1.3333333333";
  EXPECT_EQ(page_check({"p", o + ".p01",
                        R"j({"label": "Stage", "abscissas": [1, 2, 3], "curves": [)j"
                        R"j({"name": "u", "at": [0.5, 0.5], "values": [0.5, 1, 1.5]},)j"
                        R"j({"name": "u", "at": [1, 1], "values": [2, 4, 6]},)j"
                        R"j({"name": "integral(u)", "values": [)j" + third + ", " + two_thirds + R"j(, 2]},)j"
                        R"j({"name": "integral(u)", "values": [)j" + third + ", " + two_thirds + R"j(, 2]}]})j"}),
            0);
  EXPECT_EQ(page_check({"p-format", o + ".p02", "3", "4"}), 0);
  EXPECT_EQ(page_check({"texts", summary, "SUMMARY", "s=  3.000000", "integral(u)=  2.000000"}), 0);
  EXPECT_NE(read_file(o + "_3.p03").find(" s=  3.000000\n integral(u)=  2.000000\n"), std::string::npos);
  EXPECT_EQ(page_check({"curve", array, "0,0 0.5,0.25 2,4"}), 0);
  EXPECT_EQ(page_check({"texts", array, "ARRAY", "1: ys", "xs"}), 0);
  EXPECT_EQ(page_check({"p", o + "_3.p04",
                        R"j({"label": "xs", "abscissas": [0, 0.5, 2], "curves": [{"name": "ys",)j"
                        R"j( "values": [0, 0.25, 4], "integral": 2.6666666667, "integral_tol": 1e-10}]})j"}),
            0);
  for (int stage = 1; stage <= 3; ++stage)
    for (const char* plot : {"01", "03", "04"})
      EXPECT_EQ(page_check({"eps", o + "_" + plot + "_" + std::to_string(stage) + ".eps"}), 0) << plot << stage;
}

namespace {

// The abscissas and the DATA sections of a history export: the count line " T  n", n
// numbers, then per DATA line the next n numbers.
struct HistoryExport {
  std::vector<double> times;
  std::vector<std::vector<double>> curves;
};

// The export of a history over `abscissa` ("T" for time, "Stage" for stages).
HistoryExport read_history_export(const std::string& text, const std::string& abscissa = "T") {
  HistoryExport h;
  std::istringstream in(text);
  std::string line;
  std::size_t count = 0;
  bool in_times = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == abscissa && h.times.empty() && !in_times) {
      words >> count;
      in_times = true;
      continue;
    }
    if (first == "DATA") {
      h.curves.emplace_back();
      in_times = false;
      continue;
    }
    std::istringstream numbers(line);
    double v;
    while (numbers >> v) {
      if (in_times && h.times.size() < count) h.times.push_back(v);
      else if (!h.curves.empty() && h.curves.back().size() < count) h.curves.back().push_back(v);
    }
  }
  EXPECT_EQ(h.times.size(), count);
  return h;
}

}  // namespace

// The decay example's histories over time, read back from the pages and the export: u stays
// uniform and equals exp(-t) at both points at every gathered time (the start and each
// accepted step), the curves pass through those points, the windowed copy's axis runs over
// [1, 2] only, and the export's count line counts the values each DATA section holds.
TEST_F(VarnokeTest, TheDecayHistoryFollowsTheExactDecayAtEveryGatheredTime) {
  std::ofstream(dir + "/decay_history.pde") << read_file(EXAMPLES_DIR "/decay_history.pde");
  const std::string out = run("-S decay_history");
  ASSERT_EQ(code, 0) << out;
  const std::string o = dir + "/decay_history_output/decay_history";
  const HistoryExport h = read_history_export(read_file(o + ".p01"));
  ASSERT_GT(h.times.size(), 10u);
  EXPECT_EQ(h.times.front(), 0.0);
  EXPECT_NEAR(h.times.back(), 2.0, 1e-12);
  for (std::size_t i = 1; i < h.times.size(); ++i) EXPECT_GT(h.times[i], h.times[i - 1]) << i;
  ASSERT_EQ(h.curves.size(), 2u);
  for (const std::vector<double>& c : h.curves) {
    ASSERT_EQ(c.size(), h.times.size());
    for (std::size_t i = 0; i < c.size(); ++i)
      EXPECT_NEAR(c[i], std::exp(-h.times[i]), 1e-3 * std::exp(-h.times[i])) << "t=" << h.times[i];
  }
  std::string whole, window;
  char point[64];
  for (double t : h.times) {
    std::snprintf(point, sizeof point, "%s%.10g,%.10g", whole.empty() ? "" : " ", t, std::exp(-t));
    whole += point;
    if (t >= 1) window += (window.empty() ? "" : " ") + std::string(point + (point[0] == ' '));
  }
  const std::string page = o + "_01_2.svg", windowed = o + "_03_2.svg";
  EXPECT_EQ(page_check({"curve", page, whole, "1e-3"}), 0);
  EXPECT_EQ(page_check({"curves", page, "2", std::to_string(h.times.size())}), 0);
  EXPECT_EQ(page_check({"texts", page, "HISTORY", "T", "u", "a", "b", "0", "1.8"}), 0);
  EXPECT_EQ(page_check({"curve", windowed, window, "1e-3"}), 0);
  EXPECT_EQ(page_check({"texts", windowed, "1", "1.2", "1.4", "1.6", "1.8", "2"}), 0);
  EXPECT_EQ(page_check({"no-texts", windowed, "0", "0.9", "2.1"}), 0);
  // The FORMAT copy: one row per gathered time, the time and the two values.
  EXPECT_EQ(page_check({"p-format", o + ".p02", std::to_string(h.times.size()), "3"}), 0);
  for (const char* plot : {"_01_1", "_01_2", "_03_1", "_03_2"})
    EXPECT_EQ(page_check({"eps", o + plot + ".eps"}), 0) << plot;
}

// The staged modes of a loaded string: the eigenvalue page (the modal SUMMARY's SVG) lists
// lambda = n^2 pi^2 + 8 at stage 2 mode by mode, the plot record's group opens with the
// eigenvalue page, the history of lambda draws the four modes n^2 pi^2 + 4s over the
// stages with the legend "Modes a-d", each mode's elevation is a multiple of sin(n pi x)
// within 1 % of its span, and the history of u at x = 1/4 reads each mode's own eigenvector
// (unit norm: sqrt(2) |sin(n pi / 4)|) under the legend "Modes 1-4".
TEST_F(VarnokeTest, TheModesExampleListsItsExactEigenvaluesAndTheirHistory) {
  std::ofstream(dir + "/modes_1d.pde") << read_file(EXAMPLES_DIR "/modes_1d.pde");
  const std::string out = run("-S modes_1d");
  ASSERT_EQ(code, 0) << out;
  const std::string o = dir + "/modes_1d_output/modes_1d";
  const double pi2 = M_PI * M_PI;
  for (int stage = 1; stage <= 2; ++stage) {
    const std::string page = read_file(o + "_00_stage" + std::to_string(stage) + ".svg");
    for (int n = 1; n <= 4; ++n) {
      const std::string head = "Mode   " + std::to_string(n) + ": lambda=";
      const std::size_t at = page.find(head);
      ASSERT_NE(at, std::string::npos) << head;
      const double lambda = std::strtod(page.c_str() + at + head.size(), nullptr);
      const double exact = n * n * pi2 + 4 * stage;
      EXPECT_NEAR(lambda, exact, 1e-3 * exact) << "mode " << n << " stage " << stage;
    }
    EXPECT_EQ(page.find("Mode   5:"), std::string::npos);
  }
  const std::string record = read_file(o + ".pg8");
  const std::size_t page_at = record.find("Eigenvalues:"), plot_at = record.find(" #1");
  ASSERT_NE(page_at, std::string::npos);
  ASSERT_NE(plot_at, std::string::npos);
  EXPECT_LT(page_at, plot_at);
  EXPECT_NE(read_file(o + "_log.txt").find("DUMP PLOT 1 Eigenvalues:"), std::string::npos);
  const std::string history = o + "_05_mode0_stage2.svg";
  for (int n = 1; n <= 4; ++n) {
    char curve[96];
    std::snprintf(curve, sizeof curve, "1,%.9g 2,%.9g", n * n * pi2 + 4, n * n * pi2 + 8);
    EXPECT_EQ(page_check({"curve", history, curve}), 0) << curve;
  }
  EXPECT_EQ(page_check({"texts", history, "HISTORY", "Stage", "lambda", "Modes a-d"}), 0);
  for (int stage = 1; stage <= 2; ++stage)
    for (int n = 1; n <= 4; ++n) {
      const std::string elevation = o + "_0" + std::to_string(n) + "_mode" + std::to_string(n) + "_stage" +
                                    std::to_string(stage) + ".svg";
      const std::string sine = "numpy.sin(" + std::to_string(n) + "*math.pi*x)";
      EXPECT_EQ(lineout_check({"scaled", elevation, "0", "1", "0.01", sine}), 0) << elevation;
      if (n < 4) {
        const std::string other = "numpy.sin(" + std::to_string(n + 1) + "*math.pi*x)";
        EXPECT_NE(lineout_check({"scaled", elevation, "0", "1", "0.01", other}), 0) << elevation;
      }
    }
  const HistoryExport at = read_history_export(read_file(o + ".p06"), "Stage");
  ASSERT_EQ(at.times, (std::vector<double>{1, 2}));
  ASSERT_EQ(at.curves.size(), 4u);
  for (int n = 1; n <= 4; ++n)
    for (double v : at.curves[static_cast<size_t>(n - 1)])
      EXPECT_NEAR(std::fabs(v), std::sqrt(2.0) * std::fabs(std::sin(n * M_PI / 4)), 1e-3) << "mode " << n;
  EXPECT_EQ(page_check({"texts", o + "_06_mode0_stage2.svg", "HISTORY", "Stage", "u", "Modes 1-4"}), 0);
}

namespace {

// The band of value fraction t in [0, 1] among n levels, as the GL surface numbers it.
int gl_band(double t, int n) { return std::clamp(static_cast<int>(t * n + 1), 1, n); }

}  // namespace

// The surface and vector example, read back independently: the painted surface's filled
// polygons, level texts and viewpoint; the wire mesh's white and gray90 faces only; the
// rotation field's arrows from their grid points to two spacings over the largest magnitude
// (none at the origin), the NORM NOTIPS segments centred and one spacing long, the export
// equal to (-2y, 2x); the GL surface's record with one vertex per plot node at u/s with one
// s and the band indices of the level formula, its page with the legend; every EPS renders.
TEST_F(VarnokeTest, TheSurfaceAndVectorExampleDrawsItsKnownPictures) {
  std::ofstream(dir + "/surface_vector.pde") << read_file(EXAMPLES_DIR "/surface_vector.pde");
  const std::string out = run("-S surface_vector");
  ASSERT_EQ(code, 0) << out;
  const std::string o = dir + "/surface_vector_output/surface_vector";
  auto page = [&](int n) { return o + "_0" + std::to_string(n) + ".svg"; };
  EXPECT_EQ(page_check({"fills", page(1)}), 0);
  EXPECT_EQ(page_check({"texts", page(1), "u", "max", "min", "1.000", "0.500"}), 0);
  EXPECT_EQ(page_check({"text-prefix", page(1), "viewpoint("}), 0);
  const RGBBytes grey = colour_rgb_from_name("gray90");
  char grey_hex[8];
  std::snprintf(grey_hex, sizeof grey_hex, "#%02x%02x%02x", grey.red, grey.green, grey.blue);
  EXPECT_EQ(page_check({"fills", page(2), "#ffffff", grey_hex}), 0);
  EXPECT_EQ(page_check({"no-texts", page(2), "1.000", "0.500"}), 0);
  EXPECT_EQ(page_check({"text-prefix", page(2), "viewpoint("}), 0);
  // 11 x 11 grid points at spacing 0.2 less the origin; five arrows near the top and right
  // edges reach beyond the page's plot area and are cut there.
  EXPECT_EQ(page_check({"rotation-arrows", page(3), "0.2", "115"}), 0);
  EXPECT_EQ(page_check({"rotation-segments", page(4), "0.2", "120"}), 0);
  EXPECT_EQ(page_check({"texts", page(5), "u", "max", "min"}), 0);
  EXPECT_EQ(page_check({"eps", o + "_01.eps", o + "_02.eps", o + "_03.eps", o + "_04.eps", o + "_05.eps"}), 0);

  // The export: "#x #y   #1 #2" lines after the header block, the field (-2y, 2x).
  std::istringstream exported(read_file(o + ".p03"));
  std::string line;
  int rows = 0;
  bool header = false;
  while (std::getline(exported, line)) {
    if (line == "{") header = true;
    if (header) {
      header = line != "}";
      continue;
    }
    double x, y, vx, vy;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &x, &y, &vx, &vy) != 4) continue;
    EXPECT_NEAR(vx, -2 * y, 1e-9) << line;
    EXPECT_NEAR(vy, 2 * x, 1e-9) << line;
    ++rows;
  }
  EXPECT_GT(rows, 100);

  // The GL surface's record.
  const PlotFileRead record = read_plot_file(o + ".pg8");
  ASSERT_EQ(record.error, "");
  ASSERT_EQ(record.groups.size(), 1u);
  const PlotRecordRead* gl = nullptr;
  for (const PlotRecordRead& r : record.groups[0].records)
    if (r.attributes == std::vector<int>{22}) gl = &r;
  ASSERT_TRUE(gl);
  const std::vector<std::array<float, 4>>& v = gl->gl.vertices;
  ASSERT_GT(v.size(), 100u);
  EXPECT_EQ(gl->gl.boxes.size(), 1u);
  std::vector<int> used(v.size() + 1, 0);
  for (const auto& t : gl->gl.triangles)
    for (int32_t k : t) {
      ASSERT_GE(k, 1);
      ASSERT_LE(k, static_cast<int32_t>(v.size()));
      used[k] = 1;
    }
  EXPECT_EQ(std::count(used.begin() + 1, used.end(), 1), static_cast<long>(v.size()));
  // One vertex per plot node: no two at one place.
  std::vector<std::pair<float, float>> places;
  for (const auto& p : v) places.push_back({p[0], p[1]});
  std::sort(places.begin(), places.end());
  EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end());
  // One scale s: the heights span the longer side (2) exactly; u/s holds x^2 + y^2 up to
  // the plot's sampling inside each cell.
  float zmin = 1e30f, zmax = -1e30f;
  for (const auto& p : v) zmin = std::min(zmin, p[2]), zmax = std::max(zmax, p[2]);
  EXPECT_NEAR(zmax - zmin, 2, 1e-6);
  for (const auto& p : v) EXPECT_NEAR(p[2], (p[0] * p[0] + p[1] * p[1]) / 1.0, 5e-3) << p[0] << "," << p[1];
  // The colour indices are the bands of one level count n: vertices in one band share a
  // colour, and the colours of the bands differ. A vertex within float rounding of a band
  // boundary may fall either side.
  int bands = 0;
  for (int n = 2; n <= 64 && !bands; ++n) {
    std::vector<float> colour(n + 1, -1);
    bool fits = true;
    for (const auto& p : v) {
      const double t = (p[2] - zmin) / (zmax - zmin);
      if (std::fabs(t * n - std::round(t * n)) < 1e-4) continue;
      float& c = colour[gl_band(t, n)];
      if (c < 0) c = p[3];
      fits = fits && c == p[3];
    }
    std::vector<float> seen;
    for (int b = 1; b <= n; ++b)
      if (colour[b] >= 0) seen.push_back(colour[b]);
    std::sort(seen.begin(), seen.end());
    fits = fits && std::adjacent_find(seen.begin(), seen.end()) == seen.end() && seen.size() > 10;
    if (fits) bands = n;
  }
  EXPECT_GT(bands, 0) << "the colour indices follow no band count";
}

// Array plots of values that are not arrays, or of arrays of different lengths, stop the run
// with the script error at the item.
TEST_F(VarnokeTest, ArrayPlotsOfBadArraysAreScriptErrorsAtTheItem) {
  struct Case {
    const char* plot;
    const char* where;  // "Line 9 Col c: " of the error
    const char* message;
  };
  const Case cases[] = {
      {" ELEVATION(s) VS xs\n", "Line 9 Col 12: ", "Illegal Plot Data"},
      {" ELEVATION(a5, a6)\n", "Line 9 Col ", "ARRAYS are different length (6 : 5)"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir + "/arrays.pde") << "TITLE 'arrays'\nSELECT ORDER=2\nVARIABLES u\n"
                                       << "DEFINITIONS s = 2 xs = ARRAY(0, 1) a5 = ARRAY(1, 2, 3, 4, 5) "
                                       << "a6 = ARRAY(1, 2, 3, 4, 5, 6)\nEQUATIONS u: div(grad(u)) = 4\n"
                                       << "BOUNDARIES\n REGION 1 START(0,0) VALUE(u)=x^2+y^2 LINE TO (1,0) TO (1,1) "
                                       << "TO (0,1) TO CLOSE\nPLOTS\n"
                                       << c.plot << "END\n";
    const std::string out = run("-S arrays");
    EXPECT_EQ(code, 2) << c.plot << out;
    const size_t at = out.find(dir + "/arrays.pde: " + c.where);
    ASSERT_NE(at, std::string::npos) << c.plot << out;
    EXPECT_NE(out.find(c.message, at), std::string::npos) << c.plot << out;
  }
}

namespace {

// Copies the example script, and its table file when it has one, into the run's folder.
void copy_example(const std::string& dir, const char* name) {
  const std::string from = std::string(EXAMPLES_DIR "/") + name;
  std::ifstream script(from + ".pde");
  std::ofstream(dir + "/" + name + ".pde") << script.rdbuf();
  std::ifstream table(from + ".tbl");
  if (table) std::ofstream(dir + "/" + name + ".tbl") << table.rdbuf();
}

// The eigenvalues of an eigenvalue file, "%d: value" or "%d: (real,imaginary)" per mode.
std::vector<std::complex<double>> eigenvalue_list(const std::string& text) {
  std::vector<std::complex<double>> out;
  std::stringstream lines(text.substr(std::min(text.size(), text.find("EIGENVALUES"))));
  std::string line;
  while (std::getline(lines, line)) {
    int mode = 0;
    double re = 0, im = 0;
    if (std::sscanf(line.c_str(), " %d: (%lf,%lf)", &mode, &re, &im) == 3 ||
        std::sscanf(line.c_str(), " %d: %lf", &mode, &re) == 2)
      out.emplace_back(re, im);
  }
  return out;
}

double string_eigenvalue(int k) {
  const double root = (2 * k - 1) * M_PI / 2;
  return root * root;
}

// The node positions of a 1D transfer file, by node number.
std::vector<double> transfer_nodes(const std::string& text) {
  std::vector<double> x;
  const size_t at = text.find(" NODES {");
  if (at == std::string::npos) return x;
  std::stringstream lines(text.substr(text.rfind('\n', at) + 1));
  int count = 0;
  std::string line;
  std::getline(lines, line);
  std::sscanf(line.c_str(), " %d", &count);
  x.assign(static_cast<size_t>(count) + 1, 0);
  for (int i = 0; i < count && std::getline(lines, line); ++i) {
    int n = 0;
    double p = 0;
    if (std::sscanf(line.c_str(), " %d %lf", &n, &p) == 2 && n >= 1 && n <= count) x[static_cast<size_t>(n)] = p;
  }
  return x;
}

}  // namespace

// Tables in scripts: boundary values read from a table file of x*y (which bilinear data and
// quadratic cells both hold exactly); a conductivity tabulated over x and splined, with the
// far boundary value asked of the user (2 when nobody is asked): u = 2 ln(1 + x) / ln 2; and
// a table export of one run read back by another script's TABLE, exact at its grid points.
TEST_F(VarnokeTest, TablesFromFilesAndTabulationsGiveTheirExactSolutions) {
  for (const char* name : {"table_boundary", "tabulated_conductivity", "quadratic_exact", "table_round_trip"})
    copy_example(dir, name);
  std::string out = run("-S table_boundary");
  ASSERT_EQ(code, 0) << out;
  const TableFile boundary = TableFile::read(read_file(dir + "/table_boundary_output/table_boundary_01.tbl"));
  ASSERT_EQ(boundary.data.size(), 25u);
  EXPECT_EQ(boundary.x.back(), 2.0);
  for (size_t j = 0; j < 5; ++j)
    for (size_t i = 0; i < 5; ++i)
      EXPECT_NEAR(boundary.data[j * 5 + i], boundary.x[i] * boundary.y[j], 1e-9) << i << "," << j;

  out = run("-S tabulated_conductivity");
  ASSERT_EQ(code, 0) << out;
  const TableFile k = TableFile::read(read_file(dir + "/tabulated_conductivity_output/tabulated_conductivity_01.tbl"));
  ASSERT_EQ(k.data.size(), 25u);
  for (size_t j = 0; j < 5; ++j)
    for (size_t i = 1; i < 5; ++i) {
      const double exact = 2 * std::log(1 + k.x[i]) / std::log(2.0);
      EXPECT_NEAR(k.data[j * 5 + i], exact, 1e-4 * exact) << i << "," << j;
    }
  EXPECT_NEAR(k.data[2], 1.1699250014, 1e-4 * 1.1699250014);

  // The saved initial mesh is read again while the table file is as it was; an edited table
  // (here only its comment) is meshed anew.
  const std::string log_path = dir + "/table_boundary_output/table_boundary_log.txt";
  run("-S table_boundary");
  EXPECT_NE(read_file(log_path).find("Mesh Import Complete\n"), std::string::npos);
  std::ofstream(dir + "/table_boundary.tbl", std::ios::app) << "{ edited }\n";
  run("-S table_boundary");
  ASSERT_EQ(code, 0);
  EXPECT_NE(read_file(log_path).find("Saved initial mesh not used"), std::string::npos);

  out = run("-S quadratic_exact");
  ASSERT_EQ(code, 0) << out;
  out = run("-S table_round_trip");
  ASSERT_EQ(code, 0) << out;
  expect_sum_of_squares(TableFile::read(read_file(dir + "/table_round_trip_output/table_round_trip_01.tbl")), 6);
}

// The elevation example across two regions: u = x^2 (held exactly by quadratic cells) and
// dx(u) = 2x along y = 0.5, read back from the page as a viewer would: both curves, the red
// marks at the start, the region border and the end, the legend; the export at five points
// with its integrals 1/3 and 1, and the FORMAT copy one line per point.
TEST_F(VarnokeTest, TheElevationExampleShowsAndExportsItsExactCurves) {
  std::ofstream(dir + "/elevation_regions.pde") << read_file(EXAMPLES_DIR "/elevation_regions.pde");
  const std::string out = run("-S elevation_regions");
  ASSERT_EQ(code, 0) << out;
  const std::string o = dir + "/elevation_regions_output/elevation_regions";
  const std::string page = o + "_01.svg";
  EXPECT_EQ(lineout_check({"follows", page, "0", "1", "0.005", "x**2", "2*x"}), 0);
  EXPECT_EQ(lineout_check({"marks", page, "0", "0.5", "1"}), 0);
  EXPECT_EQ(page_check({"texts", page, "1: u", "2: dx(u)", "FROM (0,0.5) TO (1,0.5)"}), 0);
  EXPECT_EQ(page_check({"eps", o + "_01.eps"}), 0);
  EXPECT_EQ(page_check({"p", o + ".p01",
                        R"j({"label": "X", "abscissas": [0, 0.25, 0.5, 0.75, 1], "curves": [)j"
                        R"j({"name": "u", "integral": 0.3333333333333333, "values": [0, 0.0625, 0.25, 0.5625, 1]},)j"
                        R"j({"name": "dx(u)", "integral": 1, "values": [0, 0.5, 1, 1.5, 2]}], "tol": 1e-9})j"}),
            0);
  // The FORMAT copy: x, y and u on each line, u = x^2 at the exported points.
  EXPECT_EQ(page_check({"p-format", o + ".p02", "5", "3"}), 0);
  const std::string format = read_file(o + ".p02");
  std::istringstream rows(format.substr(format.find("\n}\n") + 3));
  int count = 0;
  for (double x, y, u; rows >> x >> y >> u; ++count) {
    EXPECT_NEAR(x, 0.25 * count, 1e-12);
    EXPECT_EQ(y, 0.5);
    EXPECT_NEAR(u, x * x, 1e-9) << x;
  }
  EXPECT_EQ(count, 5);
}

// The cubic on a line: u = x^3 on [0, 2] with cubic cells. The elevation integrates to 4, its
// curve follows x^3; the grid page's node curve runs through ordinates 1 .. N (the run's node
// count) as x rises from 0 to 2.
TEST_F(VarnokeTest, TheOneDimensionalCubicExampleShowsItsCurveAndItsGrid) {
  std::ofstream(dir + "/cubic_1d.pde") << read_file(EXAMPLES_DIR "/cubic_1d.pde");
  const std::string out = run("-S cubic_1d");
  ASSERT_EQ(code, 0) << out;
  const size_t at = out.find(" nodes ");
  ASSERT_NE(at, std::string::npos) << out;
  const int nodes = std::stoi(out.substr(at + 7));
  const std::string o = dir + "/cubic_1d_output/cubic_1d";
  EXPECT_EQ(page_check({"p", o + ".p01", R"j({"label": "X", "curves": [{"name": "u", "integral": 4}], "tol": 1e-9})j"}),
            0);
  EXPECT_EQ(lineout_check({"follows", o + "_01.svg", "0", "2", "0.005", "x**3"}), 0);
  EXPECT_EQ(lineout_check({"grid", o + "_02.svg", std::to_string(nodes), "0", "2"}), 0);
  EXPECT_EQ(page_check({"texts", o + "_02.svg", "Mesh Node Count"}), 0);
}

// Elevations along the unit square's counter-clockwise outer loop and along an inner feature,
// for u = x^2 + y^2 (exact on quadratic cells). The feature's joints split the bottom and top
// edges at x = 0.5, so the loop has six edges, each its own chain: abscissas 0 .. 4 with the
// marks 1 .. 6 and a closing 1 at 0, 0.5, 1, 2, 2.5, 3, 4. On each edge u is its value there
// (s^2 on the first), the outward normal flux is 0 on y = 0 and x = 0 and 2 on x = 1 and
// y = 1, and its integral round the loop is 4 (the integral of div(grad(u)) = 4 over the
// square). Along the feature u = 0.25 + y^2. The field lines of (x-0.5)^2 + (y-0.5)^2 begin
// at the starts placed along the loop: by equal flux (seven lines) and by length (six).
// Every EPS page renders.
TEST_F(VarnokeTest, TheBoundaryLineoutExampleFollowsTheLoopAndTheFeature) {
  std::ofstream(dir + "/boundary_lineout.pde") << read_file(EXAMPLES_DIR "/boundary_lineout.pde");
  const std::string out = run("-S boundary_lineout");
  ASSERT_EQ(code, 0) << out;
  const std::string o = dir + "/boundary_lineout_output/boundary_lineout";
  const std::string loop = o + "_01.svg";
  EXPECT_EQ(lineout_check({"rowmarks", loop, "1234561", "0", "0.5", "1", "2", "2.5", "3", "4"}), 0);
  EXPECT_EQ(lineout_check({"follows", loop, "0", "4", "0.005",
                           "numpy.where(x<1,x**2,numpy.where(x<2,1+(x-1)**2,numpy.where(x<3,1+(3-x)**2,(4-x)**2)))"}),
            0);
  EXPECT_EQ(lineout_check({"follows", o + "_02.svg", "0", "1", "0.005", "0.25+x**2"}), 0);
  EXPECT_EQ(page_check({"eps", o + "_01.eps"}), 0);
  EXPECT_EQ(page_check({"eps", o + "_02.eps", o + "_03.eps", o + "_04.eps"}), 0);
  EXPECT_EQ(lineout_check({"starts", o + "_03.svg", "0.005", "0.25,0", "0.75,0", "1,0.2142857", "1,0.7857143",
                           "0.75,1", "0.25,1", "0,0.7857143", "0,0.2142857"}),
            0);
  EXPECT_EQ(lineout_check({"starts", o + "_04.svg", "0.005", "0.25,0", "0.75,0", "1,0.0666667", "1,0.9333333",
                           "0.75,1", "0.25,1", "0,0.0666667", "0,0.9333333"}),
            0);
  const std::string p1 = read_file(o + ".p01");
  EXPECT_NE(p1.find("{ Integral=4.0000000000e+00 }"), std::string::npos) << p1.substr(0, 400);
  const auto b = lineout_blocks(p1);
  ASSERT_EQ(b.size(), 3u);
  const std::vector<double>&s = b[0], &u = b[1], &flux = b[2];
  ASSERT_GT(s.size(), 20u);
  ASSERT_EQ(u.size(), s.size());
  ASSERT_EQ(flux.size(), s.size());
  EXPECT_EQ(s.front(), 0);
  EXPECT_NEAR(s.back(), 4, 1e-12);
  int chains = 1;
  for (size_t k = 0; k < s.size(); ++k) {
    // A node that ends a chain belongs to the edge before its abscissa.
    const bool ends = k + 1 == s.size() || s[k + 1] == s[k];
    if (k > 0 && s[k] == s[k - 1]) ++chains;
    if (k > 0) {
      EXPECT_GE(s[k], s[k - 1]);
    }
    const int side = std::min(3, ends ? static_cast<int>(std::ceil(s[k])) - 1 : static_cast<int>(std::floor(s[k])));
    const double t = s[k] - side;
    const double x = side == 0 ? t : side == 1 ? 1 : side == 2 ? 1 - t : 0;
    const double y = side == 0 ? 0 : side == 1 ? t : side == 2 ? 1 : 1 - t;
    EXPECT_NEAR(u[k], x * x + y * y, 1e-6) << s[k];
    EXPECT_NEAR(flux[k], side == 1 || side == 2 ? 2 : 0, 1e-6) << s[k];
  }
  EXPECT_EQ(chains, 6);
  const auto m = lineout_blocks(read_file(o + ".p02"));
  ASSERT_EQ(m.size(), 2u);
  ASSERT_EQ(m[1].size(), m[0].size());
  for (size_t k = 0; k < m[0].size(); ++k) EXPECT_NEAR(m[1][k], 0.25 + m[0][k] * m[0][k], 1e-6) << m[0][k];
  EXPECT_NEAR(m[0].back(), 1, 1e-12);
}

// Paths along the border of two regions, k = 1 left of x = 0.5 and 2 right of it, u = x^2:
// without ON REGION the path up x = 0.5 takes the cells on its left (k = 1) and its normal
// points right (+x: NORMAL(grad(u)) = 1); naming the region on its right takes those cells
// (k = 2) and turns the normal to the left (-1). A path whose regions leave no edge is an
// error at the plot statement. A circle's loop runs round to 2 pi and closes.
TEST_F(VarnokeTest, BoundaryPathsTakeTheCellsOnTheirSideAndReportAnEmptySelection) {
  const std::string regions =
      "SELECT ORDER = 2\nVARIABLES u\nDEFINITIONS k = 1\nEQUATIONS u: div(grad(u)) = 2\nBOUNDARIES\n"
      " REGION 'left'\n  START(0,0) VALUE(u) = x^2 LINE TO (0.5,0) TO (0.5,1) TO (0,1) TO CLOSE\n"
      " REGION 'right'\n  k = 2\n  START(0.5,0) VALUE(u) = x^2 LINE TO (1,0) TO (1,1) TO (0.5,1) TO CLOSE\n"
      " FEATURE START 'iface' (0.5,0) LINE TO (0.5,1)\n"
      " FEATURE START 'inner' (0.1,0.2) LINE TO (0.3,0.2)\nPLOTS\n";
  std::ofstream(dir + "/iface.pde") << "TITLE 'iface'\n" << regions
                                    << " ELEVATION(k, NORMAL(grad(u))) ON 'iface' EXPORT\n"
                                       " ELEVATION(k, NORMAL(grad(u))) ON 'iface' ON REGION 'right' EXPORT\nEND\n";
  std::string out = run("-S iface");
  ASSERT_EQ(code, 0) << out;
  const std::string o = dir + "/iface_output/iface";
  const double expected[2][2] = {{1, 1}, {2, -1}};
  for (int plot = 0; plot < 2; ++plot) {
    const auto b = lineout_blocks(read_file(o + ".p0" + std::to_string(plot + 1)));
    ASSERT_EQ(b.size(), 3u) << plot;
    ASSERT_GT(b[0].size(), 10u);
    EXPECT_NEAR(b[0].back(), 1, 1e-12);
    for (int curve = 0; curve < 2; ++curve) {
      ASSERT_EQ(b[curve + 1].size(), b[0].size());
      for (double v : b[curve + 1]) EXPECT_NEAR(v, expected[plot][curve], 1e-6) << plot << " " << curve;
    }
  }
  std::ofstream(dir + "/nocells.pde") << "TITLE 'nocells'\n" << regions << " ELEVATION(u) ON 'inner' ON REGION 'right'\nEND\n";
  out = run("-S nocells");
  EXPECT_NE(out.find(dir + "/nocells.pde: Line 15 Col 2: Plot path selects no cells!\nDid you mean to use a FEATURE?"),
            std::string::npos)
      << out;
  std::ofstream(dir + "/rim.pde") << "TITLE 'rim'\nSELECT ORDER = 2\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 4\n"
                                     "BOUNDARIES\n REGION 1\n  START 'rim' (1,0) VALUE(u) = x^2 + y^2 ARC(CENTER=0,0) ANGLE=360\n"
                                     "PLOTS\n ELEVATION(u) ON 'rim' EXPORT SVG\nEND\n";
  out = run("-S rim");
  ASSERT_EQ(code, 0) << out;
  const auto rim = lineout_blocks(read_file(dir + "/rim_output/rim.p01"));
  ASSERT_EQ(rim.size(), 2u);
  EXPECT_NEAR(rim[0].back(), 2 * M_PI, 1e-3);
  for (double v : rim[1]) EXPECT_NEAR(v, 1, 1e-6);
  const std::string page = dir + "/rim_output/rim_01.svg";
  EXPECT_EQ(lineout_check({"rowmarks", page, "12341", "0", "1.5707963", "3.1415927", "4.712389", "6.2831853"}), 0);
}

// The path resolution h = length / POINTS on the unit square's outer loop (length 4, sides of
// length 1 at NGRID 1 without regrids), POINTS 8: h = 0.5. The sub-mesh is first refined to order x h, then
// linearized, then refined to h: P1 halves each side (steps 0.5), P2 keeps it and linearizes
// it in two (0.5), P3 keeps it and linearizes it in three (1/3), and at POINTS 20 (h = 0.2)
// P3 halves it to 0.5 (under 0.6) before the thirds (1/6). Quadratic and cubic u = x^2 + y^2
// is exact on the path. A loop cut by ON REGION (region 2 over 0.25 < x < 0.75) keeps its
// gaps in the distance: x and y follow the loop's own parametrisation across them and no
// node lies inside a gap. In 1D a path is every cell: u = x^2 on [0, 2].
TEST_F(VarnokeTest, BoundaryPathsRefineByOrderKeepTheirGapsAndRunIn1D) {
  const std::string square =
      "VARIABLES u\nEQUATIONS u: div(grad(u)) = 4\nBOUNDARIES\n REGION 1\n"
      "  START 'outer' (0,0) VALUE(u) = x^2 + y^2 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n";
  struct Case {
    int order, points;
    double step;
  } cases[] = {{1, 8, 0.5}, {2, 8, 0.5}, {3, 8, 1.0 / 3}, {3, 20, 1.0 / 6}};
  for (const Case& c : cases) {
    const std::string name = "order" + std::to_string(c.order) + "_" + std::to_string(c.points);
    std::ofstream(dir + "/" + name + ".pde") << "TITLE 'orders'\nSELECT ORDER = " << c.order << " NGRID = 1 REGRID = OFF\n"
                                             << square << "PLOTS\n ELEVATION(u) ON 'outer' POINTS=" << c.points
                                             << " EXPORT\nEND\n";
    const std::string out = run("-S " + name);
    ASSERT_EQ(code, 0) << out;
    const auto b = lineout_blocks(read_file(dir + "/" + name + "_output/" + name + ".p01"));
    ASSERT_EQ(b.size(), 2u) << name;
    const std::vector<double>& s = b[0];
    const int per_edge = static_cast<int>(std::lround(1 / c.step));
    // One chain per edge: its first node repeats the last of the edge before.
    ASSERT_EQ(s.size(), static_cast<size_t>(4 * (per_edge + 1))) << name;
    for (size_t i = 0; i < s.size(); ++i) {
      const int edge = static_cast<int>(i) / (per_edge + 1), k = static_cast<int>(i) % (per_edge + 1);
      EXPECT_NEAR(s[i], edge + k * c.step, 1e-9) << name << " node " << i;
      if (c.order == 1) continue;
      const double t = s[i] - edge, exact[] = {t * t, 1 + t * t, 1 + (1 - t) * (1 - t), (1 - t) * (1 - t)};
      EXPECT_NEAR(b[1][i], exact[edge], 1e-6) << name << " node " << i;
    }
  }

  std::ofstream(dir + "/gapped.pde") << "TITLE 'gapped'\nSELECT NGRID = 3\n" << square
                                     << " REGION 2\n  START (0.25,0) LINE TO (0.75,0) TO (0.75,1) TO (0.25,1) TO CLOSE\n"
                                        "PLOTS\n ELEVATION(x, y) ON 'outer' ON REGION 1 POINTS=16 EXPORT\nEND\n";
  std::string out = run("-S gapped");
  ASSERT_EQ(code, 0) << out;
  const auto g = lineout_blocks(read_file(dir + "/gapped_output/gapped.p01"));
  ASSERT_EQ(g.size(), 3u);
  ASSERT_GT(g[0].size(), 20u);
  EXPECT_NEAR(g[0].back(), 4, 1e-9);
  for (size_t i = 0; i < g[0].size(); ++i) {
    const double t = g[0][i];
    const double x = t <= 1 ? t : t <= 2 ? 1 : t <= 3 ? 3 - t : 0;
    const double y = t <= 1 ? 0 : t <= 2 ? t - 1 : t <= 3 ? 1 : 4 - t;
    EXPECT_NEAR(g[1][i], x, 1e-6) << "s = " << t;
    EXPECT_NEAR(g[2][i], y, 1e-6) << "s = " << t;
    EXPECT_FALSE((t > 0.25 + 1e-9 && t < 0.75 - 1e-9) || (t > 2.25 + 1e-9 && t < 2.75 - 1e-9)) << "s = " << t;
  }
  for (double t : {0.25, 0.75, 2.25, 2.75})
    EXPECT_NE(std::find_if(g[0].begin(), g[0].end(), [&](double v) { return std::fabs(v - t) < 1e-9; }), g[0].end())
        << "the gap's end " << t;

  std::ofstream(dir + "/rod.pde") << "TITLE 'rod'\nCOORDINATES CARTESIAN1\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 2\n"
                                     "BOUNDARIES\n REGION 1\n  START 'rod' (0) POINT VALUE(u) = 0 LINE TO (2) POINT VALUE(u) = 4\n"
                                     "PLOTS\n ELEVATION(u) ON 'rod' EXPORT\nEND\n";
  out = run("-S rod");
  ASSERT_EQ(code, 0) << out;
  const auto r = lineout_blocks(read_file(dir + "/rod_output/rod.p01"));
  ASSERT_EQ(r.size(), 2u);
  ASSERT_GT(r[0].size(), 10u);
  EXPECT_EQ(r[0].front(), 0);
  EXPECT_NEAR(r[0].back(), 2, 1e-9);
  for (size_t i = 0; i < r[0].size(); ++i) {
    if (i > 0) {
      EXPECT_GT(r[0][i], r[0][i - 1]) << i;
    }
    EXPECT_NEAR(r[1][i], r[0][i] * r[0][i], 1e-6) << "x = " << r[0][i];
  }
}

// Bad elevation input: a path that misses the domain gives the empty-domain page and no
// export; a log axis over x from 0 is drawn linear with the warning in the log; an expression
// that cannot be evaluated on the path is a script error at that expression.
TEST_F(VarnokeTest, ElevationsOffTheDomainOnALogAxisOrWithABadExpressionAreReported) {
  write_squares_script("offpath", " ELEVATION(u) FROM (2,2) TO (3,3) EXPORT SVG\n ELEVATION(u) FROM (0,0.5) TO (1,0.5) LOGLIN SVG\n");
  std::string out = run("-S offpath");
  ASSERT_EQ(code, 0) << out;
  const std::string o = dir + "/offpath_output/offpath";
  EXPECT_EQ(page_check({"texts", o + "_01.svg", "EMPTY PLOT DOMAIN"}), 0);
  EXPECT_FALSE(std::ifstream(o + ".p01").good());
  // Drawn linear: the curve in plain x, no infinite or undefined number on the page.
  EXPECT_EQ(lineout_check({"follows", o + "_02.svg", "0", "1", "0.005", "x**2+0.25"}), 0);
  const std::string page = read_file(o + "_02.svg");
  EXPECT_EQ(page.find("nan"), std::string::npos);
  EXPECT_EQ(page.find("inf"), std::string::npos);
  write_squares_script("badpath", " ELEVATION(u, ln(x-0.5)) FROM (0,0.5) TO (1,0.5) POINTS=4\n");
  out = run("-S badpath");
  EXPECT_NE(out.find(dir + "/badpath.pde: Line 8 Col "), std::string::npos) << out;
  EXPECT_NE(out.find("Log of negative number (-0.5)"), std::string::npos) << out;
  EXPECT_NE(read_file(dir + "/badpath_output/badpath_log.txt").find("build_lineout_data: "), std::string::npos);
}

// The grid plots of the two-region square, read from their pages as a viewer would: GRID(x, y)
// paints the cells left of x = 0.5 in one colour and right of it in another with every vertex
// at a node of the VTK export; GRID(x + 0.1*y, y) moves every node by (0.1 y, 0), so the
// vertices span x from 0 to 1.1; the 3D view GRID(x, y, x*y) paints in the same two colours;
// every EPS page renders.
TEST_F(VarnokeTest, TheGridRegionsExampleDrawsTheMeshAtItsNodes) {
  std::ofstream(dir + "/grid_regions.pde") << read_file(EXAMPLES_DIR "/grid_regions.pde");
  const std::string out = run("-S grid_regions");
  ASSERT_EQ(code, 0) << out;
  const std::string o = dir + "/grid_regions_output/grid_regions";
  const std::string vtk = o + "_01.vtk";
  ASSERT_TRUE(exists(vtk)) << out;
  EXPECT_EQ(page_check({"grid-split", o + "_01.svg", vtk, "0.5"}), 0);
  EXPECT_EQ(page_check({"grid-shear", o + "_02.svg", vtk, "0.1"}), 0);
  EXPECT_EQ(page_check({"same-fills", o + "_01.svg", o + "_03.svg"}), 0);
  EXPECT_EQ(page_check({"texts", o + "_01.svg", "Grid plots of two regions", "x, y"}), 0);
  for (const char* page : {"01", "02", "03"}) EXPECT_EQ(page_check({"eps", o + "_" + page + ".eps"}), 0) << page;
}

// The string -u'' = lambda u, u(0) = 0, free at 1: the four smallest eigenvalues are
// ((2k - 1) pi / 2)^2; coupled to a second string they become complex pairs, positive part
// first (real driver); one complex variable shifted by 10i gives each value + 10i once per
// mode (complex driver). Mode 1's eigenfunction, read back from its restart file, is
// +-sqrt(2) sin(pi x / 2), normalised to a unit integral of its square.
TEST_F(VarnokeTest, TheEigenvalueExamplesGiveTheStringsExactValues) {
  for (const char* name : {"eigen_string", "eigen_coupled", "eigen_complex"}) {
    SCOPED_TRACE(name);
    std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
    const std::string out = run(std::string("-S ") + name);
    ASSERT_EQ(code, 0) << out;
    const std::string file = read_file(dir + "/" + name + "_output/" + name + "_eigen.txt");
    const std::vector<std::complex<double>> values = eigenvalue_list(file);
    ASSERT_EQ(values.size(), 4u) << file;
    for (int k = 1; k <= 4; ++k) {
      std::complex<double> exact(string_eigenvalue(k), 0);
      if (std::string(name) == "eigen_coupled") exact = {string_eigenvalue((k + 1) / 2), k % 2 == 1 ? 10.0 : -10.0};
      if (std::string(name) == "eigen_complex") exact = {string_eigenvalue(k), 10.0};
      EXPECT_LT(std::abs(values[static_cast<size_t>(k) - 1] - exact), 1e-6 * std::abs(exact)) << k << "\n" << file;
    }
    // The closing summary lists the modes.
    EXPECT_NE(out.find(std::string("\n  eigenvalues ") + (std::string(name) == "eigen_string" ? "2.4674011, 22.2066" : "(2.4674011,10)")),
              std::string::npos)
        << out;
    // One line per pass in the job log, and the log's grid step.
    const std::string log = read_file(dir + "/" + name + "_output/" + name + "_log.txt");
    EXPECT_NE(log.find(" Pass 1 Lambda Err="), std::string::npos) << log;
    EXPECT_NE(log.find("GRID 1 Nodes="), std::string::npos) << log;
  }
  std::ofstream(dir + "/back.pde") << "TITLE 'back'\nCOORDINATES CARTESIAN1\nVARIABLES v\nDEFINITIONS\n"
                                      " TRANSFER('eigen_string_output/eigen_string_mode1_restart.xfr', w)\n"
                                      "EQUATIONS v: div(grad(v)) = 0\nBOUNDARIES\n REGION 1 START(0) POINT VALUE(v)=0 "
                                      "LINE TO (1) POINT VALUE(v)=0\nPLOTS\n TABLE(w) POINTS=5\nEND\n";
  const std::string out = run("-S back");
  ASSERT_EQ(code, 0) << out;
  const TableFile t = TableFile::read(read_file(dir + "/back_output/back_01.tbl"));
  ASSERT_EQ(t.data.size(), 5u);
  const double sign = t.data[4] < 0 ? -1 : 1;
  for (size_t k = 0; k < 5; ++k)
    EXPECT_NEAR(sign * t.data[k], std::sqrt(2.0) * std::sin(M_PI * t.x[k] / 2), 1e-6) << k;
}

// On a small linear mesh without regridding the converged eigenvalues are those of the dense
// generalized problem K x = lambda M x of the mesh's own stiffness and mass matrices (made
// here from the node positions and solved by LAPACK), to 1e-8 relative.
TEST_F(VarnokeTest, EigenvaluesOfASmallMeshAreThoseOfItsDenseStiffnessAndMass) {
  std::ofstream(dir + "/dense.pde") << "TITLE 'dense'\nCOORDINATES CARTESIAN1\nSELECT\n MODES = 4\n ERRLIM = 1e-9\n"
                                       " ORDER = 1\n REGRID = OFF\n DIGITS = 13\n NGRID = 10\nVARIABLES u\n"
                                       "EQUATIONS u: div(grad(u)) + lambda*u = 0\nBOUNDARIES\n REGION 1 START(0) "
                                       "POINT VALUE(u) = 0 LINE TO (1) POINT NATURAL(u) = 0\nEND\n";
  const std::string out = run("-S dense");
  ASSERT_EQ(code, 0) << out;
  const std::vector<std::complex<double>> values = eigenvalue_list(read_file(dir + "/dense_output/dense_eigen.txt"));
  ASSERT_EQ(values.size(), 4u);
  std::vector<double> x = transfer_nodes(read_file(dir + "/dense_output/dense_mode1_restart.xfr"));
  ASSERT_GE(x.size(), 4u);
  x.erase(x.begin());
  std::sort(x.begin(), x.end());
  // Unknowns at every node but x = 0; linear elements.
  const int n = static_cast<int>(x.size()) - 1;
  std::vector<double> K(static_cast<size_t>(n * n), 0), M(static_cast<size_t>(n * n), 0);
  for (int c = 0; c < n; ++c) {
    const double h = x[static_cast<size_t>(c) + 1] - x[static_cast<size_t>(c)];
    const double k[2][2] = {{1 / h, -1 / h}, {-1 / h, 1 / h}}, m[2][2] = {{h / 3, h / 6}, {h / 6, h / 3}};
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) {
        const int i = c + a - 1, j = c + b - 1;  // node c + a, less the fixed node
        if (i < 0 || j < 0) continue;
        K[static_cast<size_t>(i * n + j)] += k[a][b];
        M[static_cast<size_t>(i * n + j)] += m[a][b];
      }
  }
  std::vector<double> w(static_cast<size_t>(n));
  ASSERT_EQ(LAPACKE_dsygv(LAPACK_ROW_MAJOR, 1, 'N', 'U', n, K.data(), n, M.data(), n, w.data()), 0);
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(values[static_cast<size_t>(k)].real(), w[static_cast<size_t>(k)], 1e-8 * w[static_cast<size_t>(k)]) << k;
}

// Bad eigenvalue runs end with their reason, never with garbage modes: a subspace larger
// than the unknowns the mesh gives (both numbers named), one smaller than MODES, and passes whose linear solves stop
// at their iteration limit (ITERATE = 1), which would otherwise settle on wrong values.
TEST_F(VarnokeTest, BadEigenvalueRunsEndWithTheirReason) {
  struct Case {
    const char* name;
    const char* select;
    const char* text;
  } cases[] = {
      {"many", " MODES = 12\n ORDER = 1\n NGRID = 5\n",
       "***** The subspace of 20 eigenvectors needs at least as many unknowns, but the mesh gives 5\n"},
      {"narrow", " MODES = 4\n SUBSPACE = 3\n",
       "***** The subspace of 3 eigenvectors cannot hold the 4 modes asked for: SUBSPACE must be at least MODES\n"},
      {"short", " MODES = 4\n ITERATE = 1\n",
       "***** The eigenvalue passes ended with the linear solve of vector 1 stopped short (CG iteration Limit) on "
       "grid 1: its eigenvalues are not converged. Raise ITERATE or refine the mesh\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir + "/" + c.name + ".pde")
        << "TITLE 'bad'\nCOORDINATES CARTESIAN1\nSELECT\n" << c.select
        << "VARIABLES u\nEQUATIONS u: div(grad(u)) + lambda*u = 0\nBOUNDARIES\n"
           " REGION 1 START(0) POINT VALUE(u) = 0 LINE TO (1) POINT NATURAL(u) = 0\nEND\n";
    const std::string out = run(std::string("-S ") + c.name);
    EXPECT_EQ(code, 2) << out;
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
    EXPECT_EQ(out.find("internal"), std::string::npos) << out;
    EXPECT_FALSE(exists(dir + "/" + c.name + "_output/" + c.name + "_eigen.txt")) << out;
  }
}

// Every start of the subspace reaches the string's values: the sines of TRIGINIT, ONEINIT
// (a constant in set 1 only, the sines in the others: never a rank-one subspace) and a
// seeded random start, which repeats bit for bit. EIGITERATE = 0 makes exactly one pass.
TEST_F(VarnokeTest, EveryEigenvalueStartGivesTheExactValuesAndASeededStartRepeats) {
  const std::string example = read_file(std::string(EXAMPLES_DIR "/eigen_string.pde"));
  const size_t at = example.find("  MODES = 4\n");
  ASSERT_NE(at, std::string::npos);
  struct Case {
    const char* name;
    const char* select;
    int passes;  // 0: not checked
  } cases[] = {{"trig", "  TRIGINIT\n", 0}, {"one", "  ONEINIT\n", 0}, {"seeded", "  RANDOM_SEED = 7\n", 0},
               {"again", "  RANDOM_SEED = 7\n", 0}, {"single", "  TRIGINIT\n  EIGITERATE = 0\n", 1}};
  std::string seeded;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = example;
    script.insert(at + 12, c.select);
    std::ofstream(dir + "/" + c.name + ".pde") << script;
    const std::string out = run(std::string("-S ") + c.name);
    ASSERT_EQ(code, 0) << out;
    const std::string file = read_file(dir + "/" + c.name + "_output/" + c.name + "_eigen.txt");
    const std::vector<std::complex<double>> values = eigenvalue_list(file);
    ASSERT_EQ(values.size(), 4u) << file;
    for (int k = 1; k <= 4; ++k)
      EXPECT_LT(std::abs(values[static_cast<size_t>(k) - 1] - string_eigenvalue(k)), 1e-6 * string_eigenvalue(k)) << k;
    const std::string list = file.substr(file.find("EIGENVALUES"));
    if (std::string(c.name) == "seeded") seeded = list;
    if (std::string(c.name) == "again") {
      EXPECT_EQ(list, seeded);
    }
    if (c.passes > 0) {
      const std::string log = read_file(dir + "/" + c.name + "_output/" + c.name + "_log.txt");
      EXPECT_NE(log.find(" Pass 1 Lambda Err="), std::string::npos) << log;
      EXPECT_EQ(log.find(" Pass 2 Lambda Err="), std::string::npos) << log;
    }
  }
}

// RENORMALIZE scales each eigenfunction so that its largest interior magnitude is the number
// of field variables: the string's first mode becomes +-sin(pi x / 2), the coupled strings'
// first mode peaks at 2 in one of its two variables (both peak at the free end).
TEST_F(VarnokeTest, RenormalizedEigenfunctionsPeakAtTheFieldVariableCount) {
  struct Case {
    const char* name;
    const char* variables;
    double peak;
  } cases[] = {{"eigen_string", "wu", 1}, {"eigen_coupled", "wu, wv", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = read_file(std::string(EXAMPLES_DIR "/") + c.name + ".pde");
    script.insert(script.find("  MODES = 4\n") + 12, "  RENORMALIZE\n");
    std::ofstream(dir + "/" + c.name + ".pde") << script;
    std::string out = run(std::string("-S ") + c.name);
    ASSERT_EQ(code, 0) << out;
    const bool two = c.peak == 2;
    std::ofstream(dir + "/peak.pde") << "TITLE 'peak'\nCOORDINATES CARTESIAN1\nVARIABLES z\nDEFINITIONS\n TRANSFER('"
                                     << c.name << "_output/" << c.name << "_mode1_restart.xfr', " << c.variables
                                     << ")\nEQUATIONS z: div(grad(z)) = 0\nBOUNDARIES\n REGION 1 START(0) POINT VALUE(z)=0 "
                                        "LINE TO (1) POINT VALUE(z)=0\nPLOTS\n TABLE(wu) POINTS=5\n"
                                     << (two ? " TABLE(wv) POINTS=5\n" : "") << "END\n";
    out = run("-S peak");
    ASSERT_EQ(code, 0) << out;
    const TableFile u = TableFile::read(read_file(dir + "/peak_output/peak_01.tbl"));
    ASSERT_EQ(u.data.size(), 5u);
    double peak = std::fabs(u.data[4]);
    if (two) {
      const TableFile v = TableFile::read(read_file(dir + "/peak_output/peak_02.tbl"));
      ASSERT_EQ(v.data.size(), 5u);
      peak = std::max(peak, std::fabs(v.data[4]));
    } else {
      for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(std::fabs(u.data[k]), std::sin(M_PI * u.x[k] / 2), 1e-6) << k;
    }
    EXPECT_NEAR(peak, c.peak, 1e-9);
  }
}

// The starter script the DXF converter writes from examples/dxf_disc.dxf (a circle of radius 1
// with u = 0 on it, the equation div(grad(u)) + 1 = 0 as drawing texts) runs as it is: the
// middle entry of its 3 x 3 table is u(0, 0) = 1/4 of u = (1 - r^2)/4.
TEST_F(VarnokeTest, TheScriptConvertedFromTheDiscDrawingGivesTheDiscSolution) {
  std::ofstream(dir + "/dxf_disc.pde") << read_file(EXAMPLES_DIR "/dxf_disc.pde");
  const std::string out = run("-S dxf_disc");
  ASSERT_EQ(code, 0) << out;
  const TableFile disc = TableFile::read(read_file(dir + "/dxf_disc_output/dxf_disc_01.tbl"));
  ASSERT_EQ(disc.data.size(), 9u);
  EXPECT_EQ(disc.x[1], 0.0);
  EXPECT_EQ(disc.y[1], 0.0);
  EXPECT_NEAR(disc.data[4], 0.25, 1e-4);
  for (int k : {1, 3, 5, 7}) EXPECT_NEAR(disc.data[k], 0.0, 1e-9) << k;  // on the circle
}

namespace {

// The rectangle [0,2] x [0,1] fixed on three sides and free at x = 2: pi^2 (n^2 + (2m - 1)^2 / 16),
// the ten smallest in order (the fourth and fifth are the pair (m, n) = (4, 1), (1, 2)).
std::vector<double> rectangle_eigenvalues() {
  std::vector<double> all;
  for (int m = 1; m <= 12; ++m)
    for (int n = 1; n <= 12; ++n) all.push_back(M_PI * M_PI * (n * n + (2 * m - 1) * (2 * m - 1) / 16.0));
  std::sort(all.begin(), all.end());
  all.resize(10);
  return all;
}

// The script with every `from` replaced by `to`.
std::string replaced(std::string script, const std::string& from, const std::string& to) {
  for (size_t at = script.find(from); at != std::string::npos; at = script.find(from, at + to.size()))
    script.replace(at, from.size(), to);
  return script;
}

}  // namespace

// The rectangle's ten eigenvalues and the disk's six (squared Bessel zeros, on quadratic cells
// curved to the circle), each within 1e-5 relative; the degenerate pairs appear twice. Mode 1's
// table is +-sqrt(2) sin(pi x / 4) sin(pi y), normalised to a unit integral of its square.
TEST_F(VarnokeTest, TheRectangleAndDiskExamplesGiveTheirExactEigenvalues) {
  const std::vector<double> disk = {5.7831860, 14.6819706, 14.6819706, 26.3746164, 26.3746164, 30.4712623};
  struct Case {
    const char* name;
    std::vector<double> exact;
  } cases[] = {{"eigen_rectangle", rectangle_eigenvalues()}, {"eigen_disk", disk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir + "/" + c.name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + c.name + ".pde");
    const std::string out = run(std::string("-S ") + c.name);
    ASSERT_EQ(code, 0) << out;
    const std::string file = read_file(dir + "/" + c.name + "_output/" + c.name + "_eigen.txt");
    const std::vector<std::complex<double>> values = eigenvalue_list(file);
    ASSERT_EQ(values.size(), c.exact.size()) << file;
    for (size_t k = 0; k < values.size(); ++k) {
      EXPECT_LT(std::abs(values[k].real() / c.exact[k] - 1), 1e-5) << k + 1 << "\n" << file;
      EXPECT_EQ(values[k].imag(), 0) << k + 1;
    }
  }
  const TableFile t = TableFile::read(read_file(dir + "/eigen_rectangle_output/eigen_rectangle_01_mode1.tbl"));
  ASSERT_EQ(t.data.size(), 25u);
  const double sign = t.data[2 * 5 + 4] < 0 ? -1 : 1;
  for (size_t j = 0; j < 5; ++j)
    for (size_t i = 0; i < 5; ++i)
      EXPECT_NEAR(sign * t.data[j * 5 + i], std::sqrt(2.0) * std::sin(M_PI * t.x[i] / 4) * std::sin(M_PI * t.y[j]), 2e-5)
          << t.x[i] << ", " << t.y[j];
}

// The L-shaped membrane regrids towards its re-entrant corner: lambda_1 within 2e-5 of
// 9.6397238, and on its last grid fewer unknowns than a uniform mesh (REGRID off, NGRID 100)
// whose error is ten times larger.
TEST_F(VarnokeTest, TheLShapeRegridsToItsFirstEigenvalueOnFewerUnknownsThanAUniformMesh) {
  const double exact = 9.6397238;
  const std::string example = read_file(std::string(EXAMPLES_DIR "/eigen_lshape.pde"));
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {{"adaptive", example}, {"uniform", replaced(example, "  ORDER = 2\n", "  ORDER = 2\n  REGRID = OFF\n  NGRID = 100\n")}};
  double error[2] = {0, 0};
  int unknowns[2] = {0, 0}, grids[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::ofstream(dir + "/" + c.name + ".pde") << c.script;
    const std::string out = run(std::string("-S ") + c.name);
    ASSERT_EQ(code, 0) << out;
    const std::vector<std::complex<double>> values =
        eigenvalue_list(read_file(dir + "/" + c.name + "_output/" + c.name + "_eigen.txt"));
    ASSERT_EQ(values.size(), 1u);
    error[i] = std::abs(values[0].real() / exact - 1);
    const std::string log = read_file(dir + "/" + c.name + "_output/" + c.name + "_log.txt");
    for (size_t at = log.find(" DOF="); at != std::string::npos; at = log.find(" DOF=", at + 1)) {
      unknowns[i] = std::atoi(log.c_str() + at + 5);
      ++grids[i];
    }
  }
  EXPECT_LT(error[0], 2e-5) << "adaptive";
  EXPECT_GE(grids[0], 3) << "the adaptive run regrids";
  EXPECT_EQ(grids[1], 1);
  EXPECT_LT(unknowns[0], unknowns[1]);
  EXPECT_GT(error[1], 10 * error[0]) << unknowns[0] << " adaptive against " << unknowns[1] << " uniform unknowns";
}

// The OBJ cube's four walls are one group on four planes: its condition is given as a value
// that agrees with u = x^2 + y^2 + z^2 on the walls only, and is 12.5 above it at the centre
// line. Legs and nodes inside the cube between nodes of different walls take no wall value,
// so the table still holds u exactly.
TEST_F(VarnokeTest, TheOBJCubesWallsOfOneGroupPinNoValueInside) {
  std::ofstream(dir + "/obj_cube.obj") << read_file(std::string(EXAMPLES_DIR "/obj_cube.obj"));
  const std::string script = replaced(read_file(std::string(EXAMPLES_DIR "/obj_cube.pde")),
                                      "'walls' : VALUE(u) = exact\n", "'walls' : VALUE(u) = exact + 50*x*(1-x)*y*(1-y)\n");
  ASSERT_NE(script.find("50*x"), std::string::npos);
  std::ofstream(dir + "/walls.pde") << script;
  const std::string out = run("-S walls");
  ASSERT_EQ(code, 0) << out;
  const TableFile t = TableFile::read(read_file(dir + "/walls_output/walls_01.tbl"));
  expect_table_3d(t, 5, [](double x, double y, double z) { return x * x + y * y + z * z; });
}

// A peak in the unit cube read from a coarse OBJ surface, linear cells and REGRID on: the
// grids refine around the peak, and the last one's true error (the L2 norm of u - exact, a
// table of the script) is at most that of a uniform mesh (REGRID off, each side of the cube a
// 15 x 15 grid of squares) on fewer than half of its cells, and its value at the peak is
// within 0.1 of 1 and nearer to it than the uniform mesh's.
TEST_F(VarnokeTest, TheOBJPeakRegridsToASmallerErrorOnFewerCellsThanAUniformMesh) {
  const std::string example = read_file(std::string(EXAMPLES_DIR "/obj_peak.pde"));
  std::ofstream(dir + "/obj_peak.obj") << read_file(std::string(EXAMPLES_DIR "/obj_peak.obj"));
  // The reader closes a run's object name with the run, so each side's group record gets its
  // own object record.
  std::string cube = cube_obj_text(15);
  for (size_t at = cube.find("g side"); at != std::string::npos; at = cube.find("g side", at + 8))
    cube.insert(at, "o cube\n");
  std::ofstream(dir + "/uniform.obj") << cube;
  std::string sides;
  for (int k = 1; k <= 6; ++k) sides += "  'side" + std::to_string(k) + "' : VALUE(u) = exact\n";
  std::string uniform = replaced(example, "  REGRID = ON\n", "  REGRID = OFF\n");
  uniform = replaced(uniform, "'obj_peak.obj'", "'uniform.obj'");
  uniform = replaced(uniform, "  'walls' : VALUE(u) = exact\n", sides);
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {{"obj_peak", example}, {"uniform", uniform}};
  double error[2] = {0, 0}, peak[2] = {0, 0};
  SummaryCounts counts[2];
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::ofstream(dir + "/" + c.name + ".pde") << c.script;
    const std::string out = run(std::string("-S ") + c.name);
    ASSERT_EQ(code, 0) << out;
    counts[i] = summary_counts(out);
    const std::string grids = out.substr(out.find("grids ") + 6);
    EXPECT_EQ(std::atoi(grids.c_str()) >= 3, i == 0) << out;
    const std::string base = dir + "/" + c.name + "_output/" + c.name;
    const TableFile norm = TableFile::read(read_file(base + "_02.tbl"));
    ASSERT_FALSE(norm.data.empty());
    error[i] = norm.data[0];
    // The table's centre point sits on the peak, u = 1.
    const TableFile t = TableFile::read(read_file(base + "_01.tbl"));
    ASSERT_EQ(t.data.size(), 729u);
    peak[i] = t.data[(4 * 9 + 4) * 9 + 4];
  }
  EXPECT_NEAR(peak[0], 1.0, 0.1);
  EXPECT_GT(std::abs(peak[1] - 1), std::abs(peak[0] - 1));
  EXPECT_GT(error[0], 0);
  EXPECT_LT(error[0], 0.01);
  EXPECT_LE(error[0], error[1]) << counts[0].cells << " adaptive against " << counts[1].cells << " uniform cells";
  ASSERT_GT(counts[0].cells, 0);
  EXPECT_LT(2 * counts[0].cells, counts[1].cells);
}

// Complex eigenvalues of the rectangle on one mesh: two real variables coupled by c = 10
// (real driver) give each of the uncoupled values +-10i, positive part first; one complex
// variable with -10i u (complex driver) gives each value + 10i once. Both are compared with
// the uncoupled run on the same mesh, so they agree to the passes' tolerance (ERRLIM 1e-5).
TEST_F(VarnokeTest, TheCoupledRectangleGivesItsValuesShiftedByTenI) {
  const std::string example =
      replaced(read_file(std::string(EXAMPLES_DIR "/eigen_rectangle.pde")), "NGRID = 20", "NGRID = 8");
  std::ofstream(dir + "/plainr.pde") << example;
  std::string out = run("-S plainr");
  ASSERT_EQ(code, 0) << out;
  const std::vector<std::complex<double>> plain = eigenvalue_list(read_file(dir + "/plainr_output/plainr_eigen.txt"));
  ASSERT_EQ(plain.size(), 10u);
  std::string pair = replaced(example, "VARIABLES\n  u\n", "VARIABLES\n  u\n  v\n");
  pair = replaced(pair, "  u: div(grad(u)) + lambda*u = 0\n",
                  "  u: div(grad(u)) + 10*v + lambda*u = 0\n  v: div(grad(v)) - 10*u + lambda*v = 0\n");
  pair = replaced(pair, "VALUE(u) = 0", "VALUE(u) = 0 VALUE(v) = 0");
  pair = replaced(pair, "NATURAL(u) = 0", "NATURAL(u) = 0 NATURAL(v) = 0");
  std::ofstream(dir + "/pairr.pde") << pair;
  std::string one = replaced(example, "VARIABLES\n  u\n", "VARIABLES\n  u = COMPLEX(ur, ui)\n");
  one = replaced(one, "div(grad(u)) + lambda*u", "div(grad(u)) - COMPLEX(0, 10)*u + lambda*u");
  one = replaced(one, "VALUE(u) = 0", "VALUE(ur) = 0 VALUE(ui) = 0");
  one = replaced(one, "NATURAL(u) = 0", "NATURAL(ur) = 0 NATURAL(ui) = 0");
  one = replaced(one, "TABLE(u)", "TABLE(ur)");
  std::ofstream(dir + "/oner.pde") << one;
  for (const char* name : {"pairr", "oner"}) {
    SCOPED_TRACE(name);
    out = run(std::string("-S ") + name);
    ASSERT_EQ(code, 0) << out;
    const std::string file = read_file(dir + "/" + name + "_output/" + name + "_eigen.txt");
    const std::vector<std::complex<double>> values = eigenvalue_list(file);
    ASSERT_EQ(values.size(), 10u) << file;
    EXPECT_NE(file.find("   1: ("), std::string::npos) << file;
    for (size_t k = 0; k < 10; ++k) {
      const bool coupled = std::string(name) == "pairr";
      const std::complex<double> exact(plain[coupled ? k / 2 : k].real(), coupled && k % 2 == 1 ? -10.0 : 10.0);
      EXPECT_LT(std::abs(values[k] - exact), 1e-5 * std::abs(exact)) << k + 1 << "\n" << file;
    }
  }
}

// The rectangle's shapes on a quadratic mesh, without RENORMALIZE: a second script reads the
// ten modes back on the same mesh and integrates their products, which gives v_i^T M v_j
// exactly (the rule is exact for products of quadratics): the identity to 1e-8. The
// degenerate pair (modes 4 and 5) spans the exact pair: the projections of
// sin(7 pi x / 4) sin(pi y) and sin(pi x / 4) sin(2 pi y) onto it keep 0.999 of their norm.
TEST_F(VarnokeTest, TheRectangleShapesAreMassOrthonormalAndTheDegeneratePairSpansTheExactOne) {
  std::string script = replaced(read_file(std::string(EXAMPLES_DIR "/eigen_rectangle.pde")), "NGRID = 20", "NGRID = 8");
  std::ofstream(dir + "/shapes.pde") << replaced(script, "ORDER = 3", "ORDER = 2");
  std::string out = run("-S shapes");
  ASSERT_EQ(code, 0) << out;
  std::ostringstream back;
  back << "TITLE 'back'\nSELECT ORDER = 2\nVARIABLES z\nDEFINITIONS\n";
  for (int k = 1; k <= 10; ++k)
    back << (k == 1 ? " TRANSFERMESH('" : " TRANSFER('") << "shapes_output/shapes_mode" << k << "_restart.xfr', w" << k
         << ")\n";
  back << "EQUATIONS z: div(grad(z)) = 0\nBOUNDARIES\n REGION 1 START(0,0) VALUE(z) = 0 LINE TO (2,0) TO (2,1) TO (0,1) "
          "TO CLOSE\nPLOTS\n";
  for (int i = 1; i <= 10; ++i)
    for (int j = i; j <= 10; ++j) back << " TABLE(INTEGRAL(w" << i << "*w" << j << ")) POINTS=2\n";
  for (const char* f : {"sin(7*pi*x/4)*sin(pi*y)", "sin(pi*x/4)*sin(2*pi*y)"})
    back << " TABLE((INTEGRAL(w4*" << f << ")^2 + INTEGRAL(w5*" << f << ")^2) / INTEGRAL((" << f << ")^2)) POINTS=2\n";
  back << "END\n";
  std::ofstream(dir + "/back.pde") << back.str();
  out = run("-S back");
  ASSERT_EQ(code, 0) << out;
  int table = 0;
  auto next = [&]() {
    char file[64];
    std::snprintf(file, sizeof file, "/back_output/back_%02d.tbl", ++table);
    const TableFile t = TableFile::read(read_file(dir + file));
    EXPECT_EQ(t.data.size(), 4u) << file;
    return t.data.empty() ? std::nan("") : t.data[0];
  };
  for (int i = 1; i <= 10; ++i)
    for (int j = i; j <= 10; ++j) EXPECT_NEAR(next(), i == j ? 1 : 0, 1e-8) << i << ", " << j;
  for (int f = 0; f < 2; ++f) EXPECT_GE(next(), 0.999) << f;
}
