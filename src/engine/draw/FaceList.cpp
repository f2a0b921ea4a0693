// The face painter: projection and facing of every face, silhouette pieces of curved faces,
// the depth sort with pairwise reordering where faces overlap on the screen, and painting.
#include "draw/FaceList.h"

#include <algorithm>
#include <cmath>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/TraceGuard.h"
#include "dense/DMatrixSolve.h"
#include "draw/Palette.h"
#include "geometry/DGeom.h"

namespace {

// A zero vector comes back unchanged instead of being divided by zero. A degenerate face thus gets
// a zero normal, whose cosine of 0 lies above face_cull_limit.
DPoint3 unit(const DPoint3& p) {
  const double l = DPoint::length(p);
  return l > 0 ? p / l : p;
}


// The point at t of the quadratic screen edge from p (t = 0) through m (t = 1/2) to q.
DPoint2 quad_edge(const DPoint2& p, const DPoint2& m, const DPoint2& q, double t) {
  // B is the slope at p and D the square term. At t = 1/2 the sum p + B / 2 + D / 4 comes to
  // exactly m.
  const DPoint2 B{4 * m.x - 3 * p.x - q.x, 4 * m.y - 3 * p.y - q.y};
  const DPoint2 D{2 * q.x + 2 * p.x - 4 * m.x, 2 * q.y + 2 * p.y - 4 * m.y};
  return {p.x + B.x * t + D.x * t * t, p.y + B.y * t + D.y * t * t};
}

// The parameter on that edge where its tangent is parallel to d (0.5 before the start,
// 1 from the end on or when undefined).
double tangent_parameter(const DPoint2& p, const DPoint2& m, const DPoint2& q, const DPoint2& d) {
  const DPoint2 B{4 * m.x - 3 * p.x - q.x, 4 * m.y - 3 * p.y - q.y};
  const DPoint2 D{2 * q.x + 2 * p.x - 4 * m.x, 2 * q.y + 2 * p.y - 4 * m.y};
  // The slope at t is B + 2Dt; setting its cross product with d to zero gives this t.
  double t = (B.y * d.x - B.x * d.y) * -0.5 / (D.y * d.x - D.x * d.y);
  if (t < 0) t = 0.5;
  // The negated test also turns NaN into 1, which a zero numerator over a zero denominator gives.
  // It must come after the test for t < 0, which NaN fails.
  if (!(t < 1)) t = 1;
  return t;
}

uint32_t elapsed_since(uint32_t mark) { return GlobalData::clock_ms() - mark; }

}  // namespace

// Boxes that only touch count as overlapping, so neighbouring faces go on to the finer tests of
// in_front.
bool boxes_overlap(const DRect2& a, const DRect2& b) {
  return !(a.xmin > b.xmax || b.xmin > a.xmax || a.ymin > b.ymax || b.ymin > a.ymax);
}

// The weights are those of the quadratic at t = 1/4 and add up to 1: a = 0, b = 8 and m = 4 give 0
// - 1 + 3 = 2.
DPoint2 quarter_point(const DPoint2& a, const DPoint2& b, const DPoint2& m) {
  return {0.375 * a.x - 0.125 * b.x + 0.75 * m.x, 0.375 * a.y - 0.125 * b.y + 0.75 * m.y};
}

FaceList::FaceList() { reset_bounds(); }

// The bounds are left alone, so a new surface also needs reset_bounds. Normals, projections and
// pieces are sized afresh by compute_normals and prepare.
void FaceList::clear() {
  node_points.resize(0, 0);
  leg_points.resize(0, 0);
  colour.resize(0, 0);
  kind.resize(0, 0);
  face_regions.resize(0, 0);
  colours_used.resize(0, 0);
  for (int k = 0; k < 3; ++k) {
    corners[k].resize(0, 0);
    midsides[k].resize(0, 0);
  }
}

// The inverted limits let the first included point set both minimum and maximum.
void FaceList::reset_bounds() {
  bounds.xmin = bounds.ymin = bounds.zmin = 1e300;
  bounds.xmax = bounds.ymax = bounds.zmax = -1e300;
  bounds.range = bounds.centre = {0, 0, 0};
}

void FaceList::set_bounds(double x0, double y0, double z0, double x1, double y1, double z1) {
  bounds.xmin = x0;
  bounds.ymin = y0;
  bounds.zmin = z0;
  bounds.xmax = x1;
  bounds.ymax = y1;
  bounds.zmax = z1;
}

void FaceList::update_bounds(double factor) {
  bounds.update();
  scaled_extents[0] = bounds.range.x * factor;
  scaled_extents[1] = bounds.range.y * factor;
  scaled_extents[2] = bounds.range.z * factor;
}

void FaceList::set_axis_names(const BString& x, const BString& y, const BString& z) {
  axis_names[0] = x;
  axis_names[1] = y;
  axis_names[2] = z;
}

void FaceList::reserve(int nodes, int faces, int legs) {
  node_points.resize(0, nodes);
  colour.resize(0, faces);
  kind.resize(0, faces);
  for (int k = 0; k < 3; ++k) {
    corners[k].resize(0, nodes);
    midsides[k].resize(0, legs);
  }
}

int FaceList::add_node_point(const DPoint3& p) {
  bounds.include_point(p);
  return node_points.push(p);
}

int FaceList::add_leg_point(const DPoint3& p) {
  bounds.include_point(p);
  return leg_points.push(p);
}

void FaceList::note_face(int region, int face_colour) {
  face_regions.push(region);
  colours_used.push_unique_nonzero(face_colour);
}

// Goes through the six-point form so that all per-face lists keep the same length, then marks the
// face flat. Its zero midsides must not be used as indexes.
int FaceList::add_triangle(int a, int b, int c, int face_colour) {
  const int f = add_triangle6(a, b, c, 0, 0, 0, face_colour);
  kind[f] = 0;
  return f;
}

// kind is pushed last because its new index is the face number, and face_count reads its length.
// The colour keeps only its low 16 bits.
int FaceList::add_triangle6(int a, int b, int c, int m1, int m2, int m3, int face_colour) {
  corners[0].push(a);
  corners[1].push(b);
  corners[2].push(c);
  midsides[0].push(m1);
  midsides[1].push(m2);
  midsides[2].push(m3);
  colour.push(static_cast<uint16_t>(face_colour));
  return kind.push(1);
}

// Run this after the last face is added and before prepare, which reads normals and kind. A
// six-point face without a curved leg is turned into a flat one here, and a flat face fills only
// normals[0].
void FaceList::compute_normals() {
  const int n = face_count();
  if (n == 0) return;
  curved_legs.resize(leg_points.length, leg_points.length);
  curved_legs.fill(0);
  BVector tested(leg_points.length);
  tested.fill(0);
  for (auto& v : normals) v.resize(n, n);
  for (int f = 1; f <= n; ++f) {
    const DPoint3 N1 = node_points[corners[0][f]], N2 = node_points[corners[1][f]], N3 = node_points[corners[2][f]];
    normals[0][f] = unit(DPoint::cross(N2 - N1, N3 - N1));
    if (kind[f] != 1) continue;
    const DPoint3 ends[3][2] = {{N2, N3}, {N3, N1}, {N1, N2}};
    bool any_curved = false;
    for (int k = 0; k < 3; ++k) {
      const int leg = midsides[k][f];
      if (leg < 1 || leg > leg_points.length) continue;
      // Neighbouring faces share legs, so each leg is judged once and keeps that result.
      if (!tested[leg]) {
        const DPoint3 mid = 0.5 * (ends[k][0] + ends[k][1]), chord = ends[k][1] - ends[k][0];
        const DPoint3 off = leg_points[leg] - mid;
        // Both sides are squared, so a leg is curved when its middle lies more than 1% of the
        // chord off the straight line: for a chord of 10, an offset of 0.05 is straight and 0.2 is
        // curved.
        curved_legs[leg] = plot_arcs && DPoint::dot(off, off) > 1e-4 * DPoint::dot(chord, chord);
        tested[leg] = 1;
      }
      any_curved = any_curved || curved_legs[leg];
    }
    kind[f] = any_curved ? 1 : 0;
    if (!any_curved) continue;
    // One curved leg is enough to get here, yet all three midsides are read, so a six-point face
    // needs three real legs.
    const DPoint3 M1 = leg_points[midsides[0][f]], M2 = leg_points[midsides[1][f]], M3 = leg_points[midsides[2][f]];
    // 4 * M3 - 3 * N1 - N2 is the slope of the curved edge at N1 towards N2. Each corner crosses
    // its two edge slopes in the same turning sense, so the three normals agree in direction.
    normals[0][f] = unit(DPoint::cross(4 * M3 - 3 * N1 - N2, 4 * M2 - 3 * N1 - N3));
    normals[1][f] = unit(DPoint::cross(4 * M1 - 3 * N2 - N3, 4 * M3 - 3 * N2 - N1));
    normals[2][f] = unit(DPoint::cross(4 * M2 - 3 * N3 - N1, 4 * M1 - 3 * N3 - N2));
  }
}

// a, b and c must add up to 1. On a curved face a = 1 gives N1, and b = c = 0.5 gives M1, as the
// surface passes through all six points.
DPoint3 FaceList::face_point(int f, double a, double b, double c) const {
  const DPoint3 N1 = node_points[corners[0][f]], N2 = node_points[corners[1][f]], N3 = node_points[corners[2][f]];
  if (kind[f] != 1) return a * N1 + b * N2 + c * N3;
  const DPoint3 M1 = leg_points[midsides[0][f]], M2 = leg_points[midsides[1][f]], M3 = leg_points[midsides[2][f]];
  return a * (2 * a - 1) * N1 + b * (2 * b - 1) * N2 + c * (2 * c - 1) * N3 + 4 * b * c * M1 + 4 * a * c * M2 +
         4 * a * b * M3;
}

double FaceList::face_coordinates(int f, const DPoint2& p, double& a, double& b, double& c) const {
  const DPoint2 P1 = projected_nodes[corners[0][f]], P2 = projected_nodes[corners[1][f]],
                P3 = projected_nodes[corners[2][f]];
  // Twice the signed screen area of the corner triangle. For a face seen edge-on it is zero, and
  // the result of -1 fails the limit that in_front applies.
  const double det = (P2.x - P1.x) * (P3.y - P1.y) - (P3.x - P1.x) * (P2.y - P1.y);
  if (det == 0) {
    a = b = c = -1;
    return -1;
  }
  b = ((p.x - P1.x) * (P3.y - P1.y) - (P3.x - P1.x) * (p.y - P1.y)) / det;
  c = ((P2.x - P1.x) * (p.y - P1.y) - (p.x - P1.x) * (P2.y - P1.y)) / det;
  a = 1 - b - c;
  if (kind[f] == 1) {
    const DPoint2 M1 = projected_legs[midsides[0][f]], M2 = projected_legs[midsides[1][f]],
                  M3 = projected_legs[midsides[2][f]];
    // Newton steps from the flat coordinates towards those whose curved point falls on p. The
    // third row keeps the sum at 1: when a + b + c is 1, the corrections must add up to zero.
    for (int step = 0; step < 3; ++step) {
      auto at = [&](double P1v, double P2v, double P3v, double M1v, double M2v, double M3v) {
        return a * (2 * a - 1) * P1v + b * (2 * b - 1) * P2v + c * (2 * c - 1) * P3v + 4 * b * c * M1v +
               4 * a * c * M2v + 4 * a * b * M3v;
      };
      const double x = at(P1.x, P2.x, P3.x, M1.x, M2.x, M3.x), y = at(P1.y, P2.y, P3.y, M1.y, M2.y, M3.y);
      const DPoint3 rx{4 * (a * P1.x + b * M3.x + c * M2.x) - P1.x, 4 * (b * P2.x + c * M1.x + a * M3.x) - P2.x,
                       4 * (c * P3.x + a * M2.x + b * M1.x) - P3.x};
      const DPoint3 ry{4 * (a * P1.y + b * M3.y + c * M2.y) - P1.y, 4 * (b * P2.y + c * M1.y + a * M3.y) - P2.y,
                       4 * (c * P3.y + a * M2.y + b * M1.y) - P3.y};
      DPoint3 dx;
      // A singular system (a face seen edge-on) gives no step: the flat coordinates stay.
      if (!Solve3Rows(rx, ry, {-1, -1, -1}, {p.x - x, p.y - y, a + b + c - 1}, dx)) break;
      a += dx.x;
      b += dx.y;
      c += dx.z;
    }
  }
  // Zero or more means that p lies inside the face; a negative value means outside.
  return std::min({a, b, c});
}

double FaceList::depth_of(const DPoint3& p) const {
  DPoint2 q;
  return view->project(q, p);
}

DPoint2 FaceList::screen_of(const DPoint3& p) const {
  DPoint2 q;
  view->project(q, p);
  return q;
}

// Needs view and eye set and the normals computed. All projections come before the face loop,
// because split_face works on them.
void FaceList::prepare() {
  TRACE_ROUTINE("FaceList::prepare");
  const int n = face_count();
  piece_face.resize(0, 0);
  for (int k = 0; k < 4; ++k) {
    piece_corners[k].resize(0, 0);
    piece_controls[k].resize(0, 0);
  }
  piece_points.resize(0, 0);
  piece_control_points.resize(0, 0);
  split_index.resize(n, n);
  cull_flag.resize(n, n);
  for (auto& v : facing) v.resize(n, n);
  projected_nodes.resize(node_points.length, node_points.length);
  node_depths.resize(node_points.length, node_points.length);
  projected_legs.resize(leg_points.length, leg_points.length);
  for (int i = 1; i <= node_points.length; ++i) node_depths[i] = view->project(projected_nodes[i], node_points[i]);
  for (int i = 1; i <= leg_points.length; ++i) view->project(projected_legs[i], leg_points[i]);
  split_index.fill(0);
  for (int f = 1; f <= n; ++f) {
    if (kind[f] == 1) {
      int positive = 0, negative = 0;
      bool kept = false;
      for (int k = 0; k < 3; ++k) {
        // w is the cosine between the ray from the eye to the corner and the normal there. Faces
        // whose normal points away from the eye have a positive w and are the ones kept.
        const double w = DPoint::dot(unit(node_points[corners[k][f]] - eye), normals[k][f]);
        facing[k][f] = w;
        positive += w > 0;
        negative += w < 0;
        kept = kept || w >= face_cull_limit;
      }
      // A curved face is culled only if all three corners fall below the limit.
      cull_flag[f] = !kept;
      // Facings of both signs mean that the silhouette crosses the face, so only part of it is to
      // be painted.
      if (positive > 0 && negative > 0) split_index[f] = split_face(f, positive);
    } else {
      const DPoint3 C = (1.0 / 3) * (node_points[corners[0][f]] + node_points[corners[1][f]] + node_points[corners[2][f]]);
      const double w = DPoint::dot(unit(C - eye), normals[0][f]);
      facing[0][f] = w;
      cull_flag[f] = w < face_cull_limit;
    }
  }
}

// All four lists must turn together, so that midside k stays opposite corner k. A cyclic turn also
// keeps the sense in which the corners run.
void FaceList::rotate_face(int f) {
  auto rotate = [f](auto& v) {
    const auto first = v[0][f];
    v[0][f] = v[1][f];
    v[1][f] = v[2][f];
    v[2][f] = first;
  };
  rotate(corners);
  rotate(midsides);
  rotate(facing);
  rotate(normals);
}

// Builds the piece on the positive side of the silhouette: the tip at the third corner if one
// corner is positive, otherwise the four-cornered rest. The corner order of f is changed for good,
// and the result is the piece number for split_index.
int FaceList::split_face(int f, int positive) {
  const double s = positive == 1 ? -1 : 1;
  // Brings the odd corner to third place: with positive = 1, facings 0.3, -0.2, -0.1 become -0.2,
  // -0.1, 0.3 after one turn.
  for (int turn = 0; turn < 3 && s * facing[2][f] > 0; ++turn) rotate_face(f);
  const DPoint2 P1 = projected_nodes[corners[0][f]], P2 = projected_nodes[corners[1][f]],
                P3 = projected_nodes[corners[2][f]];
  const DPoint2 M1 = projected_legs[midsides[0][f]], M2 = projected_legs[midsides[1][f]],
                M3 = projected_legs[midsides[2][f]];
  const DPoint2 d = P2 - P1;
  // Both parameters count from the third corner, and each cut falls where the edge runs parallel
  // to the line P1 to P2.
  const double t1 = tangent_parameter(P3, M2, P1, d), t2 = tangent_parameter(P3, M1, P2, d);
  const DPoint2 S1 = quad_edge(P3, M2, P1, t1), S2 = quad_edge(P3, M1, P2, t2);
  // The middle of the cut is taken on the surface itself: t1 = t2 = 0.5 gives coordinates 0.25,
  // 0.25 and 0.5.
  const DPoint2 cut = screen_of(face_point(f, t1 / 2, t2 / 2, 1 - t1 / 2 - t2 / 2));
  const int piece = piece_face.push(f);
  auto corner = [&](int k, const DPoint2& p) { piece_corners[k].push(piece_points.push(p)); };
  auto control = [&](int k, const DPoint2& p) { piece_controls[k].push(piece_control_points.push(p)); };
  if (positive == 1) {
    corner(0, S1);
    corner(1, S2);
    corner(2, P3);
    // The 0 tells draw_faces that the piece has three corners, and keeps this list in step with
    // the piece numbers.
    piece_corners[3].push(0);
    control(0, quad_edge(P3, M1, P2, t2 / 2));
    control(1, quad_edge(P3, M2, P1, t1 / 2));
    control(2, cut);
    piece_controls[3].push(0);
  } else {
    corner(0, P1);
    corner(1, P2);
    corner(2, S2);
    corner(3, S1);
    // The middle of the part from the cut to the corner: t2 = 0.5 gives 0.75.
    control(0, quad_edge(P3, M1, P2, (1 + t2) / 2));
    control(1, cut);
    control(2, quad_edge(P3, M2, P1, (1 + t1) / 2));
    control(3, M3);
  }
  return piece;
}

// True lets order_faces put f ahead of g, so that f is painted later. The first test that finds a
// common screen point decides; faces without one may pass each other freely.
bool FaceList::in_front(int f, int g) const {
  if (!boxes_overlap(screen_box[f], screen_box[g])) return true;
  auto shares = [&](int face, int node) {
    return corners[0][face] == node || corners[1][face] == node || corners[2][face] == node;
  };
  for (int k = 0; k < 3; ++k) {
    const int v = corners[k][g];
    // A shared corner has the same depth in both faces and would decide nothing.
    if (shares(f, v)) continue;
    double a, b, c;
    if (face_coordinates(f, projected_nodes[v], a, b, c) > face_cull_limit)
      return node_depths[v] > depth_of(face_point(f, a, b, c));
  }
  for (int k = 0; k < 3; ++k) {
    const int v = corners[k][f];
    if (shares(g, v)) continue;
    double a, b, c;
    if (face_coordinates(g, projected_nodes[v], a, b, c) > face_cull_limit)
      return depth_of(face_point(g, a, b, c)) > node_depths[v];
  }
  // Faces can cross with no corner of either inside the other. The depths are then compared where
  // two edges cross, at the same fraction along each 3D edge: 3 along a screen length of 4 gives
  // 0.75.
  for (int i = 0; i < 3; ++i) {
    const int fa = corners[i][f], fb = corners[(i + 1) % 3][f];
    const DPoint2 pa = projected_nodes[fa], pb = projected_nodes[fb];
    const double lf = DPoint::length(pb - pa);
    if (lf == 0) continue;
    for (int j = 0; j < 3; ++j) {
      const int ga = corners[j][g], gb = corners[(j + 1) % 3][g];
      const DPoint2 qa = projected_nodes[ga], qb = projected_nodes[gb];
      const double lg = DPoint::length(qb - qa);
      if (lg == 0) continue;
      DPoint2 x;
      if (!DGeom::segment_cross(pa, pb, qa, qb, x, 0.01)) continue;
      const double sf = DPoint::length(x - pa) / lf, sg = DPoint::length(x - qa) / lg;
      const DPoint3 on_f = node_points[fa] + sf * (node_points[fb] - node_points[fa]);
      const DPoint3 on_g = node_points[ga] + sg * (node_points[gb] - node_points[ga]);
      return depth_of(on_f) < depth_of(on_g);
    }
  }
  return true;
}

// An insertion pass over the depth order, nearest first. Each face moves forward until it meets
// one that it is not in front of: in 7, 4, 9, if 9 is in front of 4 but not of 7, the result is 7,
// 9, 4.
void FaceList::order_faces() {
  for (int i = 2; i <= face_order.length; ++i) {
    const int c = face_order[i];
    int j = i;
    while (j > 1 && in_front(c, face_order[j - 1])) {
      face_order[j] = face_order[j - 1];
      --j;
    }
    face_order[j] = c;
  }
}

// The outline comes second so that the fill does not cover it. The points must repeat the first
// one at the end, or the outline stays open.
void FaceList::paint_polygon(Drawing& d, const DPoint2Vector& points, int c, int black) {
  d.set_colors(c, c);
  d.polygon_fill(points);
  d.set_colors(black, c);
  d.polyline(points);
}

void FaceList::draw_faces(Drawing& d, bool cull) {
  TRACE_ROUTINE("FaceList::draw_faces");
  const int n = face_count();
  const uint32_t mark = GlobalData::clock_ms();
  if (timing) log_line("DRAW_FACES(%d)\n", n);
  average_depth.resize(n, n);
  screen_box.resize(n, n);
  LVector faces;
  DVector depths;
  faces.resize(0, n);
  depths.resize(0, n);
  for (int f = 1; f <= n; ++f) {
    const int c1 = corners[0][f], c2 = corners[1][f], c3 = corners[2][f];
    average_depth[f] = (node_depths[c1] + node_depths[c2] + node_depths[c3]) * (1.0 / 3);
    DRect2 box{1e37, 1e37, -1e37, -1e37};
    for (int c : {c1, c2, c3}) box.include(projected_nodes[c]);
    screen_box[f] = box;
    // faces and depths grow together, so a position in one is valid in the other.
    if (!cull || !cull_flag[f]) {
      faces.push(f);
      depths.push(average_depth[f]);
    }
  }
  if (timing) log_line("DRAW_FACES: AVERAGE = %d MS\n", int(elapsed_since(mark)));
  LVector order;
  depths.sort_index(order);
  face_order.resize(order.length, order.length);
  // order holds positions in faces, not face numbers: with face 2 culled, faces is 1, 3, 4, and
  // order 3, 1, 2 gives faces 4, 1, 3.
  for (int i = 1; i <= order.length; ++i) face_order[i] = faces[order[i]];
  order_faces();
  if (timing) log_line("DRAW_FACES: SORT = %d MS\n", int(elapsed_since(mark)));
  const int black = process_palette().black;
  DPoint2Vector poly;
  // Counting down paints the farthest face first, so nearer ones cover it.
  for (int i = face_order.length; i >= 1; --i) {
    const int f = face_order[i], c = colour[f];
    const DPoint2 P1 = projected_nodes[corners[0][f]], P2 = projected_nodes[corners[1][f]],
                  P3 = projected_nodes[corners[2][f]];
    if (kind[f] != 1) {
      d.fill_triangle(P1, P2, P3, c, black, 7);
      continue;
    }
    poly.resize(0, std::max(16, poly.limit()));
    if (split_index[f] > 0) {
      const int p = split_index[f];
      auto C = [&](int k) { return piece_points[piece_corners[k][p]]; };
      auto K = [&](int k) { return piece_control_points[piece_controls[k][p]]; };
      if (piece_corners[3][p] == 0) {
        for (const DPoint2& q : {C(0), K(2), C(1), K(0), C(2), K(1), C(0)}) poly.push(q);
      } else {
        // Only the edge from C(0) to C(1) is a whole original leg and gets quarter points; the
        // shortened edges and the cut make do with their middle point.
        for (const DPoint2& q : {C(0), quarter_point(C(0), C(1), K(3)), K(3), quarter_point(C(1), C(0), K(3)), C(1),
                                 K(0), C(2), K(1), C(3), K(2), C(0)})
          poly.push(q);
      }
    } else {
      const DPoint2 P[3] = {P1, P2, P3};
      // Edge k runs from corner k to corner k+1; its midside is the one opposite the third.
      for (int k = 0; k < 3; ++k) {
        const DPoint2 A = P[k], B = P[(k + 1) % 3];
        poly.push(A);
        const int leg = midsides[(k + 2) % 3][f];
        // A straight leg adds only its corner. A face with three curved legs gives 3 * 4 + 1 = 13
        // points, one with a single curved leg gives 7.
        if (leg >= 1 && leg <= curved_legs.length && curved_legs[leg]) {
          const DPoint2 M = projected_legs[leg];
          poly.push(quarter_point(A, B, M));
          poly.push(M);
          poly.push(quarter_point(B, A, M));
        }
      }
      poly.push(P1);
    }
    paint_polygon(d, poly, c, black);
  }
  if (timing) log_line("DRAW_FACES: DRAW = %d MS\n", int(elapsed_since(mark)));
}

// The drawing needs its box set and the list its normals computed beforehand. The eye is read only
// after set_view3d has worked on v, and the box is drawn before the faces so that they paint over
// it. view points into d, so it is valid only as long as d exists.
void FaceList::draw(Drawing& d, Viewpoint& v, bool cull) {
  TRACE_ROUTINE("FaceList::draw");
  bounds.update();
  d.set_view3d(v);
  view = &d.view3;
  eye = {v.eye_x, v.eye_y, v.eye_z};
  prepare();
  d.set_window(d.frame_box, true);
  d.draw_box3d(bounds, axis_names[0].c_str(), axis_names[1].c_str(), axis_names[2].c_str(), false);
  draw_faces(d, cull);
}
