// Boundary edges: curves between two joints (lines, arcs, 3D segments, traced implicit
// curves), with their regions, periodic images and feature table, and the edge list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/BString.h"
#include "domain/Arc.h"
#include "domain/BoundaryList.h"
#include "domain/RKtrace.h"
#include "geometry/DPoint.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "text/BStringVector.h"
#include "text/TextLoc.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "vector/NVector.h"

class Domain;
class JointList;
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
  // The point at arc length a from the start joint (a limited to [0, length]) for lines and
  // circle arcs; other curves raise. z is the start joint's.
  DPoint3 point_at_length(double a) const;
  // The arc length from the start joint to p (on or near the curve) for lines and circles.
  double length_at(const DPoint3& p) const;
  // Recomputes the box (xmin, ymin, zmin, xmax, ymax, zmax) for lines and plane arcs.
  void bound_box();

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
  ImplicitData implicit;
  // The sampling of the edge with the local mesh spacing: K samples, each a position, an arc
  // length from the start joint (ascending, the first 0) and a spacing.
  DPoint3Vector sample_pos;
  DVector sample_s, sample_h;

  static constexpr const char* too_many_images = "Too Many Periodic Images";
  static constexpr const char* bad_curve_type = "BAD CURVE TYPE";
  static constexpr const char* bad_edge_shape = "BAD EDGE SHAPE";
  static constexpr const char* no_curve_points = "Edge Curve Points Not Available";
};

class EdgeList : public BoundaryList<Edge> {
public:
  EdgeList();
  // A live line edge between the joints, its base list its own number.
  int new_edge(int start, int end, const BString& name);
  int new_edge(int start, int end, const BStringVector& names);
  int copy_edge(int edge);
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
  // Rebuilds every joint's edge list from the edges' end joints (dead edges included).
  void joinings();

  JointList* joint_list = nullptr;
  int16_t owner = 0;
  DPoint2Vector work;  // crossing points, room for 5
};
