// Tests of the problem record: its values after construction, the poll point (each interrupt
// word's answer and acknowledgement, pauses), the largest-error record, debug flags, named
// fonts, the plot-group header, table-range errors, the iteration-count line and the release
// of a record whose parse failed.
#include "problem/PDEData.h"

#include <gtest/gtest.h>

#include <cmath>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/RTException.h"
#include "dense/DColMatrix.h"
#include "expr/Tree.h"
#include "problem/Table.h"
#include "base/GlobalData.h"
#include "support/DialogRecord.h"
#include "support/Raised.h"
#include "support/TestEvaluator.h"
#include "text/BFile.h"
#include "text/TextFile.h"
#include "support/LogCapture.h"
#include "support/ScriptRun.h"
#include "solve/MasterMatrix.h"
#include "sparse/SparseMatrix.h"

namespace {

TEST(PDEData, TickAnswersTheInterruptWord) {
  struct Case {
    int word;
    int category;  // 0: returns
    const char* message;
    int after;
  };
  const Case cases[] = {{0, 0, nullptr, 0},
                        {2, stop_exec, "TEST_STOP INTERRUPT", 0},
                        {3, stop_close, nullptr, 5},
                        {4, stop_now, nullptr, 5},
                        {5, 0, nullptr, 5}};
  LogCapture log;
  for (const Case& c : cases) {
    PDEData pde;
    pde.interrupt_word = c.word;
    int category = 0;
    std::string message;
    try {
      pde.tick();
    } catch (const RTException& e) {
      category = e.category();
      message = e.message() ? e.message() : "";
    }
    EXPECT_EQ(category, c.category) << c.word;
    if (c.message) {
      EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(pde.interrupt_word.load(), c.after) << c.word;
    EXPECT_EQ(pde.ticks, 1);
  }
}

TEST(PDEData, PauseWaitsUntilTheWordChanges) {
  PDEData pde;
  pde.interrupt_word = 1;
  std::thread resume([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pde.interrupt_word = 0;
  });
  const auto start = std::chrono::steady_clock::now();
  pde.tick();
  resume.join();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(pde.interrupt_word.load(), 0);
}

// A poll that ends a pause with a request: a stop test is acted on at once, a close at the
// next poll.
TEST(PDEData, RequestsThatEndAPause) {
  struct Case {
    int request;
    std::string first;   // what the poll that waited raises
    std::string second;  // what the next poll raises
    int after;
  };
  const Case cases[] = {{2, "TEST_STOP INTERRUPT", "", 0},
                        {3, "", "category 101: ", 5},
                        {4, "", "category 108: ", 5}};
  for (const Case& c : cases) {
    PDEData pde;
    pde.interrupt_word = 1;
    std::thread request([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      pde.interrupt_word = c.request;
    });
    EXPECT_EQ(raised([&] { pde.test_interrupt(0); }), c.first) << c.request;
    request.join();
    EXPECT_EQ(raised([&] { pde.test_interrupt(0); }), c.second) << c.request;
    EXPECT_EQ(pde.interrupt_word.load(), c.after) << c.request;
  }
}

// Eight workers poll one word at once: exactly one of them consumes the stop test.
TEST(PDEData, OneStopTestAmongManyPollers) {
  PDEData pde;
  std::atomic<int> stops{0};
  pde.interrupt_word = 2;
  std::vector<std::thread> team;
  for (int i = 0; i < 8; ++i)
    team.emplace_back([&pde, &stops, i] {
      try {
        pde.test_interrupt(i);
      } catch (const RTException& e) {
        if (e.category() == stop_exec) ++stops;
      }
    });
  for (std::thread& t : team) t.join();
  EXPECT_EQ(stops.load(), 1);
  EXPECT_EQ(pde.interrupt_word.load(), 0);
}

TEST(PDEData, ValuesAfterConstruction) {
  DColMatrix::set_min_thread_length(7);
  PDEData pde;
  EXPECT_EQ(pde.DIGITS, 8);
  EXPECT_EQ(pde.max_time_error.tag, 'x');
  EXPECT_EQ(pde.max_space_error.tag, 'x');
  EXPECT_EQ(pde.max_time_error.error, 0);
  EXPECT_EQ(pde.max_space_error.error, 0);
  ASSERT_EQ(pde.coordinate_labels.length(), 10);
  const char* labels[11] = {"", "X", "Y", "Z", "", "", "T", "", "", "", ""};
  for (int i = 1; i <= 10; ++i) EXPECT_STREQ(pde.coordinate_labels[i].c_str(), labels[i]) << i;
  EXPECT_EQ(DColMatrix::min_thread_length(), 100);
  EXPECT_EQ(pde.solver_codes[0], 7);
  EXPECT_EQ(pde.solver_codes[1], 7);
  EXPECT_EQ(pde.feature_plot, 255);
  EXPECT_EQ(pde.table_error, 0);
}

TEST(PDEData, LargestErrorIsStrictlyGreater) {
  MaxErrRecord r;
  std::string log;
  raised([&] { EXPECT_EQ(r.update('c', 3, 4, 1, -0.5), 1); }, &log);
  EXPECT_EQ(log, "-- reset Maxerr=0.5 c 3 4\n");
  EXPECT_EQ(r.update('n', 9, 9, 0, 0.5), 0);
  EXPECT_EQ(r.tag, 'c');
  EXPECT_EQ(r.first, 3);
  EXPECT_EQ(r.second, 4);
  EXPECT_EQ(r.update('n', 9, 8, 0, 0.75), 1);
  EXPECT_EQ(r.tag, 'n');
  EXPECT_EQ(r.error, 0.75);
}

TEST(PDEData, DebugFlagLastMatchWins) {
  PDEData pde;
  EXPECT_EQ(pde.getdbflag("grid"), 0);
  struct Entry {
    const char* name;
    int cycle, value;
  };
  const Entry entries[] = {{"GRID", 0, 1}, {"grid", 0, 2}, {"GRID", 3, 5}, {"GRID", 4, 9}, {"MESH", 0, 7}};
  for (const Entry& e : entries) {
    pde.dbflag_names.push_text(e.name);
    const int n = pde.dbflag_values.length + 1;
    pde.dbflag_values.resize(n, n);
    pde.dbflag_values.keys[n] = e.cycle;
    pde.dbflag_values.values[n] = e.value;
  }
  pde.cycle = 3;
  EXPECT_EQ(pde.getdbflag("Grid"), 5);
  pde.cycle = 1;
  EXPECT_EQ(pde.getdbflag("grid"), 2);
  EXPECT_EQ(pde.getdbflag("mesh"), 7);
  EXPECT_EQ(pde.getdbflag("none"), 0);
}

TEST(PDEData, NamedFonts) {
  struct Case {
    const char* name;
    int font;
  };
  const Case cases[] = {{"COURIER", 2}, {"times", 1}, {"Arial", 0}, {"Helvetica", 5}, {"helvetica", 5},
                        {"Courier New", 5}};
  for (const Case& c : cases) {
    PDEData pde;
    pde.font_family = 5;
    pde.namedfont(c.name);
    EXPECT_EQ(pde.font_family, c.font) << c.name;
  }
}

TEST(PDEData, PlotGroupHeaderRecord) {
  for (bool swap : {false, true}) {
    PDEData pde;
    BFile out;
    out.create_memory(64);
    out.set_swap(swap);
    pde.plot_stream = &out;
    pde.rms_error = 0.25;
    pde.time = 2.5;
    pde.cycle = 6;
    pde.elapsed_ms = 1234;
    pde.stage = 3;
    pde.grid = 4;
    pde.put_group(9);
    ASSERT_EQ(out.memory_length(), 40);
    BFile in;
    in.open_memory(out.memory_bytes(), out.memory_length());
    in.set_swap(swap);
    EXPECT_EQ(in.read_int(), 0);
    EXPECT_EQ(in.read_int(), 0);
    EXPECT_EQ(in.read_double(), 0.25);
    EXPECT_EQ(in.read_double(), 2.5);
    EXPECT_EQ(in.read_int(), 6);
    EXPECT_EQ(in.read_int(), 1234);
    EXPECT_EQ(in.read_ushort(), 0) << "no stages: stage 0";
    EXPECT_EQ(in.read_ushort(), 4);
    EXPECT_EQ(in.read_ushort(), 9);
    EXPECT_EQ(in.read_ushort(), 0);
    if (swap) {
      EXPECT_EQ(out.memory_bytes()[3], 0);
    }
  }
  PDEData staged;
  BFile out;
  out.create_memory(64);
  staged.plot_stream = &out;
  staged.stage_count = 2;
  staged.stage = 3;
  staged.put_group(1);
  BFile in;
  in.open_memory(out.memory_bytes(), out.memory_length());
  for (int i = 0; i < 2; ++i) in.read_int();
  for (int i = 0; i < 2; ++i) in.read_double();
  for (int i = 0; i < 2; ++i) in.read_int();
  EXPECT_EQ(in.read_ushort(), 3);
}

TEST(PDEData, GroupEquation) {
  PDEData pde;
  EXPECT_EQ(pde.group_equation(2), 0);
  pde.group_variables.resize(2, 2);
  pde.group_equations.resize(2, 2);
  pde.group_variables[1] = 4;
  pde.group_variables[2] = 2;
  pde.group_equations[1] = 7;
  pde.group_equations[2] = 8;
  EXPECT_EQ(pde.group_equation(2), 8);
  EXPECT_EQ(pde.group_equation(4), 7);
  EXPECT_EQ(pde.group_equation(3), 0);
}

// The three point forms, reported once, cleared before the raise; a tree without a source
// becomes an execution error.
TEST(PDEData, TableRangeErrors) {
  struct Case {
    int dimensions;
    const char* point;
  };
  const Case cases[] = {{1, "Point (1.5) is outside defined table range."},
                        {2, "Point (1.5,-2) is outside defined table range."},
                        {3, "Point (1.5,-2,3) is outside defined table range."}};
  for (const Case& c : cases) {
    PDEData pde;
    Table table;
    table.dimensions = static_cast<int16_t>(c.dimensions);
    table.file_name.assign_text("t.tbl");
    EXPECT_EQ(pde.check_table_error(), 0);
    std::thread worker([&] { pde.set_table_error(c.dimensions, 1.5, -2, 3, &table, nullptr); });
    worker.join();
    std::string log;
    const std::string message = raised([&] { pde.check_table_error(); }, &log);
    const std::string expected = std::string("Bad TABLE reference \nin file t.tbl\n\n") + c.point + "\n";
    EXPECT_NE(message.find(expected), std::string::npos) << message;
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(pde.table_error, 0);
    EXPECT_EQ(pde.check_table_error(), 0);
  }
  PDEData pde;
  Table table;
  table.dimensions = 1;
  pde.set_table_error(1, 1, 0, 0, &table, nullptr);
  pde.clear_table_error();
  EXPECT_EQ(pde.check_table_error(), 0);
  EXPECT_EQ(pde.error_table, &table) << "the table stays";
}

// Row 0 appends the two rows; a refresh writes only when the wall time advanced, and the
// poll point refreshes once the rows are shown.
TEST(PDEData, StatusTimes) {
  side_panel_rows().clear();
  PDEData pde;
  pde.start_wall_ms = GlobalData::clock_ms() - 65000;
  pde.tick();
  EXPECT_TRUE(side_panel_rows().empty()) << "no rows before they are shown";
  pde.status_times(0, 0);
  ASSERT_EQ(side_panel_rows().size(), 2u);
  EXPECT_EQ(pde.elapsed_row.load(), 1);
  EXPECT_EQ(side_panel_rows()[0].first, "Elapsed Time");
  EXPECT_EQ(side_panel_rows()[0].second, "    1:05");
  EXPECT_EQ(side_panel_rows()[1].first, "CPU Time");
  EXPECT_GE(pde.elapsed_ms.load(), 65000);
  side_panel_rows()[0].second = "old";
  pde.elapsed_ms = 1 << 30;
  pde.tick();
  EXPECT_EQ(side_panel_rows()[0].second, "old") << "the wall time did not advance";
  pde.elapsed_ms = 0;
  pde.tick();
  EXPECT_EQ(side_panel_rows()[0].first, "Elapsed Time") << "a refresh keeps the label";
  EXPECT_EQ(side_panel_rows()[0].second, "    1:05");
  EXPECT_EQ(side_panel_rows().size(), 2u);
  PDEData console;
  console.console = true;
  console.status_times(0, 0);
  EXPECT_EQ(side_panel_rows().size(), 2u) << "the console shows no side panel";
}

TEST(PDEData, GridStepLine) {
  PDEData pde;
  std::vector<std::string> lines;
  pde.job_log = [&](const char* text) { lines.emplace_back(text); };
  pde.job_memory_kib = [] { return int64_t{2048}; };
  pde.grid = 3;
  pde.rms_error = 0.00125;
  pde.max_error = 0.5;
  pde.log_gridstep();
  EXPECT_EQ(lines, std::vector<std::string>{
                       "GRID 3 Nodes=0 Cells=0 DOF=0 RMS ERR= 0.00125 MAX ERR= 0.5 MEM(KiB)=2048\n"});
  pde.console = true;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 50; ++i) pde.log_gridstep();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(50, '.') + "\n(50)");
}

}  // namespace

namespace {

// Reported values carry the job's significant digits, both parts of a complex value too.
TEST(PDEData, FormatValueUsesTheJobsDigits) {
  struct Case {
    int digits;
    double value;
    const char* text;
  };
  // The width is the number writer's: it counts the decimal point among the characters.
  const Case cases[] = {{8, 2.5, " 2.500000"}, {12, -1.0 / 3, "-0.3333333333"}};
  for (const Case& c : cases) {
    PDEData pde;
    pde.DIGITS = c.digits;
    TestEvaluator eval(&pde);
    Tree value(c.value);
    BString out("old text");
    pde.format_value(out, &value, eval);
    EXPECT_STREQ(out.c_str(), c.text) << c.value;
  }
  // A complex value as (real,imaginary), each part with the job's digits.
  PDEData pde;
  pde.DIGITS = 8;
  TestEvaluator eval(&pde);
  Tree* complex_value = Tree::make(treeop::complexval);
  complex_value->left = Tree::make(1.0);
  complex_value->right = Tree::make(std::sqrt(3.0));
  complex_value->valclass = Tree::Complex;
  BString out;
  pde.format_value(out, complex_value, eval);
  EXPECT_STREQ(out.c_str(), "(1,1.7320508)");
  Free_Tree(&complex_value);
}

}  // namespace

namespace {

// The counts of each recorded solve phase follow the name of the master matrix's solver
// matrix; empty phases are skipped, and nothing at all is written without a phase.
TEST(PDEData, IterationCountsAppendToTheLogLine) {
  PDEData pde;
  LogCapture log(true);
  pde.log_cg_counts();
  EXPECT_EQ(log.text(), "");
  NVector first, empty, last;
  for (int n : {12, 7, 30}) first.push(n);
  last.push(3);
  pde.cg_counts.push(first);
  pde.cg_counts.push(empty);
  pde.cg_counts.push(last);
  pde.log_cg_counts();
  EXPECT_EQ(log.text(), " =(12,7,30)(3)");
  MasterMatrix master;
  SparseMatrix matrix(2, 2);
  master.solver.set_matrix(matrix, "Tmx");
  pde.master = &master;
  pde.log_cg_counts();
  EXPECT_EQ(log.text(), " =(12,7,30)(3) Tmx=(12,7,30)(3)");
  pde.master = nullptr;
}

// A record whose script was refused half way (groups, variables and parameters made, no
// mesh) and one whose script was accepted are both released whole; the sanitizer build
// checks that nothing leaks or is freed twice.
TEST(PDEData, RecordsOfFailedAndAcceptedParsesAreReleased) {
  const char* scripts[] = {
      "VARIABLES u v\nDEFINITIONS k = 2\nEQUATIONS u: div(grad(u)) = k THEN v: v = u = 0\n",
      "VARIABLES u v\nDEFINITIONS k = 2\nEQUATIONS u: div(grad(u)) = k THEN v: v = u\n"
      "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO CLOSE\nEND\n",
  };
  for (const char* text : scripts) {
    auto run = std::make_unique<ScriptRun>();
    run->run(text);
    EXPECT_EQ(run->problem.groups.count, 2) << text;
    run.reset();
  }
}

}  // namespace
