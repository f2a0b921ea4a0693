// Footer and integral label texts of a plot page.
#include <gtest/gtest.h>

#include <string>

#include "plot/ContourPlot.h"
#include "plot/ElevationPlot.h"
#include "problem/PDEData.h"
#include "support/DrawTexts.h"
#include "support/PlotSquare.h"
#include "support/TreeBuild.h"

namespace {

TEST(PlotLabels, FooterShowsModeEigenvalueAndStage) {
  PDEData problem;
  // Modes count from 1, so entry 0 is a filler. Mode 3 has the eigenvalue 1 with imaginary part 2
  // and prints as a pair; mode 2 has no imaginary part and prints as a single number.
  problem.eigen_real = {0, 5, 7, 1};
  problem.eigen_imag = {0, 0, 0, 2};
  ContourPlot plot(6, &problem);
  BString text;
  plot.mode = 3;
  plot.footer_text(text, "heat:  Grid#3");
  EXPECT_STREQ(text.c_str(), "heat:  Grid#3 Mode 3 Lambda=(1,2)  ");
  plot.mode = 2;  // a real eigenvalue
  plot.footer_text(text, "");
  EXPECT_STREQ(text.c_str(), " Mode 2 Lambda=7  ");
  // Mode 0 leaves out both the mode and the eigenvalue.
  plot.mode = 0;
  problem.stage_count = 4;
  problem.stage = 2;
  plot.footer_text(text, "s");
  EXPECT_STREQ(text.c_str(), "s Stage 2  ");
}

TEST(PlotLabels, IntegralLabelsAndPrefixes) {
  BString text;
  // The label is added to the text already there, which is why the text is emptied between cases.
  // A single integral gets no number, and the 11th is written as the one character B.
  Plot::integral_label(text, "", 1, 1);
  EXPECT_STREQ(text.c_str(), "Integral= ");
  text.assign_text("");
  for (int i = 1; i <= 3; ++i) Plot::integral_label(text, "Area_", i, 3);
  EXPECT_STREQ(text.c_str(), "Area_Integral(1)= Area_Integral(2)= Area_Integral(3)= ");
  text.assign_text("");
  Plot::integral_label(text, "", 11, 12);
  EXPECT_STREQ(text.c_str(), "Integral(B)= ");

  PDEData problem;
  ElevationPlot line(1, &problem);
  ContourPlot contour(6, &problem);
  EXPECT_STREQ(line.integral_prefix(true), "Line_");
  line.integral_surface = 1;
  EXPECT_STREQ(line.integral_prefix(true), "Surf_");
  EXPECT_STREQ(contour.integral_prefix(true), "Area_");
  contour.integral_surface = 1;
  EXPECT_STREQ(contour.integral_prefix(true), "Vol_");
  EXPECT_STREQ(contour.integral_prefix(false), "");
  contour.on_surface = 1;
  // integral_surface is still 1 on both plots, but with false the prefix goes by on_surface
  // instead.
  line.on_surface = 1;
  EXPECT_STREQ(contour.integral_prefix(false), "Surf_");
  EXPECT_STREQ(line.integral_prefix(false), "Line_");
}

TEST(PlotLabels, ReportValuesAreWrittenWithTheJobsDigitsAndNoCell) {
  PlotSquare sq(1);
  ContourPlot plot(6, sq.slot.get());
  plot.plotbase = &sq.base;
  plot.report_names.push(BString("v"));
  plot.report_values.push();
  plot.report_values[1].push(tb::num(1.25));
  plot.report_values[1].push(tb::dvd(tb::num(1), tb::num(3)));
  sq.slot->DIGITS = 4;
  // Cell 2 is loaded beforehand so that the check after the call can tell whether it was restored.
  sq.mesh.load_element(*sq.ev.cell, 2);
  plot.plot_labels(1, "", &sq.ev);
  const std::vector<std::string> texts = printed_texts(*plot.drawing.page->footer_list);
  ASSERT_EQ(texts.size(), 1u);  // the empty status line prints nothing
  // The job's number writer, untrimmed (its sign column stays).
  EXPECT_EQ(texts[0], "   v=  1.25,  0.33  ");
  EXPECT_EQ(sq.ev.cell->cell, 2);  // the evaluator's cell is put back
  // The test built these value trees itself and frees them once the labels have been written.
  for (int k = 1; k <= 2; ++k) Free_Tree(&plot.report_values[1][k]);
}

}  // namespace
