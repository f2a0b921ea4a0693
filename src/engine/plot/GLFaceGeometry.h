// The indexed GL geometry of a painter's faces: one vertex per point within each colour
// group (faces of different colours never share a vertex, so each region shows its own
// values along an interface), four triangles per six-point face and every leg's two segments
// once (by the first group that draws it), with the bounding box of the vertices.
#pragma once

#include <functional>

#include "draw/Drawing.h"
#include "draw/FaceList.h"
#include "geometry/DRect3.h"
#include "geometry/LPoint3Vector.h"
#include "geometry/LPointVector.h"
#include "geometry/SPoint4Vector.h"

struct GLFaceGeometry {
  SPoint4Vector vertices;  // x, y, z and the palette colour index
  LPoint3Vector triangles;
  LPointVector lines;
  DRect3 box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};

  // A new vertex of face f at point p: returns its colour index (the group's colour for the
  // mesh view, a placeholder for the contour view, which colours by value afterwards).
  using VertexHook = std::function<float(int f, const DPoint3& p)>;

  // Fills the lists from the painter's faces in the order of its colours used; no segments
  // under no_lines.
  void build(const FaceList& painter, bool no_lines, const VertexHook& hook);

  // Puts the box, the triangles and the segments into the drawing's current list.
  void emit(Drawing& drawing);
};
