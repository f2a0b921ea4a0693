// Boundary edges: curves between two joints (lines, arcs, 3D segments, traced implicit
// curves), with their regions, periodic images and feature table, and the edge list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "base/BString.h"
#include "domain/Arc.h"
#include "domain/BoundaryList.h"
#include "domain/RKtrace.h"
#include "domain/SplineSegment.h"
#include "geometry/DPoint.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "text/BStringVector.h"
#include "text/TextLoc.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "vector/NVector.h"

class BVector;
class Domain;
class Evaluator;
class JointList;
class Metric;
class PDEData;
class Tree;
struct Tolerances;

enum EdgeFlag : uint32_t {
  edge_alive = 1, edge_feature = 2, edge_curve = 4, edge_jump = 8, edge_periodic = 16,
  edge_fillet = 32, edge_bevel = 64, edge_hour = 128
};

enum EdgeType : int {
  line_edge = 0, arc_edge = 1, erc_edge = 2, cubic_edge = 3, vline_edge = 4, implicit_edge = 5,
  bad_edge = 6, arc3_edge = 7
};

// The trees of an implicit edge: F as given, its simplified form and dF/dx, dF/dy. A copied
// edge shares them with its source; the last holder frees them.
struct ImplicitTrees {
  ImplicitTrees() = default;
  ImplicitTrees(const ImplicitTrees&) = delete;
  ImplicitTrees& operator=(const ImplicitTrees&) = delete;
  ~ImplicitTrees();
  Tree* F = nullptr;
  Tree* simplified = nullptr;
  Tree* Fx = nullptr;
  Tree* Fy = nullptr;
};

struct ImplicitData {
  uint8_t level_flag = 0, second_flag = 0;
  RKtrace trace;
  std::shared_ptr<ImplicitTrees> trees;
  int16_t owner = 0;
};

class Edge {
public:
  Edge();
  // Sets the periodic flag and records the map in one of two slots; a third raises at where.
  void add_image(int map);
  int has_face(int f) const { return faces.find(f) > 0 ? f : 0; }
  void print_edge(FILE* file, const Domain& domain) const;
  static const char* type_name(int type);
  bool alive() const { return (flags & edge_alive) != 0; }
  // Line data (nx, ny, c) and length from the joint positions (0 for coincident joints).
  void set_line();
  // Moves p onto the curve (lines: the infinite line; arcs radially in the arc's frame).
  void project_to_curve(DPoint3& p) const;
  // The point at arc length s from the start joint; lines and arcs limit s to the edge. The
  // z of the result is the start joint's (lines: between the joints' z).
  DPoint3 point_at_length(double s) const;
  // The 3D point at arc length s for every curve type; for plane curves out's z is kept.
  void point_at_length3(DPoint3& out, double s) const;
  // The arc length from the start joint to p (on or near the curve), counted in the
  // direction of travel.
  double length_at(const DPoint3& p) const;
  // Implicit edges: the traced length at the foot of p on the traced polyline.
  double traced_length_at(const DPoint3& p) const;
  // The feature table's spacing at distance D along the edge, at a point, and with the
  // table's point there.
  double feature_spacing(double D) const;
  double spacing_at(const DPoint3& p) const;
  double nearest_feature(const DPoint3& p, DPoint3& out) const;
  // Distance of p from the edge; out is the nearest point found.
  double distance(const DPoint3& p, DPoint3& out, double tol) const;
  // Recomputes the box (xmin, ymin, zmin, xmax, ymax, zmax); z bounds from the joints.
  void bound_box();
  // Whether the horizontal half-line from p towards -x crosses the edge: 1 crosses, 0 p is
  // on the edge, -1 not. marks (a byte per joint, cleared by the caller) make a crossing
  // through a joint count for the first edge only.
  int ray_cross(const DPoint3& p, BVector& marks) const;
  // Crossings of the segment a-b with the edge strictly inside both by tol: their count,
  // the points in work (the one nearer to the start joint first).
  int cross_segment(DPoint2Vector& work, const DPoint2& a, const DPoint2& b, double tol) const;
  // 1 and the crossing in work[1] when the other edge crosses this one, else 0.
  int intersect(DPoint2Vector& work, const Edge& other, double tol) const;
  // Radius of curvature near p (1e37 on straight edges).
  double radius_at(const DPoint3& p) const;
  // Draws the edge as 21 pieces through the canvas's line3d and, for label >= 1, writes
  // "e<label>" at its middle by text3d; an edge of no length draws nothing.
  template <class Canvas>
  void draw_edge(Canvas& drawing, int label) const;
  // The points the drawing joins: the start joint, then the points at k L / 20.01.
  void drawing_points(DPoint3Vector& out) const;

  int16_t owner = 0;
  uint32_t flags = 0;
  int32_t type = line_edge;
  int32_t number = 0, bcset = 0, layer = 0, sheet = 0;
  BStringVector names;
  TextLoc where;
  int32_t start = 0, end = 0;
  JointList* joints = nullptr;  // not owned
  double length = 0;
  int32_t merge = 0;
  int32_t unified = 0;  // the matching edge of the earlier sheet of a layered domain (0 none)
  int32_t left_region = 0, right_region = 0;
  LVector regions;
  int32_t surface_region = 0;
  int32_t images[2] = {0, 0};
  int32_t pimage = 0, pimage_map = 0;
  double box[6] = {0, 0, 0, 0, 0, 0};
  DPoint3 midpoint;
  LVector faces;
  NVector spaces;
  LVector base, bloops, split_bases;
  DPoint3Vector feature_points;
  DVector feature_S, feature_D;
  double line[3] = {0, 0, 0};  // nx, ny, c
  DPoint3 vline_start, vline_end;
  Arc arc;
  mutable ImplicitData implicit;  // its tracer moves the evaluator's point on every query
  SplineSegment spline;
  // The sampling of the edge with the local mesh spacing: K samples, each a position, an arc
  // length from the start joint (ascending, the first 0) and a spacing.
  DPoint3Vector sample_pos;
  DVector sample_s, sample_h;

  static constexpr const char* too_many_images = "Too Many Periodic Images";
  static constexpr const char* bad_curve_type = "BAD CURVE TYPE";
  static constexpr const char* bad_edge_shape = "BAD EDGE SHAPE";
  static constexpr const char* illegal_curve_type = "ILLEGAL CURVE TYPE";
  static constexpr const char* illegal_shape = "ILLEGAL SHAPE";
};

template <class Canvas>
void Edge::draw_edge(Canvas& drawing, int label) const {
  if (!(length > 0)) return;
  DPoint3Vector points;
  drawing_points(points);
  for (int k = 2; k <= points.length; ++k) drawing.line3d(points[k - 1], points[k]);
  if (label >= 1) {
    char text[24];
    snprintf(text, sizeof text, "e%d", label);
    DPoint3 middle = points[1];
    point_at_length3(middle, length / 2);
    drawing.text3d(middle, text);
  }
}

class EdgeList : public BoundaryList<Edge> {
public:
  EdgeList();
  // A live line edge between the joints, its base list its own number.
  int new_edge(int start, int end, const BString& name);
  int new_edge(int start, int end, const BStringVector& names);
  int copy_edge(int edge);
  // The same of an edge of another list (its joint numbers are the source list's).
  int copy_edge(const Edge& source);
  // A straight edge from start to end, or the existing line between them (negative when it
  // runs from end to start; the name is added to it).
  int make_line_edge(int start, int end, Tolerances& tol, const BString& name);
  // A plane arc from start to end by form: 0 through the third joint, 1 about the centre
  // point tilted by angle degrees, 2 of the signed radius, 3 about the centre point sweeping
  // angle radians (the end joint is made here). Reuses a matching arc as make_line_edge does.
  int make_arc_edge(int start, int end, int third, int form, const DPoint3& point, double radius,
                    double angle, Tolerances& tol, const TextLoc& where, const BString& name);
  int finish_arc_edge(const Arc& arc, int start, int end, Tolerances& tol, int result,
                      const TextLoc& where, const BString& name);
  // A vertical edge of the layered domain between a joint and the one above it, or an
  // "arc3" about the axis of the revolved geometry when the start joint is an axis joint.
  int make_vline_edge(int start, int end, Tolerances& tol, const BString& name,
                      const Metric* metric);
  // The curve F = level traced from start to end (F is consumed: kept by the new edge or
  // freed when an edge of an equal F is reused). mode: the low four bits the tracing
  // direction, 16 or 32 the level taken from F at the start joint.
  int make_implicit_edge(int start, int end, Tree* F, int mode, Tolerances& tol,
                         const BString& name);
  // Sets up the record's trees and tracer for F and traces it from start to end; the
  // traced length. Points off the curve and a trace that never reaches end are parse errors
  // at the joint concerned.
  double make_icurve(ImplicitData& record, int start, int end, Tree* F, double tolerance);
  // A piece of the implicit edge source from start to end, sharing its trees.
  int segment_implicit_edge(int start, int end, int source);
  double segment_icurve(ImplicitData& record, const ImplicitData& source, int start, int end);
  // Traces the record again from a new start joint to end; the new length.
  double remake_icurve(ImplicitData& record, int start, int end);
  // Cuts the edge at the joint: the new edge (returned first) runs from the old start to
  // the joint, the split edge from the joint on; the second value is the shortest segment.
  std::pair<int, double> split(int edge, int joint, Tolerances& tol);
  // Rebuilds every joint's edge list from the edges' end joints (dead edges included).
  void joinings();

  JointList* joint_list = nullptr;
  // The problem whose rewriting context and evaluator trace implicit curves (not owned);
  // evaluator, when set, is used in place of the problem's.
  PDEData* problem = nullptr;
  Evaluator* evaluator = nullptr;
  int16_t owner = 0;
  DPoint2Vector work;  // crossing points, room for 5
};
