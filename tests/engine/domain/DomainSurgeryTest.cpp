// Tests of edge surgery: joints on edges and crossings split edges and the loops follow (every
// loop stays a closed chain), shared pieces merge into one edge walked with opposite signs,
// merges renumber loop entries and combine BC sets, and regions declared twice are rejected.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "domain/BCTable.h"
#include "problem/PDEData.h"
#include "support/PolygonDomain.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

namespace {

// A loop entry is a signed edge number: positive walks the edge from start to end, negative walks
// it backwards. The joint reached by entry -3 is therefore edge 3's stored start.
int head(const EdgeList& edges, int e) { return e > 0 ? edges[e].end : edges[-e].start; }
// Mirror of head: the joint an entry leaves from, which for a negative entry is the stored end.
int tail(const EdgeList& edges, int e) { return e > 0 ? edges[e].start : edges[-e].end; }

// Every loop's entries join end to start, the last back to the first.
void expect_closed_loops(const PolygonDomain& d) {
  for (int l = 1; l <= d.loops.count; ++l) {
    const LVector& list = d.loops[l].edges;
    for (int k = 1; k <= list.length; ++k) {
      // Lists count from 1, so the modulo wraps the last entry to the first: with 4 entries, k = 3
      // gives 4 and k = 4 gives 1. A one-entry loop is compared with itself.
      const int next = list[k % list.length + 1];
      EXPECT_EQ(head(d.edges, list[k]), tail(d.edges, next)) << "loop " << l << " entry " << k;
    }
  }
}

// The edge joining the joints at the two points, signed by its direction; 0 when none.
int edge_between(PolygonDomain& d, double x0, double y0, double x1, double y1) {
  // Edges are matched by joint number, not by coordinates, so an edge passing through both points
  // without ending there is not found.
  const int a = d.joint(x0, y0), b = d.joint(x1, y1);
  for (int e = 1; e <= d.edges.count; ++e) {
    if (d.edges[e].start == a && d.edges[e].end == b) return e;
    if (d.edges[e].start == b && d.edges[e].end == a) return -e;
  }
  return 0;
}

// Returns the number of the new edge. Edges are numbered in call order, which the tests below rely
// on when they name edges 1, 2 or 9.
int line(PolygonDomain& d, double x0, double y0, double x1, double y1) {
  return d.edges.make_line_edge(d.joint(x0, y0), d.joint(x1, y1), d.domain.tolerances, BString());
}

TEST(DomainSurgery, TwoSquaresSharingHalfASideShareOneEdgeWithOppositeSigns) {
  PolygonDomain d;
  d.polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  d.polygon({{2, 1}, {3, 1}, {3, 3}, {2, 3}});
  d.fit(1e-6);
  // Splitting has to come before merging. The sides (2,0)-(2,2) and (2,3)-(2,1) only overlap;
  // cutting the first at (2,1) and the second at (2,2) gives each a piece between the same two
  // joints. That turns 8 edges into 10, and merging the pair leaves 9.
  d.domain.split_edges();
  EXPECT_EQ(d.edges.count, 10);
  BCTable table;
  d.domain.merge_edges(table, 0);
  EXPECT_EQ(d.edges.count, 9);
  const int shared = edge_between(d, 2, 1, 2, 2);
  ASSERT_NE(shared, 0);
  const int e = std::abs(shared);
  // The first square goes up the side x = 2 and the second comes down it, so the one remaining
  // edge appears as e in one loop and -e in the other.
  EXPECT_GT(d.loops[1].edges.find(e), 0) << "the first square walks it forwards";
  EXPECT_GT(d.loops[2].edges.find(-e), 0) << "the second square walks it backwards";
  EXPECT_EQ(d.loops[1].edges.length, 5);
  EXPECT_EQ(d.loops[2].edges.length, 5);
  expect_closed_loops(d);
  // After a merge has removed an edge, each remaining edge's stored number must still equal its
  // place in the list.
  for (int i = 1; i <= d.edges.count; ++i) EXPECT_EQ(d.edges[i].number, i);
}

TEST(DomainSurgery, AJointSplitsAnEdgeOnlyFartherThanGridlockFromItsEnds) {
  struct Case {
    double x, y;
    int edges;
  };
  const Case cases[] = {
      {1.0, 0.0005, 5},     // within the merge distance, mid edge: split
      {0.005, 0.0005, 4},   // within gridlock (0.01) of the corner: kept whole
      {1.0, 0.05, 4},       // beyond the merge distance: not on the edge
  };
  for (const Case& c : cases) {
    PolygonDomain d;
    d.polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    // This joint belongs to no edge, so a split can only come from its closeness to the bottom
    // side. One split raises the count from 4 to 5.
    d.joint(c.x, c.y);
    d.fit(0.01);
    d.domain.split_edges();
    EXPECT_EQ(d.edges.count, c.edges) << c.x << "," << c.y;
    expect_closed_loops(d);
  }
}

TEST(DomainSurgery, CrossingsMakeOneJointAndReuseAnExistingOne) {
  {
    PolygonDomain d;
    line(d, 0, 0, 2, 2);
    line(d, 0, 2, 2, 0);
    d.fit(1e-6);
    d.domain.split_edges();
    // Four line ends plus one crossing make 5 joints, and the crossing takes the next free number,
    // 5. Each diagonal is cut in two, giving 4 edges.
    EXPECT_EQ(d.joints.count, 5);
    EXPECT_EQ(d.edges.count, 4);
    const DPoint3& p = d.joints[5].position;
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
  }
  {
    PolygonDomain d;
    line(d, 0, 0, 2, 2);
    line(d, 0, 2, 2, 0);
    // This joint is added after the four line ends, so its number is also the joint count. An
    // unchanged count shows that the crossing used it.
    const int existing = d.joint(1, 1);
    d.fit(1e-6);
    d.domain.split_edges();
    EXPECT_EQ(d.joints.count, existing) << "no second joint at the crossing";
    EXPECT_EQ(d.edges.count, 4);
  }
}

TEST(DomainSurgery, TheCrossingScanReportsEachEdgeToTheGauge) {
  PolygonDomain d;
  PDEData problem;
  d.domain.problem = &problem;
  line(d, 0, 0, 2, 2);
  line(d, 0, 2, 2, 0);
  d.fit(1e-6);
  d.domain.split_edges();
  // Scans: 2 edges until the crossing at the first, then 4 edges apart, then the whole
  // second pass's 4 edges; each scan starts the gauge again.
  EXPECT_EQ(problem.progress.starts, 3);
  EXPECT_EQ(problem.progress.label, "Edge Crosses");
  // Label, maximum and steps describe the last scan, in which all 4 pieces were stepped through.
  EXPECT_EQ(problem.progress.maximum, 4);
  EXPECT_EQ(problem.progress.steps.load(), 4);
}

TEST(DomainSurgery, SplittingEndsOnThreeLinesThroughOnePointAndNearJoints) {
  {
    PolygonDomain d;
    line(d, 0, 0, 2, 2);
    line(d, 0, 2, 2, 0);
    line(d, 1, 0, 1, 2);
    d.fit(1e-6);
    d.domain.split_edges();
    // Six line ends and one shared joint make 7. Three separate joints for the three pairwise
    // crossings would give 9.
    EXPECT_EQ(d.joints.count, 7);
    EXPECT_EQ(d.edges.count, 6) << "every line is cut at the common point";
    for (int e = 1; e <= 6; ++e) {
      const Edge& edge = d.edges[e];
      EXPECT_TRUE(edge.start == 7 || edge.end == 7) << e;
    }
  }
  {
    // The crossing lies within the merge distance of the first line's start joint.
    PolygonDomain d;
    line(d, 0, 0, 2, 0);
    line(d, 0.001, -1, 0.001, 1);
    d.fit(0.01);
    d.domain.split_edges();
    // The crossing at (0.001,0) is 0.001 from the joint at (0,0), inside the 0.01 given to fit, so
    // no joint is added. Only the vertical line is cut: 1 + 2 = 3 edges.
    EXPECT_EQ(d.joints.count, 4);
    EXPECT_EQ(d.edges.count, 3);
    EXPECT_EQ(d.edges[1].start, d.joint(0, 0)) << "the first line keeps its start";
  }
}

TEST(DomainSurgery, ReplaceEdgeRenumbersLoopEntries) {
  PolygonDomain d;
  for (int k = 0; k < 9; ++k) line(d, k, 0, k, 1);
  const int loop = d.loops.new_loop();
  // The entries do not form a closed chain, as only their renumbering is tested. They cover both
  // signs of the removed edge 7, one number above it (9) and two below it (1 and 3).
  for (int e : {1, -7, 9, 3, 7}) d.loops[loop].edges.push(e);
  BCTable table;
  // Entries of 7 become 2 with their sign kept, so -7 turns into -2. Numbers above 7 drop by one,
  // so 9 becomes 8, while 1 and 3 stay.
  d.domain.replace_edge(7, 2, table, 0);
  EXPECT_EQ(d.edges.count, 8);
  const LVector& list = d.loops[loop].edges;
  const std::vector<int> want{1, -2, 8, 3, 2};
  ASSERT_EQ(list.length, 5);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(list[k], want[static_cast<size_t>(k) - 1]) << k;
  EXPECT_EQ(d.edges[8].start, d.joint(8, 0)) << "edge 9 moved down to 8";
}

TEST(DomainSurgery, MergedEdgesCombineBCSetsOrReportTheConflict) {
  BCTable table;
  const int a = table.add_entry(), b = table.add_entry();
  // Both entries give a value condition for variable 1, but with different values, 0 and 1, so
  // sets built from them cannot be combined.
  table.set_entry(a, tb::num(0), bc_value, 1, 0);
  table.set_entry(b, tb::num(1), bc_value, 1, 0);
  NVector set;
  set.resize(1, -1);
  set[1] = static_cast<uint16_t>(a);
  const int sa = table.find_set(set);
  set[1] = static_cast<uint16_t>(b);
  const int sb = table.find_set(set);
  struct Case {
    int removed_set, kept_set;
    std::string error;
    int result;
  };
  // A set on just one of the two edges survives whichever edge carries it, and equal sets are no
  // conflict. The last row's result is not compared, because that case raises an error.
  const Case cases[] = {
      {0, sb, "", sb},
      {sa, 0, "", sa},
      {sa, sa, "", sa},
      {sa, sb,
       "category 100: Line 0 Col 0: Domain Boundary Condition Conflict!\nMore than one "
       "definition of the BC\nfor variable 1 at a point or on a boundary.",
       0},
  };
  for (const Case& c : cases) {
    PolygonDomain d;
    line(d, 0, 0, 1, 0);
    line(d, 0, 1, 1, 1);
    d.edges[2].bcset = c.removed_set;
    d.edges[1].bcset = c.kept_set;
    std::string log;
    // Edge 2 is removed and edge 1 kept, so the combined set is looked for on edge 1.
    EXPECT_EQ(raised([&] { d.domain.replace_edge(2, 1, table, 1); }, &log), c.error);
    if (c.error.empty()) {
      EXPECT_EQ(d.edges[1].bcset, c.result);
    } else {
      EXPECT_NE(log.find("BC Conflict Edges (1,2) bcset 2::1 "), std::string::npos) << log;
    }
  }
}

TEST(DomainSurgery, ARegionDeclaredTwiceIsRejectedUnlessTheCheckIsOff) {
  PolygonDomain d;
  const int r1 = d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const int r2 = d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  d.regions[r1].tag = 1;
  d.regions[r2].tag = 2;
  d.regions[r2].name.assign_text("B");
  d.fit(1e-6);
  BCTable table;
  // The check runs here before any problem is attached to the domain. The later region is reported
  // as the duplicate, and the space before the full stop is where the first region's name would
  // go.
  EXPECT_EQ(raised([&] { d.domain.merge_edges(table, 0); }),
            "category 100: Line 0 Col 0: Region 2 B is a Duplicate of Region 1 .\nEach distinct "
            "region must appear only once.\nAll layer controls should appear in that one "
            "declaration.");
  PDEData problem;
  problem.settings.CHECK_DUP_REGIONS = 0;
  d.domain.problem = &problem;
  // The same domain is merged again as the raised call left it, now with the setting at 0.
  EXPECT_EQ(raised([&] { d.domain.merge_edges(table, 0); }), "");
}

}  // namespace
