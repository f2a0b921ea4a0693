// EXTRUSION, ROTATION and SURFACE through whole scripts: the surface, layer and angle lists,
// the z-periodic map, the heights of PLANE, SPHERE and CYLINDER at known points, the lone
// SURFACE section's switches, and the exact messages of broken statements.
#include "script/PDEExtrusionActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/Periodic.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "eval/CellElement.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

namespace {

// A 3D script: the coordinates, then the extrusion part, then one box region.
std::string script3(const std::string& coordinates, const std::string& extrusion,
                    const std::string& boundaries = "") {
  return coordinates + "\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n" + extrusion +
         "\nBOUNDARIES REGION 1 " + boundaries + " START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";
}

std::string cartesian(const std::string& extrusion, const std::string& boundaries = "") {
  return script3("COORDINATES CARTESIAN3", extrusion, boundaries);
}

std::vector<std::string> names(const BStringVector& v) {
  std::vector<std::string> out;
  // BStringVector counts from 1. The copy counts from 0 and compares directly with a list of
  // strings.
  for (int i = 1; i <= v.length(); ++i) out.emplace_back(v[i].c_str());
  return out;
}

// The height -F(x, y, 0) of surface k (F the stored function), or a derivative of it by x (1)
// and y (2).
double height(ScriptRun& s, int k, double x, double y, int a = 0, int b = 0) {
  // The stored function has the form F = z - height, so at z = 0 it is the negative height. A
  // surface z = 1 gives F = -1 and the result 1. Derivatives by x and y change sign the same way,
  // so one negation at the end serves both.
  PDEData& p = s.problem;
  Modifier m(&p);
  // Works on a copy, because simplifying and differentiating replace the tree and the domain's own
  // function must survive for the next call.
  Tree* f = Tree::copy_tree(p.domain->sheetfuns[k]);
  f = Simplifier::simplify(m, f);
  // An axis of 0 is skipped. The pair (1, 0) gives the x derivative, (1, 2) the derivative by x
  // and then by y, and (0, 0) the height itself.
  for (int axis : {a, b})
    if (axis) f = Differentiator::differentiate(m, f, axis);
  Evaluator ev;
  // The coordinates are read through the evaluator's point, so it has to refer to one before
  // place_point sets it. The cell's own point serves when none is set.
  if (!ev.point) ev.point = &ev.cell->point;
  ev.place_point({x, y, 0});
  const double v = ev.eval(f);
  Free_Tree(&f);
  return -v;
}

TEST(PDEExtrusionActions, TheShortFormGivesOneSurfaceAndOneLayerPerHeight) {
  ScriptRun s;
  // LAYER 2 in the region is the highest layer that three surfaces allow, so this run also checks
  // the upper bound from the accepted side.
  ASSERT_EQ(s.run(cartesian("EXTRUSION Z = 0, 1, 2", "LAYER 2")), "");
  const Domain& d = *s.problem.domain;
  EXPECT_EQ(names(d.sheetnames), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(names(d.layernames), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(d.sheetfuns.length, 3);
  EXPECT_EQ(d.sheetlocs.length(), 3);
  EXPECT_EQ(d.dimension, 3);
  EXPECT_EQ(d.has_sheets, 1);
  // layer_count follows the number of heights, 3, although just two layers can be used in a
  // region.
  EXPECT_EQ(s.problem.layer_count, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(height(s, k, 0.3, 0.7), k - 1) << k;
  // Layers 1 and 2 lie between the three surfaces; there is no layer 3.
  ScriptRun bad;
  EXPECT_EQ(bad.run(cartesian("EXTRUSION Z = 0, 1, 2", "LAYER 3")),
            "category 100: Line 5 Col 27: Bad Layer Number");
}

TEST(PDEExtrusionActions, NamedSurfacesAndLayers) {
  // With SURFACE items there is one layer fewer than surfaces. In the short form a name stands
  // before its height and goes to both the surface and the layer of that height, so both lists
  // have the same length.
  const struct {
    const char* extrusion;
    std::vector<std::string> surfaces, layers;
  } cases[] = {
      {"EXTRUSION SURFACE 'bottom' z = 0 LAYER 'slab' SURFACE 'top' z = 1", {"bottom", "top"}, {"slab"}},
      // The second surface makes the unnamed layer below it.
      {"EXTRUSION SURFACE 'bottom' z = 0 SURFACE 'top' z = 1", {"bottom", "top"}, {""}},
      {"EXTRUSION z = 0 'lower' 1 'upper' 2", {"", "lower", "upper"}, {"", "lower", "upper"}},
      {"EXTRUSION SURFACE z = 0 REPEAT h = 1 TO 3 SURFACE z = h ENDREPEAT", {"", "", "", ""}, {"", "", ""}},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    ASSERT_EQ(s.run(cartesian(c.extrusion)), "") << c.extrusion;
    EXPECT_EQ(names(s.problem.domain->sheetnames), c.surfaces) << c.extrusion;
    EXPECT_EQ(names(s.problem.domain->layernames), c.layers) << c.extrusion;
  }
  ScriptRun s;
  // The names of the repeated surfaces are all empty and cannot show the loop's effect, so the
  // heights are checked: 0 from the first SURFACE, then 1, 2 and 3 from the loop.
  ASSERT_EQ(s.run(cartesian("EXTRUSION SURFACE z = 0 REPEAT h = 1 TO 3 SURFACE z = h ENDREPEAT")), "");
  for (int k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(height(s, k, 0.5, 0.5), k - 1) << k;
}

TEST(PDEExtrusionActions, PeriodicExtrusionMakesTheZMap) {
  // Both headers must make the same map between bottom and top. Just the weight differs: 1 repeats
  // the value, -1 reverses its sign.
  for (const auto& [header, weight] : {std::pair{"PERIODIC", 1.0}, std::pair{"ANTIPERIODIC", -1.0}}) {
    ScriptRun s;
    ASSERT_EQ(s.run(cartesian(std::string(header) + " EXTRUSION z = 0, 1")), "") << header;
    const Domain& d = *s.problem.domain;
    ASSERT_EQ(d.zperiodic, 1);
    EXPECT_EQ(d.maps[1].flag, 1);
    // The weights count variables from 1, and the script has one variable.
    EXPECT_EQ(d.maps[1].perwate[1], weight);
    EXPECT_EQ(s.data.periodic_map, 0);
  }
}

TEST(PDEExtrusionActions, RotationAnglesAndInsertedSurfaces) {
  // Plain angles are degrees. Wide gaps are split evenly: 270 degrees gets one extra surface at
  // the middle, 360 gets two at 120 and 240, while gaps of 90 stay whole. closing is the number of
  // the last surface when it lies at 360 degrees, otherwise 0, so extra surfaces count in it: 3
  // for 90 to 360, 4 for 0 to 360.
  const struct {
    const char* angles;
    std::vector<double> degrees;
    std::vector<std::string> surfaces;
    int closing;
  } cases[] = {
      {"PHI = 0, 270", {0, 135, 270}, {"", "fake1", ""}, 0},
      // The inserted surface lies at the angle it records, also after a non-zero start.
      {"PHI = 90, 360", {90, 225, 360}, {"", "fake1", ""}, 3},
      {"PHI = 0, 90", {0, 90}, {"", ""}, 0},
      // An angle given in radians, by the mark or the RADIANS(...) form, is taken as it is.
      {"PHI = 0, RADIANS(3*pi/2)", {0, 135, 270}, {"", "fake1", ""}, 0},
      {"PHI = 0, RADIANS(pi/2) SURFACE z = 3.141592653589793 RADIANS", {0, 90, 180}, {"", "", ""}, 0},
      {"PHI = 0, RADIANS(2*pi)", {0, 120, 240, 360}, {"", "fake1", "fake2", ""}, 4},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    ASSERT_EQ(s.run(script3("COORDINATES XCYLINDER3", std::string("ROTATION ") + c.angles)), "") << c.angles;
    const Domain& d = *s.problem.domain;
    ASSERT_EQ(d.axiangle.size(), c.degrees.size()) << c.angles;
    for (size_t i = 0; i < c.degrees.size(); ++i) {
      // The domain stores angles in radians, while the table lists degrees for reading.
      const double radians = c.degrees[i] * std::acos(-1.0) / 180;
      EXPECT_NEAR(d.axiangle[i], radians, 1e-12) << c.angles << " " << i;
      // The angle list counts from 0 and the surfaces from 1. Checking both shows that an inserted
      // surface's function agrees with its recorded angle.
      EXPECT_NEAR(height(s, static_cast<int>(i) + 1, 0.2, 0.4), radians, 1e-12) << c.angles << " " << i;
    }
    EXPECT_EQ(names(d.sheetnames), c.surfaces) << c.angles;
    EXPECT_EQ(s.problem.closing_surface, c.closing) << c.angles;
    EXPECT_EQ(d.axial, 'x');
    EXPECT_EQ(d.curved, 1);
  }
  // The other revolved system must record y as its axis. Everything else about the angles is
  // covered above.
  ScriptRun y;
  ASSERT_EQ(y.run(script3("COORDINATES YCYLINDER3", "ROTATION PHI = 0, 90")), "");
  EXPECT_EQ(y.problem.domain->axial, 'y');
}

TEST(PDEExtrusionActions, BrokenStatementsAreReportedAtTheirItems) {
  // A bad value is reported at the value: a zero radius at column 34 or 45. A shape that cannot
  // give a height is reported at its keyword, column 18. The first PLANE is vertical because its
  // points all have y = 0, the second has its points on one line. 6.3 radians is just above a full
  // turn of about 6.2832. Surfaces and layers share one set of names, so a layer 'a' collides with
  // a surface 'a'.
  const struct {
    std::string script, error;
  } cases[] = {
      {script3("COORDINATES XCYLINDER3", "ROTATION PHI = 0, 361"),
       "category 100: Line 4 Col 19: Angle too large.\nProvide angle in radians or use a RADIANS conversion."},
      {script3("COORDINATES XCYLINDER3", "ROTATION PHI = 0, RADIANS(6.3)"),
       "category 100: Line 4 Col 19: Angle too large.\nProvide angle in radians or use a RADIANS conversion."},
      {script3("COORDINATES XCYLINDER3", "EXTRUSION Z = 0, 1"),
       "category 100: Line 4 Col 1: XCYLINDER3 or YCYLINDER3 require ROTATION"},
      {cartesian("ROTATION Z = 0, 1"),
       "category 100: Line 4 Col 1: Rotation allowed only in XCYLINDER3 or YCYLINDER3"},
      {script3("COORDINATES CARTESIAN2", "EXTRUSION Z = 0, 1"), "category 100: Line 4 Col 1: Illegal in 2D Geometry"},
      {cartesian("EXTRUSION Z = 0, PLANE((0,0,0), (1,0,0), (1,0,1))"),
       "category 100: Line 4 Col 18: PLANE Declaration is Invalid.\nPlane is vertical or points are co-linear."},
      {cartesian("EXTRUSION Z = 0, PLANE((0,0,0), (1,1,1), (2,2,2))"),
       "category 100: Line 4 Col 18: PLANE Declaration is Invalid.\nPlane is vertical or points are co-linear."},
      {cartesian("EXTRUSION Z = 0, SPHERE((0,0,0), 0)"),
       "category 100: Line 4 Col 34: SPHERE declaration is Invalid.\nRadius is zero."},
      {cartesian("EXTRUSION Z = 0, CYLINDER((0,0,0), (1,0,0), 0)"),
       "category 100: Line 4 Col 45: CYLINDER declaration is Invalid.\nRadius is zero."},
      {cartesian("EXTRUSION Z = 0, CYLINDER((0,0,0), (0,0,1), 1)"),
       "category 100: Line 4 Col 18: CYLINDER declaration is Invalid.\nAxis is vertical."},
      {cartesian("EXTRUSION SURFACE 'a' z = 0 LAYER 'a' SURFACE 'b' z = 1"),
       "category 100: Line 4 Col 35: Duplicated Domain component Name: a\nComponent names must be unique."},
      {cartesian("EXTRUSION SURFACE 'a' z = 0 SURFACE 'a' z = 1"),
       "category 100: Line 4 Col 37: Duplicated Domain component Name: a\nComponent names must be unique."},
      {cartesian("EXTRUSION Z = 0, SPHERE((0,0,0), u)"),
       "category 100: Line 4 Col 34: A Constant value is required"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    EXPECT_EQ(s.run(c.script), c.error) << c.script;
  }
}

TEST(PDEExtrusionActions, HeightFormsHaveTheirKnownValues) {
  // Surface 1 is the plane z = x + 2y through its three points, so (1, 1) gives 3 and (0.5, -2)
  // gives -3.5.
  ScriptRun s;
  ASSERT_EQ(s.run(cartesian("EXTRUSION Z = PLANE((0,0,0), (1,0,1), (0,1,2)), "
                            "SPHERE((0,0,0), 2), SPHERE((0,0,0), -1), "
                            "CYLINDER((0,0,0), (1,0,0), 1), CYLINDER((1,2,3), (3,3,4), 1.5)")),
            "");
  EXPECT_EQ(s.problem.domain->curved, 1);
  // The sphere of radius 2 gives sqrt(4 - 1 - 1) at (1, 1) and 0 at (3, 0), outside its outline. A
  // radius of -1 still gives the positive height 0.8 at x = 0.6. The cylinder has the same height
  // at x = 0.3 and x = 5, so its axis runs on beyond the two points that define it.
  const struct {
    int surface;
    double x, y, value;
  } cases[] = {
      {1, 1, 1, 3},           {1, 0.5, -2, -3.5},      {2, 1, 1, std::sqrt(2.0)},
      {2, 3, 0, 0},           {3, 0.6, 0, 0.8},        {4, 0.3, 0.6, 0.8},
      {4, 5, 0.6, 0.8},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(height(s, c.surface, c.x, c.y), c.value, 1e-12) << c.surface << " " << c.x << " " << c.y;
  // The derivatives of the cylinders' heights match central differences of their values,
  // the second ones included.
  const double e = 1e-4;
  // Surface 4 lies along the x axis and surface 5 has a tilted axis, where both derivatives
  // matter. The points with y = 2.1 and 2.9 are beyond the radius of surface 4, so derivatives
  // outside its outline are compared too.
  for (int k : {4, 5})
    for (const auto& [x, y] : {std::pair{0.3, 0.6}, std::pair{1.7, 2.1}, std::pair{2.2, 2.9}}) {
      const double dx = (height(s, k, x + e, y) - height(s, k, x - e, y)) / (2 * e);
      const double dy = (height(s, k, x, y + e) - height(s, k, x, y - e)) / (2 * e);
      EXPECT_NEAR(height(s, k, x, y, 1), dx, 1e-6) << k << " " << x << " " << y;
      EXPECT_NEAR(height(s, k, x, y, 2), dy, 1e-6) << k << " " << x << " " << y;
      // Second derivatives are compared with differences of the first derivatives, which the two
      // checks above have just confirmed at this point. Differencing the heights twice would lose
      // far more digits.
      const double dxx = (height(s, k, x + e, y, 1) - height(s, k, x - e, y, 1)) / (2 * e);
      const double dxy = (height(s, k, x, y + e, 1) - height(s, k, x, y - e, 1)) / (2 * e);
      const double dyy = (height(s, k, x, y + e, 2) - height(s, k, x, y - e, 2)) / (2 * e);
      EXPECT_NEAR(height(s, k, x, y, 1, 1), dxx, 1e-5) << k << " " << x << " " << y;
      EXPECT_NEAR(height(s, k, x, y, 1, 2), dxy, 1e-5) << k << " " << x << " " << y;
      // Differentiating by y and then x must give the same mixed value as the other order, so both
      // are held against dxy.
      EXPECT_NEAR(height(s, k, x, y, 2, 1), dxy, 1e-5) << k << " " << x << " " << y;
      EXPECT_NEAR(height(s, k, x, y, 2, 2), dyy, 1e-5) << k << " " << x << " " << y;
    }
}

TEST(PDEExtrusionActions, AStageInAHeightRebuildsTheMeshEachStage) {
  for (const auto& [extrusion, stagegrid] :
       {std::pair{"EXTRUSION Z = 0, 1 + stage", 1}, std::pair{"EXTRUSION Z = 0, 1", 0}}) {
    ScriptRun s;
    // The stages are selected in both runs, so STAGEGRID can differ just because one of the
    // heights mentions stage.
    ASSERT_EQ(s.run("SELECT STAGES = 2\n" + cartesian(extrusion)), "") << extrusion;
    EXPECT_EQ(s.problem.STAGEGRID, stagegrid) << extrusion;
  }
}

TEST(PDEExtrusionActions, ALoneSurfaceSectionPutsThePlaneDomainOnIt) {
  ScriptRun s;
  // The coordinates stay the default plane and there is no EXTRUSION. This SURFACE places the
  // whole 2D domain at a height and does not bound a layer.
  ASSERT_EQ(s.run("VARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nSURFACE z = x*x\n"
                  "BOUNDARIES REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND"),
            "");
  const PDEData& p = s.problem;
  EXPECT_EQ(p.surface_domain, 1);
  EXPECT_EQ(p.embedded_surface, 0);
  // Nothing in the script selects these two switches, so the SURFACE section itself must turn them
  // on.
  EXPECT_EQ(p.settings.CURVEGRID, 1);
  EXPECT_EQ(p.settings.CURVEALL, 1);
  EXPECT_EQ(p.domain->has_sheets, 1);
  EXPECT_EQ(p.domain->sheetfuns.length, 1);
  // The height function works as in an extrusion: x*x at x = 0.5 is 0.25.
  EXPECT_DOUBLE_EQ(height(s, 1, 0.5, 0.25), 0.25);
}

}  // namespace
