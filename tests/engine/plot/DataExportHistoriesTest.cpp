// The HISTORIES block of a transfer file: written whole for a stage history at two points and
// a time history against an expression, read back value for value, kept for a steady staged
// run (stage values, no history times), and absent while nothing was gathered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plot/DoPlot.h"
#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "text/TableToken.h"
#include "problem/Evaluator.h"
#include "problem/Transfer.h"
#include "support/SteadyJob.h"
#include "support/TransferSquare.h"

namespace {

void fill_series(DVector& v, std::initializer_list<double> values) {
  for (double x : values) v.push(x);
}

// The square of the transfer tests with a plot list; histories are added to the problem's
// history list in order.
struct HistoryTransfer : TransferSquare {
  HistoryTransfer() : TransferSquare(1, 1) { pde.plot_list.reset(new PlotList); }
  HistoryPlot& add(char kind) {
    auto* h = new HistoryPlot(kind_history, &pde);
    h->abscissa_kind = kind;
    Plot::push(*pde.plot_list, h);
    pde.histories.push(pde.plot_list->count);
    return *h;
  }
  // The part of the written mesh dump from the HISTORIES line to the borders.
  std::string block(const char* name) {
    const std::string text = write(name, false);
    const size_t from = text.find(" HISTORIES ");
    if (from == std::string::npos) return "";
    const size_t start = text.rfind('\n', from) + 1;
    return text.substr(start, text.find(" BORDERS") - start - 2);
  }
};

// A stage history of two values at two points, and a time history of one value against an
// expression (two gatherings at the times 0.5 and 1).
void fill(HistoryTransfer& job) {
  HistoryPlot& stage = job.add('S');
  stage.exprs.push(nullptr);
  stage.exprs.push(nullptr);
  stage.expr_names.push(BString("u"));
  stage.expr_names.push(BString("flux u"));
  stage.at_points.push(nullptr);
  stage.at_points.push(nullptr);
  stage.at_names.push(BString("(0.5,0.5)"));
  stage.at_names.push(BString("corner's"));
  stage.sequence = 3;
  stage.history_values.Resize(2, 2);
  for (int g = 1; g <= 2; ++g) {
    stage.history_values[g].Resize(2, 2);
    for (int i = 1; i <= 2; ++i)
      for (int s = 1; s <= 3; ++s) stage.history_values[g][i].push(100 * g + 10 * i + s);
  }
  fill_series(stage.abscissa_values, {1, 2, 3});
  HistoryPlot& time = job.add('T');
  time.exprs.push(nullptr);
  time.expr_names.push(BString("w"));
  time.has_versus_expr = 1;
  time.abscissa_label = BString("u*2");
  fill_series(time.abscissa_values, {0.5, -1});
  time.history_start = 0;
  time.history_window = 2;
  time.history_values.Resize(1, 1);
  time.history_values[1].Resize(1, 1);
  fill_series(time.history_values[1][1], {0.25, 0.125});
  job.pde.history_times = {0.5, 1};
}

const char* const written_block =
    " 2 HISTORIES 2\n"
    "  0.5000000000  1.0000000000\n"
    " 2 HISTORY 2 -1e+37 0 0 0 3 0\n"
    "'(0.5,0.5)'\n"
    "\"corner's\"\n"
    "'u'\n"
    " 3\n"
    "  111.00000000  112.00000000  113.00000000\n"
    " 3\n"
    "  121.00000000  122.00000000  123.00000000\n"
    "'flux u'\n"
    " 3\n"
    "  211.00000000  212.00000000  213.00000000\n"
    " 3\n"
    "  221.00000000  222.00000000  223.00000000\n"
    " 1 HISTORY 0 0 2 0 0 0 2\n"
    "'u*2'\n"
    "  0.5000000000 -1.0000000000\n"
    "'w'\n"
    " 2\n"
    "  0.2500000000  0.1250000000\n";

TEST(DataExportHistories, BlockIsWrittenWhole) {
  HistoryTransfer job;
  fill(job);
  EXPECT_EQ(job.block("h.xfr"), written_block);
}

// Reads a transfer text into t: the reading message, "" when the file was read.
std::string load(const std::string& text, Transfer& t) {
  TableToken token;
  token.open_text(text);
  t.token = &token;
  t.file_name = BString("h.xfr");
  std::string result = "header";
  try {
    if (t.check_header()) {
      t.load_transfer();
      result = "";
    }
  } catch (const Transfer::Invalid&) {
    result = t.error_text.c_str();
  }
  t.token = nullptr;
  return result;
}

TEST(DataExportHistories, ReaderTakesEverySeriesBack) {
  HistoryTransfer job;
  fill(job);
  const std::string text = job.write("h.xfr", false);
  Transfer t(&job.pde);
  ASSERT_EQ(load(text, t), "");
  EXPECT_EQ(t.history_times, (std::vector<double>{0.5, 1}));
  ASSERT_EQ(t.histdat.size(), 2u);
  EXPECT_EQ(t.funtext[0], (std::vector<std::string>{"u", "flux u"}));
  EXPECT_EQ(t.attext[0], (std::vector<std::string>{"(0.5,0.5)", "corner's"}));
  EXPECT_EQ(t.histdat[0][1][0], (std::vector<double>{211, 212, 213}));
  EXPECT_EQ(t.histdat[0][0][1], (std::vector<double>{121, 122, 123}));
  EXPECT_EQ(t.history_sequences, (std::vector<int>{3, 0}));
  EXPECT_EQ(t.history_windows[0], (std::vector<double>{-1e37, 0}));
  EXPECT_EQ(t.history_windows[1], (std::vector<double>{0, 2}));
  EXPECT_EQ(t.vstext, (std::vector<std::string>{"", "u*2"}));
  EXPECT_EQ(t.histaxis[1], (std::vector<double>{0.5, -1}));
  EXPECT_EQ(t.funtext[1], (std::vector<std::string>{"w"}));
  EXPECT_EQ(t.histdat[1][0][0], (std::vector<double>{0.25, 0.125}));
  // The mesh and borders after the block are read as before.
  EXPECT_EQ(t.mesh->ncells, 2);
  EXPECT_EQ(t.mesh->borders[1].values[4], 0.125);

  // A damaged block gives a reading message, never a huge allocation.
  struct Damage {
    const char* from;
    const char* to;
    const char* reason;
  };
  const Damage damages[] = {
      {" 1 HISTORY", " 1 HISTORX", "Expected HISTORY"},
      {" 2 HISTORIES 2", " 2 HISTORIES 2147483647", "Count out of range"},
      {" 2 HISTORY 2 ", " 2 HISTORY 99999999 ", "Count out of range"},
      {" 3\n  121.", " 2147483647\n  121.", "Count out of range"},
      {"'w'", "7", "Name Expected"},
  };
  for (const Damage& d : damages) {
    std::string damaged = text;
    damaged.replace(damaged.find(d.from), std::string(d.from).size(), d.to);
    Transfer bad(&job.pde);
    EXPECT_EQ(load(damaged, bad), std::string("Invalid Transfer File\n 'h.xfr':\n ") + d.reason) << d.to;
  }
}

// A steady staged run gathers stage values but no history times: the block is written with
// no times and each series with its stage count. Before any gathering nothing is written.
TEST(DataExportHistories, SteadyStageHistoriesAreKept) {
  HistoryTransfer job;
  HistoryPlot& stage = job.add('S');
  stage.exprs.push(tb::num(2.5));
  stage.expr_names.push(BString("k"));
  EXPECT_EQ(job.block("a.xfr"), "");
  std::unique_ptr<PDEData> slot{&job.pde};  // the evaluator's problem slot (not owning)
  job.pde.handle = &slot;
  Evaluator ev;
  ev.bind(&slot);
  for (int s = 1; s <= 2; ++s) DoPlot::history_point(job.pde, nullptr, ev, 'S', s);
  (void)slot.release();
  job.pde.handle = nullptr;
  EXPECT_EQ(job.block("b.xfr"),
            " 1 HISTORIES 0\n"
            " 1 HISTORY 0 -1e+37 0 0 0 0 0\n"
            "'k'\n"
            " 2\n"
            "  2.5000000000  2.5000000000\n");
}

// Through the real stages: a steady run of two stages gathers one value per stage at each
// point; the run's restart file carries them (no history times) and the reader gets back
// u = stage * x at both points.
class HistoryRestartRun : public SteadyJob {};

TEST_F(HistoryRestartRun, StageValuesOfASteadyRunReachTheRestartFile) {
  options.autotransfer = true;
  ASSERT_TRUE(run("SELECT STAGES = 2 AUTOSTAGE\nVARIABLES u\nDEFINITIONS k = STAGED(1, 2)\n"
                  "EQUATIONS u: div(grad(u)) = 0\n"
                  "BOUNDARIES REGION 1 START(0,0) VALUE(u) = k*x LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
                  "HISTORIES STAGE_HISTORY(u) AT (0.25, 0.5), (0.75, 0.5)\nEND\n"))
      << log();
  EXPECT_EQ(problem().stage, 2);
  const std::string text = TempDir::read_file(dir.file("job_restart.xfr"));
  EXPECT_NE(text.find("\n 1 HISTORIES 0\n 1 HISTORY 2 -1e+37 0 0 0 "), std::string::npos) << text;
  Transfer t(&problem());
  ASSERT_EQ(load(text, t), "");
  ASSERT_EQ(t.histdat.size(), 1u);
  ASSERT_EQ(t.histdat[0].size(), 1u);
  ASSERT_EQ(t.histdat[0][0].size(), 2u);
  const double xs[2] = {0.25, 0.75};
  for (int j = 0; j < 2; ++j) {
    ASSERT_EQ(t.histdat[0][0][static_cast<size_t>(j)].size(), 2u) << j;
    for (int stage = 1; stage <= 2; ++stage)
      EXPECT_NEAR(t.histdat[0][0][static_cast<size_t>(j)][static_cast<size_t>(stage - 1)], stage * xs[j], 1e-9);
  }
  EXPECT_TRUE(t.history_times.empty());
}

}  // namespace
