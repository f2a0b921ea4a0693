// Boundary paths through whole scripts: joints, edges and loops of the domain the parse
// fills, with the BC sets of the edges; arcs, lists, fillets, labels, node points and
// periodic clauses; and the exact messages of broken paths.
// The test evaluator first: it names operators that the complex-number header also names.
#include "problem/PDEData.h"
#include "support/TestEvaluator.h"
#include "support/PointEvaluator.h"

#include "script/PDEPathActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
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

// The edges of region r's first loop, as signed numbers.
std::vector<int> loop_edges(const Domain& d, int region, int k = 1) {
  // A region holds loop numbers, not loops, so k picks a number from the region's list and that
  // number is then looked up in the domain's loop table.
  const Loop& l = (*d.loops)[(*d.regions)[region].loops[k]];
  std::vector<int> out;
  for (int i = 1; i <= l.edges.length; ++i) out.push_back(l.edges[i]);
  return out;
}

// The entry of variable v in the edge's BC set (0 none).
int edge_entry(ScriptRun& s, int edge, int v) {
  // The sign belongs to the loop's list and is no part of the edge number, so it is dropped before
  // the table is indexed.
  const Edge& e = (*s.problem.domain->edges)[std::abs(edge)];
  if (e.bcset == 0) return 0;
  const NVector& set = s.problem.formulas->bcs.set(e.bcset);
  // A set may be shorter than the variable count; a variable past its end reads as 0, the same as
  // an edge without a set.
  return v <= set.length ? set[v] : 0;
}

TEST(PDEPathActions, SquareGivesFourLineEdgesWithTheirValue) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE")), "");
  Domain& d = *s.problem.domain;
  // TO CLOSE adds the fourth edge but no fifth joint, because the last edge ends at joint 1.
  EXPECT_EQ(d.joints->count, 4);
  ASSERT_EQ(d.edges->count, 4);
  ASSERT_EQ(d.regions->count, 1);
  ASSERT_EQ((*d.regions)[1].loops.length, 1);
  const std::vector<int> edges = loop_edges(d, 1);
  ASSERT_EQ(edges.size(), 4u);
  const BCTable& t = s.problem.formulas->bcs;
  for (int e : edges) {
    EXPECT_EQ((*d.edges)[std::abs(e)].type, line_edge);
    const int entry = edge_entry(s, e, 1);
    // Entry 0 means that no condition was found, so the test stops here before the BC table is
    // read with it.
    ASSERT_GT(entry, 0);
    EXPECT_EQ(t.entry(entry).kind, bc_value);
    EXPECT_EQ(t.entry(entry).variable, 1);
    EXPECT_EQ(t.entry(entry).rank, 0);
    // The infix form of the constant is printed with a leading blank, which the expected text must
    // keep.
    EXPECT_EQ(infix(t.entry(entry).value), " 0");
  }
  // The loop closes at its first joint.
  EXPECT_EQ((*d.edges)[edges[3]].end, (*d.edges)[edges[0]].start);
}

// Of the five steps, TO (0,0) at the start and the second TO (1,0) go nowhere and are dropped. The
// joints (0,0), (1,0) and (1,1) remain, and closing the path gives the third edge.
TEST(PDEPathActions, StepsToTheCurrentPointAddNothing) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(0,0) LINE TO (0,0) TO (1,0) TO (1,0) TO (1,1) TO CLOSE")), "");
  EXPECT_EQ(s.problem.domain->edges->count, 3);
  EXPECT_EQ(s.problem.domain->joints->count, 3);
}

TEST(PDEPathActions, FullCircleIsCutByArcbreak) {
  // A piece may sweep at most 0.6 pi, or 108 degrees, and the sweep is split evenly into the
  // fewest pieces that keep to it. So 90 degrees stays whole, and a negative angle is cut by its
  // size. A zero angle makes no edge at all.
  const struct {
    const char* arc;
    int edges;
  } cases[] = {
      {"ARC(CENTER=0,0) ANGLE=360", 4},   // 2pi/3 > 0.6 pi, 2pi/4 is not
      {"ARC(CENTER=0,0) ANGLE=90", 1},
      {"ARC(CENTER=0,0) ANGLE=-200", 2},  // 200 degrees over two pieces of 100
      {"ARC(CENTER=0,0) ANGLE=0", 0},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    ASSERT_EQ(s.run(script(std::string("REGION 1 START(1,0) ") + c.arc)), "") << c.arc;
    const Domain& d = *s.problem.domain;
    ASSERT_EQ(d.edges->count, c.edges) << c.arc;
    for (int e = 1; e <= d.edges->count; ++e) {
      const Edge& edge = (*d.edges)[e];
      EXPECT_EQ(edge.type, arc_edge);
      // End joints are enough here: the first piece starts at the written point (1,0), and later
      // pieces start where the one before ended.
      const DPoint3& q = (*d.joints)[edge.end].position;
      EXPECT_NEAR(std::hypot(q.x, q.y), 1.0, 1e-9) << c.arc;
    }
    // A zero sweep leaves no arc behind, so the domain must not be marked as curved.
    EXPECT_EQ(d.curved, c.edges > 0 ? 1 : 0);
  }
  // The full circle ends where it started: four joints.
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(1,0) ARC(CENTER=0,0) ANGLE=360")), "");
  EXPECT_EQ(s.problem.domain->joints->count, 4);
  // The sweep of 2 pi over four pieces is pi / 2 for each, stored in radians although the script
  // gives degrees.
  EXPECT_NEAR((*s.problem.domain->edges)[1].arc.sweep, std::numbers::pi / 2, 1e-12);
}

TEST(PDEPathActions, ThreePointArcContinuesOnOneCircle) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(1,0) ARC TO (0,1) TO (-1,0) LINE TO CLOSE")), "");
  const Domain& d = *s.problem.domain;
  ASSERT_EQ(d.edges->count, 3);
  for (int e : {1, 2}) {
    // The points (1,0), (0,1) and (-1,0) fix the unit circle about the origin, so both arc edges
    // must report that centre and radius 1.
    const Arc& a = (*d.edges)[e].arc;
    EXPECT_EQ((*d.edges)[e].type, arc_edge);
    EXPECT_NEAR(a.centre.x, 0, 1e-12);
    EXPECT_NEAR(a.centre.y, 0, 1e-12);
    EXPECT_NEAR(a.radii.x, 1, 1e-12);
  }
  // The radius form continues about its own centre without tilt.
  ScriptRun r;
  ASSERT_EQ(r.run(script("REGION 1 START(1,0) ARC(RADIUS=1) TO (0,1) TO (-1,0) LINE TO CLOSE")), "");
  ASSERT_EQ(r.problem.domain->edges->count, 3);
  // The second TO gives no radius of its own, so edge 2 shows that the written radius carries over
  // to the next arc of the section.
  EXPECT_NEAR((*r.problem.domain->edges)[2].arc.radii.x, 1, 1e-12);
}

// A FILLET written after CLOSE belongs to joint 1, where the last edge meets the first. The
// connector is added as edge 5 and runs from joint 1 to a copy of it, and edge 1 is moved to start
// at the copy. The loop then runs edge 4, joint 1, connector, copy, edge 1; leaving edge 1 at
// joint 1 would bypass the connector.
TEST(PDEPathActions, FilletAfterCloseRewiresTheFirstEdge) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE FILLET=0.1")), "");
  const Domain& d = *s.problem.domain;
  ASSERT_EQ(d.edges->count, 5);
  const Edge& connector = (*d.edges)[5];
  EXPECT_TRUE(connector.flags & edge_fillet);
  EXPECT_EQ(connector.type, arc_edge);  // made an arc at the end of the section
  EXPECT_NEAR(connector.arc.radii.x, 0.1, 1e-12);
  EXPECT_EQ(connector.start, 1);
  // The first edge starts at the copied joint, which the connector ends at.
  EXPECT_EQ((*d.edges)[1].start, connector.end);
  EXPECT_NE(connector.end, 1);
  EXPECT_EQ(d.curved, 1);
  EXPECT_EQ(loop_edges(d, 1).size(), 5u);
}

TEST(PDEPathActions, CurvesAreCutByTheirTurning) {
  // The formula counts quarter turns begun. Just under three quarters of a turn, 2 c / pi is just
  // below 3, so adding 1 and truncating gives 3. The short bend to (0.8,0.6) turns by about 0.64,
  // which gives trunc(1.41) = 1. The "+ 1" in each count is the closing line.
  const struct {
    const char* path;
    int edges;
  } cases[] = {
      // The traced polyline turns by a little less than the curve: three quarters of a turn
      // (3 pi / 2) give trunc(2 c / pi + 1) = 3 pieces with two new joints, half a turn 2.
      {"START(1,0) CURVE(x^2 + y^2 = 1) BY(+y) TO (0,-1) LINE TO CLOSE", 3 + 1},
      {"START(1,0) CURVE(x^2 + y^2 = 1) BY(+y) TO (-1,0) LINE TO CLOSE", 2 + 1},
      // A slight bend stays one edge.
      {"START(1,0) CURVE(x^2 + y^2 = 1) BY(+y) TO (0.8,0.6) LINE TO CLOSE", 1 + 1},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    PointEvaluator ev;
    // The evaluator is set before the run because the curve is traced while the script is parsed.
    s.problem.evaluator = &ev;
    ASSERT_EQ(s.run(script(std::string("REGION 1 ") + c.path)), "") << c.path;
    const Domain& d = *s.problem.domain;
    EXPECT_EQ(d.edges->count, c.edges) << c.path;
    EXPECT_EQ(loop_edges(d, 1).size(), static_cast<size_t>(c.edges)) << c.path;
    // The loop stops before the last edge, which is the straight line that closes the path.
    for (int e = 1; e < d.edges->count; ++e) {
      EXPECT_EQ((*d.edges)[e].type, implicit_edge) << c.path;
      const DPoint3& q = (*d.joints)[(*d.edges)[e].end].position;
      // The tolerance is far wider than for arcs because these joints come from a traced curve and
      // not from a formula.
      EXPECT_NEAR(std::hypot(q.x, q.y), 1.0, 1e-3) << c.path;
    }
    // The evaluator is a local that is destroyed before the ScriptRun, so the pointer is taken
    // back while both are still alive.
    s.problem.evaluator = nullptr;
  }
  ScriptRun same;
  same.run(script("REGION 1 START(1,0) CURVE(x^2 + y^2 = 1) BY(+y) TO (1,0)"));
  EXPECT_EQ(same.message,
            "category 100: Line 3 Col 49: Starting and ending a curve at the same point is ambiguous.");
  // The name k is defined and would be legal in an expression, but BY takes only a coordinate, so
  // the message points at k itself.
  ScriptRun by;
  by.run(script("REGION 1 START(1,0) CURVE(x^2 + y^2 = 1) BY(+k) TO (0,1)",
                "VARIABLES u\nDEFINITIONS k = 1\n"));
  EXPECT_EQ(by.message, "category 100: Line 4 Col 46: Coordinate name required");
}

TEST(PDEPathActions, NodePointsAndLabels) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("REGION 1 START(0,0) LINE TO (1,0) LABEL 'cut' LINE TO (1,1) ENDLABEL 'cut' "
                         "LINE TO (0,1) TO CLOSE NODE POINT (0.5, 0.5) NODE POINT (0.25, 0.25, 0)")),
            "");
  const Domain& d = *s.problem.domain;
  // The path makes four joints, and the two node points follow as joints 5 and 6.
  ASSERT_EQ(d.joints->count, 6);
  // Masking with both flags also proves that the other one is clear: two coordinates set only
  // joint_fixpoint, three only joint_fixpoint3.
  EXPECT_EQ((*d.joints)[5].flags & (joint_fixpoint | joint_fixpoint3), joint_fixpoint);
  EXPECT_EQ((*d.joints)[6].flags & (joint_fixpoint | joint_fixpoint3), joint_fixpoint3);
  const int label = d.loops->find_loop_name(BString("cut"));
  ASSERT_GT(label, 0);
  const Loop& l = (*d.loops)[label];
  ASSERT_EQ(l.edges.length, 1);
  // The label opens after edge 1 and ends after edge 2, so its loop holds just the edge that
  // starts at joint 2.
  EXPECT_EQ((*d.edges)[l.edges[1]].start, 2);
  EXPECT_EQ((*d.edges)[2].bloops.length, 2);  // the path's loop and the label's
}

TEST(PDEPathActions, PeriodicClauseMapsTheNextSegment) {
  // Each row gives the weight and partner for u, then for v. Without MAP a variable pairs with
  // itself, with weight 1 or, for ANTIPERIODIC, -1. MAP(U)=-V changes only u, to partner 2 and
  // weight -1. A constant keeps the partner and sets the weight, so -k with k = 3 gives -3.
  const struct {
    const char* clause;
    double weights[2];
    int pairs[2];
  } cases[] = {
      {"PERIODIC(X+10)", {1, 1}, {1, 2}},
      {"ANTIPERIODIC(X+10)", {-1, -1}, {1, 2}},
      {"PERIODIC(X+10) MAP(U)=V MAP(V)=U", {1, 1}, {2, 1}},
      {"PERIODIC(X+10) MAP(U)=-V", {-1, 1}, {2, 2}},
      {"PERIODIC(X+10) MAP(U)=2", {2, 1}, {1, 2}},
      {"PERIODIC(X+10) MAP(U)=-k", {-3, 1}, {1, 2}},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    ASSERT_EQ(s.run(script(std::string("REGION 1 START(0,0) LINE TO (1,0) ") + c.clause +
                               " LINE TO (1,1) LINE TO (0,1) TO CLOSE",
                           "VARIABLES u v\nDEFINITIONS k = 3\n")),
              "")
        << c.clause;
    const Domain& d = *s.problem.domain;
    ASSERT_EQ(d.map_count(), 1);
    const Periodic& m = *d.map(1);
    EXPECT_EQ(infix(m.pmap), "vector(X+ 10,Y)") << c.clause;  // two of three in 2D
    EXPECT_EQ(m.pmap->nleaf, 2);
    for (int v = 1; v <= 2; ++v) {
      EXPECT_EQ(m.perwate[v], c.weights[v - 1]) << c.clause << v;
      EXPECT_EQ(m.coefmap[v], c.pairs[v - 1]) << c.clause << v;
    }
    // Only the segment after the clause carries the map.
    EXPECT_EQ((*d.edges)[1].images[0], 0);
    EXPECT_EQ((*d.edges)[2].images[0], 1);
    EXPECT_EQ((*d.edges)[3].images[0], 0);
    // Joint 3 is (1,1), where the mapped edge ends, and it carries the map number as the edge
    // does.
    EXPECT_EQ((*d.joints)[3].images[0], 1);
  }
}

TEST(PDEPathActions, BrokenPathsGiveTheirMessage) {
  // The path starts at column 10, after "REGION 1 ", and the column in a message marks the token
  // at which the check fails. In the arc case (0,1) and (0,-1) lie opposite each other across the
  // centre, so both half circles would fit. Labels 'a' and 'A' count as one name. The first BEVEL
  // case closes two loops at one joint, which then has four edges; in the second, the edges at the
  // closing joint lie on one line.
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"START(0,0,1) LINE TO (1,0)", "Line 4 Col 10: Region definitions must be 2d!\n(in projection plane)"},
      {"START(1,0) ARC(CENTER=0,0) TO (0,1) TO (0,-1)", "Line 4 Col 46: BAD ARC SPECIFICATION"},
      {"START(0,0) SPLINE TO (1,0) FILLET=0.1", "Line 4 Col 37: Illegal in Spline"},
      {"START(0,0) LINE TO (1,0) LABEL 'a' LINE TO (1,1) LABEL 'A' LINE TO CLOSE",
       "Line 4 Col 65: Duplicate Label"},
      {"START(0,0) LINE TO (1,0) ENDLABEL 'b' LINE TO (1,1) TO CLOSE", "Line 4 Col 44: Label does not exist"},
      {"START(0,0) LINE TO (1,0) TO (1,1) TO CLOSE FIXED POINT (0.5,0.5)",
       "Line 4 Col 53: FIXED POINT has been renamed NODE POINT"},
      {"START(0,0) LINE TO (1,0) TO (1,1) TO CLOSE START(0,0) LINE TO (-1,0) TO (-1,-1) TO CLOSE BEVEL=0.1",
       "Line 4 Col 99: Fillet or Bevel can be applied\nonly to joints with two attached edges"},
      {"START(0,0) LINE TO (1,0) TO (2,0) TO CLOSE BEVEL=0.1",
       "Line 4 Col 53: fillet joint is too complex or incomplete"},
      {"START(0,0) LINE LIST(k, k)", "Line 4 Col 31: Array Required"},
      {"START(0,0) LINE LIST(k)", "Line 4 Col 31: Matrix Required"},
      {"START(0,0) LINE TO (1,0) PERIODIC(X+1) MAP(u)=1 MAP(u)=2 LINE TO (1,1)",
       "Line 4 Col 62: Duplicate Periodic Map"},
      {"START(0,0) LINE TO (1,0) PERIODIC(X+1) MAP(k)=1 LINE TO (1,1)",
       "Line 4 Col 53: The name of a VARIABLE is required"},
      // A point that is not constant: the point's tree goes with the failed parse (the
      // sanitizer build's leak check holds every case to it).
      {"START(0,u) LINE TO (1,0)", "Line 4 Col 15: A Constant value is required"},
      {"START(0,0) LINE TO (1,0) TO (u,1)", "Line 4 Col 38: A Constant value is required"},
      {"START(1,0) ARC(CENTER=0,u) ANGLE=90", "Line 4 Col 32: A Constant value is required"},
      {"START(1,0) ARC(CENTER=u,0) ANGLE=90", "Line 4 Col 32: A Constant value is required"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    // The head is the same for all cases and defines the scalar k, which the LIST and MAP cases
    // misuse.
    s.run(script(std::string("REGION 1 ") + c.path,
                 "VARIABLES u\nDEFINITIONS k = 1\n"));
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.path;
  }
}

TEST(PDEPathActions, GeometryChecksOfOtherCoordinateSystems) {
  ScriptRun radius;
  // The axis of XCYLINDER runs along x, so the second coordinate of the start point, -1, is the
  // radius.
  radius.run(script("REGION 1 START(0,-1) LINE TO (1,0) TO CLOSE",
                    "COORDINATES XCYLINDER\nVARIABLES u\n"));
  EXPECT_EQ(radius.message,
            "category 100: Line 4 Col 10: Negative Radius is Illegal in Cylindrical Geometry.");
  ScriptRun line;
  // In one dimension a path back to the start would cover the same interval twice, so the error
  // stands at the TO of TO CLOSE.
  line.run(script("REGION 1 START(0) LINE TO (1) TO CLOSE", "COORDINATES CARTESIAN1\nVARIABLES u\n"));
  EXPECT_EQ(line.message, "category 100: Line 4 Col 31: 1D Layout should not retrace to start.");
}

}  // namespace
