// Tests of periodic pairing: joints pair with their images and a chain of copies is ordered
// from its root, edges pair through their end joints with the located errors of unmatched
// boundaries, and faces match their image as sets of edges per loop.
#include <gtest/gtest.h>

#include <string>

#include "domain/Face.h"
#include "support/PolygonDomain.h"
#include "support/Raised.h"

namespace {

// Map 1 of the domain: a translation by (dx, dy).
void translation(Domain& domain, double dx, double dy) {
  // The number is taken from the count after one_more has grown the list, so the first map of a
  // domain gets 1. That is the number the tests pass to add_image.
  Periodic& map = domain.maps[periodic_list::one_more(domain.maps)];
  map.number = static_cast<int>(domain.maps.count);
  map.warp_to.identity();
  map.warp_to.m[0][3] = dx;
  map.warp_to.m[1][3] = dy;
  // The inverse is taken last, once both offsets are in warp_to. For a shift of (1, 0), warp_from
  // then carries x = 1 back to x = 0.
  DTransform::invert(map.warp_from, map.warp_to);
}

// The joints are made from right to left, so their creation order is the reverse of the order
// expected in pjoints. A list that merely followed creation would fail here.
TEST(DomainPairing, AChainOfCopiesIsOrderedFromItsRoot) {
  PolygonDomain d;
  const int c = d.joint(2, 0), b = d.joint(1, 0), a = d.joint(0, 0);
  d.fit(0);
  translation(d.domain, 1, 0);
  // Only b and a carry the map: a at x = 0 goes to b at x = 1, and b goes to c at x = 2. The end
  // of the chain has no image of its own, so three joints give two pairs.
  d.joints[b].add_image(1);
  d.joints[a].add_image(1);
  d.domain.periodic_joints();
  const LVector& order = d.domain.pjoints;
  ASSERT_EQ(order.length, 3);
  EXPECT_EQ(order[1], a);
  EXPECT_EQ(order[2], b);
  EXPECT_EQ(order[3], c);
  EXPECT_EQ(d.joints[c].pimage, b);
  EXPECT_EQ(d.joints[c].pimage_map, 1);
  EXPECT_EQ(d.joints[b].pimage, a);
  // A pimage of 0 marks the root, the joint that is nobody's image.
  EXPECT_EQ(d.joints[a].pimage, 0);
  EXPECT_EQ(d.domain.maps[1].jointpairs.count, 2);
}

TEST(DomainPairing, AJointWithoutImageIsALocatedError) {
  PolygonDomain d;
  const int a = d.joint(0, 0);
  d.joint(1, 0);
  d.fit(0);
  // The shift of 5 sends (0,0) to (5,0), where no joint stands. The message shows both the joint
  // and the place it was mapped to.
  translation(d.domain, 5, 0);
  d.joints[a].add_image(1);
  EXPECT_EQ(raised([&] { d.domain.periodic_joints(); }),
            "category 100: Line 0 Col 0: No Matching Periodic point (0,0,0)=>(5,0,0)");
}

// The unit square periodic in x: its left side (edge 4, walked downwards) maps onto its right
// side (edge 2); `joint_images` says which of the left side's joints carry the map.
struct PeriodicSquare : PolygonDomain {
  explicit PeriodicSquare(int joint_images = 3) {
    polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    fit(0);
    translation(domain, 1, 0);
    // The argument is a bit mask: 1 marks (0,0) and 2 marks (0,1). The default 3 marks both, while
    // 2 leaves (0,0) without the map, which the last case of the error test relies on.
    if (joint_images & 1) joints[joint(0, 0)].add_image(1);
    if (joint_images & 2) joints[joint(0, 1)].add_image(1);
    edges[4].add_image(1);
  }
};

// Edge 4 runs (0,1) to (0,0), so its mapped ends are (1,1) and (1,0), while edge 2 runs (1,0) to
// (1,1). The two match although their directions differ, and the pair is stored as a plain 2
// without a sign. The test calls periodic_edges without calling periodic_joints first.
TEST(DomainPairing, EdgesPairThroughTheirEndJoints) {
  PeriodicSquare d;
  d.domain.periodic_edges();
  EXPECT_EQ(d.domain.maps[1].edgepairs.count, 1);
  EXPECT_EQ(d.domain.maps[1].edgepairs.lookup(4), 2);
  EXPECT_EQ(d.edges[2].pimage, 4);
  EXPECT_EQ(d.edges[2].pimage_map, 1);
  EXPECT_NE(d.edges[2].flags & edge_periodic, 0u);
  ASSERT_EQ(d.domain.pedges.length, 2);
  // The master comes before its image, although its edge number is the higher one.
  EXPECT_EQ(d.domain.pedges[1], 4);
  EXPECT_EQ(d.domain.pedges[2], 2);
}

TEST(DomainPairing, UnmatchedPeriodicBoundariesAreLocatedErrors) {
  struct Case {
    int joint_images;
    bool interior, other_type;
    std::string error;
  };
  const std::string prefix = "category 100: Line 0 Col 0: ";
  const Case cases[] = {
      {3, true, false, prefix + "Periodic Image is an interior edge."},
      {3, false, true, prefix + "Periodic Boundaries Don't Match\nNo Matching Periodic Boundary."},
      {2, false, false, prefix + "Periodic Boundaries Don't Match\nNo Periodic Image of point"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh square, because the changes below and the failed pairing would
    // otherwise carry over into the next case.
    PeriodicSquare d(c.joint_images);
    // The square already lies on one side of edge 2. A region on the other side as well makes the
    // edge interior.
    if (c.interior) d.edges[2].right_region = 1;
    // The end joints still match. Only the type now differs from that of the straight edge 4, and
    // this alone must prevent the pairing.
    if (c.other_type) d.edges[2].type = cubic_edge;
    EXPECT_EQ(raised([&] { d.domain.periodic_edges(); }), c.error);
  }
}

TEST(DomainPairing, ArcImagesMustShareTheMappedCentre) {
  struct Case {
    double cx, cy;
    std::string error, log;
  };
  // The master arc has radius 1 about the origin, so its image belongs about (5,0). The second
  // centre, (5.2,0.2), is still equally far from (6,0) and (5,1), about 0.825 from each. The end
  // joints therefore pair as before, and only the comparison of centres can tell the arcs apart.
  const Case cases[] = {
      {5, 0, "", ""},
      {5.2, 0.2,
       "category 100: Line 0 Col 0: Periodic Arc Centers Don't Match\nClick 'Controls|Domain "
       "Review' to examine domain.",
       "ARC CENTER (0,0,0) MAPS TO (5,0,0) IMAGE CENTER IS (5.2,0.2,0)\n"},
  };
  for (const Case& c : cases) {
    PolygonDomain d;
    const int a = d.joint(1, 0), b = d.joint(0, 1);
    const int ia = d.joint(6, 0), ib = d.joint(5, 1);
    d.fit(0);
    Tolerances& tol = d.domain.tolerances;
    const int master = d.edges.make_arc_edge(a, b, 0, 1, {0, 0, 0}, 0, 0, tol, TextLoc(), BString());
    const int image =
        d.edges.make_arc_edge(ia, ib, 0, 1, {c.cx, c.cy, 0}, 0, 0, tol, TextLoc(), BString());
    translation(d.domain, 5, 0);
    d.joints[a].add_image(1);
    d.joints[b].add_image(1);
    d.edges[master].add_image(1);
    std::string log;
    EXPECT_EQ(raised([&] { d.domain.periodic_edges(); }, &log), c.error);
    if (c.error.empty())
      EXPECT_EQ(d.domain.maps[1].edgepairs.lookup(master), image);
    else
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
  }
}

TEST(DomainPairing, FacesMatchTheirImageAsSetsOfEdgesPerLoop) {
  for (bool complete : {true, false}) {
    PolygonDomain d;
    FaceList faces;
    d.domain.faces = &faces;
    // Lines that meet share a joint, because joint returns the existing one at a known position.
    // The order in which the two arguments are evaluated is unspecified, so joint numbers may
    // vary; the test looks joints up by their coordinates instead.
    auto line = [&](double x0, double y0, double x1, double y1) {
      return d.edges.make_line_edge(d.joint(x0, y0), d.joint(x1, y1), d.domain.tolerances,
                                    BString());
    };
    const int e1 = line(0, 0, 1, 0), e2 = line(1, 0, 0, 1), e3 = line(0, 1, 0, 0);
    const int e4 = line(5, 1, 6, 0), e5 = line(5, 0, 6, 0), e6 = line(5, 1, 5, 0);
    d.fit(0);
    translation(d.domain, 5, 0);
    for (int e : {e1, e2, e3}) d.edges[e].add_image(1);
    for (int j : {d.joint(0, 0), d.joint(1, 0), d.joint(0, 1)}) d.joints[j].add_image(1);
    const int l1 = d.loops.new_loop(), l2 = d.loops.new_loop();
    for (int e : {e1, e2, e3}) d.loops[l1].edges.push(e);
    // The images of e1, e2 and e3 are e5, e4 and e6. The loop lists them in another order and
    // walks e4 backwards, so a comparison by position or by sign would fail.
    for (int e : {e6, -e4, e5}) d.loops[l2].edges.push(e);
    // Cutting the length to 2 drops e5, which leaves e1 without a counterpart in the loop.
    if (!complete) d.loops[l2].edges.length = 2;
    const int f1 = faces.add_face(surface_face), f2 = faces.add_face(surface_face);
    faces[f1].loops.push(l1);
    faces[f2].loops.push(l2);
    faces[f1].pmaster = 1;
    const std::string error = raised([&] { d.domain.periodic_faces(); });
    if (complete) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(d.domain.maps[1].facepairs.lookup(f1), f2);
      EXPECT_EQ(faces[f2].pimage, f1);
      EXPECT_EQ(faces[f2].pimage_map, 1);
    } else {
      EXPECT_EQ(error,
                "category 100: Line 0 Col 0: Periodic Boundaries Don't Match\nNo Matching "
                "Face.\nClick 'Controls|Domain Review' to examine domain.");
    }
    // The face list is declared after d and is therefore destroyed first. Clearing the pointer
    // keeps the domain from holding a dangling one while it is destroyed itself.
    d.domain.faces = nullptr;
  }
}

}  // namespace
