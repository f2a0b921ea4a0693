// The 3D domain of a revolved layered script: a rectangle of the (axial, radial) plane turned
// about the axis. Counts of joints, edges, faces and bricks; joints placed in cartesian space
// from their (axial, radius, angle) coordinates; vertical edges that are arcs about the axis;
// sidewalls that carry the turned wall's function; and a full turn whose closing surface
// reuses the first surface's joints and edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "support/LayeredBuild.h"

namespace {

const double pi = std::acos(-1.0);

std::string revolved(const char* coordinates, const char* rotation, const char* boundary) {
  return std::string("COORDINATES ") + coordinates +
         "\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n" + rotation + "\nBOUNDARIES\n" + boundary + "\nEND";
}

// x from 0 to 2, radius from 1 to 3 (about the x axis).
const char x_rectangle[] = "REGION 1 START(0,1) LINE TO (2,1) TO (2,3) TO (0,3) TO CLOSE";
// radius from 1 to 3, y from 0 to 2 (about the y axis).
const char y_rectangle[] = "REGION 1 START(1,0) LINE TO (3,0) TO (3,2) TO (1,2) TO CLOSE";

int count_kind(const Domain& d, int kind) {
  int n = 0;
  for (int f = 1; f <= d.faces->count; ++f) n += (*d.faces)[f].kind == kind;
  return n;
}

bool has_coordinate(const Tree* t, int code) {
  if (!t) return false;
  if (t->op == treeop::coordop && t->index == code) return true;
  for (int k = 1; k <= t->nleaf && k <= 3; ++k)
    if (has_coordinate(t->child(k), code)) return true;
  return false;
}

// The cartesian place of (a, r, phi) about the axis: x axis (a, r cos, r sin), y axis
// (r cos, a, r sin).
DPoint3 place(char axis, double a, double r, double phi) {
  if (axis == 'x') return {a, r * std::cos(phi), r * std::sin(phi)};
  return {r * std::cos(phi), a, r * std::sin(phi)};
}

}  // namespace

TEST(DomainSpecRevolved, TurnedRectanglesBuildTheirJointsEdgesFacesAndBricks) {
  const struct {
    const char* name;
    const char* coordinates;
    const char* rotation;
    const char* boundary;
    char axis;
    std::vector<double> degrees;  // the surfaces' angles, an inserted one included
    int joints, edges, arcs, faces, surfaces, sidewalls, bricks, closing;
    DPoint3 low, high;  // D3's cartesian box
  } cases[] = {
      // One layer: the extruded square's counts, with the four verticals arcs.
      {"x quarter", "XCYLINDER3", "ROTATION PHI = 0, 90", x_rectangle, 'x', {0, 90}, 8, 12, 4, 6, 2, 4, 1, 0, {0, 0, 0}, {2, 3, 3}},
      {"y quarter", "YCYLINDER3", "ROTATION PHI = 0, 90", y_rectangle, 'y', {0, 90}, 8, 12, 4, 6, 2, 4, 1, 0, {0, 0, 0}, {3, 2, 3}},
      // Three quarters: a surface is inserted at 135 degrees, so two layers.
      {"x three quarters", "XCYLINDER3", "ROTATION PHI = 0, 270", x_rectangle, 'x', {0, 135, 270},
       12, 20, 8, 11, 3, 8, 2, 0, {0, -3, -3}, {2, 3, 3}},
      // A full turn: surfaces at 120 and 240 inserted; the surface at 360 lies on the first,
      // so it adds no joint, no edge and no face: 12 joints, 12 surface edges and 12 arcs,
      // 3 surface faces and 12 sidewalls, 3 bricks.
      {"x full turn", "XCYLINDER3", "ROTATION PHI = 0, 360", x_rectangle, 'x', {0, 120, 240, 360},
       12, 24, 12, 15, 3, 12, 3, 4, {0, -3, -3}, {2, 3, 3}},
      // A full turn about y in four quarters: 16 joints, 16 surface edges and 16 arcs, 4
      // surface faces and 16 sidewalls, 4 bricks.
      {"y full turn", "YCYLINDER3", "ROTATION PHI = 0, 90, 180, 270, 360", y_rectangle, 'y',
       {0, 90, 180, 270, 360}, 16, 32, 16, 20, 4, 16, 4, 5, {-3, 0, -3}, {3, 2, 3}},
  };
  for (const auto& c : cases) {
    LayeredBuild b(revolved(c.coordinates, c.rotation, c.boundary));
    ASSERT_EQ(b.message, "") << c.name;
    ASSERT_EQ(b.build(), "") << c.name;
    EXPECT_EQ(b.problem().closing_surface, c.closing) << c.name;
    const Domain& d = b.d3();
    DomainSpec& s = b.spec();
    EXPECT_EQ(d.axial, c.axis) << c.name;
    EXPECT_EQ(d.joints->count, c.joints) << c.name;
    EXPECT_EQ(d.edges->count, c.edges) << c.name;
    EXPECT_EQ(d.faces->count, c.faces) << c.name;
    EXPECT_EQ(count_kind(d, surface_face), c.surfaces) << c.name;
    EXPECT_EQ(count_kind(d, sidewall_face), c.sidewalls) << c.name;
    EXPECT_EQ(d.regions->count, c.bricks) << c.name;
    for (int f = 1; f <= d.faces->count; ++f) EXPECT_TRUE((*d.faces)[f].alive) << c.name << " face " << f;
    // V - E + F - C: 1 for a body without holes, 0 for the ring a full turn makes.
    EXPECT_EQ(d.joints->count - d.edges->count + d.faces->count - d.regions->count, c.closing ? 0 : 1)
        << c.name;

    // D3's box is cartesian: the rectangle's corners turned, and its outer radius at every
    // quarter turn passed.
    const Bounds& box = d.tolerances.bounds;
    const DPoint3 lo = c.low, hi = c.high;
    EXPECT_NEAR(box.xmin, lo.x, 1e-12) << c.name;
    EXPECT_NEAR(box.ymin, lo.y, 1e-12) << c.name;
    EXPECT_NEAR(box.zmin, lo.z, 1e-12) << c.name;
    EXPECT_NEAR(box.xmax, hi.x, 1e-12) << c.name;
    EXPECT_NEAR(box.ymax, hi.y, 1e-12) << c.name;
    EXPECT_NEAR(box.zmax, hi.z, 1e-12) << c.name;

    // Every sheet joint sits at its corner turned to its surface's angle, in cartesian space,
    // and keeps (axial, radius, angle) as its given coordinates.
    const int S = s.sheetdomains.count;
    ASSERT_EQ(S, static_cast<int>(c.degrees.size())) << c.name;
    for (int k = 1; k <= S; ++k) {
      const double phi = c.degrees[static_cast<size_t>(k - 1)] * pi / 180;
      const Domain& Q = s.sheetdomains[k];
      EXPECT_NEAR(Q.zmax, phi, 1e-12) << c.name << " sheet " << k;
      for (int j = 1; j <= Q.joints->count; ++j) {
        const Joint& q = (*Q.joints)[j];
        const int n = s.sheetjointmap[static_cast<size_t>(k)][static_cast<size_t>(j)];
        ASSERT_GE(n, 1) << c.name;
        const Joint& J = (*d.joints)[n];
        EXPECT_EQ(J.axis, c.axis) << c.name;
        const DPoint3 p = place(c.axis, c.axis == 'x' ? q.given.x : q.given.y,
                                c.axis == 'x' ? q.given.y : q.given.x, phi);
        EXPECT_NEAR(J.position.x, p.x, 1e-12) << c.name << " sheet " << k << " joint " << j;
        EXPECT_NEAR(J.position.y, p.y, 1e-12) << c.name << " sheet " << k << " joint " << j;
        EXPECT_NEAR(J.position.z, p.z, 1e-12) << c.name << " sheet " << k << " joint " << j;
        if (k < S || !c.closing) {
          EXPECT_NEAR(J.given.z, phi, 1e-12) << c.name;
        }
      }
    }

    // The verticals are arcs about the axis: length = radius x the layer's turn.
    int arcs = 0;
    for (int e = 1; e <= d.edges->count; ++e) {
      const Edge& E = (*d.edges)[e];
      if (E.type != arc3_edge) continue;
      ++arcs;
      const Joint& A = (*d.joints)[E.start];
      const double r = c.axis == 'x' ? A.given.y : A.given.x;
      const double turn = (c.degrees[1] - c.degrees[0]) * pi / 180;  // equal steps here
      EXPECT_NEAR(E.length, r * turn, 1e-9) << c.name << " edge " << e;
      EXPECT_EQ(E.arc.axis, c.axis) << c.name << " edge " << e;
    }
    EXPECT_EQ(arcs, c.arcs) << c.name;

    // The walls swept from the sides along the axis (radius constant) read the radial
    // coordinate; those swept from the sides across it (axial position constant) are planes
    // that need none. Every wall is curved.
    const int radius_code = c.axis == 'x' ? 2 : 1;
    int radial = 0;
    for (int f = 1; f <= d.faces->count; ++f) {
      const Face& F = (*d.faces)[f];
      if (F.kind != sidewall_face) continue;
      EXPECT_TRUE(F.curved) << c.name << " face " << f;
      EXPECT_FALSE(has_coordinate(F.function, radius_code)) << c.name << " face " << f;
      radial += has_coordinate(F.function, 4);
    }
    EXPECT_EQ(radial, c.sidewalls / 2) << c.name;
  }
}

TEST(DomainSpecRevolved, AFullTurnClosesOnTheFirstSurface) {
  LayeredBuild b(revolved("XCYLINDER3", "ROTATION PHI = 0, 360", x_rectangle));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  const Domain& d = b.d3();
  DomainSpec& s = b.spec();
  const int S = s.sheetdomains.count;
  ASSERT_EQ(S, 4);
  ASSERT_EQ(b.problem().closing_surface, S);
  const Domain& first = s.sheetdomains[1];
  const Domain& last = s.sheetdomains[S];
  ASSERT_EQ(first.joints->count, last.joints->count);
  ASSERT_EQ(first.edges->count, last.edges->count);
  // The closing sheet's joints and edges are the first sheet's.
  for (int j = 1; j <= last.joints->count; ++j)
    EXPECT_EQ(s.sheetjointmap[static_cast<size_t>(S)][static_cast<size_t>(j)],
              s.sheetjointmap[1][static_cast<size_t>(j)]) << j;
  for (int e = 1; e <= last.edges->count; ++e) {
    const int n = s.sheetedgemap[static_cast<size_t>(S)][static_cast<size_t>(e)];
    EXPECT_EQ(n, s.sheetedgemap[1][static_cast<size_t>(e)]) << e;
    EXPECT_EQ((*d.edges)[n].sheet, 1) << e;
  }
  // The closing face is the first sheet's face, with the last brick below it and the first
  // above: an inner face, not a boundary.
  const int f1 = s.sheetfacemap[1][1];
  ASSERT_GT(f1, 0);
  EXPECT_EQ(s.sheetfacemap[static_cast<size_t>(S)][1], f1);
  const Face& closing = (*d.faces)[f1];
  EXPECT_EQ(closing.regions[0], S - 1);
  EXPECT_EQ(closing.regions[1], 1);
  EXPECT_GT((*d.regions)[S - 1].faces.find(f1), 0);
  EXPECT_GT((*d.regions)[1].faces.find(-f1), 0);
  for (int r = 1; r <= d.regions->count; ++r) EXPECT_EQ((*d.regions)[r].faces.length, 6) << r;
  ASSERT_EQ(closing.loops.length, 1);
  const LVector& loop = (*d.loops)[closing.loops[1]].edges;
  ASSERT_EQ(loop.length, 4);
  for (int i = 1; i <= loop.length; ++i) EXPECT_EQ((*d.edges)[std::abs(loop[i])].sheet, 1) << i;
  // The last layer's verticals run from 240 degrees on to the first sheet's joints: the
  // angle wraps (no crossing), and each sweeps 120 degrees.
  for (int j = 1; j <= s.layerdomains[S - 1].joints->count; ++j) {
    const int v = s.vedge[static_cast<size_t>(S - 1)][static_cast<size_t>(j)];
    ASSERT_GT(v, 0) << j;
    const Edge& V = (*d.edges)[v];
    EXPECT_EQ(V.type, arc3_edge);
    EXPECT_EQ((*d.joints)[V.end].sheets[1], 1) << j;
    EXPECT_NEAR(V.arc.sweep, 2 * pi / 3, 1e-12) << j;
  }
  // Each of the last layer's sidewalls shares its top edge with the first layer's wall on
  // the same side.
  int shared = 0;
  for (int e = 1; e <= s.layerdomains[S - 1].edges->count; ++e) {
    const int fl = s.edgefacemap[static_cast<size_t>(S - 1)][static_cast<size_t>(e)];
    const int f1 = s.edgefacemap[1][static_cast<size_t>(e)];
    ASSERT_GT(fl, 0);
    ASSERT_GT(f1, 0);
    const LVector& last_loop = (*d.loops)[(*d.faces)[fl].loops[1]].edges;
    const LVector& first_loop = (*d.loops)[(*d.faces)[f1].loops[1]].edges;
    ASSERT_EQ(last_loop.length, 4);
    ASSERT_EQ(first_loop.length, 4);
    // The last wall's top edge (third) is the first wall's bottom edge (first).
    shared += std::abs(last_loop[3]) == std::abs(first_loop[1]);
  }
  EXPECT_EQ(shared, 4);
}

// A turn that goes back (90 degrees, then 0) puts the upper surface below the lower one:
// refused at the upper surface's statement, at the first sample along the first edge.
TEST(DomainSpecRevolved, AnglesThatGoBackAreCrossedSurfaces) {
  LayeredBuild b(revolved("XCYLINDER3", "ROTATION PHI = 90, 0", x_rectangle));
  ASSERT_EQ(b.message, "");
  EXPECT_EQ(b.build(),
            "category 100: Line 4 Col 20: Surfaces 1 and 2 are crossed at (0.0625,1)\n"
            "You should split this region into merged and unmerged subregions\n");
}

// Turned to cartesian, each surface face is the plane through the axis at its surface's angle
// and each surface function but the last reads the radius and angle of the point: both vanish
// on the turned plan at that angle and not off it; the last keeps its own coordinates.
TEST(DomainSpecRevolved, TurnedSurfacesArePlanesThroughTheAxis) {
  const struct {
    const char* coordinates;
    const char* rotation;
    const char* boundary;
    char axis;
    std::vector<double> degrees;
  } cases[] = {
      {"XCYLINDER3", "ROTATION PHI = 0, 90", x_rectangle, 'x', {0, 90}},
      {"YCYLINDER3", "ROTATION PHI = 0, 90, 180, 270", y_rectangle, 'y', {0, 90, 180, 270}},
      {"YCYLINDER3", "ROTATION PHI = 30, 100", y_rectangle, 'y', {30, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    LayeredBuild b(revolved(c.coordinates, c.rotation, c.boundary));
    ASSERT_EQ(b.message, "");
    ASSERT_EQ(b.build(), "");
    Domain& d = b.d3();
    DomainSpec& s = b.spec();
    s.rotate_sheetfuns(d);
    Evaluator& ev = b.ev.evaluator;
    auto value = [&](const Tree* t, const DPoint3& p) {
      ev.place_point(p);
      return ev.eval(t);
    };
    const int S = s.sheetdomains.count;
    ASSERT_EQ(S, static_cast<int>(c.degrees.size()));
    for (int k = 1; k <= S; ++k) {
      const double phi = c.degrees[static_cast<size_t>(k - 1)] * pi / 180;
      // A point of the plan (axial 1.5, radius 2) at the surface's angle, and turned on.
      const DPoint3 on = place(c.axis, 1.5, 2, phi), off = place(c.axis, 1.5, 2, phi + 0.3);
      const Tree* f = d.sheetfuns[k];
      if (k < S) {
        EXPECT_FALSE(has_coordinate(f, 3)) << k;
        EXPECT_TRUE(has_coordinate(f, 5)) << k;
        EXPECT_NEAR(value(f, on), 0, 1e-12) << k;
        // The function is the angle past the surface's own (its height is minus the value).
        EXPECT_NEAR(value(f, off), 0.3, 1e-12) << k;
      } else {
        EXPECT_TRUE(has_coordinate(f, 3)) << k;
      }
      const int face = s.sheetfacemap[static_cast<size_t>(k)][1];
      ASSERT_GT(face, 0) << k;
      const Face& F = (*d.faces)[face];
      ASSERT_EQ(F.kind, surface_face);
      ASSERT_TRUE(F.function && F.gradient) << k;
      EXPECT_FALSE(has_coordinate(F.function, 4) || has_coordinate(F.function, 5)) << k;
      EXPECT_NEAR(value(F.function, on), 0, 1e-12) << k;
      // The face's own corners, turned.
      for (double a : {0.0, 2.0})
        for (double r : {1.0, 3.0}) EXPECT_NEAR(value(F.function, place(c.axis, a, r, phi)), 0, 1e-12) << k;
      EXPECT_GT(std::fabs(value(F.function, off)), 0.1) << k;
      // The gradient is the plane's constant normal: across the plan, at right angles to
      // the axis and to the radius at the angle.
      ASSERT_EQ(F.gradient->op, treeop::vector);
      const DPoint3 n{value(F.gradient->left, on), value(F.gradient->right, on), value(F.gradient->extra, on)};
      const DPoint3 axis = c.axis == 'x' ? DPoint3{1, 0, 0} : DPoint3{0, 1, 0};
      const DPoint3 radial = place(c.axis, 0, 1, phi);
      EXPECT_GT(DPoint::dot(n, n), 0.5) << k;
      EXPECT_NEAR(DPoint::dot(n, axis), 0, 1e-12) << k;
      EXPECT_NEAR(DPoint::dot(n, radial), 0, 1e-12) << k;
    }
  }
}

// Revolved layers fill with sound tetrahedra in cartesian space: a clean mesh of positive
// tetrahedra, every node between the walls and within the turn, of about the turned volume
// 8 phi (straight cells under the curved walls miss a little of it either way). Quarter layers
// from 0, layers that turn more than a quarter (three quarters in two layers of 135 degrees, a
// full turn in thirds, 150 degrees in one layer, about either axis) and a quarter that
// straddles 90 degrees mesh alike. A turn from 0 about the x axis leaves its first surface open
// (boundary faces in the plane z = 0 at positive y) unless it is full, when it closes on it.
TEST(DomainSpecRevolved, RevolvedLayersFillTheirTurnedVolume) {
  const struct {
    const char* coordinates;
    const char* rotation;
    const char* boundary;
    char axis;
    double turn;
    bool from_zero;
  } cases[] = {
      {"XCYLINDER3", "ROTATION PHI = 0, 90", x_rectangle, 'x', pi / 2, true},
      {"XCYLINDER3", "ROTATION PHI = 0, 90, 180, 270, 360", x_rectangle, 'x', 2 * pi, true},
      {"XCYLINDER3", "ROTATION PHI = 0, 270", x_rectangle, 'x', 1.5 * pi, true},
      {"XCYLINDER3", "ROTATION PHI = 0, 120, 240, 360", x_rectangle, 'x', 2 * pi, true},
      {"YCYLINDER3", "ROTATION PHI = 0, 360", y_rectangle, 'y', 2 * pi, false},
      {"YCYLINDER3", "ROTATION PHI = 0, 150", y_rectangle, 'y', 150 * pi / 180, false},
      // A quarter about 90 degrees: the outer wall's mean normal is z itself.
      {"XCYLINDER3", "ROTATION PHI = 45, 135", x_rectangle, 'x', pi / 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.coordinates) + " " + c.rotation);
    LayeredBuild b(revolved(c.coordinates, c.rotation, c.boundary));
    ASSERT_EQ(b.message, "");
    ASSERT_EQ(b.drive(), "");
    CompMesh& m = *b.mesh3;
    EXPECT_EQ(m.check_mesh("GRID_3D", 0x13F, 0), "");
    ASSERT_GT(m.ncells, 0);
    double volume = 0;
    int inverted = 0;
    for (int cell = 1; cell <= m.ncells; ++cell) {
      if (!m.cell_live(cell)) continue;
      const double v = CoreMesh::signed_volume(m.pos[m.nodix(cell, 1)], m.pos[m.nodix(cell, 2)],
                                               m.pos[m.nodix(cell, 3)], m.pos[m.nodix(cell, 4)]);
      volume += v;
      inverted += v > 0 ? 0 : 1;
    }
    EXPECT_EQ(inverted, 0);
    const double exact = 8 * c.turn;
    EXPECT_NEAR(volume, exact, 0.03 * exact);
    for (int n = 1; n <= m.nnodes; ++n) {
      if (!m.node_live(n)) continue;
      const DPoint3& p = m.pos[n];
      const double axial = c.axis == 'x' ? p.x : p.y;
      const double r = c.axis == 'x' ? std::hypot(p.y, p.z) : std::hypot(p.x, p.z);
      EXPECT_TRUE(r > 1 - 1e-6 && r < 3 + 1e-6 && axial > -1e-9 && axial < 2 + 1e-9) << n;
      // A quarter turn from angle 0: y and z are not negative.
      if (c.from_zero && c.turn < pi) {
        EXPECT_TRUE(p.y > -1e-7 && p.z > -1e-7) << n;
      }
    }
    if (!c.from_zero) continue;
    int start_faces = 0;
    for (int cell = 1; cell <= m.ncells; ++cell) {
      if (!m.cell_live(cell)) continue;
      for (int k = 1; k <= 4; ++k) {
        if (m.nabor(cell, k) != 0) continue;
        bool flat = true;
        for (int v = 1; v <= 4; ++v) {
          const DPoint3& p = m.pos[m.nodix(cell, v)];
          if (v != k) flat = flat && std::fabs(p.z) < 1e-7 && p.y > 0;
        }
        start_faces += flat;
      }
    }
    EXPECT_EQ(start_faces > 0, c.turn < 2 * pi - 1e-9) << start_faces;
  }
}
