// Tests of the stage end through whole job runs (meshing, analysis and the solve replaced by
// scripted stages): the END STAGE and --DONE-- lines of unstaged and staged runs, a finish
// request in stage 1 of 3, the stop path, the END line of the close, the eigenvalue files,
// the eigenvalue file that cannot be made, and the plot record file's header with the pane
// and record numbers of the plot set-up.
#include "job/Control.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/BString.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "mesh/CompMesh.h"
#include "plot/Plot.h"
#include "plot/PlotList.h"
#include "problem/Table.h"
#include "problem/TableGrid.h"
#include "problem/TableList.h"
#include "numerics/DLinearTable.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "symbolic/Formulas.h"
#include "support/DialogRecord.h"
#include "support/JobRun.h"
#include "support/TempDir.h"

namespace {

std::atomic<int> solves{0};
std::atomic<int> finish_in_stage{0};  // the stage whose solve asks to finish (102), 0 none
std::atomic<int> stop_in_stage{0};    // the stage whose solve is stopped (PDEStop), 0 none

// Two BLOCK tables the solve of stage 1 adds: the first's width fraction is 0.2 * stage
// (re-blocked at each new stage), the second's a constant 0.2 (blocked once); each solve
// records where the step at x = 1 begins in both.
std::atomic<bool> with_tables{false};
std::vector<std::pair<double, double>> step_starts;
Tree* staged_width = nullptr;
Tree* fixed_width = nullptr;

void blocked_tables(PDEData* p) {
  TableList& list = p->formulas->params.tables;
  if (p->stage == 1) {
    staged_width = Tree::make(treeop::mulop);
    staged_width->left = Tree::make(treeop::stageval);
    staged_width->right = Tree::make(0.2);
    fixed_width = Tree::make(0.2);
    for (Tree* width : {staged_width, fixed_width}) {
      Table& t = list.add("steps.tbl");
      t.dimensions = 1;
      t.grid->axes[0].resize(3, 3);
      t.size_data();
      for (int i = 1; i <= 3; ++i) {
        t.grid->axes[0][i] = i - 1;
        t.grid->data1[i] = 10.0 * i;
      }
      t.stage_dependent = width == staged_width;
      t.apply_modifier(Table::blocked, width, nullptr, *p->evaluator);
    }
  }
  step_starts.emplace_back(list.entry(1)->linear->X[2], list.entry(2)->linear->X[2]);
}

// A solve that counts itself, gives eigenvalues 1.5 * mode + stage and may ask to finish.
int scripted_solve(PDEData* p) {
  ++solves;
  if (with_tables.load()) blocked_tables(p);
  for (int m = 1; m < static_cast<int>(p->eigen_real.size()); ++m) p->eigen_real[m] = 1.5 * m + p->stage;
  if (finish_in_stage.load() == p->stage) p->stop_code.store(102);
  if (stop_in_stage.load() == p->stage) return PDEStop;
  return PDESolved;
}

// The eigenvalue storage the grid stage gives an eigenvalue problem.
int scripted_grid(PDEData* p) {
  if (p->settings.MODES > 0) {
    p->eigen_real.assign(p->settings.MODES + 1, 0.0);
    p->eigen_imag.assign(p->settings.MODES + 1, 0.0);
  }
  return PDEGridded;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// Each occurrence of needle in text, by position.
int count_of(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

class ControlStageEndTest : public JobRun {
protected:
  void SetUp() override {
    JobRun::SetUp();
    solves = 0;
    finish_in_stage = 0;
    stop_in_stage = 0;
    stages.gridgen = scripted_grid;
    stages.runjob = scripted_solve;
  }
  // One run of the script; the thread is kept (idle) for the checks.
  std::unique_ptr<PDEThread> run(const std::string& text) {
    std::ofstream(script) << text;
    clear_front_end_calls();
    auto thread = make();
    thread->run_command(0);
    drain_until_idle(1);
    return thread;
  }
  std::string log() const { return read_file(dir.file("job_log.txt")); }
};

constexpr const char* plain = "VARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\nEND\n";

TEST_F(ControlStageEndTest, AnUnstagedRunEndsOnceWithoutStageLines) {
  auto thread = run(plain);
  EXPECT_EQ(solves.load(), 1);
  const std::string text = log();
  EXPECT_EQ(text.find("END STAGE"), std::string::npos) << text;
  EXPECT_EQ(count_of(text, "--DONE-- "), 1) << text;
  close(thread);
  const std::string closed = log();
  EXPECT_NE(closed.find("END job "), std::string::npos) << closed;
  EXPECT_NE(read_file(dir.file("job_debug.txt")).find("END job "), std::string::npos)
      << "the END line goes to the debug file too";
}

TEST_F(ControlStageEndTest, ThreeAutomaticStagesRunInOrderWithOneDone) {
  auto thread = run("VARIABLES u\nSELECT STAGES = 3 AUTOSTAGE\nEQUATIONS u: div(grad(u)) = 0\n"
                    "BOUNDARIES\nEND\n");
  EXPECT_EQ(solves.load(), 3);
  const std::string text = log();
  const size_t s1 = text.find("END STAGE 1\n"), s2 = text.find("END STAGE 2\n"),
               s3 = text.find("END STAGE 3\n"), done = text.find("--DONE-- ");
  ASSERT_NE(s1, std::string::npos) << text;
  EXPECT_LT(s1, s2);
  EXPECT_LT(s2, s3);
  EXPECT_LT(s3, done);
  EXPECT_EQ(count_of(text, "--DONE-- "), 1);
  EXPECT_EQ(thread->problem->stage, 3);
  close(thread);
}

TEST_F(ControlStageEndTest, EachNewStageRedoesOnlyTheStageDependentTables) {
  with_tables = true;
  step_starts.clear();
  auto thread = run("VARIABLES u\nSELECT STAGES = 3 AUTOSTAGE\nEQUATIONS u: div(grad(u)) = 0\n"
                    "BOUNDARIES\nEND\n");
  with_tables = false;
  ASSERT_EQ(step_starts.size(), 3u);
  for (size_t s = 0; s < 3; ++s) {
    // The ramp around x = 1 is 0.2 * stage wide in the first table, 0.2 in the second.
    EXPECT_NEAR(step_starts[s].first, 1 - 0.1 * static_cast<double>(s + 1), 1e-15) << s;
    EXPECT_NEAR(step_starts[s].second, 0.9, 1e-15) << s;
  }
  close(thread);
  Free_Tree(&staged_width);
  Free_Tree(&fixed_width);
}

TEST_F(ControlStageEndTest, AFinishRequestInStageOneOfThreeEndsTheRunThere) {
  finish_in_stage = 1;
  auto thread = run("VARIABLES u\nSELECT STAGES = 3 AUTOSTAGE MODES = 2\n"
                    "EQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\nEND\n");
  EXPECT_EQ(solves.load(), 1);
  const std::string text = log();
  EXPECT_NE(text.find("END STAGE 1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("END STAGE 2"), std::string::npos) << text;
  EXPECT_EQ(count_of(text, "--DONE-- "), 1);
  EXPECT_NE(read_file(dir.file("job_eigen_1.txt")), "") << "the stage's eigenvalue file, as at the end";
  close(thread);
}

TEST_F(ControlStageEndTest, AStoppedSolveLogsTheStopThenEnds) {
  stop_in_stage = 1;
  auto thread = run(plain);
  const std::string text = log();
  const size_t stop = text.find("--STOP--\n"), done = text.find("--DONE-- ");
  ASSERT_NE(stop, std::string::npos) << text;
  EXPECT_LT(stop, done);
  EXPECT_EQ(Control::do_stop(thread->problem.get(), PDEDone), PDEDone) << "a stop after the end";
  close(thread);
}

TEST_F(ControlStageEndTest, TheEigenvalueFileListsEveryMode) {
  auto thread = run("VARIABLES u\nSELECT MODES = 4 DIGITS = 5\n"
                    "EQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\nEND\n");
  const std::vector<std::string> lines = lines_of(read_file(dir.file("job_eigen.txt")));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], thread->problem->header.c_str());
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "EIGENVALUES");
  for (int m = 1; m <= 4; ++m) {
    BString value;
    format_significant(value, 5, false, true, 1.5 * m + 1);
    char expected[64];
    snprintf(expected, sizeof expected, "   %d: %s", m, value.c_str());
    EXPECT_EQ(lines[m + 2], expected);
  }
  close(thread);
}

TEST_F(ControlStageEndTest, AStagedEigenvalueProblemWritesAFilePerStage) {
  auto thread = run("VARIABLES u\nSELECT STAGES = 3 AUTOSTAGE MODES = 1\n"
                    "EQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\nEND\n");
  for (int stage = 1; stage <= 3; ++stage) {
    const std::vector<std::string> lines =
        lines_of(read_file(dir.file("job_eigen_" + std::to_string(stage) + ".txt")));
    ASSERT_EQ(lines.size(), 4u) << stage;
    BString value;
    format_significant(value, 8, false, true, 1.5 + stage);
    EXPECT_EQ(lines[3], std::string("   1: ") + value.c_str()) << "stage " << stage << "'s values";
  }
  EXPECT_EQ(read_file(dir.file("job_eigen.txt")), "") << "no unnumbered file";
  close(thread);
}

// A folder in the place of the eigenvalue file: the file cannot be made, the run stops there
// with the message (no stage end line, no further stage), and no part-written file is left.
TEST_F(ControlStageEndTest, AnEigenvalueFileThatCannotBeMadeStopsTheRun) {
  const struct {
    const char* script;
    const char* blocked;  // the eigenvalue file the run writes first
    int solves;           // solves before the stop
    const char* stage_lines;  // the END STAGE lines before the stop
  } cases[] = {
      {"VARIABLES u\nSELECT MODES = 2\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\nEND\n", "job_eigen.txt", 1, ""},
      {"VARIABLES u\nSELECT STAGES = 3 AUTOSTAGE MODES = 2\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\nEND\n",
       "job_eigen_1.txt", 1, "END STAGE 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    solves = 0;
    dialog_texts().clear();
    const std::string blocked = dir.file(c.blocked);
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
    auto thread = run(c.script);
    const std::string text = log();
    EXPECT_EQ(solves.load(), c.solves);
    EXPECT_EQ(thread->outcome.load(), 1) << "a run-time error: " << text;
    // The job log's line of the message (its own newline shown as the log's two blanks).
    EXPECT_EQ(count_of(text, "| ***** Error: Can't open Eigenvalue File  \n"), 1) << text;
    EXPECT_EQ(count_of(text, "END STAGE"), count_of(c.stage_lines, "END STAGE")) << text;
    if (*c.stage_lines) {
      EXPECT_NE(text.find(c.stage_lines), std::string::npos) << text;
    }
    EXPECT_EQ(count_of(text, "--DONE--"), 0) << text;
    EXPECT_EQ(count_of(text, "--STOP--"), 0) << text;
    ASSERT_EQ(dialog_texts().size(), 1u);
    EXPECT_EQ(dialog_texts()[0].rfind("halt job: ***** Error: Can't open Eigenvalue File\n", 0), 0u)
        << dialog_texts()[0];
    // Only the folder carries an eigenvalue name: no temporary file is left beside it.
    std::vector<std::string> eigen;
    for (const std::string& name : TempDir::names_in(dir.path()))
      if (name.find("eigen") != std::string::npos) eigen.push_back(name);
    EXPECT_EQ(eigen, (std::vector<std::string>{c.blocked}));
    close(thread);
    rmdir(blocked.c_str());
  }
}

// The plot record file: a 16-bit length and bytes per string, 16-bit words after them.
struct Header {
  std::string program, run;
  uint16_t words[5] = {0, 0, 0, 0, 0};
};
Header read_header(const std::string& bytes) {
  Header h;
  size_t at = 0;
  auto word = [&] {
    uint16_t w = 0;
    if (at + 2 <= bytes.size()) memcpy(&w, bytes.data() + at, 2);
    at += 2;
    return w;
  };
  auto text = [&] {
    const uint16_t n = word();
    std::string s = at < bytes.size() ? bytes.substr(at, n) : std::string();
    at += n;
    return s;
  };
  h.program = text();
  h.run = text();
  for (uint16_t& w : h.words) w = word();
  return h;
}

constexpr const char* plotted =
    "VARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\n"
    "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "MONITORS CONTOUR(u) CONTOUR(u+1)\n"
    "PLOTS CONTOUR(u) TABLE(u) CONTOUR(u+2)\nEND\n";

TEST_F(ControlStageEndTest, PlotsGetPanesAndRecordsAndTheFileItsHeader) {
  for (bool hard : {false, true}) {
    std::string text = plotted;
    if (hard) text.insert(text.find("EQUATIONS"), "SELECT HARDMONITOR\n");
    auto thread = run(text);
    ASSERT_TRUE(thread->problem) << log();
    const PDEData& p = *thread->problem;
    ASSERT_TRUE(p.plot_list);
    std::vector<int> panes, records;
    for (const LVector* list : {&p.monitors, &p.plots})
      for (int i = 1; i <= list->length; ++i) {
        const Plot* plot = (*p.plot_list)[(*list)[i]];
        ASSERT_NE(plot, nullptr);
        panes.push_back(plot->pane);
        records.push_back(plot->record_id);
      }
    EXPECT_EQ(panes, (std::vector<int>{1, 2, 3, 4})) << "the TABLE export takes no pane";
    EXPECT_EQ(records, hard ? (std::vector<int>{1, 2, 3, 4}) : (std::vector<int>{0, 0, 1, 2}));
    EXPECT_EQ(p.pane_count, 4);
    EXPECT_EQ(p.exports.length, 1);
    const Header h = read_header(read_file(dir.file("job.pg8")));
    EXPECT_EQ(h.program, "Varnoke 8.00");
    EXPECT_EQ(h.run, p.header.c_str());
    EXPECT_EQ(h.words[0], hard ? 4 : 2) << "hard-copy records";
    EXPECT_EQ(h.words[1], 0) << "modes";
    EXPECT_EQ(h.words[2], 0) << "steady";
    EXPECT_EQ(h.words[3], 0) << "stages";
    EXPECT_EQ(h.words[4], 0);
    std::vector<std::string> attached;
    for (const std::string& call : front_end_calls())
      if (call.rfind("createplotpanel", 0) == 0 || call.rfind("setplot", 0) == 0) attached.push_back(call);
    ASSERT_EQ(attached.size(), 5u);
    EXPECT_EQ(attached[0], "createplotpanel 4 8");
    close(thread);
  }
}

// The desktop's gauge shows "Create Plot Panel" (a count of 100) while the panes are made,
// before the panel is asked for them.
TEST_F(ControlStageEndTest, TheGaugeShowsThePanesBeingMade) {
  int panel = 0;
  stub_side_panel() = &panel;
  side_panel_calls().clear();
  clear_front_end_calls();
  auto thread = run(plotted);
  stub_side_panel() = nullptr;
  ASSERT_TRUE(thread->problem) << log();
  const std::vector<std::string> calls = side_panel_calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "progress 1 Create Plot Panel 200"), calls.end());
  close(thread);
}

TEST_F(ControlStageEndTest, TheCaptionOfAModePlotNamesTheMode) {
  auto thread = run(plain);
  clear_front_end_calls();
  Control::eig_caption(thread->problem.get(), 3, 2, BString("u"));
  Control::eig_caption(thread->problem.get(), 0, 4, BString("v"));
  EXPECT_EQ(front_end_calls(), (std::vector<std::string>{"setcaption 2 u #3", "setcaption 4 v"}));
  close(thread);
}

TEST_F(ControlStageEndTest, APoissonJobRunsThroughTheRealStagesToTheEnd) {
  Basis::init_tables();
  if (!QuadratureTable) Quadrature::build_table();
  stages = JobStages{};
  auto thread = run(std::string("VARIABLES u\nEQUATIONS u: div(grad(u)) + 1 = 0\nBOUNDARIES\n"
                                "REGION 1 START(0,0) VALUE(u) = 0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
                                "PLOTS CONTOUR(u)\nEND\n"));
  const std::string text = log();
  EXPECT_NE(text.find("\nSTART "), std::string::npos) << text;
  const size_t meshed = text.find("Mesh Generation Complete\n");
  const size_t dumped = text.find("Mesh dump written to " + dir.file("job_initialmesh.xfr") + "\n");
  const size_t solved = text.find("GRID 1 Nodes=");
  const size_t done = text.find("--DONE-- ");
  ASSERT_NE(meshed, std::string::npos) << text;
  EXPECT_LT(meshed, dumped) << text;
  ASSERT_NE(solved, std::string::npos) << text;
  EXPECT_LT(dumped, solved) << text;
  EXPECT_LT(solved, done) << text;
  EXPECT_EQ(text.find("***** Error"), std::string::npos) << text;
  EXPECT_GT(thread->problem->mesh->ncells, 0);
  EXPECT_EQ(thread->outcome.load(), 0) << "a normal end";
  // The finished stage closed the plot file with its header and the plot's records.
  const std::string plots = read_file(dir.file("job.pg8"));
  EXPECT_EQ(read_header(plots).program, "Varnoke 8.00") << "the plot file starts with its header";
  EXPECT_GT(plots.size(), 100u);
  close(thread);
}

// The final plots of an eigenvalue problem draw each mode's copy of a plot once, mode by mode,
// and record them in the plot file; the stage then ends as any other.
TEST_F(ControlStageEndTest, TheEigenmodePlotsAreDrawnModeByMode) {
  Basis::init_tables();
  if (!QuadratureTable) Quadrature::build_table();
  stages.gridgen = Control::do_gridgen;
  auto thread = run(std::string("VARIABLES u\nSELECT MODES = 2\nEQUATIONS u: div(grad(u)) + lambda*u = 0\n"
                                "BOUNDARIES\nREGION 1 START(0,0) VALUE(u) = 0 LINE TO (1,0) TO (1,1) TO (0,1) "
                                "TO CLOSE\nPLOTS CONTOUR(u)\nEND\n"));
  const std::string text = log();
  EXPECT_EQ(text.find("***** Error"), std::string::npos) << text;
  EXPECT_NE(text.find("--DONE-- "), std::string::npos) << text;
  EXPECT_EQ(thread->outcome.load(), 0) << text;
  const PDEData& p = *thread->problem;
  ASSERT_EQ(p.plots.length, 2) << "one copy per mode";
  for (int i = 1; i <= 2; ++i) {
    const Plot& plot = *(*p.plot_list)[p.plots[i]];
    EXPECT_EQ(plot.mode, i);
    EXPECT_EQ(plot.sequence, 1) << "drawn once, mode " << i;
    EXPECT_GT(plot.record_id, 0);
  }
  const std::string plots = read_file(dir.file("job.pg8"));
  EXPECT_EQ(read_header(plots).words[0], 3) << "the eigenvalue page and both copies";
  EXPECT_GT(plots.size(), 100u);
  close(thread);
}

}  // namespace
