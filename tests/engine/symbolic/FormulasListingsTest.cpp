// The labelled single-tree listings and the boundary-condition table dump, each compared
// whole: the Galerkin and Jacobian forms of a condition, constraints with and without a
// variable, initial values, plot expressions, fit operands, and a table after build_bcs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/BoundaryProblem.h"

using namespace treeop;
using namespace tb;

namespace {

// What the routine writes into the calling thread's log.
std::string logged(const std::function<void()>& write) {
  return captured([&](FILE* f) {
    ThreadLog on(f);
    write();
  });
}

}  // namespace

TEST(Listings, LabelledTrees) {
  AnalysisProblem a({"u", "v"});
  Formulas& F = a.formulas;
  Owned t(add(var("u"), num(2)));
  const std::string sideways = drawing(t.t);
  struct Case {
    const char* what;
    std::function<void()> write;
    std::string expected;
  } cases[] = {
      {"BC Galerkin", [&] { F.dbbc(3, 2, 0, t.t, "BUILD"); }, "BUILD BC   3  REGION 2  Galerkin  : u+ 2\n"},
      {"BC Jacobian", [&] { F.dbbc(3, 2, 2, t.t, "BUILD"); },
       "BUILD BC   3  REGION 2  Jacobian[v]  : u+ 2\n"},
      {"constraint", [&] { F.dbconstrainteq(1, 4, 0, t.t, "FORM"); },
       "\nCONSTRAINT 1  REGION 4\nFORM\n" + sideways},
      {"constraint Jacobian", [&] { F.dbconstrainteq(1, 4, 2, t.t, "JACOBIAN"); },
       "\nCONSTRAINT 1  REGION 4  VARIABLE 2\nJACOBIAN\n" + sideways},
      {"initial value", [&] { F.db_init(2, 1, t.t, "INITIAL VAL"); },
       "\nVAR 2  REGION 1\nINITIAL VAL\n" + sideways},
      {"plot", [&] { F.dbpl(7, 3, t.t, "CONTOUR: "); }, "\n PLOT   7  REGION 3 CONTOUR: u+ 2\n"},
      {"fit", [&] { F.dbfit(12, 1, t.t, "<"); }, "    12  REGION 1 : <u+ 2\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(logged(c.write), c.expected) << c.what;
  // Without a log nothing is written and nothing fails.
  ThreadLog off(nullptr);
  F.dbbc(1, 1, 0, t.t, "X");
  F.dbpl(1, 1, t.t, "X");
}

// A name from the script is printed as given, never read as a format.
TEST(Listings, VariableNamesAreNotFormats) {
  AnalysisProblem a({"u", "%s%n"});
  Owned t(var("u"));
  EXPECT_EQ(logged([&] { a.formulas.dbbc(1, 1, 2, t.t, "%d"); }),
            "%d BC   1  REGION 1  Jacobian[%s%n]  : u\n");
}

TEST(Listings, BoundaryConditionTable) {
  BoundaryProblem b;
  b.condition(1, bc_value, num(0));
  b.a.formulas.build_bcs(false);
  const BCEntry& e = b.a.formulas.bcs.entry(1);
  ASSERT_EQ(e.regions.length, 2);
  const std::string dump = captured([&](FILE* f) { b.a.formulas.print_bcdb(f); });
  const std::string expected =
      "\n1 BOUNDARY CONDITION FORMULAS\nBC FORMULA 1\nGENERIC\n" + drawing(e.value) +
      "LENGTHS: 2,2,2,2\n"
      "LIMITS: " + std::to_string(e.regions.limit()) + "," + std::to_string(e.forms1.limit) + "," +
      std::to_string(e.forms2.limit) + "," + std::to_string(e.rows1.limit) + "\n" +
      "REGION 1 LENGTHS: 1,1\nLIMITS: 1," + std::to_string(e.rows1[1].limit) + "\nREGEQ.GENERIC\n" +
      drawing(e.forms1[1]) +
      "REGION 2 LENGTHS: 1,1\nLIMITS: 1," + std::to_string(e.rows1[2].limit) + "\nREGEQ.GENERIC\n" +
      drawing(e.forms1[2]);
  EXPECT_EQ(dump, expected);
}
