// The face painter: culling at the facing limit, a cube seen from a corner, the painting
// order of overlapping faces, curved faces drawn flat or cut at the silhouette, timing lines.
#include "draw/FaceList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/DrawBounds.h"
#include "support/DrawWords.h"
#include "support/LogCapture.h"

namespace {


int count_op(const Drawing& d, int op) {
  int n = 0;
  for (const auto& o : load_ops(*d.page->data_list)) n += o.op == op;
  return n;
}

// The fill colours of the painted polygons, in painting order.
std::vector<uint32_t> fill_colours(const Drawing& d) {
  std::vector<uint32_t> colours;
  uint32_t brush = 0;
  for (const auto& o : load_ops(*d.page->data_list)) {
    if (o.op == DLcolorop) brush = o.args[0] & 0xFFFF;
    if (o.op == DLpolyfill) colours.push_back(brush);
  }
  return colours;
}

// A drawing viewing the box from the default viewpoint, and a face list using its view.
struct Scene {
  Drawing d;
  Viewpoint v;
  FaceList faces;
  explicit Scene(const Bounds& b) {
    d.set_box3d(b, 0, false, false, 0, 1.1f);
    v.init();
    d.set_view3d(v);
    faces.view = &d.view3;
  }
};

TEST(FaceList, CullsBelowTheFacingLimit) {
  for (const auto& c : {std::pair{-0.005, 1}, std::pair{-0.02, 0}}) {
    Scene s(box_of(-1, -1, -1, 1, 1, 1));
    FaceList& f = s.faces;
    f.add_node_point({1, 0, 0});
    f.add_node_point({-0.5, 0.8, 0});
    f.add_node_point({-0.5, -0.8, 0});
    f.add_triangle(1, 2, 3, 20);
    f.compute_normals();
    EXPECT_DOUBLE_EQ(f.normals[0][1].z, 1);
    // The eye sees the centroid (0, 0, 0) at the wanted cosine with the normal.
    const double w = c.first;
    f.eye = {10 * std::sqrt(1 - w * w), 0, 10 * w * -1};
    f.prepare();
    EXPECT_NEAR(f.facing[0][1], w, 1e-12);
    f.draw_faces(s.d, true);
    EXPECT_EQ(count_op(s.d, DLpolyfill), c.second) << w;
  }
}

TEST(FaceList, CubeSeenFromACornerPaintsItsThreeVisibleFaces) {
  Drawing d;
  FaceList f;
  for (int i = 0; i < 8; ++i) f.add_node_point({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  // Node of (x, y, z) is 1 + x + 2y + 4z. Faces wound with their normals pointing inwards.
  auto quad = [&](int a, int b, int c, int e, int colour) {
    f.add_triangle(a, b, c, colour);
    f.add_triangle(a, c, e, colour);
  };
  quad(1, 2, 4, 3, 30);  // z = 0, normal +z
  quad(5, 7, 8, 6, 31);  // z = 1, normal -z
  quad(1, 5, 6, 2, 32);  // y = 0, normal +y
  quad(3, 4, 8, 7, 33);  // y = 1, normal -y
  quad(1, 3, 7, 5, 34);  // x = 0, normal +x
  quad(2, 6, 8, 4, 35);  // x = 1, normal -x
  f.compute_normals();
  EXPECT_DOUBLE_EQ(f.normals[0][1].z, 1);
  EXPECT_DOUBLE_EQ(f.normals[0][11].x, -1);
  f.update_bounds(1);
  d.set_box3d(f.bounds, 0, false, false, 0, 1.1f);
  Viewpoint v;
  v.set_eye_point(6, 6, 6);
  f.draw(d, v, true);
  EXPECT_EQ(count_op(d, DLpolyfill), 6);
  const auto colours = fill_colours(d);
  for (uint32_t c : colours) EXPECT_TRUE(c == 31 || c == 33 || c == 35) << c;
}

TEST(FaceList, TheNearerOfTwoOverlappingFacesIsPaintedLast) {
  for (bool near_first : {true, false}) {
    Scene s(box_of(-1, -1, -1, 1, 1, 1));
    FaceList& f = s.faces;
    // Two triangles in the planes z = 0.1 (nearer the eye above) and z = -0.1, overlapping
    // on the screen.
    auto add = [&](double z, int colour) {
      const int a = f.add_node_point({-0.6, -0.5, z}), b = f.add_node_point({0.6, -0.4, z}),
                c = f.add_node_point({0.1, 0.7, z});
      f.add_triangle(a, b, c, colour);
    };
    if (near_first) {
      add(0.1, 40);
      add(-0.1, 41);
    } else {
      add(-0.1, 41);
      add(0.1, 40);
    }
    f.compute_normals();
    f.eye = {s.v.eye_x, s.v.eye_y, s.v.eye_z};
    f.prepare();
    f.draw_faces(s.d, false);
    const auto colours = fill_colours(s.d);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours.back(), 40u) << near_first;
  }
}

TEST(FaceList, ReorderingPaintsASmallFaceOverATiltedOneNearerOnAverage) {
  Scene s(box_of(-1, -1, -1, 1, 1, 1));
  // Seen from straight above: depth follows z alone.
  s.v.set_angles(3, 0, 0);
  s.d.set_view3d(s.v);
  FaceList& f = s.faces;
  // A large face tilted from z = 0.9 down to z = -0.9 (average z 0.3), and a small one at
  // z = 0 over the part of it that lies at z = -0.6: the small face is nearer there, although
  // farther on average.
  const int a = f.add_node_point({-0.9, -0.9, 0.9}), b = f.add_node_point({0.9, -0.9, 0.9}),
            c = f.add_node_point({0, 0.9, -0.9});
  f.add_triangle(a, b, c, 70);
  const int p = f.add_node_point({-0.1, 0.5, 0}), q = f.add_node_point({0.1, 0.5, 0}), r = f.add_node_point({0, 0.7, 0});
  f.add_triangle(p, q, r, 71);
  f.compute_normals();
  f.eye = {s.v.eye_x, s.v.eye_y, s.v.eye_z};
  f.prepare();
  f.draw_faces(s.d, false);
  EXPECT_LT(f.average_depth[1], f.average_depth[2]);
  const auto colours = fill_colours(s.d);
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours.back(), 71u);
  EXPECT_EQ(f.face_order[1], 2);
}

TEST(FaceList, SixPointFacesNearlyStraightAreDrawnFlat) {
  for (bool arcs : {true, false}) {
    Scene s(box_of(-1, -1, -1, 1, 1, 1));
    FaceList& f = s.faces;
    f.plot_arcs = arcs;
    f.add_node_point({0, 0, 0});
    f.add_node_point({1, 0, 0});
    f.add_node_point({0, 1, 0});
    f.add_leg_point({0.5, 0.5, 0.3});    // opposite corner 1: far off its chord
    f.add_leg_point({0, 0.5, 0.001});    // opposite corner 2: within the limit
    f.add_leg_point({0.5, 0, 0});        // opposite corner 3: on its chord
    f.add_triangle6(1, 2, 3, 1, 2, 3, 50);
    f.compute_normals();
    EXPECT_EQ(f.kind[1], arcs ? 1 : 0);
    EXPECT_EQ(f.curved_legs[1], arcs ? 1 : 0);
    EXPECT_EQ(f.curved_legs[2], 0);
    f.eye = {s.v.eye_x, s.v.eye_y, s.v.eye_z};
    f.prepare();
    f.draw_faces(s.d, false);
    // Flat: fill_triangle (4 points and three edge lines); curved: one polygon with the three
    // extra points of the curved edge, outlined.
    const auto ops = load_ops(*s.d.page->data_list);
    int fills = 0, lines = 0, polys = 0;
    size_t points = 0;
    for (const auto& o : ops) {
      if (o.op == DLpolyfill) ++fills, points = o.args.size() / 2;
      lines += o.op == DLline;
      polys += o.op == DLpoly;
    }
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(points, arcs ? 7u : 4u);
    EXPECT_EQ(lines, arcs ? 0 : 3);
    EXPECT_EQ(polys, arcs ? 1 : 0);
  }
}

TEST(FaceList, CurvedFaceWithOneVisibleCornerBecomesATrianglePiece) {
  Scene s(box_of(-1, -1, -1, 1, 1, 1));
  FaceList& f = s.faces;
  // A strongly bent face: corner normals that differ in sign toward the eye.
  f.add_node_point({0, 0, 0});
  f.add_node_point({1, 0, 0});
  f.add_node_point({0, 1, 0});
  f.add_leg_point({0.5, 0.5, 0.8});
  f.add_leg_point({0, 0.5, 0.8});
  f.add_leg_point({0.5, 0, 0.8});
  f.add_triangle6(1, 2, 3, 1, 2, 3, 60);
  f.compute_normals();
  ASSERT_EQ(f.kind[1], 1);
  // An eye placed so that only one corner faces positively.
  int positive = 0;
  DPoint3 chosen{};
  for (const DPoint3 e : {DPoint3{5, 5, -1}, DPoint3{-5, 5, 1}, DPoint3{5, -5, 1}, DPoint3{3, 3, 0.2},
                          DPoint3{-3, -3, 0.5}, DPoint3{0.2, 0.2, -4}, DPoint3{0.2, 0.2, 4}}) {
    f.eye = e;
    f.prepare();
    positive = (f.facing[0][1] > 0) + (f.facing[1][1] > 0) + (f.facing[2][1] > 0);
    if (positive == 1 && f.split_index[1] > 0) {
      chosen = e;
      break;
    }
  }
  ASSERT_EQ(positive, 1);
  const int p = f.split_index[1];
  EXPECT_EQ(f.piece_face[p], 1);
  EXPECT_EQ(f.piece_corners[3][p], 0);
  // After the rotation, corner 3 is the only one facing the eye.
  EXPECT_GT(f.facing[2][1], 0);
  f.draw_faces(s.d, false);
  const auto ops = load_ops(*s.d.page->data_list);
  size_t points = 0;
  for (const auto& o : ops)
    if (o.op == DLpolyfill) points = o.args.size() / 2;
  EXPECT_EQ(points, 7u);
  (void)chosen;
}

TEST(FaceList, TimingLines) {
  Scene s(box_of(-1, -1, -1, 1, 1, 1));
  FaceList& f = s.faces;
  f.add_node_point({0, 0, 0});
  f.add_node_point({1, 0, 0});
  f.add_node_point({0, 1, 0});
  f.add_triangle(1, 2, 3, 20);
  f.compute_normals();
  f.prepare();
  {
    LogCapture log;
    f.draw_faces(s.d, false);
    EXPECT_EQ(log.text(), "");
  }
  f.timing = true;
  LogCapture log;
  f.draw_faces(s.d, false);
  const std::string text = log.text();
  for (const char* line : {"DRAW_FACES(1)\n", "DRAW_FACES: AVERAGE = ", "DRAW_FACES: SORT = ", "DRAW_FACES: DRAW = "})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST(FaceList, Helpers) {
  EXPECT_FALSE(boxes_overlap({0, 0, 1, 1}, {2, 0, 3, 1}));
  EXPECT_TRUE(boxes_overlap({0, 0, 1, 1}, {0.5, 0.5, 3, 1}));
  const DPoint2 q = quarter_point({0, 0}, {4, 0}, {2, 2});
  EXPECT_DOUBLE_EQ(q.x, 1);
  EXPECT_DOUBLE_EQ(q.y, 1.5);
}

}  // namespace
