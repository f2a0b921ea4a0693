// Edges: creation, copying by curve type, joint links, images and the print.
#include "domain/Edge.h"

#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "domain/Joint.h"
#include "expr/Tree.h"
#include "support/PrintCapture.h"
#include "support/Raised.h"

namespace {

// The fixture ties a 2D domain, a joint list and an edge list together by pointers, so edges made
// in a test can reach the joints they name. Four joints stand ready on the x axis, and joint k
// lies at x = k - 1 because list numbers start at 1. The tests make edges, set fields by hand and
// read them back through the list, and print() captures the text of one edge.
struct Edges : ::testing::Test {
  Domain domain;
  JointList joints;
  EdgeList edges;
  void SetUp() override {
    domain.dimension = 2;
    joints.domain = &domain;
    edges.joint_list = &joints;
    for (int i = 0; i < 4; ++i) joints.add_joint({double(i), 0, 0}, 0);
  }
  std::string print(int e) {
    return captured([&](FILE* f) { edges[e].print_edge(f, domain); });
  }
};

TEST_F(Edges, NewEdgeStartsAliveWithItsOwnBase) {
  const int e = edges.new_edge(1, 2, BString("top"));
  const Edge& x = edges[e];
  EXPECT_EQ(x.flags, uint32_t(edge_alive));
  EXPECT_EQ(x.type, line_edge);
  ASSERT_EQ(x.base.length, 1);
  EXPECT_EQ(x.base[1], e);
  ASSERT_EQ(x.names.length(), 1);
  EXPECT_STREQ(x.names[1].c_str(), "top");
  EXPECT_EQ(x.joints, &joints);
  EXPECT_EQ(x.arc.axis, 'z');
  EXPECT_EQ(x.arc.tilt_cos, 1);
  // An empty name adds no entry at all, so the list of names stays at length 0 instead of holding
  // one blank.
  EXPECT_EQ(edges[edges.new_edge(2, 3, BString())].names.length(), 0);
}

TEST_F(Edges, JoiningsListEveryEdgeAscendingDeadOnesIncluded) {
  // Joint 2 is an end of all three edges, whichever way they run; joint 3 is an end of edges 2 and
  // 3, and joint 4 of none.
  edges.new_edge(2, 1, BString());
  edges.new_edge(2, 3, BString());
  edges.new_edge(3, 2, BString());
  edges[2].flags = 0;  // dead
  // This stale entry must vanish: joinings() rebuilds each list from empty, and appending instead
  // would give joint 2 four entries.
  joints[2].edges.push(99);
  edges.joinings();
  const LVector& at2 = joints[2].edges;
  ASSERT_EQ(at2.length, 3);
  EXPECT_EQ(at2[1], 1);
  EXPECT_EQ(at2[2], 2);
  EXPECT_EQ(at2[3], 3);
  EXPECT_EQ(joints[1].edges.length, 1);
  EXPECT_EQ(joints[4].edges.length, 0);
  // Joint 3 holds edges 2 and 3, so edge 3 stands in second place; the result 3 is therefore the
  // edge number and not its position.
  EXPECT_EQ(joints[3].has_edge(3), 3);
  EXPECT_EQ(joints[3].has_edge(1), 0);
}

TEST_F(Edges, ImagesTakeTwoSlots) {
  Edge& e = edges[edges.new_edge(1, 2, BString())];
  e.where = TextLoc(nullptr, 5, 2, 5, 4);
  e.add_image(3);
  // A map that is already held takes no second slot, which leaves room for map 1; only the third
  // distinct map, 6, is refused.
  e.add_image(3);
  e.add_image(1);
  EXPECT_TRUE(e.flags & edge_periodic);
  EXPECT_EQ(raised([&] { e.add_image(6); }), "category 100: Line 5 Col 2: Too Many Periodic Images");
}

TEST_F(Edges, CopyTakesTheCurveDataOfItsType) {
  Edge& s = edges[edges.new_edge(1, 2, BString("arc"))];
  s.type = arc_edge;
  s.arc.centre = {1, 2, 0};
  s.arc.sweep = -1.5;
  s.layer = 4;
  s.merge = 2;
  s.bcset = 6;
  // The copy goes by the edge type, so a value left in the line data of an arc stays behind and
  // the copy keeps its initial 0.
  s.line[0] = 9;  // not an arc's data
  const Edge& c = edges[edges.copy_edge(1)];
  EXPECT_EQ(c.arc.centre.y, 2);
  EXPECT_EQ(c.arc.sweep, -1.5);
  EXPECT_EQ(c.line[0], 0);
  // Layer and merge mark belong to the source alone and start at 0 in the copy, while the boundary
  // condition number comes along.
  EXPECT_EQ(c.layer, 0);
  EXPECT_EQ(c.merge, 0);
  EXPECT_EQ(c.bcset, 6);
  EXPECT_EQ(c.base[1], 1);  // the source's base list
  EXPECT_STREQ(c.names[1].c_str(), "arc");
}

TEST_F(Edges, ImplicitCopySharesTheTrees) {
  {
    Edge& s = edges[edges.new_edge(1, 2, BString())];
    s.type = implicit_edge;
    // The trees are held by a shared pointer, so copying the edge adds an owner and not a second
    // set of trees; the equal addresses below show it.
    s.implicit.trees = std::make_shared<ImplicitTrees>();
    s.implicit.trees->F = Tree::make(2.0);
    // The three trace lists run in parallel, one entry per traced point, so each gets a value
    // here.
    s.implicit.trace.points.push({1, 1});
    s.implicit.trace.lengths.push(0);
    s.implicit.trace.turning.push(0);
  }
  const Edge& c = edges[edges.copy_edge(1)];
  EXPECT_EQ(c.implicit.trees.get(), edges[1].implicit.trees.get());
  EXPECT_EQ(c.implicit.trace.points.length, 1);
  edges.release();  // both edges go; the trees are freed once (checked under the sanitizers)
}

TEST_F(Edges, Prints) {
  const int e = edges.new_edge(1, 2, BString("a"));
  edges[e].names.push_text("b");
  edges[e].regions.push(1);
  edges[e].length = 2;
  // The expected length goes through BString::set_real, so the test follows that number format
  // instead of spelling out its digits.
  EXPECT_EQ(print(e),
            "2D Edge    1 Joints(1 2) BCSET=0  type=line  base=(1) length=" +
                [] { BString s; s.set_real(2); return std::string(s.c_str()); }() +
                " interior name=\"a\",\"b\"\n              Regions=(1 ) Faces=()\n");
  // Assigning the flag, not or-ing it in, drops edge_alive, which brings up the dead mark and
  // takes " interior" out of the print.
  edges[e].flags = edge_hour;  // dead, not merged
  EXPECT_NE(print(e).find("Joints(1 2) *DEAD* BCSET=0 "), std::string::npos);
  EXPECT_EQ(print(e).find(" interior"), std::string::npos);
  EXPECT_NE(print(e).find(" hour name="), std::string::npos);
  // The type decides the tail of the print: an arc adds centre, radii and angles after the faces.
  edges[e].type = arc_edge;
  edges[e].arc.centre = {1, 0, 0};
  edges[e].arc.radii = {2, 2, 0};
  edges[e].arc.sweep = -0.5;
  EXPECT_NE(print(e).find(" Faces=() Center=(1,0,0) rad=(2,2,0) ang=0 dang=-0.5 no tilt \n"),
            std::string::npos)
      << print(e);
  edges[e].arc.tilted = 1;
  EXPECT_NE(print(e).find(" dang=-0.5 tilt=(1,0)\n"), std::string::npos) << print(e);
  // A merged edge names its merge target in the place where the dead mark stood, though the alive
  // flag is still clear.
  edges[e].merge = 7;
  EXPECT_NE(print(e).find("Joints(1 2)  MERGE 7 BCSET=0 "), std::string::npos);
}

}  // namespace
