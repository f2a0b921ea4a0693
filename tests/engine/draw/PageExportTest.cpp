// EPS and SVG page export: exact texts of small pages, the page geometry, escaping, the
// refused operations and the failures that must leave no file behind.
#include "draw/PageExport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/OutputFile.h"
#include "draw/Drawing.h"
#include "base/ThreadTable.h"
#include "problem/TaskList.h"
#include "support/DialogRecord.h"
#include "support/FnThread.h"
#include "support/PngImage.h"
#include "support/Raised.h"
#include "support/TempDir.h"

namespace {

// A file that cannot be opened reads as an empty text, so a missing page shows up as a failed
// comparison and not as an error here.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// Whether an unfinished temporary of target is left in its folder.
bool has_temporary(const std::string& target) {
  // The target must contain a slash, since the folder is what stands before it. Names are matched
  // by prefix, so whatever follows the suffix in a temporary's name does not matter. A folder that
  // cannot be opened counts as holding none.
  const size_t slash = target.rfind('/');
  const std::string prefix = target.substr(slash + 1) + OutputFile::temporary_suffix;
  bool found = false;
  if (DIR* d = opendir(target.substr(0, slash).c_str())) {
    while (dirent* e = readdir(d)) found = found || std::string(e->d_name).rfind(prefix, 0) == 0;
    closedir(d);
  }
  return found;
}

// The page's display lists after the producer's picture is handed over.
void show(Drawing& d) { d.page->swap_lists(); }

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches would be counted too.
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The fixed part of an expected EPS page. It starts at the end of the header comments because the
// lines before it depend on the file name and the page size.
const char* const eps_prolog =
    "%%EndComments\n"
    "%%BeginProlog\n"
    "/S {gsave       % h cx (string) angle S % prints rotated string\n"
    "    currentpoint translate rotate\n"
    "    dup 4 1 roll\n"
    "    stringwidth pop\n"
    "    mul neg\n"
    "    exch neg\n"
    "    moveto\n"
    "    show\n"
    "    grestore } bind def\n"
    "/LS {lineto stroke} bind def\n"
    "/L {lineto} bind def\n"
    "/M {moveto} bind def\n"
    "/C {setrgbcolor} bind def\n"
    "/F {exch findfont exch scalefont setfont} bind def\n"
    "/N {newpath moveto} bind def\n"
    "/CF {closepath fill} bind def\n"
    "% to force outline: /CF {closepath gsave fill grestore stroke} bind def\n"
    "/CS {closepath stroke} bind def\n"
    "%%EndProlog\n";

// Gives each test its own folder, so that a page left by one test cannot satisfy another's check.
// The dialog record is reached through a function and outlives a test, so it is emptied first; the
// tests that count its entries rely on that.
class PageExportTest : public ::testing::Test {
protected:
  void SetUp() override { dialog_texts().clear(); }
  std::string path(const char* name) const { return dir.path() + "/" + name; }
  TempDir dir;
};

// Width 800 gives a 4:3 page of 800 by 600 points, moved 40 points from the origin, hence the box
// 40 40 840 640. The Data area maps u to 16 + 512 u, so 0.5 becomes 272 and 0.75 becomes 400.
// PostScript counts y upwards: v = 0.5 lands at 54 + 255 = 309, and v = 0.75 at 436.5, written as
// 436.
TEST_F(PageExportTest, EpsOfOnePathIsExact) {
  Drawing d;
  d.move_xy(0.5, 0.5);
  d.draw_xy(0.75, 0.5);
  d.draw_xy(0.75, 0.75);
  show(d);
  const std::string base = path("one");
  ASSERT_TRUE(d.export_page(base.c_str(), page_eps, 800, 1));
  const std::string expected = std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Varnoke8\n%%Title: ") + base +
                               ".eps\n%%BoundingBox: 40 40 840 640\n" + eps_prolog +
                               "40 40 translate\n"
                               "gsave\n"
                               "16 564 N 528 564 L 528 54 L 16 54 L closepath clip newpath\n"
                               "1 setlinewidth\n"
                               "272 309 M\n"
                               "400 309 L\n"
                               "400 436 L\n"
                               "stroke\n"
                               "grestore\n"
                               "showpage\n% END\n";
  EXPECT_EQ(file_text(base + ".eps"), expected);
  // A finished page must also have left its temporary name behind.
  EXPECT_FALSE(has_temporary(base + ".eps"));
}

TEST_F(PageExportTest, LineWidthOptionsAndSavedStatePerList) {
  // The pair holds the last argument of export_page and the line width it must produce: 1 gives
  // width 1, 3 gives width 2. Both rounds use the same base name, so the second export also has to
  // replace an existing page.
  for (const auto& c : {std::pair{1, "1 setlinewidth"}, std::pair{3, "2 setlinewidth"}}) {
    Drawing d;
    d.line_xy(0, 0, 1, 1);
    d.select_list(list_header);
    d.line_xy(0, 0, 1, 1);
    show(d);
    const std::string base = path("width");
    ASSERT_TRUE(d.export_page(base.c_str(), page_eps, 800, c.first));
    const std::string text = file_text(base + ".eps");
    // The width is part of the graphics state that grestore drops, so it is written again for each
    // list that has content.
    EXPECT_EQ(count_of(text, std::string(c.second) + "\n"), 2u) << c.first;
    // Two non-empty lists: two gsave/grestore pairs; the empty Label and Footer lists none.
    EXPECT_EQ(count_of(text, "gsave\n"), 2u);
    // The line break in the searched text matters: the prolog also contains gsave and grestore,
    // but there other text follows them on the line.
    EXPECT_EQ(count_of(text, "grestore\n"), 2u);
  }
}

TEST_F(PageExportTest, EpsTextColourAndEscapes) {
  PlotStyle style;
  style.init(0, 0, 0, 0);
  Drawing d(nullptr, &style);
  d.text_font(20, 0, 0);
  d.text_color(process_palette().red, 0);
  d.text_align(0.5f, 1);
  // In C++ source the text is a(b)\c. Brackets delimit a PostScript string and the backslash
  // escapes, so the page must hold a\(b\)\\c.
  d.text_at({0.5, 0.5}, "a(b)\\c");
  show(d);
  const std::string base = path("text");
  ASSERT_TRUE(d.export_page(base.c_str(), page_eps, 800, 1));
  const std::string text = file_text(base + ".eps");
  EXPECT_NE(text.find("/Helvetica 25 F\n"), std::string::npos) << text;
  // The operands of S stand in the order its prolog comment gives: height, horizontal share,
  // string, angle. The 0.50 is the first value passed to text_align.
  EXPECT_NE(text.find("1.00 0.00 0.00 C\n20 0.50 (a\\(b\\)\\\\c) 0 S\n"), std::string::npos) << text;
}

// SVG counts y downwards, so the Data area maps v to 546 - 510 v: 0.25 gives 418.5, written as
// 419, and 0.75 gives 163.5, written as 164. The horizontal alignment 0.5 turns into the middle
// anchor, and the markup characters of the text into entities.
TEST_F(PageExportTest, SvgOfAPolylineAndATextIsExact) {
  PlotStyle style;
  style.init(0, 0, 7, 0);
  Drawing d(nullptr, &style);
  d.pen_color(process_palette().blue);
  DPoint2Vector p;
  p.push({0.25, 0.25});
  p.push({0.5, 0.75});
  p.push({0.75, 0.25});
  d.polyline(p);
  d.text_font(20, 0, 0);
  d.text_align(0.5f, 0);
  d.text_at({0.5, 0.5}, "x<y & z");
  show(d);
  const std::string base = path("page");
  ASSERT_TRUE(d.export_page(base.c_str(), page_svg, 800, 1));
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n"
      "  \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
      "\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"\n"
      "     xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
      "     width=\"800\" height=\"600\" viewBox=\"0 0 800 600\">\n"
      "<rect x=\"0\" y=\"0\" width=\"800\" height=\"600\" fill=\"#ffffff\" />\n"
      "<polyline stroke=\"#0000ff\" fill=\"none\" points=\"144,419 \n"
      "272,164 \n"
      "400,419 \n"
      "\"  />\n"
      "<text x=\"272\" y=\"291\" style=\"fill:#000000; text-anchor:middle; font-family:Helvetica; "
      "font-size:25px; \">\n"
      "x&lt;y &amp; z</text>\n"
      "</svg>\n";
  EXPECT_EQ(file_text(base + ".svg"), expected);
}

TEST_F(PageExportTest, RefusedOperationsLeaveNoFile) {
  // The messages are compared whole, and their wording differs by writer: the SVG one for clipwinp
  // lacks the word Illegal that the EPS one has.
  const struct { int format; int op; const char* message; const char* ext; } cases[] = {
      {page_eps, DLellipse, "Illegal EPS ellipse", ".eps"},
      {page_svg, DLellipse, "Illegal SVG ellipse", ".svg"},
      {page_eps, DLmovep, "Illegal EPS movep", ".eps"},
      {page_svg, DLclipwinp, "SVG clipwinp", ".svg"},
      {page_eps, DLclipwinp, "Illegal EPS clipwinp", ".eps"},
      {page_svg, DLflood, "Illegal SVG flood", ".svg"}};
  for (const auto& c : cases) {
    Drawing d;
    // An ordinary line goes first, so the refusal comes when the page already has content to
    // write.
    d.line_xy(0, 0, 1, 1);
    // The refused operations are put straight into the Data list, and must go in before show()
    // hands the list over.
    DrawList& l = *d.page->data_list;
    if (c.op == DLellipse)
      l.put_box(DLellipse, 0, 0, 1, 1);
    else if (c.op == DLmovep)
      l.put_movep(1, 2);
    else if (c.op == DLclipwinp)
      l.put_clipp(0, 0, 5, 5);
    else
      l.put_flood(3, 0.5f, 0.5f);
    show(d);
    const std::string base = path("refused");
    // A refusal arrives as a raised error with its message, not as a false result, so the return
    // value is not looked at.
    EXPECT_EQ(raised([&] { d.export_page(base.c_str(), c.format, 800, 1); }), c.message);
    EXPECT_FALSE(exists(base + c.ext)) << c.message;
    EXPECT_FALSE(has_temporary(base + c.ext)) << c.message;
    // The page areas are the unit square again.
    EXPECT_EQ(d.page->data_list->viewport.x0, 0);
  }
}

// A folder that does not exist makes creation fail. Unlike a refused operation, this gives a false
// result and one dialog text per attempt, in the order of the calls.
TEST_F(PageExportTest, FileCreationFailureIsReported) {
  Drawing d;
  d.line_xy(0, 0, 1, 1);
  show(d);
  const std::string base = path("missing/folder/page");
  EXPECT_FALSE(d.export_page(base.c_str(), page_eps, 800, 1));
  EXPECT_FALSE(d.export_page(base.c_str(), page_svg, 800, 1));
  ASSERT_EQ(dialog_texts().size(), 2u);
  EXPECT_NE(dialog_texts()[0].find("EPS file create failed!"), std::string::npos);
  EXPECT_NE(dialog_texts()[1].find("SVG file create failed!"), std::string::npos);
  // Other formats write nothing and succeed.
  EXPECT_TRUE(d.export_page(base.c_str(), 1, 800, 1));
}

// A page that cannot be finished (here a file-size limit stands in for a full disk) is
// reported with its file and the reason, and leaves neither the page nor its temporary.
TEST_F(PageExportTest, APageThatCannotBeFinishedIsReportedWithItsReason) {
  Drawing d;
  // Enough lines to make both pages longer than the 4096 bytes allowed below.
  for (int i = 0; i < 400; ++i) d.line_xy(0, i / 400.0, 1, 1 - i / 400.0);
  show(d);
  const std::string base = path("limited");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Passing the file-size limit sends SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write itself fails with the "File too large" reason that the dialog must show.
  sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
  rlimit lowered = saved;
  // Lowering the soft limit alone leaves the hard limit in place, so the old value can be set
  // again without special rights.
  lowered.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &lowered);
  const bool eps = d.export_page(base.c_str(), page_eps, 800, 1);
  const bool svg = d.export_page(base.c_str(), page_svg, 800, 1);
  // Limit and signal handler belong to the whole process, so both are put back before any check
  // runs. The results wait in variables because a failing check may write output of its own.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);
  EXPECT_FALSE(eps);
  EXPECT_FALSE(svg);
  ASSERT_EQ(dialog_texts().size(), 2u);
  EXPECT_NE(dialog_texts()[0].find("EPS file create failed! " + base + ".eps: File too large"), std::string::npos)
      << dialog_texts()[0];
  EXPECT_NE(dialog_texts()[1].find("SVG file create failed! " + base + ".svg: File too large"), std::string::npos)
      << dialog_texts()[1];
  for (const char* ext : {".eps", ".svg"}) {
    EXPECT_FALSE(exists(base + ext)) << ext;
    EXPECT_FALSE(has_temporary(base + ext)) << ext;
  }
}

// The first segment leaves the unit square at u = 1 and is cut there, at x = 16 + 512 = 528. The
// second one runs from (1.5, 0.5) to (1.5, 2), wholly outside, and adds no point.
TEST_F(PageExportTest, ClippedPolylineEndsAtTheBoxEdge) {
  Drawing d;
  DPoint2Vector p;
  p.push({0.5, 0.5});
  p.push({1.5, 0.5});
  p.push({1.5, 2});
  d.polyline(p);
  show(d);
  const std::string base = path("clip");
  ASSERT_TRUE(d.export_page(base.c_str(), page_svg, 800, 1));
  const std::string text = file_text(base + ".svg");
  EXPECT_NE(text.find("points=\"272,291 \n528,291 \n\"  />"), std::string::npos) << text;
}

// Runs a command; its standard error goes to err_path.
int run(const std::string& command, const std::string& err_path) {
  // The result is 0 when the command succeeds. The redirection empties err_path first, so the file
  // holds the messages of the latest command alone.
  return std::system((command + " 2> " + err_path).c_str());
}

// A page holding every operation the writers translate or pass over, on all four lists.
void every_operation(Drawing& d) {
  const Palette& pal = process_palette();
  for (int list = 1; list <= 4; ++list) {
    d.select_list(list);
    d.set_window_xy(false, 0, 0, 1, 1);
    // Operations written through current_list bypass the Drawing calls, so the picture can hold
    // ones that those calls might not produce.
    d.current_list->put_setplotmap(0, 0, 0, 1, 1);
    d.pen_width(2);
    d.pen_style(1);
    d.pen_color(pal.red);
    d.brush_color(pal.green);
    d.set_colors(pal.blue, pal.yellow);
    // The header announces one data word, so exactly one must follow. A reader takes as many words
    // as the header states, and a wrong count would make it read data as an operation.
    d.current_list->put_header(DLcolorop6, 1);
    d.current_list->put_word((3u << 24) | pal.magenta);
    d.move_xy(0.1, 0.1);
    d.draw_xy(0.2, 0.3);
    // The point at x = 1.3 lies outside the unit square, so the path has to be clipped.
    d.draw_xy(1.3, 0.3);
    d.line_xy(0.1, 0.9, 0.9, 0.1);
    d.rect({0.2, 0.2, 0.4, 0.4});
    d.rect_fill({0.5, 0.5, 0.7, 0.7});
    d.triangle({0.1, 0.1}, {0.3, 0.1}, {0.2, 0.3});
    d.triangle_fill({0.6, 0.1}, {0.9, 0.1}, {0.75, 0.3});
    // The clip stays in force over the font, colour and text operations until unclip, so the
    // writers meet text inside a clipped region.
    d.clip({0.05, 0.05, 0.95, 0.95});
    d.text_font(20, 1, 30);
    d.text_align(0.5f, 0.5f);
    d.text_color(pal.black, 0);
    // The text mixes characters special to PostScript (brackets, backslash) with ones special to
    // XML (angle brackets, ampersand), so one picture tests the escaping of both writers.
    d.text_at({0.5, 0.5}, "(a) <b> & \\c");
    d.unclip();
    d.current_list->put_gl_begin(4);
  }
}

TEST_F(PageExportTest, OutsideReadersAcceptEveryOperation) {
  Drawing d;
  every_operation(d);
  show(d);
  const std::string base = path("every"), err = path("err.txt");
  ASSERT_TRUE(d.export_page(base.c_str(), page_eps, 800, 1));
  ASSERT_TRUE(d.export_page(base.c_str(), page_svg, 800, 1));
  // Ghostscript's bounding-box device: no error, and the box it finds inside the declared one.
  ASSERT_EQ(run("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox " + base + ".eps", err), 0) << file_text(err);
  // The exact box (the whole-point one rounds outwards): inside the declared one up to the
  // renderer's resolution.
  double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  // The bbox device reports on standard error, so the error file is the result here and not a sign
  // of failure.
  const std::string box = file_text(err);
  const size_t at = box.find("%%HiResBoundingBox:");
  ASSERT_NE(at, std::string::npos) << box;
  // In a scanf format %% stands for one percent sign, so four of them match the two that open the
  // line. Anything but four numbers read stops the test before the box is used.
  ASSERT_EQ(sscanf(box.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4) << box;
  EXPECT_GE(x0, 40 - 0.05) << box;
  EXPECT_GE(y0, 40 - 0.05) << box;
  EXPECT_LE(x1, 840 + 0.05) << box;
  EXPECT_LE(y1, 640 + 0.05) << box;
  // An empty page would give a box without width.
  EXPECT_LT(x0, x1);
  // The document type names a web address; --nonet keeps the check from using the network, and
  // --noout asks for the verdict without a copy of the page.
  EXPECT_EQ(run("xmllint --noout --nonet " + base + ".svg", err), 0) << file_text(err);
  ASSERT_EQ(run("rsvg-convert -o " + base + ".png " + base + ".svg", err), 0) << file_text(err);
  PngImage png;
  ASSERT_TRUE(png.load(base + ".png"));
  EXPECT_EQ(png.width, 800);
  EXPECT_EQ(png.height, 600);
}

TEST_F(PageExportTest, BothRenderersShowAKnownPage) {
  const Palette& pal = process_palette();
  Drawing d;
  d.set_window_xy(false, 0, 0, 1, 1);
  d.set_colors(pal.red, pal.red);
  d.rect_fill({0.1, 0.1, 0.4, 0.4});
  d.fill_triangle({0.6, 0.1}, {0.9, 0.1}, {0.75, 0.4}, pal.blue, pal.blue, 0);
  d.pen_color(pal.black);
  d.line_xy(0.1, 0.8, 0.9, 0.8);
  d.text_font(30, 0, 0);
  d.text_at({0.5, 0.85}, "line");
  show(d);
  const std::string base = path("known"), err = path("err.txt");
  // The last argument 3 selects the wider line, which gives the single pixel sampled on it below a
  // firmer hit.
  ASSERT_TRUE(d.export_page(base.c_str(), page_eps, 800, 3));
  ASSERT_TRUE(d.export_page(base.c_str(), page_svg, 800, 3));
  // At 72 dots per inch one point is one pixel, and -dEPSCrop cuts the image to the bounding box.
  // The 40-point offset thus disappears, and both images share the same 800 by 600 coordinates.
  ASSERT_EQ(run("gs -q -dSAFER -dNOPAUSE -dBATCH -dEPSCrop -r72 -sDEVICE=png16m -sOutputFile=" + base +
                    "-eps.png " + base + ".eps",
                err),
            0)
      << file_text(err);
  ASSERT_EQ(run("rsvg-convert -b white -o " + base + "-svg.png " + base + ".svg", err), 0) << file_text(err);
  for (const char* which : {"-eps.png", "-svg.png"}) {
    PngImage png;
    ASSERT_TRUE(png.load(base + which)) << which;
    ASSERT_EQ(png.width, 800) << which;
    ASSERT_EQ(png.height, 600) << which;
    // Device points of the Data area: x = 16 + 512 u, y = 546 - 510 v.
    const PngImage::Rgb square = png.at(16 + 128, 546 - 127), triangle = png.at(16 + 384, 546 - 102);
    // The line at v = 0.8 passes pixel (272, 138). The empty sample at x = 700 lies right of the
    // Data area, which ends at 528, and must show the page background.
    const PngImage::Rgb line = png.at(16 + 256, 546 - 408), empty = png.at(700, 580);
    // The colour limits are loose because smoothing may blend a sampled pixel slightly with its
    // surroundings.
    EXPECT_TRUE(square.r > 200 && square.g < 50 && square.b < 50) << which;
    EXPECT_TRUE(triangle.r < 50 && triangle.g < 50 && triangle.b > 200) << which;
    EXPECT_TRUE(line.r < 100 && line.g < 100 && line.b < 100) << which;
    EXPECT_TRUE(empty.r > 240 && empty.g > 240 && empty.b > 240) << which;
  }
}

// Rendered as a browser shows it (no background added by the renderer), the SVG page covers
// the whole page as the EPS does: every pixel opaque, white where the EPS is white, and the
// same picture when the page is drawn at half its size.
TEST_F(PageExportTest, TheSvgPageIsOpaqueWhereTheEpsPageIs) {
  const Palette& pal = process_palette();
  Drawing d;
  d.set_window_xy(false, 0, 0, 1, 1);
  d.set_colors(pal.red, pal.red);
  d.rect_fill({0.1, 0.1, 0.4, 0.4});
  show(d);
  const std::string base = path("opaque"), err = path("err.txt");
  ASSERT_TRUE(d.export_page(base.c_str(), page_eps, 800, 1));
  ASSERT_TRUE(d.export_page(base.c_str(), page_svg, 800, 1));
  // Both renderers must reach the same size: 800 points at 36 dots per inch give 400 pixels, which
  // matches the 400 by 300 asked of the SVG renderer.
  const struct { const char* name; const char* svg_size; int eps_resolution; int width; } sizes[] = {
      {"full", "", 72, 800}, {"half", "-w 400 -h 300 ", 36, 400}};
  for (const auto& s : sizes) {
    const std::string svg_png = base + "-" + s.name + "-svg.png", eps_png = base + "-" + s.name + "-eps.png";
    // No background option is passed here, so the white must come from the rectangle that the page
    // itself draws.
    ASSERT_EQ(run("rsvg-convert " + std::string(s.svg_size) + "-o " + svg_png + " " + base + ".svg", err), 0)
        << file_text(err);
    ASSERT_EQ(run("gs -q -dSAFER -dNOPAUSE -dBATCH -dEPSCrop -r" + std::to_string(s.eps_resolution) +
                      " -sDEVICE=png16m -sOutputFile=" + eps_png + " " + base + ".eps",
                  err),
              0)
        << file_text(err);
    PngImage svg, eps;
    ASSERT_TRUE(svg.load(svg_png) && eps.load(eps_png)) << s.name;
    ASSERT_EQ(svg.width, s.width) << s.name;
    ASSERT_EQ(eps.width, s.width) << s.name;
    // Equal sizes are required before the loop, which reads both images with the same coordinates.
    ASSERT_EQ(svg.height, eps.height) << s.name;
    int transparent = 0, differing = 0;
    for (int y = 0; y < svg.height; ++y)
      for (int x = 0; x < svg.width; ++x) {
        // With four channels the opacity is the fourth byte of a pixel, and 255 means opaque. An
        // image with another channel count is not tested for it.
        if (svg.channels == 4 && svg.pixels[(size_t(y) * svg.width + x) * 4 + 3] != 255) ++transparent;
        const PngImage::Rgb a = svg.at(x, y), b = eps.at(x, y);
        // Edges are smoothed differently by the two renderers.
        differing += std::abs(a.r - b.r) > 64 || std::abs(a.g - b.g) > 64 || std::abs(a.b - b.b) > 64;
      }
    EXPECT_EQ(transparent, 0) << s.name;
    // Up to one pixel in 200 may differ, 2400 at full size and 600 at half size. That leaves room
    // for edges but not for a missing square or background.
    EXPECT_LT(differing, svg.width * svg.height / 200) << s.name;
  }
}

TEST_F(PageExportTest, AWorkerHandsTheExportToTheFrontEndThread) {
  Drawing d;
  d.line_xy(0, 0, 1, 1);
  show(d);
  const std::string base = path("worker"), bad = path("missing/worker");
  std::atomic<bool> done{false};
  // Both start at the opposite of what is expected, so a worker that never set them would fail the
  // checks.
  bool ok = false, failed = true;
  FnThread worker([&] {
    ok = d.export_page(base.c_str(), page_svg, 400, 1);
    // The second export goes to a missing folder, so a failure must find its way back to the
    // worker as well as a success.
    failed = d.export_page(bad.c_str(), page_svg, 400, 1);
    done = true;
  });
  worker.start();
  // The exports need this thread to run the queued tasks, so it must keep serving the list until
  // the worker is done. Calling worker.wait() first would leave both threads waiting for each
  // other. The timeout lets the loop look at done again when nothing is pushed.
  while (!done.load())
    if (task_list().pushes().wait_timeout("PageExportTest", 10)) task_list().run_all(gui_thread_index);
  // Runs whatever was queued between the last pass of the loop and the moment done was set.
  task_list().run_all(gui_thread_index);
  // After the wait the worker's writes to ok and failed are complete and can be read without a
  // lock.
  worker.wait();
  EXPECT_TRUE(ok);
  EXPECT_FALSE(failed);
  // Half the usual width gives 400 by 300, so the height follows the width at 3 to 4.
  EXPECT_NE(file_text(base + ".svg").find("width=\"400\" height=\"300\" viewBox=\"0 0 400 300\""), std::string::npos);
}

TEST(PageExportText, Escapes) {
  // The literals are escaped for C++ as well: the input is (a\b) and the result \(a\\b\), one
  // added backslash for each special character.
  EXPECT_STREQ(postscript_string("(a\\b)").c_str(), "\\(a\\\\b\\)");
  EXPECT_STREQ(xml_text("<&>").c_str(), "&lt;&amp;&gt;");
  EXPECT_STREQ(svg_font_family(7), "Helvetica");
  EXPECT_STREQ(svg_font_family(9), "Arial");
}

}  // namespace
