// The 3D face painter: triangulated surfaces (flat three-point or curved six-point faces)
// projected by a drawing's view, culled by facing, cut at the silhouette, sorted by depth
// and reordered where they overlap, then painted from the farthest to the nearest.
#pragma once

#include <cstdint>

#include "base/BString.h"
#include "draw/Drawing.h"
#include "draw/Viewpoint.h"
#include "geometry/Bounds.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "geometry/DRect2.h"
#include "geometry/DRect2Vector.h"
#include "geometry/DTransform.h"
#include "vector/BVector.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "vector/NVector.h"

// A face is culled when the cosine between the eye ray and its normal is below this.
constexpr double face_cull_limit = -0.01;

// Whether two screen boxes overlap (false when one lies wholly beside the other).
bool boxes_overlap(const DRect2& a, const DRect2& b);
// The point a quarter along the quadratic edge from a (through m at its middle) to b.
DPoint2 quarter_point(const DPoint2& a, const DPoint2& b, const DPoint2& m);

class FaceList {
public:
  FaceList();

  void clear();
  void reset_bounds();
  void set_bounds(double x0, double y0, double z0, double x1, double y1, double z1);
  void update_bounds(double factor);
  void set_axis_names(const BString& x, const BString& y, const BString& z);
  void reserve(int nodes, int faces, int legs);
  int add_node_point(const DPoint3& p);
  int add_leg_point(const DPoint3& p);
  int add_triangle(int a, int b, int c, int colour);
  // Midside k lies opposite corner k.
  int add_triangle6(int a, int b, int c, int m1, int m2, int m3, int colour);
  // The GL views' per-face record: the face's region, and its colour added to the colours
  // used unless it is 0 or already there (so they stay in order of first use).
  void note_face(int region, int colour);
  void compute_normals();
  DPoint3 face_point(int f, double a, double b, double c) const;
  // Barycentric coordinates of screen point p in face f's projection; returns their minimum.
  double face_coordinates(int f, const DPoint2& p, double& a, double& b, double& c) const;
  void prepare();
  int split_face(int f, int positive);
  bool in_front(int f, int g) const;
  void order_faces();
  void draw_faces(Drawing& d, bool cull);
  void draw(Drawing& d, Viewpoint& v, bool cull);

  int face_count() const { return kind.length; }

  DPoint3Vector node_points;
  DPoint3Vector normals[3];
  DPoint3Vector leg_points;
  BVector curved_legs;
  LVector corners[3];
  LVector midsides[3];
  BVector kind;
  NVector colour;
  LVector face_regions;  // per face, in face order (GL views only)
  NVector colours_used;  // distinct face colours in order of first use (GL views only)
  DVector facing[3];
  DVector node_depths;
  DPoint2Vector projected_nodes;
  DPoint2Vector projected_legs;
  LVector split_index;
  BVector cull_flag;
  DVector average_depth;
  DRect2Vector screen_box;
  LVector face_order;
  LVector piece_face;
  LVector piece_corners[4];
  LVector piece_controls[4];
  DPoint2Vector piece_points;
  DPoint2Vector piece_control_points;
  DPoint3 eye;
  Bounds bounds;
  BString axis_names[3];
  double scaled_extents[3] = {0, 0, 0};
  const DTransform* view = nullptr;
  // Curved legs are drawn curved (the script's arc switch); the painter's timing lines.
  bool plot_arcs = true;
  bool timing = false;

private:
  double depth_of(const DPoint3& p) const;
  DPoint2 screen_of(const DPoint3& p) const;
  void rotate_face(int f);
  void paint_polygon(Drawing& d, const DPoint2Vector& points, int c, int black);
};
