// Names of plot output files and the opening of print and table files.
#include <gtest/gtest.h>

#include <string>

#include "plot/ContourPlot.h"
#include "plot/SummaryPlot.h"
#include "problem/PDEData.h"
#include "support/Raised.h"
#include "support/TempDir.h"

namespace {

// One row of the naming table. A number_mode of 1 puts the plot's two-digit list number behind the
// extension (".p03"), 2 puts it into the base name ("_03").
struct NameCase {
  const char* what;
  uint8_t time_dependent, eigen;
  int stage_count, stage, mode;  // mode: the plot's own, never the one current
  const char* file_spec;
  const char* ext;
  uint8_t no_series;
  int number_mode;
  const char* want;
};

// The parts follow in the order base, list number, mode, then stage or frame. The frame 7 appears
// in time-dependent rows unless no_series is set, and with more than one stage the stage takes its
// place: stage 3 of 4 gives "_3". A FILE name replaces the base, the list number and the
// extension, so "flux" becomes "flux_7" with no ".p".
const NameCase name_cases[] = {
    {"print file", 1, 0, 0, 1, 0, "", ".p", 0, 1, "out/heat_7.p03"},
    {"table file", 1, 0, 0, 1, 0, "", ".tbl", 0, 2, "out/heat_03_7.tbl"},
    {"bitmap base", 1, 0, 0, 1, 0, "", "", 0, 2, "out/heat_03_7"},
    {"merged print file", 1, 0, 0, 1, 0, "", ".p", 1, 1, "out/heat.p03"},
    {"steady", 0, 0, 0, 1, 0, "", ".tbl", 0, 2, "out/heat_03.tbl"},
    {"eigenmode", 0, 1, 0, 1, 2, "", ".tbl", 0, 2, "out/heat_03_mode2.tbl"},
    {"staged eigenmode", 0, 1, 3, 3, 2, "", ".tbl", 0, 2, "out/heat_03_mode2_stage3.tbl"},
    {"a plot of every mode", 0, 1, 2, 2, 0, "", "", 0, 2, "out/heat_03_mode0_stage2"},
    {"staged", 1, 0, 4, 3, 0, "", ".tbl", 0, 2, "out/heat_03_3.tbl"},
    {"one stage is not a series", 1, 0, 1, 1, 0, "", ".tbl", 0, 2, "out/heat_03_7.tbl"},
    {"FILE relative folder", 0, 0, 0, 1, 0, "res/flux.txt", ".p", 0, 1, "out/res/flux.txt"},
    {"FILE absolute folder", 0, 0, 0, 1, 0, "/tmp/r/flux.txt", ".p", 0, 1, "/tmp/r/flux.txt"},
    {"FILE base only", 1, 0, 0, 1, 0, "flux", ".p", 0, 1, "out/sub/flux_7"},
};

TEST(PlotFiles, FileNamesTable) {
  PDEData problem;
  problem.problem_name = "heat";
  problem.output_folder.assign_text("out/");
  ContourPlot plot(6, &problem);
  plot.list_index = 3;
  // One plot and one problem serve all rows, so every field that a row varies must be set again
  // here; otherwise it would keep the value of the row before.
  for (const NameCase& c : name_cases) {
    problem.time_dependent = c.time_dependent;
    problem.eigenvalue_problem = c.eigen;
    problem.stage_count = c.stage_count;
    problem.stage = c.stage;
    plot.mode = static_cast<uint16_t>(c.mode);
    // No row expects a 4 in its name, so a name built from the current mode instead of the plot's
    // own would show at once.
    problem.current_mode = 4;  // the mode a pass left current
    plot.file_spec.assign_text(c.file_spec);
    // The subfolder of consolidated output goes only where FILE names no folder.
    problem.output_subfolder.assign_text(c.file_spec[0] ? "sub/" : "");
    plot.print_file_name(c.ext, c.no_series, c.number_mode, 7);
    EXPECT_STREQ(plot.file_name.c_str(), c.want) << c.what;
  }
}

TEST(PlotFiles, NumbersAndSummaryModes) {
  PDEData problem;
  problem.problem_name = "p";
  problem.eigenvalue_problem = 1;
  problem.current_mode = 4;
  SummaryPlot summary(11, &problem);
  // Two digits are a minimum, not a limit: 123 is written in full, while 9 becomes 09 below. The
  // summary's name has no mode part, although this is an eigenvalue problem with a current mode.
  summary.list_index = 123;
  summary.print_file_name(".tbl", 0, 2, 1);
  EXPECT_STREQ(summary.file_name.c_str(), "p_123.tbl");
  summary.list_index = 9;
  problem.output_subfolder.assign_text("p_output/");
  summary.print_file_name(".p", 0, 1, 1);
  EXPECT_STREQ(summary.file_name.c_str(), "p_output/p.p09");
}

TEST(PlotFiles, MergedPrintFileAppendsLaterFrames) {
  TempDir dir;
  PDEData problem;
  problem.problem_name = "heat";
  problem.time_dependent = 1;
  problem.output_folder.assign_text((dir.path() + "/").c_str());
  ContourPlot plot(6, &problem);
  plot.list_index = 1;
  // Without merging each frame has its own file. With merging both frames go to heat.p01, where
  // the first starts the file and the second is added behind it.
  for (uint8_t merge : {0, 1}) {
    plot.merge = merge;
    for (int frame = 1; frame <= 2; ++frame) {
      plot.sequence = frame;
      FILE* f = plot.get_print_file(frame);
      ASSERT_TRUE(f);
      fprintf(f, "frame %d\n", frame);
      // Each frame must be closed before the next is opened, as its text reaches the file on
      // closing.
      ASSERT_TRUE(plot.close_text_file());
    }
  }
  EXPECT_EQ(TempDir::read_file(dir.file("heat_1.p01")), "frame 1\n");
  EXPECT_EQ(TempDir::read_file(dir.file("heat_2.p01")), "frame 2\n");
  EXPECT_EQ(TempDir::read_file(dir.file("heat.p01")), "frame 1\nframe 2\n");
}

// A frame stopped half way (the plot drops its output, as an error unwinding past it does)
// leaves the file as the last finished frame left it.
TEST(PlotFiles, UnfinishedFrameLeavesTheLastWholeFile) {
  TempDir dir;
  PDEData problem;
  problem.problem_name = "heat";
  problem.output_folder.assign_text((dir.path() + "/").c_str());
  ContourPlot plot(6, &problem);
  plot.list_index = 1;
  plot.merge = 1;
  // The problem is not time dependent, so all three frames share the name heat_01.tbl. Only frame
  // 1 is closed; frame 3 is opened while frame 2 is still unfinished, and neither may touch the
  // stored text.
  for (int frame = 1; frame <= 3; ++frame) {
    plot.sequence = frame;
    FILE* f = plot.get_table_file(frame);
    ASSERT_TRUE(f);
    fprintf(f, "frame %d\n", frame);
    // The file is read while the frame is still open: it is empty during frame 1 and holds just
    // frame 1 during the later ones.
    EXPECT_EQ(TempDir::read_file(dir.file("heat_01.tbl")), frame == 1 ? "" : "frame 1\n");
    if (frame == 1) {
      ASSERT_TRUE(plot.close_text_file());
    }
  }
  plot.text_output.discard();
  // After the discard there is no output left to complete, so closing reports false.
  EXPECT_FALSE(plot.close_text_file());
  EXPECT_EQ(TempDir::read_file(dir.file("heat_01.tbl")), "frame 1\n");
}

TEST(PlotFiles, UnopenableFileIsReportedAndStopsAQuietRun) {
  PDEData problem;
  problem.problem_name = "heat";
  problem.quiet = true;
  problem.output_folder.assign_text("/nonexistent-folder-of-varnoke/");
  ContourPlot plot(6, &problem);
  plot.list_index = 2;
  std::string log;
  // The message must arrive twice: as the text of the raised error and in the log.
  EXPECT_EQ(raised([&] { plot.get_table_file(1); }, &log),
            "Can't open Export FILE /nonexistent-folder-of-varnoke/heat_02.tbl\n");
  EXPECT_NE(log.find("Can't open Export FILE /nonexistent-folder-of-varnoke/heat_02.tbl"),
            std::string::npos);
}

}  // namespace
