// Tests of the boundary identifiers without a domain and of the save tables that carry side,
// leg and neighbour links across a local rebuild.
#include <gtest/gtest.h>

#include "support/MeshFixtures.h"

namespace {

// With no domain to ask, common_edge can go only by the kind and identifier stored at the nodes:
// two Edge nodes with the same identifier share that edge, and anything else gives 0. Node 99 was
// not created, and asking for it also gives 0.
TEST(CoreMeshBoundaryTest, CommonEdgeWithoutDomain) {
  TestMesh m(nullptr);
  m.set_dim_order(2, 1, 1);
  const int a = m.make_edge_node({0, 0, 0}, 4, {0.1, 0.1, 0.1}, 0);
  const int b = m.make_edge_node({1, 0, 0}, 4, {0.1, 0.1, 0.1}, 0);
  // The joint carries the same number 4 as the edge of a and b, so a comparison that ignored the
  // node kind would wrongly report edge 4 for a and this node.
  const int j = m.make_joint_node({2, 0, 0}, 4, {0.1, 0.1, 0.1}, 0);
  const int c = m.make_edge_node({3, 0, 0}, 5, {0.1, 0.1, 0.1}, 0);
  EXPECT_EQ(m.common_edge(a, b), 4);
  EXPECT_EQ(m.common_edge(a, j), 0);
  EXPECT_EQ(m.common_edge(a, c), 0);
  EXPECT_EQ(m.common_edge(a, 99), 0);
  EXPECT_EQ(m.common_face(a, b), 0);
}

// Saving returns the number of the new row, or 0 when the key is already there. A face key is the
// cyclic order of its nodes: 9-2-5, 5-9-2 and 2-5-9 are one face, while 5-2-9 runs the other way
// round. A leg key ignores order, so 3-8 and 8-3 are one leg.
TEST(CoreMeshBoundaryTest, SaveTablesKeyFacesByRotationAndLegsUnordered) {
  TestMesh m(nullptr);
  // A table that was never reset still takes rows.
  EXPECT_EQ(m.save_face(9, 2, 5, 11, 3, 0), 1);
  EXPECT_EQ(m.save_face(5, 9, 2, 12, 4, 0), 0) << "the same face in the same orientation";
  EXPECT_EQ(m.save_face(5, 2, 9, 12, 4, 0), 2) << "the reverse orientation is another face";
  EXPECT_EQ(m.find_saved_face(2, 5, 9), 1);
  EXPECT_EQ(m.save_leg(3, 8, 21, 1), 1);
  EXPECT_EQ(m.find_saved_leg(8, 3), 1);
  EXPECT_EQ(m.save_leg(8, 3, 22, 0), 0);
  m.reset_face_saves(1);
  EXPECT_EQ(m.sbdidsave.I, 0);
  // The nodes i, i + 100 and i + 200 make 40 distinct keys, so no row is turned away as a
  // duplicate and the table has to grow while it is being filled.
  for (int i = 1; i <= 40; ++i) EXPECT_EQ(m.save_face(i, i + 100, i + 200, i, 0, 0), i);
  EXPECT_EQ(m.sbdidsave(40, 4), 40);
  EXPECT_EQ(m.sbdidsave(1, 1), 1) << "rows survive the doubling";
}

// The test saves one inner face of a cell, wipes the cell's links as a rebuild would, and restores
// them. Only what was saved may come back: the side number, the neighbour link in both directions
// and the legs of that face.
TEST(CoreMeshBoundaryTest, RestoreSideLinksAfterARebuild) {
  TestMesh m(nullptr);
  fill_kuhn_cube(m, 1);
  m.resolve_nabors3(0);
  m.build_side_lists(false);
  m.build_leg_lists(false);
  int c = 0, f = 0;
  // The search stops at the first face with a neighbour, because a face on the cube's surface
  // would leave the link back from the other cell untested.
  for (int cell = 1; cell <= m.ncells && !c; ++cell)
    for (int k = 1; k <= 4; ++k)
      if (m.nabor(cell, k) > 0) {
        c = cell;
        f = k;
        break;
      }
  ASSERT_GT(c, 0);
  const int side = m.sidix(c, f), other = m.nabor(c, f);
  int legs[7];
  for (int l = 1; l <= 6; ++l) legs[l] = m.legix(c, l);
  m.reset_face_saves(1);
  m.reset_leg_saves(1);
  // Saving must come before the links are overwritten below. It also records the legs of the face,
  // which is why the leg table is reset along with the face table.
  m.save_face_bdids(c, f);
  // What a rebuild leaves: fresh numbers everywhere, the cell unlisted by its legs.
  for (int k = 1; k <= 4; ++k) {
    m.sidix(c, k) = 77;
    m.nabor(c, k) = 88;
  }
  for (int l = 1; l <= 6; ++l) {
    // The leg's number is needed to reach its cell list, so the cell is taken off that list before
    // the number is set to 0.
    m.legcells[m.legix(c, l)].remove_ordered(c);
    m.legix(c, l) = 0;
  }
  // nabor_index finds the slot through the neighbour's own link to c, which is still intact here;
  // once that link is 0 the slot can't be found this way.
  m.nabor(other, m.nabor_index(other, c)) = 0;
  LVector cells, marks;
  cells.push(c);
  marks.push(0);
  m.restore_side_links(cells, &marks);
  EXPECT_EQ(m.sidix(c, f), side);
  EXPECT_EQ(m.nabor(c, f), other);
  EXPECT_GT(m.nabor_index(other, c), 0) << "the neighbour links back";
  for (int k = 1; k <= 4; ++k)
    if (k != f) {
      EXPECT_EQ(m.sidix(c, k), 77) << "an unsaved face keeps what the rebuild gave it";
      EXPECT_EQ(m.nabor(c, k), 88);
    }
  int restored = 0;
  for (int l = 1; l <= 6; ++l)
    if (m.legix(c, l) != 0) {
      ++restored;
      EXPECT_EQ(m.legix(c, l), legs[l]);
      EXPECT_GT(m.legcells[legs[l]].find(c), 0);
    }
  // A tetrahedron has six legs and a face touches three of them; the other three stay at the 0
  // written above.
  EXPECT_EQ(restored, 3) << "the three legs of the saved face";
  EXPECT_EQ(marks[1], 0);
}

// Tags 11 to 14 differ from face to face, so a tag restored to the wrong face would show.
TEST(CoreMeshBoundaryTest, RestoreCellTags) {
  TestMesh m(nullptr);
  fill_kuhn_cube(m, 1);
  m.keeptags = 1;
  m.more_cells(0, 0);
  m.resolve_nabors3(0);
  for (int k = 1; k <= 4; ++k) m.sbdid_tags(1, k) = static_cast<uint16_t>(10 + k);
  LVector cells;
  cells.push(1);
  m.save_cell_faces(cells);
  int outer = 0;
  // A face counts as outer when it has no neighbour or its neighbour isn't in the saved set. With
  // cell 1 alone in the set that holds for all four faces, so four rows are expected.
  for (int k = 1; k <= 4; ++k) outer += m.nabor(1, k) == 0 || !cells.find(m.nabor(1, k));
  EXPECT_EQ(m.sbdidsave.I, outer);
  for (int k = 1; k <= 4; ++k) m.sbdid_tags(1, k) = 0;
  m.restore_cell_tags(cells);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(m.sbdid_tags(1, k), 10 + k);
}

}  // namespace

// ---- Boundary identifiers with a domain.

#include <numbers>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "support/DomainRecords.h"
#include "support/LogCapture.h"

namespace {

// Fixture that joins a bare mesh to the domain records. The static helpers take the mesh as an
// argument for tests that build a fresh mesh on each pass; the short forms apply them to m.
struct DomainMesh : ::testing::Test, DomainRecords {
  TestMesh m{nullptr};
  void SetUp() override { m.domain = &domain; }
  int node(double x, double y, int kind, int id) { return node_of(m, x, y, kind, id); }
  // Writes the node's kind and boundary identifier directly. This has to happen before the side
  // lists are built, because the boundary marks of the sides are derived from these values.
  static int node_of(CoreMesh& mesh, double x, double y, int kind, int id) {
    const int n = mesh.new_node({x, y, 0}, 0);
    mesh.nodekind[n] = static_cast<uint8_t>(kind);
    mesh.nbdid[n] = id;
    return n;
  }
  // A circle of radius 1 about the origin drawn as one arc from and to joint 1 at (1, 0).
  int circle() {
    const int j = joints.add_joint({1, 0, 0}, 0);
    const int e = edges.new_edge(j, j, BString("rim"));
    Edge& r = edges[e];
    r.type = arc_edge;
    r.joints = &joints;
    r.arc.sweep_about({1, 0, 0}, {0, 0, 0}, 2 * std::numbers::pi);
    r.length = 2 * std::numbers::pi;
    // joinings runs once the edge record is filled in. Both ends of this edge are the same joint,
    // so the end joints alone can't tell where along the rim a node lies.
    edges.joinings();
    return e;
  }
  void link2() { link2_of(m); }
  // Neighbour links are resolved before the side lists, the order kept wherever these tests call
  // both.
  static void link2_of(CoreMesh& mesh) {
    mesh.resolve_nabors2();
    mesh.build_side_lists(false);
  }
  int side_of(int a, int b) { return side_of(m, a, b); }
  // Goes from the node pair to a cell holding both, then to that cell's local side and its global
  // number. The result is 0 when no cell contains the pair.
  static int side_of(const CoreMesh& mesh, int a, int b) {
    const int c = mesh.common_cell(a, b);
    return c ? mesh.sidix(c, mesh.side_of_pair(c, a, b)) : 0;
  }
};

// Four rim nodes form an inscribed square cut along the x axis. common_edge looks at the nodes
// alone and names the rim for the diagonal too, so building the side lists has to rule it out: its
// midpoint is the centre of the circle, a full radius from the rim.
TEST_F(DomainMesh, ChordOfAOneArcCircleGetsNoEdge) {
  const int e = circle();
  m.set_dim_order(2, 1, 1);
  const int a = node(1, 0, EntityKind::Joint, 1), b = node(0, 1, EntityKind::Edge, e);
  const int c = node(-1, 0, EntityKind::Edge, e), d = node(0, -1, EntityKind::Edge, e);
  m.make_triangle(a, b, c, 1);
  m.make_triangle(a, c, d, 1);
  link2();
  EXPECT_EQ(m.common_edge(a, c), e) << "both ends lie on the circle";
  const int diagonal = side_of(a, c);
  EXPECT_EQ(m.sbdid[diagonal], 0) << "the diagonal crosses the disc";
  EXPECT_EQ(m.sidekind[diagonal], EntityKind::Interior);
  // The four outer sides are walked in a loop. The last one, from d to a, ends at the joint where
  // the arc both starts and finishes, so the closing piece of the rim is covered as well.
  for (auto [p, q] : {std::pair{a, b}, {b, c}, {c, d}, {d, a}}) {
    const int s = side_of(p, q);
    EXPECT_EQ(m.sbdid[s], e);
    EXPECT_EQ(m.sidekind[s], EntityKind::Edge);
    EXPECT_FALSE(m.sideflags[s] & SideFlag::WARPED) << "straight mesh";
  }
  EXPECT_TRUE(m.cellflags[1] & CellFlag::BOUNDING);
  EXPECT_TRUE(m.cellflags[2] & CellFlag::BOUNDING);
}

TEST_F(DomainMesh, EveryEdgeTwoJointsShareIsTried) {
  // An arc and a straight feature line both join joints 1 and 2; the side between the two
  // joint nodes inside one region runs along the line, not the arc.
  const int j1 = joints.add_joint({1, 0, 0}, 0), j2 = joints.add_joint({-1, 0, 0}, 0);
  const int arc = edges.new_edge(j1, j2, BString("arc"));
  edges[arc].type = arc_edge;
  edges[arc].joints = &joints;
  edges[arc].arc.sweep_about({1, 0, 0}, {0, 0, 0}, std::numbers::pi);
  edges[arc].length = std::numbers::pi;
  const int line = edges.new_edge(j1, j2, BString("feature"));
  edges[line].joints = &joints;
  edges.joinings();
  m.set_dim_order(2, 1, 1);
  const int a = node(1, 0, EntityKind::Joint, j1), b = node(0, 1, EntityKind::Edge, arc);
  const int c = node(-1, 0, EntityKind::Joint, j2), d = node(0, -1, EntityKind::Interior, 0);
  m.make_triangle(a, b, c, 1);
  m.make_triangle(a, c, d, 1);
  link2();
  EXPECT_EQ(m.common_edge(a, c), arc) << "the lowest-numbered edge between the joints";
  EXPECT_EQ(m.sbdid[side_of(a, c)], line);
  EXPECT_EQ(m.sbdid[side_of(a, b)], arc);
  EXPECT_EQ(m.sbdid[side_of(c, d)], 0);
  // Cell 2 has no side on the arc, and its other two sides end at the interior node d, so this
  // mark can come only from the feature line.
  EXPECT_TRUE(m.cellflags[2] & CellFlag::BOUNDING) << "the neighbour across the feature";
  // Joints whose edge lists were never filled still find the edges between them.
  joints[1].edges.length = 0;
  EXPECT_EQ(m.common_edge(a, c), arc);
  LVector shared;
  m.shared_edges(a, c, shared);
  EXPECT_EQ(shared.length, 2);
}

TEST_F(DomainMesh, InterfaceSideAndWarpedMarks) {
  // A straight edge 1 between the joints separates regions 1 and 2; with curveall and a
  // quadratic geometry its side and both cells are WARPED.
  const int j1 = joints.add_joint({0, 0, 0}, 0), j2 = joints.add_joint({0, 1, 0}, 0);
  const int e = edges.new_edge(j1, j2, BString("wall"));
  edges[e].joints = &joints;
  edges.joinings();
  // The domain is shared by both passes while the mesh is new each time, so curveall is the only
  // setting that differs; the geometry order is 2 in both.
  for (int curveall : {0, 1}) {
    SCOPED_TRACE(curveall);
    TestMesh mesh(nullptr);
    mesh.domain = &domain;
    mesh.set_dim_order(2, 2, 2);
    mesh.curveall = static_cast<uint8_t>(curveall);
    const int a = node_of(mesh, 0, 0, EntityKind::Joint, j1), b = node_of(mesh, 0, 1, EntityKind::Joint, j2);
    const int l = node_of(mesh, -1, 0.5, EntityKind::Interior, 0), r = node_of(mesh, 1, 0.5, EntityKind::Interior, 0);
    // The shared side runs a to b in one cell and b to a in the other, which keeps both triangles
    // counterclockwise.
    mesh.make_triangle(a, b, l, 1);
    mesh.make_triangle(b, a, r, 2);
    link2_of(mesh);
    const int s = side_of(mesh, a, b);
    EXPECT_EQ(mesh.sbdid[s], e);
    EXPECT_EQ(bool(mesh.sideflags[s] & SideFlag::WARPED), curveall == 1);
    EXPECT_EQ(bool(mesh.cellflags[2] & CellFlag::WARPED), curveall == 1);
  }
}

// In one dimension a side is an end point, and local side k lies opposite local node k. Side 2 of
// cell 1 is therefore its end at a, on joint 1, while side 1 is the point b shared with cell 2.
TEST_F(DomainMesh, OneDimensionalJointsAndRetiredMark) {
  joints.add_joint({0, 0, 0}, 0);
  joints.add_joint({1, 0, 0}, 0);
  m.set_dim_order(1, 1, 1);
  const int a = node(0, 0, EntityKind::Joint, 1), b = node(0.5, 0, EntityKind::Interior, 0);
  const int c = node(1, 0, EntityKind::Joint, 2);
  m.make_segment(a, b, 1);
  m.make_segment(b, c, 1);
  m.resolve_nabors1();
  m.build_side_lists(false);
  EXPECT_EQ(m.sbdid[m.sidix(1, 2)], 1);
  EXPECT_EQ(m.sidekind[m.sidix(1, 2)], EntityKind::Joint);
  EXPECT_EQ(m.sbdid[m.sidix(2, 1)], 2);
  EXPECT_EQ(m.sbdid[m.sidix(1, 1)], 0) << "the inner side";
  EXPECT_TRUE(m.cellflags[2] & CellFlag::BOUNDING);
  // A joint that is no longer alive is printed with a question mark after its number, while joint
  // 1 keeps a blank in that column.
  joints[2].alive = 0;
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  m.print_node(f, c);
  m.print_node(f, a);
  // The stream has to be closed before text and size are read, since open_memstream brings them up
  // to date only on a flush or close. The buffer belongs to the caller, so it is copied into a
  // string and then freed.
  fclose(f);
  const std::string out(text, size);
  free(text);
  EXPECT_NE(out.find("| j  2?"), std::string::npos) << out;
  EXPECT_NE(out.find("| j  1 "), std::string::npos) << out;
}

struct DomainMesh3 : DomainMesh {
  // Faces 1 and 2 bound region 1, face 3 separates regions 1 and 2; joint 1 and edge 1 touch
  // faces 1 and 2.
  void SetUp() override {
    DomainMesh::SetUp();
    for (int f = 1; f <= 3; ++f) faces.add_face(surface_face);
    faces[1].regions[0] = 1;
    faces[2].regions[1] = 1;
    faces[3].regions[0] = 1;
    faces[3].regions[1] = 2;
    faces[2].curved = 1;
    regions.add_region(includereg, 0, 0);
    regions.add_region(includereg, 0, 0);
    // The sign tells which side of the face the region is on: positive when the region is in the
    // face's slot 0, negative when it is in slot 1. Face 3 is thus 3 in region 1 and -3 in region
    // 2.
    for (int f : {1, -2, 3}) regions[1].faces.push(f);
    regions[2].faces.push(-3);
    joints.add_joint({0, 0, 0}, 0);
    for (int f : {1, 2}) joints[1].faces.push(f);
    joints.add_joint({1, 0, 0}, 0);
    edges.new_edge(1, 2, BString("e"));
    for (int f : {1, 2}) edges[1].faces.push(f);
  }
  int node3(double x, double y, double z, int kind, int id) {
    const int n = m.new_node({x, y, z}, 0);
    m.nodekind[n] = static_cast<uint8_t>(kind);
    m.nbdid[n] = id;
    return n;
  }
};

TEST_F(DomainMesh3, CommonFace3Cases) {
  m.set_dim_order(3, 1, 1);
  const int j = node3(0, 0, 0, EntityKind::Joint, 1), e = node3(1, 0, 0, EntityKind::Edge, 1);
  const int f1 = node3(0, 1, 0, EntityKind::Face, 1), f3 = node3(0, 0, 1, EntityKind::Face, 3);
  const int top = node3(1, 1, 1, EntityKind::Face, 3), inner = node3(0.2, 0.2, 0.2, EntityKind::Interior, 0);
  const int c1 = m.make_tet(j, e, f1, f3, 1);
  const int c2 = m.make_tet(e, f1, f3, top, 2);
  m.resolve_nabors3(0);
  // The joint and the edge both touch faces 1 and 2, and node f1 lies on face 1, which leaves only
  // face 1. Putting f3 in its place leaves nothing, because face 3 is in neither list.
  EXPECT_EQ(m.common_face3(j, e, f1, c1), 1) << "candidate intersection";
  EXPECT_EQ(m.common_face3(j, e, inner, c1), 0) << "an interior node";
  EXPECT_EQ(m.common_face3(j, e, f3, c1), 0) << "face 3 is not a face of the joint";
  // Nodes f1 and f3 lie on different faces, so their lists have nothing in common. The answer
  // comes from the cells instead: c1 is in region 1, c2 across the face is in region 2, and face 3
  // separates the two.
  EXPECT_EQ(m.common_face3(e, f1, f3, c1), 3) << "region shortcut across the interface";
  EXPECT_EQ(m.nabor(c1, m.face_of_nodes_either(c1, e, f1, f3)), c2);
  LogCapture log(true);
  // Without a Face node, both faces 1 and 2 remain as candidates. common_face3 logs this and
  // returns -1, whereas common_face below settles for face 1 with the same two nodes.
  EXPECT_EQ(m.common_face3(j, e, j, c1), -1);
  EXPECT_NE(log.text().find("Ambiguous Common_Face (1,2,1)"), std::string::npos) << log.text();
  EXPECT_EQ(m.common_face(j, e), 1);
  EXPECT_EQ(m.common_face(j, f3), 0);
  LVector list;
  for (int n : {j, e, f1}) list.push(n);
  EXPECT_EQ(m.common_face_of_nodes(list), 1);
  list.push(f3);
  EXPECT_EQ(m.common_face_of_nodes(list), 0) << "two faces among the Face nodes";
  // Shortening the list to two leaves the joint and the edge, with no Face node to decide between
  // faces 1 and 2.
  list.length = 2;
  EXPECT_EQ(m.common_face_of_nodes(list), 0) << "no Face node";
}

// A side becomes WARPED only if the face named by its tag is curved and the mesh itself has curved
// set. Face 2 is curved in the fixture and face 1 is not, so the two tagged sides separate these
// conditions.
TEST_F(DomainMesh3, FaceTagsGiveKindsAndWarpedMarks) {
  for (int curved : {0, 1}) {
    SCOPED_TRACE(curved);
    TestMesh mesh(nullptr);
    mesh.domain = &domain;
    fill_kuhn_cube(mesh, 1);
    mesh.set_dim_order(3, 2, 2);
    mesh.curved = static_cast<uint8_t>(curved);
    mesh.resolve_nabors3(0);
    // The tag table is sized by hand once the cube's cells exist, and is filled before
    // build_side_lists, which takes the side identifiers from it.
    mesh.sbdid_tags.Resize(mesh.ncells, 4, mesh.ncells);
    mesh.sbdid_tags.Fill(0);
    // A boundary face of cells 1 and 2 each: tag 2 is curved, tag 1 flat.
    auto outer = [&](int c) {
      for (int f = 1; f <= 4; ++f)
        if (mesh.nabor(c, f) == 0) return f;
      return 0;
    };
    const int o1 = outer(1), o2 = outer(2);
    ASSERT_TRUE(o1 && o2);
    mesh.sbdid_tags(1, o1) = 2;
    mesh.sbdid_tags(2, o2) = 1;
    mesh.build_side_lists(false);
    const int s1 = mesh.sidix(1, o1), s2 = mesh.sidix(2, o2);
    EXPECT_EQ(mesh.sbdid[s1], 2);
    EXPECT_EQ(mesh.sidekind[s1], EntityKind::Face);
    EXPECT_EQ(mesh.sidekind[s2], EntityKind::Face);
    EXPECT_TRUE(mesh.cellflags[2] & CellFlag::BOUNDING);
    EXPECT_EQ(bool(mesh.sideflags[s1] & SideFlag::WARPED), curved == 1);
    EXPECT_FALSE(mesh.sideflags[s2] & SideFlag::WARPED) << "face 1 is flat";
  }
}

TEST(CompMeshLegTags, EdgeTagsMustAgree) {
  PDEData pde;
  CompMesh m(&pde);
  m.set_dim_order(3, 1, 1);
  const int a = m.make_edge_node({0, 0, 0}, 4, {0.1, 0.1, 0.1}, 0);
  const int b = m.make_edge_node({1, 0, 0}, 4, {0.1, 0.1, 0.1}, 0);
  const int c = m.new_node({0, 1, 0}, 0), d = m.new_node({0, 0, 1}, 0);
  m.make_tet(a, b, c, d, 1);
  m.resolve_nabors3(0);
  m.build_side_lists(false);
  m.build_leg_lists(false);
  int leg = 0;
  for (int l = 1; l <= 6; ++l) {
    int p, q;
    m.leg_nodes(p, q, 1, l);
    // The leg may be listed in either direction, so both orders of its end nodes are accepted.
    if ((p == a && q == b) || (p == b && q == a)) leg = m.legix(1, l);
  }
  ASSERT_GT(leg, 0);
  m.legkind[leg] = EntityKind::Edge;
  m.lbdid[leg] = 4;
  EXPECT_EQ(m.check_mesh("TAGS", 0x04, 0), "");
  // Both end nodes lie on edge 4, so a leg tagged 4 passes the check and one tagged 3 contradicts
  // its own nodes. The log capture starts after the passing check.
  m.lbdid[leg] = 3;
  LogCapture log(true);
  EXPECT_NE(m.check_mesh("TAGS", 0x04, 0).find("1 BAD CELL/LEG LINKS!"), std::string::npos);
  const std::string expected = "CELL 1 LEG " + std::to_string(leg) + " EDGE TAGS DISAGREE (TAGS)";
  EXPECT_NE(log.text().find(expected), std::string::npos) << log.text();
}

}  // namespace
