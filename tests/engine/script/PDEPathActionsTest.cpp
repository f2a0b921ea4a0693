// Boundary paths through whole scripts: joints, edges and loops of the domain the parse
// fills, with the BC sets of the edges; arcs, curves, lists, fillets, labels and node points;
// and the exact messages of broken paths.
#include "script/PDEPathActions.h"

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
  return head + "EQUATIONS div(grad(u)) = 0\nBOUNDARIES\n" + boundaries + "\nEND";
}

TEST(PDEPathActions, SquareGivesFourLineEdgesWithTheirValue) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE")), "");
  Domain& d = *s.problem.domain;
  EXPECT_EQ(d.joints->count, 4);
  ASSERT_EQ(d.edges->count, 4);
  ASSERT_EQ(d.regions->count, 1);
  const Region& r = (*d.regions)[1];
  ASSERT_EQ(r.loops.length, 1);
  const Loop& l = (*d.loops)[r.loops[1]];
  ASSERT_EQ(l.edges.length, 4);
  const BCTable& t = s.problem.formulas->bc_table;
  for (int k = 1; k <= 4; ++k) {
    const Edge& e = (*d.edges)[std::abs(l.edges[k])];
    EXPECT_EQ(e.type, line_edge);
    ASSERT_GT(e.bcset, 0);
    const NVector& set = t.set(e.bcset);
    ASSERT_GE(set.length, 1);
    const BCEntry& entry = t.entry(set[1]);
    EXPECT_EQ(entry.kind, bc_value);
    EXPECT_EQ(entry.variable, 1);
    EXPECT_EQ(infix(entry.value), " 0");
  }
}

}  // namespace
