// The time-step and eigenvalue status tables: their lines in order, the labels chosen by the
// error records, the cell limit and the failed solve; the step's values changed in place, a
// retried step's length and its retry line; the "Mode" line of the mode solves; nothing in the
// console program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eval/BorrowedEvaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/SolveDrivers.h"
#include "solve/TimeSolve.h"
#include "sparse/SparseCG.h"
#include "support/DebugCapture.h"
#include "support/DialogRecord.h"
#include "support/TimeStepSystem.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> labels() {
  std::vector<std::string> out;
  for (const auto& row : side_panel_rows()) out.push_back(row.first);
  return out;
}

int panel = 0;

struct TimeCase {
  int tag, second, cell_limit;
  const char* cells;
  const char* time_label;
};

TEST(TimeStatus, TheTableLinesInOrder) {
  for (const TimeCase& c : {TimeCase{'C', 2, 100000, "Cells", "Max Terr(V2)"},
                            TimeCase{'x', 0, 0, "Cells>Limit", "Max Terr(Vol)"},
                            TimeCase{'s', 0, 100000, "Cells", "Max Terr(Skew)"},
                            TimeCase{'r', 0, 100000, "Cells", "Grow Limit"},
                            TimeCase{'G', 4, 100000, "Cells", "Max Terr(G4)"}}) {
    side_panel_rows() = {{"old", "line"}, {"older", "line"}};
    PDEData p;
    p.side_panel = &panel;
    p.problem_name = "rod";
    p.cycle = 12;
    p.time_new = 0.25;
    p.dt_try = 0.0125;
    p.variable_count = 3;
    p.settings.CELL_LIMIT = c.cell_limit;
    p.rms_error = 0.002;
    p.max_space_error.tag = 'C';
    p.max_space_error.second = 1;
    p.max_space_error.error = 0.004;
    p.rms_time_error = 1.5e-5;
    p.max_time_error.tag = c.tag;
    p.max_time_error.second = c.second;
    p.max_time_error.error = 3.5e-5;
    p.job_memory_kib = [] { return int64_t{4096}; };
    TimeSolve::tr_status(p);
    const std::vector<std::string> expected = {"rod",   "Elapsed Time", "CPU Time", "Cycle",       "Time",
                                               "Dt",    "Nodes",        c.cells,    "DOF",         "Unknowns",
                                               "Mem(KiB)", "RMS Xerr",  "Max Xerr(V1)", "RMS Terr", c.time_label};
    EXPECT_EQ(labels(), expected) << c.time_label;
    const Rows& rows = side_panel_rows();
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows[0].second, "") << "the job's name has an empty value";
    EXPECT_EQ(rows[3].second, "12");
    EXPECT_EQ(rows[4].second, " 0.25");
    EXPECT_EQ(rows[5].second, " 0.0125");
    EXPECT_EQ(rows[10].second, "4096");
    EXPECT_EQ(rows[12].second, " 0.004");
    EXPECT_EQ(rows[14].second, " 3.5e-5");
    EXPECT_EQ(p.tr_rows.cycle, 4);
    EXPECT_EQ(p.tr_rows.max_time, 15);
    EXPECT_EQ(p.elapsed_row.load(), 2);
  }
}

TEST(TimeStatus, StagesFailuresTableErrorsAndTheSetLine) {
  side_panel_rows().clear();
  PDEData p;
  p.side_panel = &panel;
  p.settings.STAGES = 3;
  p.stage = 2;
  p.max_space_error.tag = 'x';  // no located spatial error: no line
  p.max_time_error.tag = 'C';
  p.max_time_error.second = 1;
  p.solve_failed = 1;
  p.solve_status = 3;
  p.table_error = 2;
  p.status_set = 2;
  TimeSolve::tr_status(p);
  const std::vector<std::string> expected = {"",        "Elapsed Time", "CPU Time", "Stage",  "Cycle",
                                             "Time",    "Dt",           "Nodes",    "Cells",  "DOF",
                                             "Unknowns", "Mem(KiB)",    "RMS Xerr", "RMS Terr", "Max Terr(V1)",
                                             cg_status_name(3), "TABLE RANGE Error", "PDE set"};
  EXPECT_EQ(labels(), expected);
  EXPECT_EQ(side_panel_rows()[3].second, "2");
  EXPECT_EQ(side_panel_rows().back().second, "2");
  // The next step's table: the failure is gone, the final set has its own line.
  p.solve_failed = 0;
  p.table_error = 0;
  p.status_set = -1;
  TimeSolve::tr_status(p);
  EXPECT_EQ(side_panel_rows().size(), expected.size() - 2) << "the table is rebuilt, not appended to";
  EXPECT_EQ(side_panel_rows().back().first, "Final set");
  p.status_set = 0;
  TimeSolve::tr_status(p);
  EXPECT_EQ(side_panel_rows().back().first, "Max Terr(V1)") << "no set line while no set is solved";
}

TEST(TimeStatus, AStepChangesOnlyTheValuesOfItsLines) {
  side_panel_rows().clear();
  PDEData p;
  p.side_panel = &panel;
  p.cycle = 1;
  p.time_new = 0.1;
  p.dt_try = 0.1;
  TimeSolve::tr_status(p);
  const std::vector<std::string> before = labels();
  p.cycle = 2;
  p.time_new = 0.3;
  p.dt_try = 0.2;
  TimeSolve::tr_step_rows(p);
  EXPECT_EQ(labels(), before);
  EXPECT_EQ(side_panel_rows()[static_cast<size_t>(p.tr_rows.cycle) - 1].second, "2");
  EXPECT_EQ(side_panel_rows()[static_cast<size_t>(p.tr_rows.time) - 1].second, " 0.3");
  EXPECT_EQ(side_panel_rows()[static_cast<size_t>(p.tr_rows.dt) - 1].second, " 0.2");
  // Before any table there are no lines to change.
  side_panel_rows().clear();
  PDEData fresh;
  fresh.side_panel = &panel;
  TimeSolve::tr_step_rows(fresh);
  EXPECT_TRUE(side_panel_rows().empty());
}

// The text a line shows for a value (the panel's own real-number form).
std::string shown_value(double x) {
  SidePanel::report(&panel, 0, "probe", x, false);
  const std::string text = side_panel_rows().back().second;
  side_panel_rows().pop_back();
  return text;
}

std::string line(int n) { return side_panel_rows()[static_cast<size_t>(n) - 1].second; }

TEST(TimeStatus, ARetryShowsItsLengthAndOneRetryLineUntilTheStepIsAccepted) {
  side_panel_rows().clear();
  PDEData p;
  p.side_panel = &panel;
  p.cycle = 3;
  p.time_now = 0.2;
  p.time_new = 0.3;
  p.dt_try = 0.1;
  TimeSolve::tr_status(p);
  const std::vector<std::string> table = labels();
  // Two retries of the step, each shorter: the values follow, the retry line comes once.
  for (double h : {0.04, 0.01}) {
    p.dt_try = h;
    p.time_new = p.time_now + h;
    TimeSolve::tr_retry_rows(p);
    EXPECT_EQ(line(p.tr_rows.dt), shown_value(h));
    EXPECT_EQ(line(p.tr_rows.time), shown_value(p.time_new));
    EXPECT_EQ(line(p.tr_rows.cycle), "3");
    ASSERT_EQ(side_panel_rows().size(), table.size() + 1);
    EXPECT_EQ(side_panel_rows().back().first, TimeSolve::retry_status_text);
  }
  TimeSolve::tr_retry_done(p);
  EXPECT_EQ(labels(), table);
  EXPECT_EQ(p.tr_rows.retry, 0);
  EXPECT_EQ(line(p.tr_rows.dt), shown_value(0.01)) << "the accepted length stays";
  TimeSolve::tr_retry_done(p);
  EXPECT_EQ(labels(), table) << "an accepted step without a retry removes nothing";
  // The console program has no panel to write.
  PDEData console;
  console.console = true;
  console.side_panel = &panel;
  console.tr_rows = p.tr_rows;
  TimeSolve::tr_retry_rows(console);
  EXPECT_EQ(labels(), table);
}

// Heat in the unit square, u = 0 on the walls and a half sine across it at the start, with
// TERRLIM 1e-4: a first step much longer than 0.01 is too long for it.
struct HeatSquare : TimeStepSystem {
  HeatSquare()
      : TimeStepSystem("SELECT TERRLIM = 1e-4 TORDER = 2\nVARIABLES u\nEQUATIONS u: dt(u) = div(grad(u))\n"
                       "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) VALUE(u)=0 LINE TO CLOSE\n"
                       "TIME 0 TO 0.05\nEND",
                       8, 2) {
    if (!s.error.empty()) return;
    p.terrlim = 1e-4;
    set_field(1, [](double x, double) { return std::sin(1.5 * 3.14159265358979323846 * x); });
  }
};

// A first step far too long for TERRLIM is rejected by the driver's controlled step: after
// the step the "Dt" line shows the length that was taken, not the one first tried, and the
// retry line is gone.
TEST(TimeStatus, AfterARejectedStepTheDtLineShowsTheLengthTaken) {
  HeatSquare t;
  ASSERT_EQ(t.s.error, "");
  PDEData& p = t.p;
  t.start(0, 0.01);
  side_panel_rows().clear();
  p.side_panel = &panel;
  TimeSolve::tr_status(p);
  const std::vector<std::string> table = labels();
  DebugCapture debug;
  int rejected = 0;
  for (int cycle = 1; cycle <= 6 && rejected == 0; ++cycle) {
    const double tried = t.controlled_cycle();
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    EXPECT_EQ(labels(), table);
    EXPECT_EQ(line(p.tr_rows.dt), shown_value(p.dt_try));
    EXPECT_EQ(line(p.tr_rows.time), shown_value(p.time_new));
    if (p.dt_try < tried) {
      ++rejected;
      EXPECT_NE(line(p.tr_rows.dt), shown_value(tried));
    }
  }
  p.side_panel = nullptr;
  EXPECT_EQ(rejected, 1) << "a step is rejected within six cycles";
}

// The start-up steps show on the panel too: a first step far too long is retried shorter,
// the retry line comes while it is retried, and the table after the start-up has none and
// shows the length the run goes on with.
TEST(TimeStatus, StartUpRetriesShowTheirLineAndLength) {
  HeatSquare t;
  ASSERT_EQ(t.s.error, "");
  PDEData& p = t.p;
  t.start(0, 0.05);
  side_panel_rows().clear();
  p.side_panel = &panel;
  TimeSolve::tr_status(p);
  side_panel_appended().clear();
  DebugCapture debug;
  TimeSolve::RunState run;
  BorrowedEvaluator E(-1, *t.s.mesh, p.uset.get(), p.time_now);
  ASSERT_TRUE(TimeSolve::startup(p, run, *E));
  p.side_panel = nullptr;
  const std::vector<std::string> appended = side_panel_appended();
  EXPECT_EQ(std::count(appended.begin(), appended.end(), std::string(TimeSolve::retry_status_text)), 1)
      << "one retry line while the first step is retried";
  const std::vector<std::string> after = labels();
  EXPECT_EQ(std::count(after.begin(), after.end(), std::string(TimeSolve::retry_status_text)), 0)
      << "the table after the start-up has no retry line";
  EXPECT_EQ(after[static_cast<size_t>(p.tr_rows.dt) - 1], "Dt");
  EXPECT_LT(p.dt_try, 0.05);
  EXPECT_EQ(line(p.tr_rows.dt), shown_value(p.dt_try));
}

TEST(EigenStatus, TheTableLinesAndTheModeLine) {
  for (const bool over_limit : {false, true}) {
    side_panel_rows() = {{"old", "line"}};
    PDEData p;
    p.side_panel = &panel;
    p.problem_name = "string";
    p.grid = 2;
    p.settings.CELL_LIMIT = over_limit ? 0 : 100000;
    p.rms_error = 0.001;
    p.max_error = 0.0375;
    Eigensol::eig_status(&p);
    const std::vector<std::string> expected = {"string",  "Elapsed Time", "CPU Time", "Grid",      "Nodes",
                                               over_limit ? "Cells>Limit" : "Cells", "DOF", "Unknowns",
                                               "Mem(KiB)", "RMS Error",    "Max Error"};
    EXPECT_EQ(labels(), expected);
    EXPECT_EQ(side_panel_rows()[3].second, "2");
    EXPECT_EQ(side_panel_rows()[9].second, " 0.001");
    EXPECT_EQ(side_panel_rows()[10].second, " 0.0375");
    // The mode solves: one "Mode" line, appended once and then changed.
    for (int mode = 0; mode <= 3; ++mode) Eigensol::show_mode(p, mode);
    ASSERT_EQ(side_panel_rows().size(), expected.size() + 1);
    EXPECT_EQ(side_panel_rows().back(), (std::pair<std::string, std::string>{"Mode", "3"}));
    // The next pass's table drops the line; the next sweep appends it again.
    Eigensol::eig_status(&p);
    EXPECT_EQ(side_panel_rows().size(), expected.size());
    Eigensol::show_mode(p, 0);
    EXPECT_EQ(side_panel_rows().back(), (std::pair<std::string, std::string>{"Mode", "0"}));
  }
  side_panel_rows().clear();
  PDEData staged;
  staged.side_panel = &panel;
  staged.settings.STAGES = 2;
  staged.table_error = 1;
  Eigensol::eig_status(&staged);
  EXPECT_EQ(labels()[3], "Stage");
  EXPECT_EQ(labels().back(), "TABLE RANGE Error");
}

TEST(StatusTables, TheConsoleAndAJobWithoutAPanelShowNothing) {
  side_panel_rows().clear();
  PDEData console;
  console.console = true;
  console.side_panel = &panel;
  PDEData bare;
  for (PDEData* p : {&console, &bare}) {
    TimeSolve::tr_status(*p);
    TimeSolve::tr_step_rows(*p);
    Eigensol::eig_status(p);
    Eigensol::show_mode(*p, 1);
  }
  Eigensol::eig_status(nullptr);
  EXPECT_TRUE(side_panel_rows().empty());
}

}  // namespace
