// Geometry mistakes in a script stop the run before meshing with the region, the point and
// the script line named, and exit status 2: a path left open, a line stopping inside a region,
// a region on one line or of one point, sizes beyond the mesher's range, a region wholly
// excluded, a spline crossing another region's side, a 1D layout of one point. Sound domains
// (a square in a square, regions touching along a side, a hole, a circle of ANGLE=360, a line
// across a region) still run to a normal end.
#include <string>

#include <gtest/gtest.h>

#include "support/ConsoleProgram.h"

namespace {

class DomainFaultsTest : public ConsoleProgram {
protected:
  // A Poisson script on the given BOUNDARIES lines; they start at script line 6.
  void write_domain(const std::string& name, const std::string& boundaries) {
    write_script(name, "TITLE '" + name + "'\nVARIABLES u\nEQUATIONS u: div(grad(u)) + 1 = 0\nBOUNDARIES\n"
                       "REGION 1\n" + boundaries + "PLOTS\nCONTOUR(u)\nEND\n");
  }
  // Runs the script, which must stop at the grid stage with the message (after "<script>: ")
  // and status 2, before any mesh is saved.
  void expect_stop(const std::string& name, const std::string& message) {
    const std::string out = run("-S " + name);
    EXPECT_EQ(code, 2) << name << "\n" << out;
    const std::string line = dir + "/" + name + ".pde: " + message + " \n";
    EXPECT_NE(out.find("START  " + name + "\n" + line), std::string::npos) << name << "\n" << out;
    EXPECT_NE(out.find("DONE  " + name + ": stopped by an error in the script\n"), std::string::npos) << name << "\n" << out;
    EXPECT_FALSE(exists(output_dir(name) + name + "_initialmesh.xfr")) << name << ": no mesh is saved";
  }
};

}  // namespace

TEST_F(DomainFaultsTest, GeometryMistakesStopBeforeMeshingAtTheirLine) {
  struct Case {
    const char* name;
    std::string boundaries;
    std::string message;  // after "<script>: "
  } cases[] = {
      {"open_path", "START(0,0) VALUE(u)=0\nLINE TO (2,0) TO (2,1) TO (0,1)\n",
       "Line 7 Col 27: Mesh Generation Failed\nRegion 1 Boundary is open at (0, 1)\nEnd the path with TO CLOSE"},
      {"open_inner_region",
       "START(0,0) VALUE(u)=0 LINE TO (2,0) TO (2,1) TO (0,1) TO CLOSE\n"
       "REGION 'core' START(0.5,0.2) LINE TO (1,0.2) TO (1,0.5)\n",
       "Line 7 Col 49: Mesh Generation Failed\nRegion 2('core') Boundary is open at (1, 0.5)\nEnd the path with TO CLOSE"},
      {"line_into_region",
       "START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nSTART(0.5,0) LINE TO (0.5,0.7)\n",
       "Line 7 Col 22: Mesh Generation Failed\nRegion 1 Boundary is open at (0.5, 0.7)\nEnd the path with TO CLOSE"},
      {"on_one_line", "START(0,0) VALUE(u)=0 LINE TO (1,0) TO (2,0) TO CLOSE\n",
       "Line 5 Col 1: Mesh Generation Failed\nRegion 1 encloses no area"},
      {"one_point", "START(0,0) VALUE(u)=0 LINE TO (0,0) TO CLOSE\n",
       "Line 5 Col 1: Mesh Generation Failed\nRegion 1 encloses no area"},
      {"huge", "START(0,0) VALUE(u)=0 LINE TO (1e300,0) TO (1e300,1e300) TO (0,1e300) TO CLOSE\n",
       "Line 5 Col 1: Mesh Generation Failed\nRegion 1 spans 1e+299 x 1e+299 at (0, 0): sizes and coordinates "
       "must lie within 1e-100 to 1e+100"},
      {"tiny", "START(0,0) VALUE(u)=0 LINE TO (1e-120,0) TO (1e-120,1e-120) TO (0,1e-120) TO CLOSE\n",
       "Line 5 Col 1: Mesh Generation Failed\nRegion 1 spans 1e-120 x 1e-120 at (0, 0): sizes and coordinates "
       "must lie within 1e-100 to 1e+100"},
      {"all_excluded",
       "START(0,0) VALUE(u)=0 LINE TO (2,0) TO (2,2) TO (0,2) TO CLOSE\n"
       "EXCLUDE START(-1,-1) LINE TO (3,-1) TO (3,3) TO (-1,3) TO CLOSE\n",
       "Line 5 Col 1: Mesh Generation Failed\nRegion 1 holds no cells"},
      {"spline_through_a_side",
       "START(0,0) VALUE(u)=0 LINE TO (2,0) TO (2,2) TO (0,2) TO CLOSE\n"
       "REGION 2 START(0.5,0.5) SPLINE TO (1,1.5) TO (1.5,2.5) TO (1.8,0.6) TO CLOSE\n",
       "Line 7 Col 43: Region 1 Boundary crosses Region 2 Boundary at (1.193, 2)"},
  };
  for (const Case& c : cases) {
    write_domain(c.name, c.boundaries);
    expect_stop(c.name, c.message);
  }
  // A 1D layout of one point.
  write_script("point_layout", "TITLE 'point_layout'\nCOORDINATES CARTESIAN1\nVARIABLES u\n"
                               "EQUATIONS u: div(grad(u)) + 1 = 0\nBOUNDARIES\nREGION 1\n"
                               "START(0) POINT VALUE(u)=0 LINE TO (0) POINT VALUE(u)=0\nEND\n");
  expect_stop("point_layout", "Line 6 Col 1: Mesh Generation Failed\nRegion 1 holds no cells");
}

TEST_F(DomainFaultsTest, SoundDomainsStillRunToANormalEnd) {
  struct Case {
    const char* name;
    std::string boundaries;
  } cases[] = {
      {"square_in_square",
       "START(0,0) VALUE(u)=0 LINE TO (2,0) TO (2,2) TO (0,2) TO CLOSE\n"
       "REGION 2 START(0.5,0.5) LINE TO (1,0.5) TO (1,1) TO (0.5,1) TO CLOSE\n"},
      {"touching_along_a_side",
       "START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
       "REGION 2 START(1,0) VALUE(u)=0 LINE TO (2,0) TO (2,1) TO (1,1) TO CLOSE\n"},
      {"hole",
       "START(0,0) VALUE(u)=0 LINE TO (3,0) TO (3,3) TO (0,3) TO CLOSE\n"
       "START(1,1) LINE TO (1,2) TO (2,2) TO (2,1) TO CLOSE\n"},
      {"circle", "START(1,0) VALUE(u)=0 ARC(CENTER=0,0) ANGLE=360\n"},
      {"line_across",
       "START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nSTART(0.5,0) LINE TO (0.5,1)\n"},
      {"two_paths_closing_each_other",
       "START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1)\nSTART(1,1) LINE TO (0,1) TO (0,0)\n"},
  };
  for (const Case& c : cases) {
    write_domain(c.name, c.boundaries);
    const std::string out = run(std::string("-S ") + c.name);
    EXPECT_EQ(code, 0) << c.name << "\n" << out;
    EXPECT_NE(out.find(std::string("DONE  ") + c.name + ": ended normally\n"), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(out.find(", cells 0,"), std::string::npos) << c.name << "\n" << out;
  }
}
