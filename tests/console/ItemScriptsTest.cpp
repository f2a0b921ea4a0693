// Item values and item selections as scripts reach them, on [0,2] x [0,1] split at x = 1
// into 'left' and 'right' with u = x^2 + y^2 (exact at order 2), the side x = 2 named 'east'
// and a feature 'cut' at x = 0.5 inside 'left': each value against its exact answer, each
// faulty selection or point against its located message.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/ConsoleProgram.h"
#include "support/TableFile.h"

namespace {

std::string script(const std::string& plots) {
  return "TITLE 'items'\nSELECT ORDER = 2\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 4\nBOUNDARIES\n"
         " REGION 'left' START(0,0) VALUE(u) = x^2 + y^2 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
         " REGION 'right' START(1,0) VALUE(u) = x^2 + y^2 LINE TO (2,0) LABEL 'east' LINE TO (2,1)"
         " ENDLABEL 'east' LINE TO (1,1) TO CLOSE\n"
         " FEATURE START 'cut' (0.5, 0) LINE TO (0.5, 1)\nPLOTS\n" +
         plots + "END\n";
}

struct Value {
  const char* name;
  const char* expression;
  double exact;
};
void PrintTo(const Value& v, std::ostream* os) { *os << v.expression; }

class ItemValueScripts : public ConsoleProgram, public ::testing::WithParamInterface<Value> {};

TEST_P(ItemValueScripts, TabulateTheirExactValue) {
  const Value& v = GetParam();
  write_script(v.name, script(std::string(" TABLE(") + v.expression + ") POINTS=2\n"));
  const std::string out = run(std::string("-S ") + v.name);
  ASSERT_EQ(code, 0) << out;
  const TableFile t = TableFile::read(read_file(output_dir(v.name) + v.name + "_01.tbl"));
  ASSERT_EQ(t.data.size(), 4u) << out;
  for (double d : t.data) EXPECT_NEAR(d, v.exact, 1e-9);
}

const Value values[] = {
    // Every boundary edge: the outer sides (6), the region border x = 1 and the feature (1
    // each, counted once although two cells share each).
    {"whole", "BINTEGRAL(1)", 8},
    {"east", "BINTEGRAL(1, 'east')", 1},
    {"easty", "BINTEGRAL(y, 'east')", 0.5},
    // The edges bordering 'right', its border with 'left' included.
    {"right", "BINTEGRAL(1, 'right')", 4},
    // A feature inside one region counts once (half from each side).
    {"cut", "BINTEGRAL(1, 'cut')", 1},
    {"cutx", "BINTEGRAL(x*y, 'cut')", 0.25},
    {"flux", "BINTEGRAL(NORMAL(grad(u)), 'right')", 4},
    {"gmin", "GLOBALMIN(u)", 0},
    {"gmaxl", "GLOBALMAX(u, 'left')", 2},
    {"gmaxlx", "GLOBALMAX_X(u, 'left')", 1},
    // Just outside x = 2 VAL extrapolates its nearest cell (exact for the quadratic).
    {"valout", "VAL(u, 2.004, 0.5)", 2.004 * 2.004 + 0.25},
    {"val", "VAL(u, 0.3, 0.7)", 0.58},
    // A line y = 3 meets no selected side.
    {"xout", "XBOUNDARY('east', 3)", 0},
    {"xin", "XBOUNDARY('east', 0.6)", 2},
    // The distance along 'east' from (2,0): its integral along the side is 1/2.
    {"dist", "BINTEGRAL(EDGE_DISTANCE('east'), 'east')", 0.5},
    {"area", "INTEGRAL(1, 'right')", 1},
};

INSTANTIATE_TEST_SUITE_P(Items, ItemValueScripts, ::testing::ValuesIn(values),
                         [](const ::testing::TestParamInfo<Value>& info) { return std::string(info.param.name); });

struct Fault {
  const char* name;
  const char* expression;
  const char* message;  // the whole message after the script's position
};
void PrintTo(const Fault& f, std::ostream* os) { *os << f.expression; }

class ItemFaultScripts : public ConsoleProgram, public ::testing::WithParamInterface<Fault> {};

TEST_P(ItemFaultScripts, StopWithTheirMessage) {
  const Fault& f = GetParam();
  write_script(f.name, script(std::string(" TABLE(") + f.expression + ") POINTS=2\n"));
  const std::string out = run(std::string("-S ") + f.name);
  EXPECT_EQ(code, 2) << out;
  const std::string prefix = dir + "/" + f.name + ".pde: Line ";
  const size_t at = out.find(prefix);
  ASSERT_NE(at, std::string::npos) << out;
  const size_t text = out.find(": ", out.find("Col ", at)) + 2;
  EXPECT_EQ(out.substr(text, out.find('\n', text) - text), std::string(f.message) + " ") << out;
  EXPECT_NE(out.find(std::string("DONE  ") + f.name + ": stopped by an error in the script\n"), std::string::npos)
      << out;
}

const Fault faults[] = {
    // A misspelt name never widens an integral to the whole domain.
    {"typo", "INTEGRAL(u, 'lfet')", "The Selector \"lfet\" is Undefined"},
    {"btypo", "BINTEGRAL(u, 'esat')", "The Selector \"esat\" is Undefined"},
    {"upper", "BINTEGRAL(u, 'east', 'UPPER')", "The Selector \"UPPER\" is Undefined"},
    {"noregion", "INTEGRAL(u, 7)", "No Evaluation Regions Found for Volume Integral"},
    // 'left' borders no edge of 'east'.
    {"noedge", "BINTEGRAL(u, 'east', 'left')", "No Evaluation Faces Found for Boundary Integal"},
    {"outside", "VAL(u, 5, 0.5)", "Evaluation point(5,0.5,0) is outside domain"},
};

INSTANTIATE_TEST_SUITE_P(Items, ItemFaultScripts, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class CurvedBoundaryScript : public ConsoleProgram {};

// A boundary position on a curved side is taken from the side's chord, with a warning given
// once for the item however often it is read.
TEST_F(CurvedBoundaryScript, WarnsOncePerItem) {
  write_script("rim", "TITLE 'rim'\nSELECT ORDER = 2\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 4\nBOUNDARIES\n"
                      " REGION 1 START(0,-1) VALUE(u) = x^2 + y^2 LABEL 'rim' ARC(CENTER=0,0) ANGLE=180"
                      " ENDLABEL 'rim' LINE TO CLOSE\nPLOTS\n TABLE(XBOUNDARY('rim', 0.3)) POINTS=2\n"
                      " TABLE(XBOUNDARY('rim', 0.3)) POINTS=3\nEND\n");
  const std::string out = run("-S rim");
  ASSERT_EQ(code, 0) << out;
  const std::string warning = "Warning: XBOUNDARY may be inexact in curved cells.\nCell curvature is ignored.";
  const size_t first = out.find(warning);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(warning, first + 1), std::string::npos) << out;
  // The chord of a cell side next to the circle, inside it by less than the side's sag.
  const TableFile t = TableFile::read(read_file(output_dir("rim") + "rim_01.tbl"));
  ASSERT_EQ(t.data.size(), 4u);
  EXPECT_LT(t.data[0], std::sqrt(1 - 0.09));
  EXPECT_GT(t.data[0], std::sqrt(1 - 0.09) - 0.01);
}

}  // namespace
