// COORDINATES and TIME through whole scripts: the default and the named coordinate systems,
// the time coordinate and its name, the time range with its halt, limit and critical times,
// the predefined names that read them, and the exact messages of broken statements.
#include "script/PDECoordinateActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"
#include "symbolic/Formulas.h"
#include "symbolic/Metric.h"

namespace {

// Looks a parameter up by its stored name, so callers pass upper case ("SOURCE" for source). An
// unknown name or a record of another kind gives null, which the tests assert against before they
// read the tree.
const Tree* definition(ScriptRun& s, const char* name) {
  IDRecord* r = s.record(name);
  if (!r || r->kind != ParameterId) return nullptr;
  return s.problem.formulas->params.get_definition(r->index, 0, 0);
}

TEST(PDECoordinateActions, AScriptWithoutCoordinatesGetsTheCartesianPlane) {
  ScriptRun s;
  // The script has no COORDINATES statement and still uses x, y and dx, so the default names must
  // exist by the time DEFINITIONS is read.
  ASSERT_EQ(s.run("VARIABLES u DEFINITIONS k = 2 source = x*y\n"
                  "EQUATIONS u: div(k*grad(u)) + source + dx(u) = 0 BOUNDARIES END"),
            "");
  PDEData& p = s.problem;
  ASSERT_NE(p.metric, nullptr);
  EXPECT_EQ(p.metric->built, 1);
  EXPECT_EQ(p.dimension, 2);
  EXPECT_EQ(p.metric->kind, 2);
  const Tree* source = definition(s, "SOURCE");
  ASSERT_NE(source, nullptr);
  // In x*y the left factor must read coordinate 1 and the right one coordinate 2, which pins the
  // order of the default names as well as their presence.
  EXPECT_EQ(source->left->op, treeop::coordop);
  EXPECT_EQ(source->left->index, 1);
  EXPECT_EQ(source->right->index, 2);
  // dx(u): the derivative node along coordinate 1.
  const Tree* left = p.equations[1]->definition->left;
  // Sums group to the left: the left side is (div(k*grad(u)) + source) + dx(u), so its right child
  // is the dx(u) term.
  const Tree* dx = left->right;
  ASSERT_EQ(dx->op, treeop::deriv);
  // A derivative node repeats its operator code in index. The coordinate is in dc1, and dc2 stays
  // 0 for a first derivative.
  EXPECT_EQ(dx->index, treeop::deriv);
  EXPECT_EQ(dx->dc1, 1);
  EXPECT_EQ(dx->dc2, 0);
  EXPECT_EQ(dx->left->op, treeop::varble);
  EXPECT_EQ(p.time_dependent, 0);
}

TEST(PDECoordinateActions, NamedSystemsFixDimensionAndUpperCaseNames) {
  const struct {
    const char* statement;
    int dimension;
    std::vector<std::string> names;
  } cases[] = {
      {"COORDINATES CARTESIAN2 ('a', 'b')", 2, {"A", "B"}},
      {"COORDINATES CARTESIAN3", 3, {"X", "Y", "Z"}},
      {"COORDINATES CARTESIAN1 ('s')", 1, {"S"}},
      {"COORDINATES YCYLINDER ('r', 'z')", 2, {"R", "Z"}},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    // A 3D script needs an extrusion before BOUNDARIES, so the CARTESIAN3 case stops after
    // VARIABLES. Its message is therefore not compared, just the dimension and the names, which
    // are already set by then.
    std::string tail = c.dimension == 3 ? "" : " BOUNDARIES END";
    s.run(std::string(c.statement) + " VARIABLES u" + tail);
    if (c.dimension != 3) {
      EXPECT_EQ(s.message, "") << c.statement;
    }
    EXPECT_EQ(s.problem.dimension, c.dimension) << c.statement;
    // coordinate_names counts from 1 and the expected list from 0, hence the shift by one.
    for (size_t k = 0; k < c.names.size(); ++k)
      EXPECT_EQ(s.problem.coordinate_names[static_cast<int>(k) + 1].c_str(), c.names[k]) << c.statement;
  }
}

TEST(PDECoordinateActions, BrokenCoordinateAndTimeStatementsGiveTheirMessage) {
  // Each column shows where an error is noticed. A duplicate coordinate name is reported at the
  // system's name (column 13), a duplicate time name at the name itself (column 29). A missing
  // time range is reported at END (column 47), because TIME may still follow the equations. A
  // script that defines its own t is refused as soon as dt is read (column 44).
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"COORDINATES CARTESIAN2 ('X', 'x')", "Line 1 Col 13: Duplicate coordinate name"},
      {"COORDINATES SQUARE", "Line 1 Col 13: BAD COORDINATE SPECIFIER"},
      {"DEFINITIONS a = 1 COORDINATES CARTESIAN2", "Line 1 Col 31: SECTION OUT OF ORDER"},
      {"COORDINATES CARTESIAN2 z = 1", "Line 1 Col 24: This Feature is currently Unimplemented"},
      {"COORDINATES CARTESIAN2 TIME('y')", "Line 1 Col 29: Duplicate time coordinate name"},
      // In the revolved systems the derived names R and PHI are coordinates too.
      {"COORDINATES XCYLINDER3 ('R', 'Y', 'Z')", "Line 1 Col 13: Duplicate coordinate name"},
      {"TIME 0 TO 1 TIME 2 TO 3", "Line 1 Col 18: TIME RANGE DUPLICATION"},
      {"VARIABLES u EQUATIONS u: dt(u) = u BOUNDARIES END",
       "Line 1 Col 47: No Time Range Has been Specified"},
      {"VARIABLES u DEFINITIONS t = 1 EQUATIONS u: dt(u) = u BOUNDARIES END",
       "Line 1 Col 44: Duplicate use of time variable T"},
      {"TIME 0 TO tmax", "Line 1 Col 11: Undefined Name: TMAX\n"},
      // Refused by the classifier after the action took the tree: nothing may leak.
      {"TIME 0 TO 2**2",
       "Line 1 Col 12: Version 6 and later allow only ^ as the exponentiation operator."},
      {"VARIABLES u DEFINITIONS a = u TIME 0 TO a", "Line 1 Col 41: A Constant value is required"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    s.run(c.text);
    // The table leaves out the category prefix that is common to all these messages. The
    // comparison is exact, so a changed column or line break fails the case.
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.text;
  }
}

TEST(PDECoordinateActions, TimeRangeFormsAndTheirValues) {
  // A part left out of the statement reads as 0: no BY gives step 0, and no TO gives end time 0,
  // as in "TIME 2 BY 0.5". The limits may be expressions: 2*(3+4) is stored as 14.
  const struct {
    const char* text;
    double start, end, step;
  } cases[] = {
      {"TIME 0 TO 10", 0, 10, 0},
      {"TIME FROM 1 BY 0.1 TO 10", 1, 10, 0.1},
      {"TIME 2 BY 0.5", 2, 0, 0.5},
      {"TIME FROM 0 TO 2*(3+4)", 0, 14, 0},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    // The range stands after the equation that uses dt(u), an order the parser has to accept.
    ASSERT_EQ(s.run(std::string("VARIABLES u EQUATIONS u: dt(u) = u ") + c.text + " BOUNDARIES END"),
              "")
        << c.text;
    EXPECT_EQ(s.problem.start_time, c.start) << c.text;
    EXPECT_EQ(s.problem.end_time, c.end) << c.text;
    EXPECT_EQ(s.problem.initial_time_step, c.step) << c.text;
    EXPECT_EQ(s.problem.time_dependent, 1) << c.text;
    // The time derivative marks its equation.
    EXPECT_EQ(s.problem.equations[1]->time_dependent, 1) << c.text;
  }
}

TEST(PDECoordinateActions, HaltLimitAndCriticalTimes) {
  ScriptRun s;
  // HALT has two forms here. Followed by "=" it sets the threshold, followed by a comparison it
  // adds a halt condition, and both may occur in one statement. The commas between critical times
  // are optional: "1, 2 (1+2)" is three values, the last one computed as 3.
  ASSERT_EQ(s.run("VARIABLES u EQUATIONS u: dt(u) = 1\n"
                  "TIME 0 TO 5 HALT = 1e-6 LIMIT = 0.25 CRITICAL = 1, 2 (1+2) HALT u > 3\n"
                  "BOUNDARIES END"),
            "");
  PDEData& p = s.problem;
  EXPECT_EQ(p.halt_threshold, 1e-6);
  EXPECT_EQ(p.time_limit, 0.25);
  EXPECT_EQ(p.critical_times, (std::vector<double>{1, 2, 3}));
  // Just the comparison counts as a condition. HALT = 1e-6 must not add an entry, so the length is
  // 1.
  ASSERT_EQ(p.halt_condition.length, 1);
  EXPECT_EQ(infix(p.halt_condition[1]), "U> 3");
}

TEST(PDECoordinateActions, TimeCoordinateNamesAndUses) {
  // A renamed time coordinate: its name reads the time, its derivative is D + name.
  ScriptRun s;
  // Renaming the time coordinate also renames its derivative, so the equation has to say dtau(u)
  // where the default would be dt(u).
  ASSERT_EQ(s.run("COORDINATES CARTESIAN2 TIME('tau') VARIABLES u DEFINITIONS f = 2*tau\n"
                  "EQUATIONS u: dtau(u) = f TIME 0 TO 1 BOUNDARIES END"),
            "");
  EXPECT_EQ(s.problem.time_dependent, 1);
  EXPECT_STREQ(s.problem.time_name.c_str(), "TAU");
  const Tree* f = definition(s, "F");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->right->op, treeop::coordop);
  EXPECT_EQ(f->right->index, TimeCoord);
  // The left side of the equation is the dtau(u) node itself, so dc1 must hold the time coordinate
  // and not a space coordinate.
  EXPECT_EQ(s.problem.equations[1]->definition->left->dc1, TimeCoord);
  // The default time name used in a definition makes the problem time-dependent.
  ScriptRun t;
  // No dt occurs here. Reading t in a definition is enough to require a range, and its absence is
  // reported at END (column 61).
  EXPECT_EQ(t.run("VARIABLES u DEFINITIONS g = t EQUATIONS u: u = g BOUNDARIES END"),
            "category 100: Line 1 Col 61: No Time Range Has been Specified");
  // The flag is set while the definition is read, so it stays set although the script is refused
  // later.
  EXPECT_EQ(t.problem.time_dependent, 1);
}

TEST(PDECoordinateActions, PredefinedNamesReadTheTimeRangeAndLimits) {
  ScriptRun s;
  // TIME comes first so that the range is known when ENDTIME and STARTTIME are read. The script
  // sets no error limits, so ERRLIM and XERRLIM show their defaults.
  ASSERT_EQ(s.run("TIME 1 TO 5 VARIABLES u DEFINITIONS span = ENDTIME - STARTTIME e = ERRLIM\n"
                  "x2 = XERRLIM v = VERSION EQUATIONS u: dt(u) = span BOUNDARIES END"),
            "");
  const struct {
    const char* name;
    double value;
  } cases[] = {{"ENDTIME", 5}, {"STARTTIME", 1}, {"ERRLIM", 0.002}, {"XERRLIM", 0.002},
               {"VERSION", 800}};
  for (const auto& c : cases) {
    // Using a predefined name gives it a parameter record of its own, which is why it can be
    // looked up like a definition from the script.
    const Tree* t = definition(s, c.name);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->op, treeop::realval) << c.name;
    EXPECT_EQ(t->val, c.value) << c.name;
  }
  // The definition keeps the two names as references. It is not folded to 4.
  EXPECT_EQ(infix(definition(s, "SPAN")), "ENDTIME-STARTTIME");
  // STARTTIME in a time-dependent problem before its range.
  ScriptRun early;
  // The error is at STARTTIME (column 34), not at END: dt(u) has already made the problem
  // time-dependent, so the name needs its value at once and the later TIME comes too late.
  EXPECT_EQ(early.run("VARIABLES u EQUATIONS u: dt(u) = STARTTIME TIME 0 TO 1 BOUNDARIES END"),
            "category 100: Line 1 Col 34: No Time Range Has been Specified");
}

TEST(PDECoordinateActions, BoundariesSizeThePerSurfaceTables) {
  ScriptRun s;
  // Two variables in the plane make the two table levels distinguishable: one outer entry for the
  // single surface, and inside it one zero for each variable.
  ASSERT_EQ(s.run("VARIABLES u, v EQUATIONS u: u = 1 v: v = 2 BOUNDARIES END"), "");
  EXPECT_EQ(s.data.surface_count, 1);
  ASSERT_EQ(s.data.curbcid.size(), 1u);
  EXPECT_EQ(s.data.curbcid[0], (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(s.data.mergbcid.size(), 1u);
  EXPECT_EQ(s.data.section, PDEParserData::boundaries_section);
  ScriptRun cube;
  // The missing surfaces are reported at the BOUNDARIES keyword (column 55), before a region is
  // read.
  EXPECT_EQ(cube.run("COORDINATES CARTESIAN3 VARIABLES u EQUATIONS u: u = 1 BOUNDARIES END"),
            "category 100: Line 1 Col 55: 3D Requires at least two surfaces\nin the EXTRUSION section");
}

}  // namespace
