// The pictures a person opens: a contour frame of x^2 + y^2 written as the plot record file
// and as EPS and SVG pages, then read by outside tools (xmllint, rsvg-convert, ghostscript)
// and checked not to be blank. With VARNOKE_PICTURE_DIR set the files are kept there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "text/BFile.h"
#include "support/ContourFrame.h"
#include "support/PngImage.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

long file_size(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : -1;
}

int run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

// Pixels that are not white (or nearly so).
int inked(const PngImage& png) {
  int n = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      const PngImage::Rgb c = png.at(x, y);
      n += c.r < 230 || c.g < 230 || c.b < 230;
    }
  return n;
}

}  // namespace

TEST(ContourPicture, AConsoleFrameLeavesItsRecordAndPagesAndTheyRender) {
  TempDir temp;
  const char* keep = std::getenv("VARNOKE_PICTURE_DIR");
  const std::string dir = keep && *keep ? keep : temp.path();
  ContourFrame f(24, -1, -1, 2);
  PDEData& p = *f.slot;
  p.problem_name = "contour";
  p.output_folder.assign_text((dir + "/").c_str());
  f.plot_expression(add(mul(coord(1), coord(1)), mul(coord(2), coord(2))));
  ContourPlot& plot = *f.plot;
  plot.list_index = 1;
  plot.titles.push(BString("u = x^2 + y^2"));
  plot.minmax = 1;
  plot.contours = 12;
  plot.eps_size = 800;
  plot.svg_size = 800;
  const std::string record = dir + "/contour.pg8";
  BFile stream;
  ASSERT_TRUE(stream.create(1 << 16, record.c_str()));
  p.plot_stream = &stream;
  plot.do_plot(1, &f.ev, &f.ev);
  plot.write_pgx();
  p.plot_stream = nullptr;
  stream.close_output();

  const std::string base = dir + "/contour_01";
  EXPECT_GT(file_size(record), 1000);
  ASSERT_GT(file_size(base + ".eps"), 1000);
  ASSERT_GT(file_size(base + ".svg"), 1000);
  EXPECT_EQ(run("xmllint --noout --nonet " + base + ".svg"), 0);
  ASSERT_EQ(run("rsvg-convert -b white -o " + base + "-svg.png " + base + ".svg"), 0);
  ASSERT_EQ(run("gs -q -dSAFER -dNOPAUSE -dBATCH -dEPSCrop -r72 -sDEVICE=png16m -sOutputFile=" + base +
                "-eps.png " + base + ".eps"),
            0);
  for (const char* which : {"-svg.png", "-eps.png"}) {
    PngImage png;
    ASSERT_TRUE(png.load(base + which)) << which;
    ASSERT_GT(png.width, 100) << which;
    // The frame, the level lines, the legend and the titles: a few percent of the page.
    EXPECT_GT(inked(png), png.width * png.height / 100) << which;
  }
}
