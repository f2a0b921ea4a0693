// Boundary conditions through whole scripts: the entries of the BC table with their kinds and
// ranks, complex and vector variables, BC groups, point BCs merged into the joint's set,
// spacing controls placed by context, and the exact messages of broken conditions.
// The test evaluator first: it names operators that the complex-number header also names.
#include "problem/PDEData.h"
#include "support/TestEvaluator.h"
#include "support/PointEvaluator.h"

#include "script/PDEBCActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "domain/BCTable.h"
#include "domain/DomainRecords.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"
#include "symbolic/Formulas.h"

namespace {

std::string script(const std::string& boundaries, const std::string& head = "VARIABLES u\n") {
  return head + "BOUNDARIES\n" + boundaries + "\nEND";
}

// "kind:variable:rank=value" of every entry in the set of the edge (or joint, negative).
std::string set_text(ScriptRun& s, int record) {
  // The sign of the record number picks the list: 2 reads edge 2 and -1 reads joint 1. Set 0 means
  // that no conditions were stored, and gives an empty text.
  const Domain& d = *s.problem.domain;
  const int set = record > 0 ? (*d.edges)[record].bcset : (*d.joints)[-record].bcset;
  if (set == 0) return "";
  const BCTable& t = s.problem.formulas->bcs;
  std::string out;
  const NVector& entries = t.set(set);
  for (int v = 1; v <= entries.length; ++v) {
    // A set has one slot for each variable, and 0 in a slot means no condition for it. Such slots
    // are skipped, so a variable cleared by NOBC simply vanishes from the text.
    if (entries[v] == 0) continue;
    const BCEntry& e = t.entry(entries[v]);
    out += std::to_string(e.kind) + ":" + std::to_string(e.variable) + ":" +
           std::to_string(e.rank) + "=" + infix(e.value) + ";";
  }
  return out;
}

// The complex c takes variables 2 and 3 and the vector w takes 4 and 5, so one condition on either
// becomes two entries with the parts of its value. Kind 2 comes from VALUE and kind 1 from
// NATURAL. Conditions carry on along the path: c keeps its entries on edge 2, while NOBC(u) ends
// those of u.
TEST(PDEBCActions, KindsAndTheirVariables) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(0,0) VALUE(u)=1 NATURAL(c)=COMPLEX(2,3) LINE TO (1,0) "
                         "NOBC(u) VALUE(w)=VECTOR(4,5) LINE TO (1,1) TO CLOSE",
                         "VARIABLES u c = COMPLEX(cr, ci) w = VECTOR(wx, wy)\n")),
            "");
  EXPECT_EQ(set_text(s, 1),
            "2:1:0= 1;1:2:0=Real(Complex( 2, 3));1:3:0=Imag(Complex( 2, 3));");
  EXPECT_EQ(set_text(s, 2),
            "1:2:0=Real(Complex( 2, 3));1:3:0=Imag(Complex( 2, 3));"
            "2:4:0=Xcomp(vector( 4, 5, 0));2:5:0=Ycomp(vector( 4, 5, 0));");
}

// The group is declared as 'wall' and used as 'WALL', so letter case does not matter. The second
// statement with the same name extends the group instead of making another.
TEST(PDEBCActions, GroupsReplayTheirMembers) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(0,0) USE BC 'WALL' LINE TO (1,0) TO (1,1) TO CLOSE",
                         "VARIABLES u v\nBOUNDARY CONDITIONS 'wall': VALUE(u) = 0 NATURAL(v) = 1\n"
                         "'wall': NOBC(v)\n")),
            "");
  // The reopened group's NOBC(v) clears what its first member set.
  EXPECT_EQ(set_text(s, 1), "2:1:0= 0;");
  ASSERT_EQ(s.data.bc_group_names.size(), 1u);
  // The members stay in the order written, VALUE, NATURAL, NOBC, as kinds 2, 1, 0. The order
  // matters on replay: NOBC(v) can clear the NATURAL only because it comes after it.
  EXPECT_EQ(s.data.bc_group_kinds[0], (std::vector<int32_t>{2, 1, 0}));
}

TEST(PDEBCActions, PointConditionsMergeIntoTheJointSet) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(0,0) POINT VALUE(u)=1 POINT VALUE(u)=2 LINE TO (1,0) TO (1,1) "
                         "TO CLOSE\nREGION 2 START(0,0) POINT LOAD(v)=3 LINE TO (0,-1) TO (1,-1) TO (1,0)",
                         "VARIABLES u v\n")),
            "");
  // The second value for u wins; the other region's load for v joins it.
  EXPECT_EQ(set_text(s, -1), "6:1:3= 2;7:2:3= 3;");
  ScriptRun node;
  ASSERT_EQ(node.run(script("REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO CLOSE "
                            "NODE POINT (0.5,0.5) POINT VALUE(u)=4")),
            "");
  // The triangle's corners are joints 1 to 3, so the node point becomes joint 4. Its condition has
  // the same kind 6 and rank 3 as a POINT VALUE given on the path.
  EXPECT_EQ(set_text(node, -4), "6:1:3= 4;");
}

TEST(PDEBCActions, SharedEdgesMergeBothRegionsConditions) {
  ScriptRun s;
  // Both regions run along the edge from (1,0) to (1,1), which is stored once, as edge 2. Region 1
  // gives it a value for u and region 2 a flux for v; as the variables differ, the merged set
  // holds both.
  ASSERT_EQ(s.run(script("REGION 1 START(0,0) LINE TO (1,0) VALUE(u)=0 LINE TO (1,1) NATURAL(u)=0 "
                         "LINE TO (0,1) TO CLOSE\nREGION 2 START(1,0) NATURAL(v)=5 LINE TO (1,1) "
                         "NATURAL(v)=0 LINE TO (2,1) TO (2,0) TO CLOSE",
                         "VARIABLES u v\n")),
            "");
  EXPECT_EQ(set_text(s, 2), "2:1:0= 0;1:2:0= 5;");
  ScriptRun conflict;
  // Here both regions give u a value on the shared edge, 0 and then 1, which cannot be merged. The
  // position is the TO of region 2's first segment, where the edge is met again, and not the VALUE
  // itself.
  conflict.run(script("REGION 1 START(0,0) LINE TO (1,0) VALUE(u)=0 LINE TO (1,1) LINE TO (0,1) TO CLOSE\n"
                      "REGION 2 START(1,0) VALUE(u)=1 LINE TO (1,1) LINE TO (2,1) TO (2,0) TO CLOSE"));
  EXPECT_EQ(conflict.message,
            "category 100: Line 4 Col 37: Domain Boundary Condition Conflict!\nMore than one "
            "definition of the BC\nfor variable 1 at a point or on a boundary.");
}

TEST(PDEBCActions, LayerQualifierChangesOneRow) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) LAYER 2 VALUE(u)=1 LINE TO (1,1) "
                         "LINE TO (0,1) TO CLOSE",
                         "COORDINATES CARTESIAN3\nVARIABLES u\nEXTRUSION z = 0, 1, 2 ")),
            "");
  const DomainSpec& spec = s.data.spec();
  const BCTable& t = s.problem.formulas->bcs;
  // Rows of layeredgebc are layers and columns are edges. The script has the single variable u, so
  // slot 1 of the set is the only one to read.
  auto value = [&](int row, int edge) {
    const int set = spec.layeredgebc[row][edge];
    return set == 0 ? std::string() : infix(t.entry(t.set(set)[1]).value);
  };
  // The surfaces z = 0, 1, 2 bound two layers. The unqualified VALUE(u)=0 fills both rows from
  // edge 1 on; LAYER 2 then replaces only row 2, starting at edge 2, and still holds on edge 3.
  for (int edge : {1, 3}) {
    EXPECT_EQ(value(1, edge), " 0");
    EXPECT_EQ(value(2, edge), edge == 1 ? " 0" : " 1");  // the entry stays in row 2
  }
  EXPECT_EQ(value(1, 2), " 0");
  EXPECT_EQ(value(2, 2), " 1");
}

TEST(PDEBCActions, SpacingControlsArePlacedByContext) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 MESH_DENSITY = 4 START(0,0) LINE TO (1,0) "
                         "MESH_SPACING = 0.1*x LINE TO (1,1) TO CLOSE",
                         "VARIABLES u\nDEFINITIONS MESH_SPACING = 0.5\n")),
            "");
  const PDEData& p = s.problem;
  ASSERT_EQ(p.mesh_controls.size(), 3u);
  EXPECT_EQ(p.mesh_controls[0].value, 0.5);
  // A density is stored as its reciprocal spacing: MESH_DENSITY = 4 becomes 1/4 = 0.25, and the
  // tree keeps that division.
  EXPECT_EQ(p.mesh_controls[1].value, 0.25);
  EXPECT_EQ(infix(p.mesh_controls[1].tree.get()), "1/( 4)");
  EXPECT_EQ(p.mesh_controls[2].value, 0);  // not constant: evaluated where it is asked
  EXPECT_EQ(p.mesh_controls[2].loop, 1);
  PointEvaluator ev;
  // The third control depends on x, so its expression needs an evaluator: 0.1*x at x = 2 gives
  // 0.2. The pointer is set back to null below because ev is a local that is destroyed before s.
  s.problem.evaluator = &ev;
  ASSERT_TRUE(p.mesh_controls[2].expression);
  EXPECT_DOUBLE_EQ(p.mesh_controls[2].expression(2, 0, 0), 0.2);
  s.problem.evaluator = nullptr;
  const Domain& d = *p.domain;
  EXPECT_EQ(d.meshspacing, 1);
  const Region& r = (*d.regions)[1];
  ASSERT_EQ(r.spaces.length, 2);  // the global control, then the region's own
  // These lists hold control numbers counted from 1, while mesh_controls is indexed from 0: number
  // 3 is mesh_controls[2].
  EXPECT_EQ(r.spaces[1], 1);
  EXPECT_EQ(r.spaces[2], 2);
  // Edge 1 was drawn before MESH_SPACING appeared on the path, so it has no control of its own.
  // The global and region controls are listed on the region and are not copied to edges.
  EXPECT_EQ((*d.edges)[1].spaces.length, 0);
  ASSERT_EQ((*d.edges)[2].spaces.length, 1);
  EXPECT_EQ((*d.edges)[2].spaces[1], 3);
}

// A value of the wrong class is reported at the condition's keyword, column 21, and a wrong name
// at the name inside the parentheses, such as column 27 for VALUE(k).
TEST(PDEBCActions, BrokenConditionsGiveTheirMessage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"REGION 1 k = 2 VALUE(u)=0 START(0,0) LINE TO (1,0) TO CLOSE",
       "Line 4 Col 16: Boundary conditions must be placed\ninside the boundary path\n(after START)"},
      {"REGION 1 START(0,0) VALUE(k)=0 LINE TO (1,0) TO CLOSE",
       "Line 4 Col 27: The name of a VARIABLE is required"},
      {"REGION 1 START(0,0) VALUE(w)=1 LINE TO (1,0) TO CLOSE", "Line 4 Col 21: Vector value required"},
      {"REGION 1 START(0,0) VALUE(c)=1 LINE TO (1,0) TO CLOSE", "Line 4 Col 21: Complex value required"},
      {"REGION 1 START(0,0) VALUE(u)=VECTOR(1,2) LINE TO (1,0) TO CLOSE",
       "Line 4 Col 21: Scalar value required"},
      {"REGION 1 START(0,0) VELOCITY(u)=1 LINE TO (1,0) TO CLOSE",
       "Line 4 Col 30: Variable is not a Mesh Mover"},
      {"REGION 1 START(0,0) FREEZE(u) LINE TO (1,0) TO CLOSE", "Line 4 Col 28: Variable is not a Mesh Mover"},
      {"REGION 1 START(0,0) DT(u)=1 LINE TO (1,0) TO CLOSE", "Line 4 Col 21: Illegal Symbol"},
      {"REGION 1 START(0,0) BC(u) u = 1 LINE TO (1,0) TO CLOSE",
       "Line 4 Col 21: This function is not currently supported."},
      {"REGION 1 START(0,0) USE BC 'none' LINE TO (1,0) TO CLOSE", "Line 4 Col 28: Undefined BC Group Name"},
      {"REGION 1 START(0,0) VALUE(k[1])=0 LINE TO (1,0) TO CLOSE", "Line 4 Col 27: Variable Array name required"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    // The head supplies one name of each class, scalar u, complex c, vector w and the constant k,
    // so that each mismatch can be written in one line of boundary text.
    s.run(script(c.text, "VARIABLES u c = COMPLEX(cr, ci) w = VECTOR(wx, wy)\nDEFINITIONS k = 1\n"));
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.text;
  }
  ScriptRun line;
  line.run(script("REGION 1 START(0) VALUE(u)=0 LINE TO (1)", "COORDINATES CARTESIAN1\nVARIABLES u\n"));
  EXPECT_EQ(line.message,
            "category 100: Line 4 Col 19: 1D scripts support only POINT boundary conditions.\nDid you "
            "omit the POINT qualifier?");
}

}  // namespace
