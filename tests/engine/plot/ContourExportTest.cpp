// The text export of 2D plot data: the table layout, a count below 2, the vector form, two
// expressions without FORMAT, and an export or trace file that cannot be opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/BString.h"
#include "plot/PlotMesh.h"
#include "support/ContourFrame.h"
#include "support/DialogRecord.h"
#include "support/DrawTexts.h"
#include "support/LogCapture.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

// The numbers of a table row as the export writes them: 12 significant digits in 15 columns.
std::string row(std::initializer_list<double> values) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  // The stream writes into a buffer it allocates itself; text and size are only dependable once
  // fclose has flushed it, and the buffer is then the caller's to free, hence the copy into a
  // string first.
  for (double v : values) fprint_real(f, 12, 15, v);
  std::fclose(f);
  std::string out(text, size);
  std::free(text);
  return out + "\n";
}

// A 2D frame plotting x + 10y, set to export into a temporary folder that lives as long as the
// fixture. The factor 10 keeps the axes apart in the output: a swapped x and y would change the
// numbers. Tests set the point counts, call a print method with the sets, then read the result
// through written().
struct Export {
  TempDir dir;
  ContourFrame f{2};
  DVector2 sets;
  Export() {
    PDEData& p = *f.slot;
    p.problem_name = "sq";
    p.output_folder.assign_text((dir.path() + "/").c_str());
    p.coordinate_names.push(BString("x"));
    p.coordinate_names.push(BString("y"));
    f.plot_expression(add(coord(1), mul(num(10), coord(2))));
    f.plot->noheader = 1;
    f.plot->export_ = 1;
    // The sets below take their size and node positions from pmesh, so the plot mesh has to be
    // validated first.
    EXPECT_TRUE(f.base->validate_plotmesh(f.mesh, &f.ev));
    const PlotMesh& m = *f.base->pmesh;
    sets.resize_all(1, m.nnodes);
    // The nodal values repeat the plotted expression by hand, since the print methods are given
    // the sets directly.
    for (int n = 1; n <= m.nnodes; ++n) sets[1][n] = m.pos[n].x + 10 * m.pos[n].y;
  }
  std::string written() { return TempDir::read_file(f.plot->file_name.c_str()); }
};

}  // namespace

TEST(ContourExport, TheThreeByTwoTable) {
  Export e;
  e.f.plot->export_points[0] = 3;
  e.f.plot->export_points[1] = 2;
  e.f.plot->print_2dplot(DRect2{0, 0, 1, 1}, e.sets, 1, &e.f.ev);
  // Each data row runs along x at one y: y = 0 gives 0, 0.5, 1 and y = 1 gives 10, 10.5, 11.
  const std::string want = "\n x 3\n" + row({0, 0.5, 1}) + "\n y 2\n" + row({0, 1}) + "\n DATA \n" +
                           row({0, 0.5, 1}) + "\n" + row({10, 10.5, 11}) + "\n";
  EXPECT_EQ(e.written(), want);
}

TEST(ContourExport, ACountBelowTwoSamplesTheWindowCentre) {
  Export e;
  // Only the x count is set here; the y count keeps its initial value and also yields one sample.
  // The centre (0.5, 0.5) gives 0.5 + 10 * 0.5 = 5.5.
  e.f.plot->export_points[0] = 1;
  e.f.slot->timing = true;
  LogCapture log(true);
  e.f.plot->print_2dplot(DRect2{0, 0, 1, 1}, e.sets, 1, &e.f.ev);
  EXPECT_NE(log.text().find("Timing: Print_2DPlot ms="), std::string::npos);
  const std::string want = "\n x 1\n" + row({0.5}) + "\n y 1\n" + row({0.5}) + "\n DATA \n" + row({5.5}) + "\n";
  EXPECT_EQ(e.written(), want);
}

TEST(ContourExport, VectorsWithoutFormatTakeTheTwoColumnFormat) {
  Export e;
  const PlotMesh& m = *e.f.base->pmesh;
  DPoint2Vector vectors(m.nnodes, m.nnodes);
  // The field (x, 2y) is linear with unequal components, so the corner (1, 1) must read exactly
  // (1, 2).
  for (int n = 1; n <= m.nnodes; ++n) vectors[n] = DPoint2{m.pos[n].x, 2 * m.pos[n].y};
  e.f.plot->export_points[0] = 2;
  e.f.plot->export_points[1] = 2;
  e.f.plot->print_2dvector(DRect2{0, 0, 1, 1}, vectors, &e.f.ev);
  EXPECT_EQ(e.f.plot->has_format, 1);
  EXPECT_STREQ(e.f.plot->format.c_str(), "#x #y   #1 #2");
  const std::string text = e.written();
  // One line per grid point, the last one (1, 1) with the vector (1, 2).
  int lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 4) << text;
  double x = 0, y = 0, vx = 0, vy = 0;
  // The search starts before the closing newline and so finds the one that ends the previous line;
  // with no such newline, parsing starts at the beginning of the text.
  const size_t last = text.rfind('\n', text.size() - 2);
  ASSERT_EQ(std::sscanf(text.c_str() + (last == std::string::npos ? 0 : last + 1), "%lf %lf %lf %lf", &x, &y, &vx,
                        &vy),
            4)
      << text;
  EXPECT_DOUBLE_EQ(vx, 1);
  EXPECT_DOUBLE_EQ(vy, 2);
}

TEST(ContourExport, TwoExpressionsWithoutFormatAreRefused) {
  Export e;
  e.f.plot_expression(coord(2));
  // A second set of the same length matches the second expression.
  e.sets.resize_all(2, e.sets[1].length);
  const std::string message = raised([&] { e.f.plot->print_2dplot(DRect2{0, 0, 1, 1}, e.sets, 2, &e.f.ev); });
  EXPECT_NE(message.find("Too Many Table Functions"), std::string::npos) << message;
  EXPECT_EQ(e.written(), "");  // nothing of the frame is kept
}

TEST(ContourExport, AnUnopenableFileIsReportedAndTheFrameIsDrawn) {
  Export e;
  e.f.slot->quiet = false;
  // This replaces the temporary folder the fixture had set, so opening the export file fails.
  e.f.slot->output_folder.assign_text("/nonexistent-varnoke-folder/");
  e.f.plot->traces = 1;
  // Level 5 lies within the range 0 to 11 of x + 10y, so its line crosses the square, from (0,
  // 0.5) to (1, 0.4).
  e.f.plot->level_list.push(5);
  // The record is shared, so it is emptied to make entry 0 the first message of this plot.
  paused_texts().clear();
  e.f.plot->do_plot(1, &e.f.ev, &e.f.ev);
  ASSERT_FALSE(paused_texts().empty());
  EXPECT_NE(paused_texts()[0].find("Can't open Export FILE"), std::string::npos);
  int lines = 0;
  for (const DrawOpWords& o : decode_ops(display_words(*e.f.plot->drawing.page->data_list))) lines += o.op == DLpoly;
  EXPECT_GE(lines, 1);  // the level line, in the frame handed over
}
