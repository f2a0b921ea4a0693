// The boundary-condition summary: the BC sets, the rows of analysed and EXPL conditions, and
// the job-log message about a mesh mover that a boundary leaves undefined.
#include <gtest/gtest.h>

#include <string>

#include "support/BoundaryProblem.h"

using namespace treeop;
using namespace tb;

namespace {

std::string bc_summary(AnalysisProblem& a) {
  return captured([&](FILE* f) { a.formulas.summarize_bcs(f, false); });
}

TEST(BoundarySummary, ValueAndExplicitRows) {
  BoundaryProblem b;
  b.condition(1, bc_value, num(0));
  b.condition(2, bc_explicit, add(coord(1), num(2)));
  b.a.formulas.build_bcs(false);
  const std::string expected =
      "\n========================================================\n"
      "     SUMMARIZE BOUNDARY CONDITIONS\n"
      "========================================================\n"
      "\nBOUNDARY CONDITION TAGS with associated BC INDEX\n"
      "BC SET   1: BC(  u)= val(1)\n"
      "            \n"
      "BC SET   2: BC(  u)= expl(2)\n"
      "            \n"
      "\n"
      "    BC  KIND   DEFINES REGION  DEPENDS     FUNCTION  COMPLEXITY    MEMORY    DEFINITION\n" +
      std::string(101, '-') + "\n"
      "     1   VAL        u       1         Surf Galerkin          1         64 : u\n"
      "                                  u   Surf Jacobian          1         64 : line2\n"
      "         VAL        u       2         Surf Galerkin          1         64 : u\n"
      "                                  u   Surf Jacobian          1         64 : line2\n"
      // EXPL is not analysed: region 0, the counts of the value as written.
      "     2  EXPL        u       0                                3        192 : x+ 2\n";
  EXPECT_EQ(bc_summary(b.a), expected);
}

TEST(BoundarySummary, MeshMoverWithoutItsOwnCondition) {
  BoundaryProblem b;
  PDEData& p = b.a.problem;
  p.variables.add(BString("xm"), 1);
  p.variable_count = p.var_global_count = 2;
  p.basis_slot.assign(3, 1);
  p.variables[2].moved_coordinate = 1;
  p.MOVING = 1;
  p.coupling_map.assign(3, std::vector<uint8_t>(3, 0));
  p.coupling_map[2][1] = 1;  // the mover's equation depends on u
  b.condition(1, bc_value, num(0));  // u fixed on edge 1, xm not
  std::string log;
  p.job_log = [&](const char* line) { log += line; };
  bc_summary(b.a);
  EXPECT_EQ(log, "Mesh mover xm needs a Boundary condition on Edge 1.\nIt is not uniquely defined by BC on u\n");
  // A condition on the mover itself settles it.
  log.clear();
  NVector both;
  both.push(1);
  both.push(static_cast<uint16_t>(b.a.formulas.bcs.find_or_add_entry(num(0), bc_value, 2, 0)));
  b.d.edges[1].bcset = b.a.formulas.bcs.find_set(both);
  bc_summary(b.a);
  EXPECT_EQ(log, "");
}

}  // namespace
