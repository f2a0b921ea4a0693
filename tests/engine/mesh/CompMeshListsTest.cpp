// Tests of the domain lists of the computational mesh: joint nodes, the node chains along
// edges (first chain that arrives, no cycles, no chords), side and face lists, the edge driver,
// the copy from another surface, the ordering along an edge, 1D cells and the edge report.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/RTException.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "support/DomainRecords.h"
#include "support/LogCapture.h"
#include "support/Raised.h"

namespace {

// The tests assemble tiny meshes by hand and check the lists CompMesh derives from them. The
// helpers add joints, edges and nodes to the shared domain and mesh, and the numbers they return
// are the keys of those lists, counted from 1 in order of creation. For a chain along an edge, the
// cells come first, then resolve_nabors2, build_side_lists and build_jnodelist, and last
// build_enodelist, which walks from a node of the start joint to one of the end joint. Other tests
// fill enodelist directly and check what is built from it. QuarterArc extends the fixture with a
// ready curved mesh.
struct Lists : ::testing::Test, DomainRecords {
  PDEData pde;
  CompMesh mesh{&pde};

  void SetUp() override {
    domain.dimension = 2;
    mesh.domain = &domain;
    mesh.set_dim_order(2, 1, 1);
  }
  int joint(double x, double y, double spacing = 0) {
    const int j = joints.add_joint({x, y, 0}, 0);
    joints[j].spacing = spacing;
    return j;
  }
  // Both joints must exist already, as their positions are read here. The length is the straight
  // distance in the plane, so a test that bends the edge has to set it again.
  int edge(int a, int b) {
    const int e = edges.new_edge(a, b, BString("e"));
    edges[e].joints = &joints;
    edges[e].regions.push(1);
    edges[e].left_region = 1;
    const DPoint3 &p = joints[a].position, &q = joints[b].position;
    edges[e].length = std::hypot(q.x - p.x, q.y - p.y);
    return e;
  }
  // Kind and number are set by hand and no list is touched: a joint node made here enters
  // jnodelist when build_jnodelist next runs.
  int node(double x, double y, int kind, int id) {
    const int n = mesh.new_node({x, y, 0}, id);
    mesh.nodekind[n] = static_cast<uint8_t>(kind);
    mesh.nbdid[n] = id;
    return n;
  }
  // Copies a list that counts from 1 into a vector, so that a whole entry, its order included, can
  // be compared at once.
  std::vector<int> entry(const LVector2& lists, int i) {
    std::vector<int> out;
    for (int k = 1; k <= lists[i].length; ++k) out.push_back(lists[i][k]);
    return out;
  }
};

TEST_F(Lists, JointNodesForLiveJointsInAscendingOrder) {
  joint(0, 0, 0.5);
  joint(1, 0, 0.25);
  joint(2, 0, 0.125);
  // A dead joint keeps its empty entry in the list but gets no node, so from here on node and
  // joint numbers differ: joint 3 owns node 2.
  joints[2].alive = 0;
  mesh.assign_joint_nodes();
  ASSERT_EQ(mesh.jnodelist.length, 3);
  EXPECT_EQ(entry(mesh.jnodelist, 1), std::vector<int>{1});
  EXPECT_TRUE(entry(mesh.jnodelist, 2).empty());
  EXPECT_EQ(entry(mesh.jnodelist, 3), std::vector<int>{2});
  EXPECT_EQ(mesh.nodekind[2], EntityKind::Joint);
  EXPECT_EQ(mesh.nbdid[2], 3);
  EXPECT_EQ(mesh.nodescale[2], 0.125);
  ASSERT_EQ(domain.free_joint_nodes.length, 2);
  // The free list holds node numbers (1, 2), not the joint numbers (1, 3).
  EXPECT_EQ(domain.free_joint_nodes[1], 1);
  EXPECT_EQ(domain.free_joint_nodes[2], 2);
  // A second node of joint 1 (as contact splitting makes) joins its entry on a rebuild.
  const int twin = node(0, 0, EntityKind::Joint, 1);
  mesh.build_jnodelist();
  EXPECT_EQ(entry(mesh.jnodelist, 1), (std::vector<int>{1, twin}));
}

// A quarter circle from joint 1 at (1, 0) to joint 2 at (0, 1) with edge nodes at 30 and 60
// degrees; the sliver (j1, a, b) sits outside the chord j1-b, the rest is a fan about O.
struct QuarterArc : Lists {
  int e = 0, j1 = 0, a = 0, b = 0, j2 = 0, O = 0;
  void SetUp() override {
    Lists::SetUp();
    joint(1, 0);
    joint(0, 1);
    e = edge(1, 2);
    edges[e].type = arc_edge;
    edges[e].arc.sweep_about({1, 0, 0}, {0, 0, 0}, std::numbers::pi / 2);
    // Replaces the chord length sqrt(2) that edge() stored with the length of the arc.
    edges[e].length = std::numbers::pi / 2;
    edges.joinings();
    const double c30 = std::cos(std::numbers::pi / 6), s30 = 0.5;
    j1 = node(1, 0, EntityKind::Joint, 1);
    a = node(c30, s30, EntityKind::Edge, e);
    b = node(s30, c30, EntityKind::Edge, e);
    j2 = node(0, 1, EntityKind::Joint, 2);
    O = node(0, 0, EntityKind::Interior, 0);
    mesh.make_triangle(j1, a, b, 1);
    mesh.make_triangle(O, j1, b, 1);
    mesh.make_triangle(O, b, j2, 1);
    mesh.resolve_nabors2();
    mesh.build_side_lists(false);
    mesh.build_jnodelist();
  }
};

TEST_F(QuarterArc, ChainFollowsTheEdgeNotItsChord) {
  // Both ends of the side j1-b are nodes of the edge, so their kinds alone cannot rule it out. Its
  // midpoint lies at radius cos 30 = 0.866 instead of 1. If it were accepted, the chain could jump
  // from j1 to b and lose node a.
  const int c = mesh.common_cell(j1, b);
  EXPECT_FALSE(mesh.side_on_edge(c, mesh.side_of_pair(c, j1, b), j1, b, e)) << "the chord";
  mesh.build_enodelist();
  EXPECT_EQ(entry(mesh.enodelist, e), (std::vector<int>{j1, a, b, j2}));
  mesh.build_esidelist(0);
  ASSERT_EQ(mesh.esidelist[e].length, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(mesh.sbdid[mesh.esidelist[e][k]], e);
}

TEST_F(QuarterArc, SideListOfOneEdgeLeavesTheOthers) {
  mesh.build_enodelist();
  mesh.esidelist.Resize(1, 1);
  // 99 is a marker: it survives only if the rebuild of entry 2 leaves entry 1 alone. The later
  // call with 0 rebuilds the entries of both edges and replaces it with the three real sides.
  mesh.esidelist[1].push(99);
  const int e2 = edge(2, 1);  // a second edge between the joints, without nodes of its own
  mesh.enodelist.Resize(2, 2);
  mesh.build_esidelist(e2);
  EXPECT_EQ(entry(mesh.esidelist, 1), std::vector<int>{99}) << "only entry 2 is rebuilt";
  mesh.build_esidelist(0);
  EXPECT_EQ(mesh.esidelist[1].length, 3);
}

TEST_F(Lists, ChainWalkEndsOnACycleAndLogs) {
  joint(0, 0);
  joint(10, 0);
  const int e = edge(1, 2);
  edges.joinings();
  const int j = node(0, 0, EntityKind::Joint, 1), w = node(0.5, 1, EntityKind::Interior, 0);
  const int x = node(1, 0, EntityKind::Edge, e), y = node(2, 0, EntityKind::Edge, e);
  const int z = node(1.5, 1, EntityKind::Edge, e);
  node(10, 0, EntityKind::Joint, 2);  // never linked
  mesh.make_triangle(j, x, w, 1);
  // The three corners of this triangle are nodes of the edge, so the walk from j can go round x, y
  // and z without ever meeting joint 2. It has to stop at a node it has already listed, which
  // leaves four entries: j and the three corners.
  mesh.make_triangle(x, y, z, 1);
  mesh.resolve_nabors2();
  mesh.build_side_lists(false);
  mesh.build_jnodelist();
  LogCapture log(true);
  mesh.build_enodelist();
  EXPECT_NE(log.text().find("Failed to connect Edge Nodes on Edge 1 Joints (1,2)!\n"), std::string::npos);
  EXPECT_EQ(mesh.enodelist[e].length, 4) << "the partial walk, each node once";
}

TEST_F(Lists, ChainStartsAndEnds) {
  // Without joint nodes nothing is listed; an edge from a joint to itself holds its one node;
  // of two nodes of the start joint the first that reaches the end joint wins.
  joint(0, 0);
  joint(1, 0);
  const int e = edge(1, 2), loop = edge(1, 1);
  edges.joinings();
  // No mesh nodes exist yet, so the walk has no start and the entry must stay empty without an
  // error.
  mesh.build_enodelist();
  EXPECT_EQ(mesh.enodelist[e].length, 0);
  const int lone = node(0, 0, EntityKind::Joint, 1), w1 = node(-1, -1, EntityKind::Interior, 0);
  const int w2 = node(-1, -2, EntityKind::Interior, 0);
  const int j = node(0, 0, EntityKind::Joint, 1), k = node(1, 0, EntityKind::Joint, 2);
  const int top = node(0.5, 1, EntityKind::Interior, 0);
  // The other corners of this triangle are interior nodes, so no chain can leave lone. It comes
  // first in the entry of joint 1, so the walk has to fail there and go on to j, which shares a
  // side with k. The loop edge needs no walk and takes the first node, lone.
  mesh.make_triangle(lone, w2, w1, 1);
  mesh.make_triangle(j, k, top, 1);
  mesh.resolve_nabors2();
  mesh.build_side_lists(false);
  mesh.build_jnodelist();
  EXPECT_EQ(entry(mesh.jnodelist, 1), (std::vector<int>{lone, j}));
  mesh.build_enodelist();
  EXPECT_EQ(entry(mesh.enodelist, e), (std::vector<int>{j, k}));
  EXPECT_EQ(entry(mesh.enodelist, loop), std::vector<int>{lone});
}

TEST_F(Lists, GridEdgesSkipsImagesAndRefusesUnificationOnTheFirstSurface) {
  joint(0, 0, 1);
  joint(3, 0, 1);
  joint(3, 1, 1);
  const int e1 = edge(1, 2), e2 = edge(2, 3);
  for (int e : {e1, e2}) {
    const DPoint3 &p = joints[edges[e].start].position, &q = joints[edges[e].end].position;
    for (int i = 0; i <= 3; ++i) {
      const double t = i / 3.0;
      edges[e].sample_pos.push(DPoint3{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), 0});
      edges[e].sample_s.push(t * edges[e].length);
      edges[e].sample_h.push(1.0);
    }
  }
  // Marks e2 as the periodic image of e1; its nodes are to come from the source, so the layout
  // passes over it although it has samples of its own.
  edges[e2].pimage = e1;
  mesh.assign_joint_nodes();
  mesh.grid_edges(0, nullptr);
  EXPECT_EQ(mesh.enodelist[e1].length, 4) << "three intervals of 1";
  EXPECT_EQ(mesh.enodelist[e2].length, 0) << "an image edge is left to its source";
  // With pimage cleared the edge is no longer skipped as an image, so its unified flag comes into
  // play.
  edges[e2].pimage = 0;
  edges[e2].unified = 1;
  EXPECT_NE(raised([&] { mesh.grid_edges(1, nullptr); }).find(CompMesh::illegal_unification), std::string::npos);
}

TEST_F(Lists, CopiedEdgeNodesStepOntoTheSurface) {
  joint(0, 0);
  joint(2, 0);
  const int e = edge(1, 2);
  CompMesh source(&pde);
  source.set_dim_order(2, 1, 1);
  for (int i = 0; i <= 2; ++i) source.new_node({double(i), 0, 0.5}, 0);
  source.nodescale[2] = 0.7;
  source.enodelist.Resize(1, 1);
  for (int n : {1, 2, 3}) source.enodelist[1].push(n);
  mesh.assign_joint_nodes();
  double slope = 1;
  // S is the surface function at p and Sz its derivative in z. One Newton step from z = 0.5 gives
  // 0.5 - (0.5 - 2) / 1 = 2 exactly. slope is captured by reference, so the later assignment
  // changes what this function returns.
  mesh.sheet_root = [&](int, const DPoint3& p, double& S, double& Sz) {
    S = p.z - 2;  // the surface z = 2
    Sz = slope;
  };
  mesh.copy_enodelist(e, source, 1, nullptr);
  ASSERT_EQ(mesh.enodelist[e].length, 3);
  const int n = mesh.enodelist[e][2];
  EXPECT_EQ(mesh.pos[n].z, 2.0);
  EXPECT_EQ(mesh.nodescale[n], 0.7);
  EXPECT_EQ(mesh.nodekind[n], EntityKind::Edge);
  EXPECT_EQ(mesh.nbdid[n], e);
  // The ends are this mesh's own joint nodes, not copies of the source's end nodes.
  EXPECT_EQ(mesh.enodelist[e][3], mesh.jnodelist[2][1]);
  // With Sz = 0 the step would divide by zero, so the copied height 0.5 has to stay.
  slope = 0;
  mesh.enodelist[e].length = 0;
  mesh.copy_enodelist(e, source, 1, nullptr);
  EXPECT_EQ(mesh.pos[mesh.enodelist[e][2]].z, 0.5) << "a flat derivative leaves z alone";
  // Projection onto the straight edge and the plain sheet: z becomes 0.
  mesh.sheet_root = nullptr;
  const int off = node(1, 0.25, EntityKind::Edge, e);
  mesh.pos[off].z = 3;
  mesh.fix_boundaries(off - 1, nullptr);
  EXPECT_EQ(mesh.pos[off].y, 0.0);
  EXPECT_EQ(mesh.pos[off].z, 0.0);
}

TEST_F(Lists, OrderAlongTheEdgeByCurveType) {
  joint(1, 0);
  joint(1, 0);  // the end of a full turn about the axis: stored angle 0
  const int e = edge(1, 2);
  mesh.cylaxis = 1;  // about x: the angle is atan2(z, y)
  const int end = node(1, 0, EntityKind::Joint, 2), start = node(1, 0, EntityKind::Joint, 1);
  const int half = mesh.new_node({0, -1, 0}, 0), quarter = mesh.new_node({0, 0, 1}, 0);
  mesh.nodekind[half] = mesh.nodekind[quarter] = EntityKind::Edge;
  LVector list;
  // The nodes go in shuffled. Their angles are 0 for start, pi/2 for quarter and pi for half; end
  // also computes to 0, and is placed last because it belongs to the edge's end joint and so
  // stands for the full turn.
  for (int n : {end, half, start, quarter}) list.push(n);
  edges[e].type = arc3_edge;
  mesh.order_bnodes(e, list);
  EXPECT_EQ((std::vector<int>{list[1], list[2], list[3], list[4]}), (std::vector<int>{start, quarter, half, end}));
  edges[e].type = line_edge;  // plane distance from (1, 0)
  // The two heights make the measures disagree. In the plane, quarter is 3 from the start and half
  // is 2, so quarter comes last. In space they are sqrt(90) = 9.5 and sqrt(148) = 12.2, so half
  // comes last.
  mesh.pos[quarter] = {1, 3, -9};
  mesh.pos[half] = {1, 2, 12};
  mesh.order_bnodes(e, list);
  EXPECT_EQ(list[4], quarter);
  edges[e].type = vline_edge;  // distance in space
  mesh.order_bnodes(e, list);
  EXPECT_EQ(list[4], half);
}

TEST_F(Lists, OneDimensionalCellsAlongTheEdges) {
  domain.dimension = 1;
  joint(0, 0);
  joint(2, 0);
  const int e = edge(1, 2);
  edges.joinings();
  mesh.set_dim_order(1, 1, 1);
  mesh.assign_joint_nodes();
  const int mid = node(1, 0, EntityKind::Edge, e);
  mesh.enodelist.Resize(1, 1);
  // The joint nodes are 1 and 2 and mid is 3, so the chain 1, 3, 2 gives the cells (1, 3) and (3,
  // 2).
  for (int n : {1, mid, 2}) mesh.enodelist[1].push(n);
  mesh.oned_cells();
  ASSERT_EQ(mesh.ncells, 2);
  EXPECT_EQ(mesh.nodix(1, 1), 1);
  EXPECT_EQ(mesh.nodix(2, 2), 2);
  // Side k of a cell lies opposite its vertex k. Side 1 of cell 1 is therefore at its second
  // vertex, the shared node mid, and side 2 is at the start joint.
  EXPECT_EQ(mesh.nabor(1, 1), 2) << "across vertex 2";
  EXPECT_EQ(mesh.sbdid[mesh.sidix(1, 2)], 1) << "the start joint's side";
  EXPECT_EQ(mesh.sbdid[mesh.sidix(2, 1)], 2);
}

TEST_F(Lists, FaceListsGrowOverFaceNodes) {
  mesh.set_dim_order(3, 1, 1);
  joint(0, 0);
  joint(1, 0);
  const int e = edge(1, 2);
  const int f1 = faces.add_face(surface_face), f2 = faces.add_face(surface_face);
  // This list ties the legs on edge e to f1. f2 is absent from it, although both faces share the
  // loop that holds e.
  edges[e].faces.push(f1);
  faces[f2].merge = 1;
  const int loop = loops.new_loop();
  loops.add_edge(loop, e);
  faces[f1].loops.push(loop);
  faces[f2].loops.push(loop);
  const int a = node(0, 0, EntityKind::Joint, 1), b = node(1, 0, EntityKind::Joint, 2);
  const int c = node(0, 1, EntityKind::Interior, 0);
  const int inner = mesh.new_node({0.5, 0.5, 1}, 0);
  mesh.nodekind[inner] = EntityKind::Face;
  mesh.nbdid[inner] = f1;
  mesh.make_tet(a, b, c, inner, 1);
  mesh.resolve_nabors3(0);
  mesh.build_side_lists(false);
  mesh.build_leg_lists(false);
  // The leg builder gives legs the kinds of the domain features their ends share; this test
  // sets the kinds the lists read itself.
  for (int k = 1; k <= mesh.nlegs; ++k) mesh.legkind[k] = EntityKind::Interior, mesh.lbdid[k] = 0;
  mesh.enodelist.Resize(1, 1);
  mesh.enodelist[1].push(a);
  mesh.enodelist[1].push(b);
  mesh.build_fnodelist();
  // The nodes of the loop's edges come first, then the node marked with the face's own number.
  // Node c is interior and stays out.
  EXPECT_EQ(entry(mesh.fnodelist, f1), (std::vector<int>{a, b, inner}));
  EXPECT_TRUE(entry(mesh.fnodelist, f2).empty()) << "a merged face";
  const int s = mesh.sidix(1, 1), l = mesh.legix(1, 1), l2 = mesh.legix(1, 2);
  mesh.sidekind[s] = EntityKind::Face;
  mesh.sbdid[s] = f2;
  // A leg reaches a face list in two ways: l lies on edge e and goes to the faces that edge names,
  // here f1, while l2 is marked with f2 itself.
  mesh.legkind[l] = EntityKind::Edge;
  mesh.lbdid[l] = e;
  mesh.legkind[l2] = EntityKind::Face;
  mesh.lbdid[l2] = f2;
  mesh.build_fsidelist();
  mesh.build_fleglist();
  EXPECT_EQ(entry(mesh.fsidelist, f2), std::vector<int>{s});
  EXPECT_EQ(entry(mesh.fleglist, f1), std::vector<int>{l});
  EXPECT_EQ(entry(mesh.fleglist, f2), std::vector<int>{l2});
}

TEST_F(Lists, EdgeNodeReport) {
  joint(0, 0, 0.5);
  joint(1, 0, 0.5);
  const int e = edge(1, 2);
  edges[e].bcset = 3;
  // The joint and the edge carry different condition sets, so the report shows which one a node is
  // given: 7 for the joint node, 3 for the node inside the edge.
  joints[1].bcset = 7;
  mesh.assign_joint_nodes();
  const int mid = node(0.5, 0, EntityKind::Edge, e);
  mesh.nodescale[mid] = 0.25;
  mesh.enodelist.Resize(1, 1);
  // The closing 0 is no node number; the report must flag it instead of reading a position for it.
  for (int n : {1, mid, 0}) mesh.enodelist[1].push(n);
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  mesh.print_edgenodes(f, e, "LAYOUT");
  // For a dead edge the report ends after its heading line, and no nodes are listed.
  edges[e].flags &= ~edge_alive;
  mesh.print_edgenodes(f, e, "LAYOUT");
  // The stream's buffer and size are valid once it is flushed or closed, so the text is copied
  // after this call; the buffer then belongs to the caller and is freed.
  fclose(f);
  const std::string out(text, size);
  free(text);
  // The expected coordinates are formatted by BString as well, so the test does not depend on how
  // it prints a real number.
  BString zero, half;
  zero.set_real(0);
  half.set_real(0.5);
  const std::string z = zero.c_str(), h = half.c_str();
  EXPECT_EQ(out, "\nLAYOUT Edge    1 joints(1,2)'e' , 3 Boundary Nodes\n"
                 "     1 |       1 | (x,y,z)=(" + z + "," + z + "," + z + ")  |  Joint   1 | BCSET  7 | Scale 0.5\n"
                 "     2 |       3 | (x,y,z)=(" + h + "," + z + "," + z + ")  |   Edge   1 | BCSET  3 | Scale 0.25\n"
                 "     3 |       0 | <<<<<<<<<<<<<<<< BAD ENTRY! n == 0\n"
                 "\nLAYOUT Edge    1 joints(1,2)'e' DEAD)\n");
}

}  // namespace
