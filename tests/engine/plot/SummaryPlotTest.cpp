// Summary pages: the layout of the title and the report lines in one or two columns, a report
// of several values, and the export of the same lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "draw/DrawList.h"
#include "draw/PageList.h"
#include "expr/Tree.h"
#include "plot/PlotBase.h"
#include "plot/SummaryPlot.h"
#include "problem/Evaluator.h"
#include "support/CompMeshFixtures.h"
#include "support/DrawTexts.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

namespace {

struct LayoutCase {
  const char* what;
  const char* title;
  int reports, label_length;
  double L;         // the page's window size
  int first_column;  // lines in the first column
  double second_x;   // where the second column starts
};

TEST(SummaryPlot, ReportLinesFillOneOrTwoColumns) {
  const LayoutCase cases[] = {
      {"40 short reports with a title", "Results", 40, 10, 35, 32, 18.5},
      {"100 long reports without a title", "", 100, 60, 53, 52, 27.5},
      {"10 reports in one column", "Results", 10, 10, 35, 10, 0},
  };
  for (const LayoutCase& c : cases) {
    PDEData problem;
    PlotBase base(&problem, 1);
    SummaryPlot plot(11, &problem);
    plot.plotbase = &base;
    plot.titles.push_text(c.title);
    for (int r = 1; r <= c.reports; ++r) {
      std::string label = std::to_string(r);
      label.resize(static_cast<size_t>(c.label_length), 'x');
      plot.report_names.push_text(label.c_str());
    }
    plot.do_plot(1, nullptr, nullptr);
    const std::vector<PlacedText> texts = placed_texts(*plot.drawing.page->data_list, c.L);
    const bool titled = c.title[0] != 0;
    ASSERT_EQ(texts.size(), static_cast<size_t>(c.reports + (titled ? 1 : 0))) << c.what;
    size_t k = 0;
    if (titled) {
      EXPECT_EQ(texts[0].text, c.title);
      EXPECT_NEAR(texts[0].x, 1, 1e-4) << c.what;
      EXPECT_NEAR(texts[0].y, c.L - 2, 1e-4) << c.what;
      k = 1;
    }
    const double top = c.L - 2 - (titled ? 2 : 0);
    for (int r = 1; r <= c.reports; ++r, ++k) {
      const bool first = r <= c.first_column;
      const int row = first ? r - 1 : r - 1 - c.first_column;
      EXPECT_NEAR(texts[k].x, first ? 1 : c.second_x, 1e-4) << c.what << " report " << r;
      EXPECT_NEAR(texts[k].y, top - row, 1e-4) << c.what << " report " << r;
    }
  }
}

// A steady problem on the unit square with an evaluator, for report values.
struct SummaryFrame {
  NumberedSquare square{2, 1};
  PDEData& p = square.pde;
  std::unique_ptr<PDEData> slot{&p};  // the evaluator's problem slot (not owning)
  Evaluator ev;
  TempDir dir;
  PlotBase base{&p, 1};
  SummaryPlot plot{11, &p};
  SummaryFrame() {
    p.mesh = &square.mesh;
    p.dimension = 2;
    p.handle = &slot;
    p.problem_name = "sum";
    p.output_folder.assign_text((dir.path() + "/").c_str());
    ev.bind(&slot);
    plot.plotbase = &base;
    plot.list_index = 2;
  }
  ~SummaryFrame() { (void)slot.release(); }
};

TEST(SummaryPlot, AReportOfThreeValuesAndItsExport) {
  SummaryFrame f;
  f.plot.titles.push_text("Totals");
  f.plot.report_names.push_text("A");
  f.plot.report_values.push();
  for (double v : {1.5, -2.0, 0.25}) f.plot.report_values[1].push(tb::num(v));
  f.plot.report_names.push_text("B");
  f.plot.report_values.push();
  f.plot.export_ = 1;
  f.plot.noheader = 1;
  f.plot.do_plot(1, &f.ev, &f.ev);
  BString one, two, three;
  f.p.format_value(one, f.plot.report_values[1][1], f.ev);
  f.p.format_value(two, f.plot.report_values[1][2], f.ev);
  f.p.format_value(three, f.plot.report_values[1][3], f.ev);
  EXPECT_NE(std::string(one.c_str()).find("1.5"), std::string::npos) << one.c_str();
  const std::string line = std::string("A= ") + one.c_str() + ", " + two.c_str() + ", " + three.c_str();
  const std::vector<std::string> texts = shown_texts(*f.plot.drawing.page->data_list);
  EXPECT_EQ(texts, (std::vector<std::string>{"Totals", line, "B"}));
  EXPECT_EQ(TempDir::read_file(f.dir.file("sum.p02")), " Totals\n " + line + "\n B\n");
}

}  // namespace

namespace {

// An export that cannot be opened is reported, switches the plot's export off for this and
// later frames, and the page is still drawn.
TEST(SummaryPlot, AnUnopenableExportIsSwitchedOffAndThePageDrawn) {
  SummaryFrame f;
  f.p.quiet = false;  // the front end's pause box reports and the run goes on
  f.p.output_folder.assign_text("/nonexistent-folder-of-varnoke/");
  f.plot.titles.push_text("Totals");
  f.plot.report_names.push_text("B");
  f.plot.report_values.push();
  f.plot.export_ = 1;
  f.plot.do_plot(1, &f.ev, &f.ev);
  EXPECT_EQ(f.plot.export_, 0);
  EXPECT_EQ(shown_texts(*f.plot.drawing.page->data_list), (std::vector<std::string>{"Totals", "B"}));
}

}  // namespace
