// Tests of the parse stage through a job run: the run header and START line, the script echo,
// the stage-dependent controls the script defines, the seed of the job's random table, the
// next state it chooses (batch, -P, parsed), the worker ceiling, coordinate aliases, the
// presets and the errors of an unopenable or broken script.
#include "job/Control.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "job/Config.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "domain/DomainRecords.h"
#include "math/RANTABLE.h"
#include "support/JobRun.h"

namespace {

std::atomic<int> grids{0};
int counting_gridgen(PDEData*) {
  ++grids;
  return PDEGridded;
}

// A grid stage that writes the solver's option lines as the run stage does before a solve.
int options_gridgen(PDEData* p) {
  p->working_order = Control::order_selection(p);
  Control::log_options(p);
  return PDEGridded;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ControlParseTest : public JobRun {
protected:
  void SetUp() override {
    JobRun::SetUp();
    grids = 0;
    stages.gridgen = counting_gridgen;
    saved_config = config();
  }
  void TearDown() override { config() = saved_config; }
  void write_script(const std::string& text) { std::ofstream(script) << text; }
  // One run of the job; the problem record stays with the thread for the checks.
  std::unique_ptr<PDEThread> run(int32_t threads = 0) {
    clear_front_end_calls();
    auto thread = make();
    if (threads) config().threads = threads;
    thread->run_command(0);
    drain_until_idle(1);
    EXPECT_NE(thread->problem, nullptr);
    return thread;
  }
  Config saved_config;
};

constexpr const char* plain_script =
    "TITLE 'plain'\nVARIABLES u\nDEFINITIONS k = 1\nEQUATIONS u: div(k*grad(u)) = 0\nBOUNDARIES\nEND\n";

TEST_F(ControlParseTest, APlainScriptIsStampedEchoedAndParsed) {
  write_script(plain_script);
  auto thread = run(32);
  PDEData& pde = *thread->problem;
  EXPECT_TRUE(std::regex_match(pde.header.c_str(),
                               std::regex(R"(job\.pde  \d\d:\d\d:\d\d \d{1,2}/\d{1,2}/\d\d)")))
      << pde.header.c_str();
  EXPECT_EQ(std::string(pde.header.c_str()).substr(9), pde.run_time_text.c_str());
  for (int p : {pde.errlim_param, pde.xerrlim_param, pde.terrlim_param, pde.order_param,
                pde.regrid_param, pde.cell_limit_param})
    EXPECT_EQ(p, 0);
  EXPECT_EQ(grids.load(), 1) << "parsed: the run goes on";
  EXPECT_EQ(thread->threads, Control::max_threads) << "32 workers are capped in stage 1";
  EXPECT_STREQ(pde.axis_alias[0].c_str(), "X");
  EXPECT_STREQ(pde.axis_alias[3].c_str(), "T");
  close(thread);
  const std::string log = read_file(dir.file("job_log.txt"));
  EXPECT_NE(log.find("\nSTART " + dir.path() + "/job.pde  "), std::string::npos) << log;
  const std::string debug = read_file(dir.file("job_debug.txt"));
  EXPECT_NE(debug.find("    1| TITLE 'plain'\n"), std::string::npos) << debug;
  EXPECT_NE(debug.find("    6| END\n"), std::string::npos) << debug;
}

TEST_F(ControlParseTest, TheStageDependentControlsTheScriptDefines) {
  write_script("VARIABLES u\nDEFINITIONS ERRLIM = 0.01 ORDER = 2 k = 1 CELL_LIMIT = 100\n"
               "EQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\nEND\n");
  auto thread = run();
  const PDEData& pde = *thread->problem;
  EXPECT_GT(pde.errlim_param, 0);
  EXPECT_GT(pde.order_param, 0);
  EXPECT_GT(pde.cell_limit_param, 0);
  EXPECT_NE(pde.errlim_param, pde.order_param);
  EXPECT_EQ(pde.xerrlim_param, 0);
  EXPECT_EQ(pde.terrlim_param, 0);
  EXPECT_EQ(pde.regrid_param, 0);
  close(thread);
}

// The script is read with the problem's evaluator bound: a definition whose value is constant
// gives the path's points, and an implicit curve is traced, while the script is parsed.
TEST_F(ControlParseTest, TheScriptsConstantsAreEvaluatedWhileItIsRead) {
  write_script("VARIABLES u\nDEFINITIONS w = 2 h = w / 4\nEQUATIONS u: div(grad(u)) = 0\n"
               "BOUNDARIES\nREGION 1 START(0,0) LINE TO (w,0) TO (w,h) TO (0,h) TO CLOSE\n"
               "REGION 2 START(5,-1) CURVE((x-4)^2 + y^2 = 2) BY(+y) TO (5,1) LINE TO CLOSE\nEND\n");
  auto thread = run();
  EXPECT_EQ(grids.load(), 1) << "parsed: the run goes on";
  const JointList& joints = *thread->problem->domain->joints;
  EXPECT_EQ(joints.count, 6);
  if (joints.count >= 3) {
    EXPECT_EQ(joints[2].position.x, 2.0);
    EXPECT_EQ(joints[3].position.y, 0.5);
  }
  EXPECT_EQ(thread->problem->domain->edges->count, 6) << "four lines, the curve and its chord";
  close(thread);
}

TEST_F(ControlParseTest, ParseOnlyStopsAfterTheParse) {
  write_script(plain_script);
  options.parse_only = true;
  auto thread = run();
  EXPECT_EQ(grids.load(), 0) << "-P: parsed and done";
  close(thread);
}

// SELECT RANDOM_SEED seeds the job's table right after the parse, with any value, 0 included:
// the table is then that of a fresh one seeded with the value (a table left to the clock
// differs from it).
TEST_F(ControlParseTest, RandomSeedSeedsTheJobsTableWithAnyValue) {
  for (const int seed : {0, 7, 123456}) {
    SCOPED_TRACE(seed);
    write_script("TITLE 'seeded'\nSELECT RANDOM_SEED = " + std::to_string(seed) +
                 "\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\nEND\n");
    options.parse_only = true;
    auto thread = run();
    RANTABLE expected;
    expected.seed(static_cast<uint32_t>(seed));
    EXPECT_EQ(thread->random.ix1, expected.ix1);
    EXPECT_EQ(thread->random.ix2, expected.ix2);
    EXPECT_EQ(thread->random.ix3, expected.ix3);
    for (int k = 0; k < RANTABLE::table_size; ++k) EXPECT_EQ(thread->random.table[k], expected.table[k]) << k;
    close(thread);
  }
}

// Here no program makes member jobs: the member is reported as not started, the batch goes on
// to its end and the job returns to idle after "Batch Done.".
TEST_F(ControlParseTest, ABatchScriptGoesToTheBatchStateEvenWithParseOnly) {
  write_script("BATCH 'job'\nEND\n");
  options.parse_only = true;
  auto batch = make();
  batch->run_command(0);
  drain_until_idle(1);
  EXPECT_EQ(grids.load(), 0);
  EXPECT_EQ(batch->has_batch, 1);
  EXPECT_TRUE(batch->batch_list.empty());
  close(batch);
  EXPECT_NE(read_file(dir.file("job_log.txt")).find("| Batch member not started: " + dir.file("job.pde") + "\n"),
            std::string::npos);
  const std::string debug = read_file(dir.file("job_debug.txt"));
  const std::string member = dir.file("job.pde") + "\n";
  EXPECT_NE(debug.find("Batch_Run " + member + "Batch member not started: " + member + "AFTER Batch_Run " + member),
            std::string::npos)
      << debug;
}

TEST_F(ControlParseTest, PresetsBeforeTheScript) {
  write_script(plain_script);
  config().threads = 0;
  config().auto_load_mesh = 1;
  auto thread = run();
  const PDEData& pde = *thread->problem;
  EXPECT_EQ(thread->threads, 1) << "a thread count below 1 is raised to 1";
  EXPECT_EQ(pde.AUTOTRANSFER, 1);
  EXPECT_EQ(pde.DOMULMUL, 1);
  EXPECT_EQ(pde.DODIVDIV, 0);
  EXPECT_EQ(pde.DIGITS, 8);
  EXPECT_EQ(pde.feature_plot, 255);
  EXPECT_EQ(pde.GROW2D, 0.0);
  EXPECT_EQ(pde.CONTOURS, 32);
  EXPECT_EQ(pde.LOGLIMIT, 15);
  EXPECT_EQ(pde.palette, 1) << "thermal colours";
  EXPECT_EQ(pde.AUTOMESH, 1);
  close(thread);
  options.no_mesh_file = true;
  auto again = run();
  EXPECT_EQ(again->problem->AUTOMESH, 0) << "-N: no initial mesh file";
  close(again);
}

TEST_F(ControlParseTest, AnUnopenableScriptWarnsAndCloses) {
  unlink(script.c_str());
  auto thread = make();
  thread->run_command(0);
  drain_until([&] { return closed_job().load() == thread.get(); });
  EXPECT_EQ(dialog_texts(), std::vector<std::string>{"warning ERROR: Can't Open File: " + script});
  EXPECT_EQ(thread->problem, nullptr);
  thread.reset();
}

TEST_F(ControlParseTest, AnUnopenableScriptOfAQuietJobClosesSilently) {
  unlink(script.c_str());
  options.quiet = true;
  auto thread = make();
  thread->run_command(0);
  drain_until([&] { return closed_job().load() == thread.get(); });
  EXPECT_TRUE(dialog_texts().empty());
  thread.reset();
}

TEST_F(ControlParseTest, AGrammarErrorReturnsToIdleWithItsPosition) {
  write_script("VARIABLES u\nEQUATIONS u: div(grad(u)) = = 0\nEND\n");
  auto thread = run();
  EXPECT_EQ(grids.load(), 0);
  bool marked = false;
  for (const std::string& call : front_end_calls())
    if (call.rfind("catch_parserror |Line 2 Col 29: ", 0) == 0) marked = true;
  EXPECT_TRUE(marked) << "the editor marks the line and column";
  EXPECT_EQ(thread->state.load(), PDEIdle);
  close(thread);
}

// A script with nothing in it but blanks says so instead of a grammar error at line 0.
TEST_F(ControlParseTest, AnEmptyScriptSaysItIsEmpty) {
  for (const char* text : {"", "\n  \n\t\n"}) {
    SCOPED_TRACE(text);
    write_script(text);
    auto thread = run();
    EXPECT_EQ(grids.load(), 0);
    const std::vector<std::string> calls = front_end_calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "catch_parserror |The script file is empty.\n"), 1);
    EXPECT_NE(read_file(thread->log_path.c_str()).find("| The script file is empty.\n"), std::string::npos);
    close(thread);
  }
}

// The option lines of a solve: the worker count, the order's name, each variable's order (or
// "No Variables!"), the time-stepping preference of a time-dependent problem and the direct
// solver.
TEST_F(ControlParseTest, TheOptionLinesOfASolve) {
  const struct {
    const char* script;
    const char* debug;
    const char* line;
  } cases[] = {
      {"VARIABLES u v(ORDER=1)\nEQUATIONS u: div(grad(u)) = 0 v: div(grad(v)) = 0\n"
       "BOUNDARIES\nEND\n",
       "LOG Threads=4 Order=2 Speed=1 Stability=0\n", "|  4 Threads  Quadratic (2,1)  \n"},
      {"TITLE 'empty'\nBOUNDARIES\nEND\n", "LOG Threads=4 Order=2 Speed=1 Stability=0\n",
       "|  4 Threads  Quadratic No Variables! \n"},
      {"VARIABLES u\nSELECT PREFER_STABILITY DIRECT\nEQUATIONS u: dt(u) = div(grad(u))\n"
       "BOUNDARIES\nTIME 0 TO 1\nEND\n",
       "LOG Threads=4 Order=2 Speed=0 Stability=1\n",
       "|  4 Threads  Quadratic (2)  stability  Direct MKL\n"},
      {"VARIABLES u\nSELECT MKL=OFF DIRECT\nEQUATIONS u: dt(u) = div(grad(u))\nBOUNDARIES\n"
       "TIME 0 TO 1\nEND\n",
       "LOG Threads=4 Order=2 Speed=1 Stability=0\n", "|  4 Threads  Quadratic (2)  speed  Direct \n"},
  };
  stages.gridgen = options_gridgen;
  config().default_order = 2;  // the fixture restores the preferences
  for (const auto& c : cases) {
    write_script(c.script);
    auto thread = run(4);
    close(thread);
    const std::string debug = read_file(dir.file("job_debug.txt"));
    EXPECT_NE(debug.find(c.debug), std::string::npos) << c.script << debug;
    const std::string log = read_file(dir.file("job_log.txt"));
    EXPECT_NE(log.find(c.line), std::string::npos) << c.script << log;
  }
}

}  // namespace
