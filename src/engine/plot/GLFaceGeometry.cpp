// Indexed GL geometry of a face painter's faces, made colour group by colour group.
#include "plot/GLFaceGeometry.h"

#include <algorithm>

#include "vector/BVector.h"
#include "vector/LVector.h"

// Turns the painter's faces into vertices, triangles and segments one colour at a time, numbering
// the points anew for each colour; emit then hands the lists to the drawing. The hook runs once
// per new vertex, in vertex order, so a caller can gather one value per vertex and write the
// colours between the two calls.
void GLFaceGeometry::build(const FaceList& painter, bool no_lines, const VertexHook& hook) {
  vertices.resize(0, std::max(vertices.limit(), painter.node_points.length + painter.leg_points.length));
  triangles.resize(0, std::max(triangles.limit(), 4 * painter.face_count()));
  lines.resize(0, std::max(lines.limit(), 2 * painter.leg_points.length));
  LVector node_vertex(painter.node_points.length), leg_vertex(std::max(painter.leg_points.length, 1));
  // Unlike the two vertex maps, this is not cleared between colours, so a leg on an interface
  // gives its segments once.
  BVector drawn(std::max(painter.leg_points.length, 1));
  auto make = [&](LVector& map, int point, const DPoint3& p, int f) {
    if (map[point] == 0) {
      box.include(p);
      const float colour = hook(f, p);
      map[point] = vertices.push(
          SPoint4{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), colour});
    }
    return map[point];
  };
  for (int g = 1; g <= painter.colours_used.length; ++g) {
    const int colour = painter.colours_used[g];
    node_vertex.fill(0);
    leg_vertex.fill(0);
    for (int f = 1; f <= painter.face_count(); ++f) {
      if (painter.colour[f] != colour) continue;
      int c[3], m[3];
      for (int k = 0; k < 3; ++k) {
        const int point = painter.corners[k][f];
        c[k] = make(node_vertex, point, painter.node_points[point], f);
      }
      // A face without midsides gives one triangle and no segments.
      if (painter.midsides[0][f] == 0) {
        triangles.push(LPoint3{c[0], c[1], c[2]});
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        const int point = painter.midsides[k][f];
        m[k] = make(leg_vertex, point, painter.leg_points[point], f);
      }
      // Midside k lies opposite corner k, so m[2] is between c[0] and c[1]; all four triangles
      // keep the turning sense of the corners.
      triangles.push(LPoint3{c[0], m[2], m[1]});
      triangles.push(LPoint3{m[1], m[2], m[0]});
      triangles.push(LPoint3{m[2], c[1], m[0]});
      triangles.push(LPoint3{m[1], m[0], c[2]});
      if (no_lines) continue;
      for (int k = 0; k < 3; ++k) {
        const int leg = painter.midsides[k][f];
        if (drawn[leg]) continue;
        drawn[leg] = 1;
        lines.push(LPoint{c[(k + 1) % 3], m[k]});
        lines.push(LPoint{m[k], c[(k + 2) % 3]});
      }
    }
  }
}

void GLFaceGeometry::emit(Drawing& drawing) {
  drawing.gl_box(box);
  drawing.gl_triangles(vertices, triangles);
  drawing.gl_lines(lines);
}
