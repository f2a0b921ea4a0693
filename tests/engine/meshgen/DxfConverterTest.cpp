// DXF drawings written group by group, converted to scripts: the paths, texts, layers and
// merge distance written, the bulge arcs, and damaged drawings that end in a located error.
#include "meshgen/DxfConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "support/DialogRecord.h"
#include "support/GriddedScript.h"
#include "support/TempDir.h"

namespace {

// A drawing as group lines; layers() writes a LAYER table of the given names.
struct Drawing {
  // Two text lines per group, the code and then its value, so n groups take 2n lines. The
  // damaged-drawing cases work out their expected line numbers from this.
  std::string text;
  // Returns the drawing itself so that calls chain. Each helper below ends in g, so helpers and
  // raw groups mix freely in one chain.
  Drawing& g(int code, const std::string& value) {
    text += std::to_string(code) + "\n" + value + "\n";
    return *this;
  }
  Drawing& g(int code, double value) {
    std::ostringstream s;
    // Seventeen significant digits bring a double back unchanged when it is read. The stream's
    // default of six would shorten values such as 2 pi or tan(pi / 8), and the results computed
    // from them are checked to 1e-12.
    s.precision(17);
    s << value;
    return g(code, s.str());
  }
  Drawing& layers(const std::vector<std::string>& names) {
    // Writes a complete TABLES section, with the number of names as the table's count in group 70.
    // For {"0", "A"} that is 15 groups, or 30 lines.
    g(0, "SECTION").g(2, "TABLES").g(0, "TABLE").g(2, "LAYER").g(70, std::to_string(names.size()));
    for (const std::string& n : names) g(0, "LAYER").g(2, n).g(70, "0").g(62, "7");
    return g(0, "ENDTAB").g(0, "ENDSEC");
  }
  // Leaves the section open: entities are appended next and end() closes it. The damaged drawings
  // take the text at this point and add their faulty groups to it.
  Drawing& entities() { return g(0, "SECTION").g(2, "ENTITIES"); }
  Drawing& end() { return g(0, "ENDSEC").g(0, "EOF"); }
  Drawing& line(const std::string& layer, double x0, double y0, double x1, double y1) {
    return g(0, "LINE").g(8, layer).g(10, x0).g(20, y0).g(30, 0.0).g(11, x1).g(21, y1).g(31, 0.0);
  }
  Drawing& circle(const std::string& layer, double x, double y, double r) {
    return g(0, "CIRCLE").g(8, layer).g(10, x).g(20, y).g(30, 0.0).g(40, r);
  }
  Drawing& label(const std::string& layer, double x, double y, const std::string& s, double h = 0.1) {
    return g(0, "TEXT").g(8, layer).g(10, x).g(20, y).g(30, 0.0).g(40, h).g(1, s);
  }
  // A POLYLINE of vertices (x, y, bulge).
  Drawing& polyline(const std::string& layer, bool closed, const std::vector<std::vector<double>>& v) {
    // Each entry of v must hold three numbers, because p[2] is read for each vertex. Group 70 is 1
    // for a closed polyline, which adds a segment from the last vertex back to the first.
    g(0, "POLYLINE").g(8, layer).g(66, "1").g(70, closed ? "1" : "0");
    for (const auto& p : v) {
      g(0, "VERTEX").g(8, layer).g(10, p[0]).g(20, p[1]).g(30, 0.0);
      // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle. It belongs
      // to the segment that starts at this vertex. Straight segments leave the group out.
      if (p[2] != 0) g(42, p[2]);
    }
    return g(0, "SEQEND");
  }
};

// Runs one conversion through real files in a temporary folder and keeps both sides of it: the
// written script, and the converter, whose segments() and texts() show what was read.
class DxfConverterTest : public ::testing::Test {
protected:
  // The recorded dialogs and the scripted replies live outside the fixture, so leftovers of an
  // earlier test would upset the checks on the number of dialogs and on the merge distance.
  void SetUp() override {
    dialog_texts().clear();
    scripted_numbers().clear();
  }
  // Converts the drawing; the script is left in script and the result in result.
  void convert(const std::string& drawing) {
    TempDir::write_file(dir.file("d.dxf"), drawing);
    // A new converter for each call, so segments() and texts() belong to the latest drawing. It
    // stays in the member because tests inspect it after the call.
    converter = std::make_unique<DxfConverter>();
    // The folder is passed with its closing slash. The extension works without its dot here, and
    // with it in the ".txt" case further down.
    converter->set_files("d", (dir.path() + "/").c_str(), "pde");
    result = converter->convert();
    std::ifstream in(dir.file("d.pde"));
    std::stringstream s;
    s << in.rdbuf();
    script = s.str();
  }
  int count(const std::string& what) const {
    int n = 0;
    // Resumes one character after each hit, so overlapping occurrences would count as well.
    for (size_t at = script.find(what); at != std::string::npos; at = script.find(what, at + 1)) ++n;
    return n;
  }
  TempDir dir;
  std::unique_ptr<DxfConverter> converter;
  // Not 0, the value of a successful conversion, so a result looked at before convert() cannot
  // pass for success.
  int result = -1;
  std::string script;
};

// The second line runs from (2, 2) to (2, 0), so its end, not its start, meets the first line. The
// path has to turn it round to leave a single start.
TEST_F(DxfConverterTest, FourLinesOfASquareWithOneReversedBecomeOnePath) {
  convert(Drawing().layers({"0", "A"}).entities()
              .line("A", 0, 0, 2, 0).line("A", 2, 2, 2, 0)  // drawn against its neighbour
              .line("A", 2, 2, 0, 2).line("A", 0, 2, 0, 0).end().text);
  ASSERT_EQ(result, 0) << script;
  // The square is 2 wide and the distance written is 0.0002, one part in 10000. Four separate
  // lines finish with the coordinates of the start, where a closed polyline finishes with "line to
  // close".
  EXPECT_EQ(script,
            "SELECT MERGEDIST=0.0002\nBOUNDARIES\n  REGION 1 'A'\n    start( 0, 0)\n"
            "    line to ( 2, 0)\n    line to ( 2, 2)\n    line to ( 0, 2)\n    line to ( 0, 0)\nEND\n");
  EXPECT_TRUE(dialog_texts().empty());
}

TEST_F(DxfConverterTest, GoldenConversionsOfEachEntity) {
  // The entries of lines are looked up separately, so their order in the script is checked just
  // within one entry. starts is the number of paths in the whole script.
  struct Case {
    const char* what;
    std::string drawing;
    std::vector<std::string> lines;  // lines the script must hold
    int starts;
  };
  // In the half-circle case the bulge sits on the last vertex, so it bends the closing segment
  // from (2, 2) to (0, 0), whose midpoint (1, 1) is the centre. In the plots case the texts are
  // written from the top of the drawing down: y = 5, then 4, though the latter is drawn last;
  // "plots" and the text below it follow the boundaries. Layer Z is missing from the table and
  // gives no region, yet the equally missing 0x does. Region numbers count the regions written, so
  // A is 1 after two empty layers.
  const std::vector<Case> cases = {
      {"closed polyline", Drawing().layers({"0", "P"}).entities()
           .polyline("P", true, {{1.5, 2, 0}, {3, 2, 0}, {3, 4, 0}}).end().text,
       {"    start( 1.5, 2)\n    line to ( 3, 2)\n    line to ( 3, 4)\n    line to close\n"}, 1},
      {"circle", Drawing().layers({"0", "C"}).entities().circle("C", 0, 0, 1).end().text,
       {"    start( 1, 0)\n    arc(center= 0, 0) angle= 360\n"}, 1},
      {"half-circle closing", Drawing().layers({"0", "B"}).entities()
           .polyline("B", true, {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}}).end().text,
       {"    line to ( 2, 2)\n    arc(center= 1, 1) to ( 0, 0)\n"}, 1},
      {"one-vertex lwpolyline", Drawing().layers({"0", "L"}).entities()
           .g(0, "LWPOLYLINE").g(8, "L").g(90, "1").g(70, "0").g(10, 1.0).g(20, 1.0).end().text,
       {"BOUNDARIES\nEND\n"}, 0},  // a layer holding nothing is no region
      {"plots trailer", Drawing().layers({"0"}).entities().line("0", 0, 0, 1, 0)
           .label("0", 0, 5, "TITLE 'x'").label("0", 0, -3, "plots").label("0", 0, -4, "  TABLE(u)")
           .label("0", 0, 4, "VARIABLES").end().text,
       {"TITLE 'x'\nVARIABLES\nSELECT MERGEDIST=0.0001\n", "  REGION 1 '0'\n",
        "line to ( 1, 0)\nplots\n  TABLE(u)\nEND\n"}, 1},
      {"unlisted layer", Drawing().layers({"0", "A"}).entities().line("Z", 0, 0, 1, 0)
           .label("Z", 0, 0, "k = 1").end().text,
       {"BOUNDARIES\nEND\n"}, 0},
      {"listed layers holding nothing", Drawing().layers({"0", "Defpoints", "A"}).entities()
           .line("A", 0, 0, 1, 0).end().text,
       {"BOUNDARIES\n  REGION 1 'A'\n    start( 0, 0)\n    line to ( 1, 0)\nEND\n"}, 1},
      {"no layer table", Drawing().entities().line("0", 0, 0, 1, 0).end().text,
       {"BOUNDARIES\n  REGION 1 '0'\n    start( 0, 0)\n    line to ( 1, 0)\nEND\n"}, 1},
      {"layer beginning 0", Drawing().layers({"0", "A"}).entities().line("0x", 0, 0, 1, 0).end().text,
       {"  REGION 1 '0x'\n    start( 0, 0)\n    line to ( 1, 0)\n"}, 1},
      {"region texts", Drawing().layers({"0", "A", "B"}).entities().line("B", 0, 0, 1, 0)
           .label("A", 5, 5, "k = 2").end().text,
       {"  REGION 1 'A'\n    k = 2\n  REGION 2 'B'\n    start("}, 1},
  };
  for (const Case& c : cases) {
    convert(c.drawing);
    EXPECT_EQ(result, 0) << c.what;
    for (const std::string& l : c.lines) EXPECT_NE(script.find(l), std::string::npos) << c.what << ":\n" << script;
    // Catches a path broken in two or an extra one, which the substring checks above would let
    // through.
    EXPECT_EQ(count("start("), c.starts) << c.what << ":\n" << script;
  }
}

// Looks at the reader's segments and texts directly, since the script alone would not show how an
// entity was split or which segment follows which.
TEST_F(DxfConverterTest, ReaderBuildsEllipsePiecesMtextParagraphsAndBulgeArcs) {
  const double pi = std::acos(-1.0);
  // The ellipse has its major axis end at (2, 0) and ratio 0.5 and makes a full turn. The MTEXT is
  // cut in the middle of "second": the group 3 piece goes before the group 1 piece, \P starts a
  // new paragraph and \{ is a literal brace. In the two LWPOLYLINEs group 42 follows the vertex
  // whose segment it bends.
  convert(Drawing().layers({"0", "E"}).entities()
              .g(0, "ELLIPSE").g(8, "E").g(10, 0.0).g(20, 0.0).g(30, 0.0).g(11, 2.0).g(21, 0.0)
              .g(31, 0.0).g(40, 0.5).g(41, 0.0).g(42, 2 * pi)
              .g(0, "MTEXT").g(8, "E").g(10, 0.0).g(20, 9.0).g(30, 0.0).g(40, 0.2)
              .g(3, "first\\Psec").g(1, "ond\\P\\{third}")
              .g(0, "LWPOLYLINE").g(8, "E").g(90, "2").g(70, "0").g(10, 10.0).g(20, 0.0).g(42, 1.0)
              .g(10, 12.0).g(20, 0.0)
              .g(0, "LWPOLYLINE").g(8, "E").g(90, "2").g(70, "0").g(10, 20.0).g(20, 0.0)
              .g(42, std::tan(pi / 8)).g(10, 22.0).g(20, 0.0).end().text);
  ASSERT_EQ(result, 0) << script;
  const auto& s = converter->segments();
  // Four quarter pieces of the ellipse, then one arc from each two-vertex polyline.
  ASSERT_EQ(s.size(), 6u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s[k].group, 1);
    EXPECT_EQ(s[k].kind, DxfSegment::elliptic);
    // Successors are numbered from 1 while the vector is indexed from 0: piece k = 0 is number 1
    // and points to 2, and piece k = 3 points back to 1.
    EXPECT_EQ(s[k].successor, k < 3 ? k + 2 : 1);  // merged back onto its start
  }
  EXPECT_NEAR(s[1].start.x, 0.0, 1e-12);
  EXPECT_NEAR(s[1].start.y, 1.0, 1e-12);  // the minor axis end
  // Bulge 1 over the chord from (10, 0) to (12, 0) is a half circle, so the centre is the chord's
  // midpoint and the radius half its length.
  EXPECT_NEAR(s[4].centre.x, 11.0, 1e-12);
  EXPECT_NEAR(s[4].centre.y, 0.0, 1e-12);
  EXPECT_NEAR(s[4].radius, 1.0, 1e-12);
  // Bulge tan(pi / 8) is a quarter circle. Over a chord of 2 the radius is 1 / sin(pi / 4) =
  // sqrt(2), and the centre lies 1 from the chord, on its left because a positive bulge runs
  // counterclockwise.
  EXPECT_NEAR(s[5].centre.x, 21.0, 1e-12);
  EXPECT_NEAR(s[5].centre.y, 1.0, 1e-12);
  EXPECT_NEAR(s[5].radius, std::sqrt(2.0), 1e-12);
  const auto& t = converter->texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].text, "first");
  EXPECT_EQ(t[1].text, "second");
  EXPECT_EQ(t[2].text, "{third}");
  // The two bulge arcs have other centres, so this count covers the ellipse pieces alone.
  EXPECT_EQ(count("    arc(center= 0, 0) to ("), 4) << script;

  // An end parameter below the start sweeps on through 2 pi: from pi round to pi/2 is three
  // quarter turns, three pieces; a turned major axis is written as the rotation.
  convert(Drawing().layers({"0", "E"}).entities()
              .g(0, "ELLIPSE").g(8, "E").g(10, 0.0).g(20, 0.0).g(30, 0.0).g(11, 0.0).g(21, 2.0)
              .g(31, 0.0).g(40, 0.5).g(41, pi).g(42, pi / 2).end().text);
  ASSERT_EQ(result, 0) << script;
  ASSERT_EQ(converter->segments().size(), 3u);
  // The major axis is (0, 2), so the minor one is that turned a quarter counterclockwise and
  // halved: (-1, 0). Parameter pi / 2 ends there.
  EXPECT_NEAR(converter->segments()[2].end.x, -1.0, 1e-12);
  EXPECT_NEAR(converter->segments()[2].end.y, 0.0, 1e-12);
  EXPECT_EQ(count("    arc(center= 0, 0 rotate= 90) to ("), 3) << script;
}

// A drawing in the later layout: subclass markers, handles, owners, line weights and extra
// data inside the entities, a BLOCKS section whose lines are not the drawing's, and SPLINE,
// HATCH and INSERT entities (with points of their own) passed over.
TEST_F(DxfConverterTest, ALaterLayoutDrawingReadsOnlyItsBoundaryEntities) {
  // Built in statements rather than one chain, section by section in the order of a real drawing.
  Drawing d;
  // The corner (-5, -5) in the header must not widen the drawing: the merge distance expected
  // below is 0.0004, which fits the plate's width of 4.
  d.g(0, "SECTION").g(2, "HEADER").g(9, "$ACADVER").g(1, "AC1015").g(9, "$EXTMIN").g(10, -5.0)
      .g(20, -5.0).g(30, 0.0).g(0, "ENDSEC");
  // A table of another kind ahead of the layer table; its entry "Continuous" must not turn up as a
  // layer.
  d.g(0, "SECTION").g(2, "TABLES").g(0, "TABLE").g(2, "LTYPE").g(5, "5").g(70, "1")
      .g(0, "LTYPE").g(2, "Continuous").g(70, "0").g(0, "ENDTAB");
  d.g(0, "TABLE").g(2, "LAYER").g(5, "2").g(330, "0").g(100, "AcDbSymbolTable").g(70, "3");
  // The negative colour in group 62 marks a layer as switched off. PLATE is still converted to a
  // region.
  for (const char* name : {"0", "0_HIDDEN", "PLATE"})
    d.g(0, "LAYER").g(5, "10").g(330, "2").g(100, "AcDbSymbolTableRecord")
        .g(100, "AcDbLayerTableRecord").g(2, name).g(70, "0").g(62, "-7").g(6, "Continuous")
        .g(370, "-3").g(390, "F");
  d.g(0, "ENDTAB").g(0, "ENDSEC");
  // This line lies on the layer PLATE too, so just the section it stands in keeps it out. If it
  // were read, there would be a sixth segment.
  d.g(0, "SECTION").g(2, "BLOCKS").g(0, "BLOCK").g(8, "PLATE").g(2, "B").g(10, 0.0).g(20, 0.0)
      .g(0, "LINE").g(8, "PLATE").g(10, 9.0).g(20, 9.0).g(11, 8.0).g(21, 8.0).g(0, "ENDBLK")
      .g(0, "ENDSEC");
  d.g(0, "SECTION").g(2, "ENTITIES");
  // Four vertices with the closed flag make four segments. The groups 1001 and 1000 are extra data
  // after the last vertex and must not disturb it.
  d.g(0, "LWPOLYLINE").g(5, "2A").g(330, "1F").g(100, "AcDbEntity").g(8, "PLATE").g(370, "25")
      .g(100, "AcDbPolyline").g(90, "4").g(70, "1").g(43, 0.0)
      .g(10, 0.0).g(20, 0.0).g(10, 4.0).g(20, 0.0).g(10, 4.0).g(20, 2.0).g(10, 0.0).g(20, 2.0)
      .g(1001, "APP").g(1000, "note");
  // Like the HATCH and INSERT that follow, it carries 10 and 20 groups on the converted layer,
  // which must not be taken for points of a neighbouring entity.
  d.g(0, "SPLINE").g(8, "PLATE").g(100, "AcDbSpline").g(70, "8").g(71, "3").g(72, "8")
      .g(73, "4").g(40, 0.0).g(10, 0.0).g(20, 0.0).g(30, 0.0).g(10, 1.0).g(20, 5.0).g(30, 0.0);
  d.g(0, "HATCH").g(8, "PLATE").g(10, 0.0).g(20, 0.0).g(30, 0.0).g(2, "SOLID").g(91, "1")
      .g(92, "1").g(93, "1").g(72, "1").g(10, 0.0).g(20, 0.0).g(11, 7.0).g(21, 7.0);
  d.g(0, "INSERT").g(8, "PLATE").g(2, "B").g(10, 3.0).g(20, 3.0).g(30, 0.0);
  d.g(0, "CIRCLE").g(5, "2B").g(330, "1F").g(100, "AcDbEntity").g(8, "PLATE").g(62, "1")
      .g(100, "AcDbCircle").g(10, 2.0).g(20, 1.0).g(30, 0.0).g(40, 0.5).g(210, 0.0).g(220, 0.0)
      .g(230, 1.0);
  d.g(0, "MTEXT").g(8, "0").g(100, "AcDbMText").g(10, 0.0).g(20, 3.0).g(30, 0.0).g(40, 0.2)
      .g(71, "1").g(1, "EQUATIONS\\P  div(grad(u)) = 0").g(73, "1");
  // Drawn after the MTEXT but placed higher, at y = 4 against 3, so it comes first in the script.
  // Its layer 0_HIDDEN puts its text in the header as layer 0 does, and gives no region.
  d.g(0, "TEXT").g(8, "0_HIDDEN").g(100, "AcDbText").g(10, 0.0).g(20, 4.0).g(30, 0.0)
      .g(40, 0.2).g(1, "VARIABLES u").g(100, "AcDbText").g(73, "0");
  d.g(0, "ENDSEC").g(0, "SECTION").g(2, "OBJECTS").g(0, "DICTIONARY").g(5, "C").g(0, "ENDSEC")
      .g(0, "EOF");
  convert(d.text);
  ASSERT_EQ(result, 0) << script;
  // Four sides of the plate and the circle.
  EXPECT_EQ(converter->segments().size(), 5u);
  EXPECT_EQ(script,
            "VARIABLES u\nEQUATIONS\n  div(grad(u)) = 0\nSELECT MERGEDIST=0.0004\nBOUNDARIES\n"
            "  REGION 1 'PLATE'\n    start( 0, 0)\n    line to ( 4, 0)\n    line to ( 4, 2)\n"
            "    line to ( 0, 2)\n    line to close\n    start( 2.5, 1)\n"
            "    arc(center= 2, 1) angle= 360\nEND\n");
}

TEST_F(DxfConverterTest, ConditionAndPointTextsAttachToTheNearestSegmentOfTheirLayer) {
  // A triangle of three lines. The labels lie 0.3 from the second line, 0.05 from the first, and
  // near the corner (4, 0), the last one far from everything.
  convert(Drawing().layers({"0", "A"}).entities()
              .line("A", 0, 0, 4, 0).line("A", 4, 0, 4, 4).line("A", 4, 4, 0, 0)
              .label("A", 4.3, 2, "VALUE(u)=1")    // 0.3 from the second line: the third round
              .label("A", 2, -0.05, "natural(u) = 0")
              .label("A", 3.9, 0.05, "point load(u) = 1")  // nearer the first line's end
              .label("A", 9, 9, "LOAD(u) = 5", 0.001).end().text);  // never within reach
  ASSERT_EQ(result, 0) << script;
  // A condition stands before the segment it belongs to, a point text after the segment that ends
  // at its point. So "point load" follows "line to ( 4, 0)" and precedes the condition of the
  // second line.
  EXPECT_NE(script.find("    start( 0, 0)\n    natural(u) = 0\n    line to ( 4, 0)\n"
                        "    point load(u) = 1\n    VALUE(u)=1\n    line to ( 4, 4)\n"),
            std::string::npos) << script;
  EXPECT_EQ(script.find("LOAD(u) = 5"), std::string::npos);
}

TEST_F(DxfConverterTest, TheMergeDistanceIsKeptBetweenItsBounds) {
  // The drawing is 10 wide and high, and the end of the first line misses the start of the second
  // by 0.05.
  const std::string square = Drawing().layers({"0", "A"}).entities()
                                 .line("A", 0, 0, 10, 0).line("A", 10, 0.05, 10, 10).end().text;
  // Pairs of the distance replied and the line written. With this drawing 5 is cut to 0.1, 1e-9 is
  // raised to 1e-05, and 0.06 lies between the two and stays.
  const std::vector<std::pair<double, std::string>> cases = {
      {5.0, "MERGEDIST=0.1\n"}, {1e-9, "MERGEDIST=1e-05\n"}, {0.06, "MERGEDIST=0.06\n"}};
  for (const auto& [reply, line] : cases) {
    // Must be set before convert(), which uses up the reply as its merge distance.
    scripted_numbers() = {reply};
    convert(square);
    EXPECT_NE(script.find(line), std::string::npos) << reply << "\n" << script;
    // Ends 0.05 apart join when the distance exceeds that.
    EXPECT_EQ(count("start("), reply > 0.05 ? 1 : 2) << reply;
  }
}

TEST_F(DxfConverterTest, DamagedDrawingsEndInALocatedErrorAndANonzeroResult) {
  // A sound beginning that stops inside the open ENTITIES section; most cases append their damage
  // to it.
  const std::string head = Drawing().layers({"0", "A"}).entities().text;
  // Lines before the appended part, so "head_lines + 4" is the fourth appended line, the value of
  // the second group.
  const int head_lines = static_cast<int>(std::count(head.begin(), head.end(), '\n'));
  std::string many;
  // The <= makes one line more than the reader holds. Each has its own y, so no two of them are
  // alike.
  for (int i = 0; i <= DxfReader::max_segments; ++i) many += "0\nLINE\n8\nA\n10\n0\n20\n" + std::to_string(i) + "\n";
  struct Case {
    const char* what;
    std::string drawing;
    const char* message;
    int line;  // 0: not checked
  };
  // 2147483648 is one more than a 32-bit signed integer holds. In "y missing" the line reported is
  // the sixth, the value of the group found where the y was due. The binary drawing is given its
  // length because it contains a zero byte, at which a plain string literal would end.
  const std::vector<Case> cases = {
      {"code not a number", head + "x0\nLINE\n", "Illegal Group ID", head_lines + 1},
      {"text for a real", head + "0\nLINE\n10\nabc\n", "Invalid real value", head_lines + 4},
      {"count 2^31", head + "0\nLWPOLYLINE\n90\n2147483648\n", "Invalid integer value", head_lines + 4},
      {"negative count", head + "0\nLWPOLYLINE\n90\n-3\n", "Invalid count", head_lines + 4},
      {"layer count", Drawing().g(0, "SECTION").g(2, "TABLES").g(0, "TABLE").g(2, "LAYER").g(70, "-1").text,
       "Invalid count", 10},
      {"ellipse NaN", head + "0\nELLIPSE\n11\n1\n21\n0\n41\nnan\n", "Invalid real value", 0},
      {"ellipse 1e300", head + "0\nELLIPSE\n11\n1\n21\n0\n42\n1e300\n0\nENDSEC\n",
       "Invalid ELLIPSE parameters", 0},
      {"y missing", head + "0\nLINE\n10\n1\n30\n0\n", "Invalid Y-coord code", head_lines + 6},
      {"eof inside entity", head + "0\nLINE\n8\nA\n10\n", "Unexpected end of file", 0},
      {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0\x01\x02", 25), "Illegal Group ID", 1},
      {"empty", "", "Unexpected end of file", 0},
      {"quote in layer", Drawing().layers({"0", "it's"}).text, "Invalid layer name", 0},
      {"section name", "0\nSECTION\n5\nX\n", "Illegal Group ID", 4},
      {"too many segments", head + many + "0\nENDSEC\n0\nEOF\n", "DXF Line buffer overflow!", 0},
  };
  for (const Case& c : cases) {
    // The fixture clears this once per test, but the loop converts many times and expects exactly
    // one dialog from each.
    dialog_texts().clear();
    convert(c.drawing);
    EXPECT_EQ(result, 1) << c.what;
    ASSERT_EQ(dialog_texts().size(), 1u) << c.what;
    const std::string& w = dialog_texts()[0];
    // rfind with position 0 can match at the start alone, so this is a test for the prefix.
    EXPECT_EQ(w.rfind(std::string("warning DXF ERROR: ") + c.message + "\nat line ", 0), 0u) << c.what << ": " << w;
    if (c.line) {
      // The line number is whatever follows the last space of the message.
      EXPECT_EQ(w.substr(w.rfind(' ') + 1), std::to_string(c.line)) << c.what;
    }
    // The overflowing drawing must stop at the limit and not store the segment beyond it.
    EXPECT_LE(converter->segments().size(), static_cast<size_t>(DxfReader::max_segments));
    EXPECT_NE(script.find("BOUNDARIES\n"), std::string::npos) << c.what;  // still written
  }
}

TEST_F(DxfConverterTest, MissingDrawingOrUnwritableScriptIsAFailure) {
  DxfConverter c;
  // Names both files outright, where set_files() puts them together from a base name, a folder and
  // an extension.
  c.set_paths(dir.file("none.dxf").c_str(), dir.file("none.pde").c_str());
  EXPECT_EQ(c.convert(), DxfConverter::open_failed);
  EXPECT_EQ(dialog_texts().back(), "warning Can't open file: " + dir.file("none.dxf"));
  TempDir::write_file(dir.file("d.dxf"), Drawing().end().text);
  // The drawing now exists, so the failure can come just from the output, whose folder does not.
  c.set_paths(dir.file("d.dxf").c_str(), dir.file("no/such/folder.pde").c_str());
  EXPECT_EQ(c.convert(), DxfConverter::write_failed);
  EXPECT_EQ(dialog_texts().back().rfind("warning Can't Open PDE Output File: ", 0), 0u);
  // Replaces the paths set before. The same converter then succeeds, which shows that the two
  // failures left nothing behind that blocks it.
  c.set_files("d", (dir.path() + "/").c_str(), ".txt");
  EXPECT_EQ(c.output_path(), dir.file("d.txt"));
  EXPECT_EQ(c.convert(), 0);
}

TEST_F(DxfConverterTest, TooManyTextsStopTheConversion) {
  std::string d = Drawing().layers({"0"}).entities().text;
  // One text more than the limit. Unlike too many segments, which end in a warning, result 1 and a
  // script, this raises an exception.
  for (int i = 0; i <= DxfReader::max_texts; ++i) d += "0\nTEXT\n8\n0\n1\nt\n";
  d += "0\nENDSEC\n0\nEOF\n";
  TempDir::write_file(dir.file("d.dxf"), d);
  DxfConverter c;
  c.set_paths(dir.file("d.dxf").c_str(), dir.file("d.pde").c_str());
  // Caught by hand because the category and the message are checked as well as the type.
  try {
    c.convert();
    FAIL() << "no overflow raised";
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), stop_exec);
    EXPECT_STREQ(e.message(), "DXF conversion buffer overflow");
  }
  EXPECT_FALSE(std::ifstream(dir.file("d.pde")).good());  // no partial script
}

// The committed example is what the converter writes from the committed drawing.
TEST_F(DxfConverterTest, TheDiscExampleIsTheConversionOfItsDrawing) {
  DxfConverter c;
  c.set_paths(EXAMPLES_DIR "/dxf_disc.dxf", dir.file("dxf_disc.pde").c_str());
  ASSERT_EQ(c.convert(), 0);
  std::ifstream a(dir.file("dxf_disc.pde")), b(EXAMPLES_DIR "/dxf_disc.pde");
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  // Compares the full contents, so a change in the format of the output also calls for a new
  // dxf_disc.pde.
  EXPECT_EQ(sa.str(), sb.str());
}

}  // namespace

// Drawings made by independent drawing tools (tests/fixtures/dxf, made by make_dxf_fixtures.sh,
// their versions in VERSIONS):
// each converts cleanly to a script that parses, whose 2D domain is meshed, and whose cells
// cover the drawing's area.
TEST(DxfToolDrawings, ConvertToScriptsThatParseAndMeshTheDrawingsArea) {
  struct Case {
    const char* file;
    double area;       // the drawing's area
    double tolerance;  // relative: curved cell sides, the tool's rounding or its flattened arcs
    int regions;       // REGION lines written
    std::string holds;  // text the script holds
  };
  const double pt = 1.0 / 72;  // pstoedit writes inches
  // The areas come from the shapes. The first is a 4 by 2 plate with a half disc of radius 2. The
  // second plate has a hole of radius 0.5 drawn as a 32-sided polygon, of area 16 * 0.25 * sin(2
  // pi / 32). The frame is 20000 square points, less 400 - 100 pi for corners rounded at radius 10
  // and 400 pi for a hole of radius 20, scaled by pt squared to square inches.
  const std::vector<Case> cases = {
      {"ezdxf_r12", 8 + 2 * M_PI, 1e-5, 3,
       "  REGION 1 'PLATE'\n    start( 0, 0)\n    VALUE(u) = 0\n    line to ( 4, 0)\n"
       "    line to ( 4, 2)\n    arc(center= 2, 2) angle= 180\n    line to ( 0, 0)\n"},
      {"ezdxf_r2000", 4.5 * M_PI, 1e-5, 3,  // the header is one MTEXT
       "VARIABLES\n  u\nEQUATIONS\n  u: div(grad(u)) + 1 = 0\nSELECT MERGEDIST=0.0006\n"},
      {"openscad_plate", 8 - 16 * 0.25 * std::sin(2 * M_PI / 32), 1e-6, 1, "  REGION 1 '0'\n"},  // 6 digits
      {"pstoedit_frame", (20000 - 400 + 100 * M_PI - 400 * M_PI) * pt * pt, 1e-3, 1,  // flattened arcs
       "  REGION 1 '0'\n    start( 0, 0)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    DxfConverter converter;
    const std::string from = std::string(FIXTURES_DIR "/") + c.file + ".dxf";
    converter.set_paths(from.c_str(), dir.file("d.pde").c_str());
    ASSERT_EQ(converter.convert(), 0);
    std::string script = TempDir::read_file(dir.file("d.pde"));
    int regions = 0;
    for (size_t at = script.find("REGION"); at != std::string::npos; at = script.find("REGION", at + 1))
      ++regions;
    // Counted before an equation section may be put in front, so it covers the converter's own
    // output.
    EXPECT_EQ(regions, c.regions) << script;
    EXPECT_NE(script.find(c.holds), std::string::npos) << script;
    // A drawing without texts gets the equation a script needs.
    if (script.find("EQUATIONS") == std::string::npos)
      script = "VARIABLES\n  u\nEQUATIONS\n  u: div(grad(u)) + 1 = 0\n" + script;
    GriddedScript g(script, 2);
    // Gridding needs a parsed script, so a failure here ends the test at once and prints the
    // script.
    ASSERT_EQ(g.parse, "") << script;
    ASSERT_EQ(g.grid(), PDEGridded) << script;
    // Adds up the live cells alone, as dead ones stay in the numbering. A missing region, a filled
    // hole or an arc bent the wrong way would change the sum.
    double area = 0;
    for (int k = 1; k <= g.mesh->ncells; ++k)
      if (g.mesh->cell_live(k)) area += g.mesh->cell_area(k, *g.mesh->element);
    // The tolerance is relative, so it is multiplied by the area to give the absolute bound that
    // EXPECT_NEAR takes.
    EXPECT_NEAR(area, c.area, c.tolerance * c.area) << script;
    printf("%s: area %.10g, drawing %.10g\n", c.file, area, c.area);
  }
}
