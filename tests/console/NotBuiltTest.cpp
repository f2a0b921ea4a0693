// Scripts that reach a feature this version does not build: each says so in one line naming
// the feature, once on the terminal and once in the job log, never with the internal-error
// notice. A value the answer needs stops the run; a plot that cannot be drawn is skipped and
// the run ends normally with its other outputs.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/ConsoleProgram.h"

namespace {

// The unit square with u = 0 on its edges.
constexpr const char* square =
    "BOUNDARIES\n REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n";

std::string steady(const std::string& definitions, const std::string& plots, const std::string& select = "") {
  return "TITLE 't'\n" + select + "VARIABLES u\nDEFINITIONS m = 1\n" + definitions +
         "EQUATIONS u: div(grad(u)) + 1 = 0\n" + square + plots + "END\n";
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

struct Case {
  const char* name;
  std::string script;
  std::string line;  // the whole terminal line; a leading '@' stands for the script's path (a script error)
  int code;          // exit status: 2 stopped, 0 ended normally
  bool solved;       // the solve started (its progress mark is shown)
  const char* kept;  // an export the run still writes, or null
};

// A failing case names its script in the report.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class NotBuiltTest : public ConsoleProgram, public ::testing::WithParamInterface<Case> {};

TEST_P(NotBuiltTest, SaysWhatIsNotBuiltOnceWithoutTheInternalNotice) {
  const Case& c = GetParam();
  write_script(c.name, c.script);
  const std::string out = run(std::string("-S ") + c.name);
  EXPECT_EQ(code, c.code) << out;
  const bool in_script = c.line.rfind("@", 0) == 0;
  const std::string line = in_script ? dir + "/" + c.name + ".pde" + c.line.substr(1) : c.line;
  EXPECT_NE(out.find("\n" + line + "\n"), std::string::npos) << out;
  // The feature's text: the line without the run-error mark or the script's position.
  const size_t start = in_script ? c.line.find(": ", c.line.find("Col ")) + 2 : c.line.rfind("***** ", 0) == 0 ? 6 : 0;
  const std::string what = c.line.substr(start);
  EXPECT_EQ(count_of(out, what), 1u) << out;
  const std::string log = read_file(output_dir(c.name) + c.name + "_log.txt");
  EXPECT_EQ(count_of(log, what), 1u) << log;
  for (const std::string& text : {out, log}) {
    EXPECT_EQ(text.find("internal"), std::string::npos) << text;
    EXPECT_EQ(text.find("UNCLE"), std::string::npos) << text;
    EXPECT_EQ(text.find("not implemented"), std::string::npos) << text;
  }
  EXPECT_EQ(out.find("\n<00>.") != std::string::npos, c.solved) << out;
  const std::string done = std::string("DONE  ") + c.name +
                           (c.code == 0 ? ": ended normally\n" : in_script ? ": stopped by an error in the script\n" : ": stopped by an error\n");
  EXPECT_NE(out.find(done), std::string::npos) << out;
  if (c.kept) {
    EXPECT_TRUE(exists(output_dir(c.name) + c.kept)) << c.kept;
  }
}

const Case cases[] = {
    {"import", "TITLE 'import'\nVARIABLES u\nEQUATIONS u: div(grad(u)) + 1 = 0\nBOUNDARIES IMPORT FILE 'x.stp'\nEND\n",
     "@: Line 4 Col 12: BOUNDARIES IMPORT FILE is not built in this version. ", 2, false, nullptr},
    {"timed",
     "TITLE 'timed'\nVARIABLES u(threshold=0.1) v(threshold=0.1)\n"
     "EQUATIONS u: div(grad(u)) = dt(u) v: div(grad(v)) = dt(v)\n"
     "BOUNDARIES\nREGION 1 EXPLICIT(v) = u + 1 START(0,0) VALUE(u)=0 VALUE(v)=0 LINE TO (1,0) TO (1,1) TO (0,1) "
     "TO CLOSE\nTIME 0 TO 1\nEND\n",
     "***** Error: EXPLICIT variables in a time-dependent run is not built in this version.", 2, true, nullptr},
    // A monitor is drawn on every grid pass (HARDMONITOR keeps it in a console run): its note
    // is given on the first.
    {"mon", steady("", "MONITORS\n CONTOUR(u) MESH EPS\nPLOTS\n CONTOUR(u) SVG\n", "SELECT ERRLIM=1e-5 HARDMONITOR\n"),
     "Drawing the mesh under a plot (MESH) is not built in this version.", 0, true, "mon_01.svg"},
    {"mesh", steady("", "PLOTS\n CONTOUR(u) MESH SVG\n"),
     "Drawing the mesh under a plot (MESH) is not built in this version.", 0, true, "mesh_01.svg"},
    {"png", steady("", "PLOTS\n CONTOUR(u) PNG\n CONTOUR(u) SVG\n"),
     "PNG export is not built in this version: no .png file is written.", 0, true, "png_02.svg"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, NotBuiltTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
