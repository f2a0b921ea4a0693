// The "Writing:" lines of an export file on the run-status pad: the base name shown under
// the label, both lines gone when the file is done (also when the export raises), the lines
// before them kept; nothing in the console program or without a panel.
#include "plot/ReportedFile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "plot/Plot.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

class QuietPlot : public Plot {
public:
  explicit QuietPlot(PDEData* problem) { Plot_init(kind_table, problem); }
  void do_plot(uint8_t, Evaluator*, Evaluator*) override {}
};

int panel = 0;

TEST(ReportedFile, ShowsTheBaseNameWhileTheFileIsWritten) {
  struct Case {
    const char* file_name;
    const char* shown;
  };
  for (const Case& c : {Case{"out/heat_output/heat_03_7.tbl", "heat_03_7.tbl"}, Case{"/abs/x.vtk", "x.vtk"},
                        Case{"plain.p01", "plain.p01"}}) {
    side_panel_rows() = {{"", "heat"}, {"Cycle", "7"}};
    PDEData problem;
    problem.side_panel = &panel;
    QuietPlot plot(&problem);
    plot.file_name.assign_text(c.file_name);
    {
      const ReportedFile reported(plot);
      EXPECT_EQ(side_panel_rows(), (Rows{{"", "heat"}, {"Cycle", "7"}, {"Writing:", ""}, {c.shown, ""}}));
    }
    EXPECT_EQ(side_panel_rows(), (Rows{{"", "heat"}, {"Cycle", "7"}})) << "the table before them stays";
    EXPECT_EQ(plot.report_filename(), 3) << "the first of the two lines";
  }
}

TEST(ReportedFile, AnExportThatRaisesClearsItsLines) {
  side_panel_rows() = {{"", "heat"}};
  PDEData problem;
  problem.side_panel = &panel;
  QuietPlot plot(&problem);
  plot.file_name.assign_text("heat_01.tbl");
  EXPECT_THROW(
      {
        const ReportedFile reported(plot);
        throw std::runtime_error("evaluation failed");
      },
      std::runtime_error);
  EXPECT_EQ(side_panel_rows(), (Rows{{"", "heat"}}));
}

TEST(ReportedFile, TheConsoleAndAJobWithoutAPanelShowNothing) {
  side_panel_rows() = {{"", "heat"}};
  PDEData console;
  console.console = true;
  console.side_panel = &panel;
  PDEData bare;
  for (PDEData* problem : {&console, &bare}) {
    QuietPlot plot(problem);
    plot.file_name.assign_text("heat_01.tbl");
    EXPECT_EQ(plot.report_filename(), 0);
    {
      const ReportedFile reported(plot);
      EXPECT_EQ(side_panel_rows(), (Rows{{"", "heat"}}));
    }
    EXPECT_EQ(side_panel_rows(), (Rows{{"", "heat"}})) << "nothing cleared either";
  }
}

}  // namespace
