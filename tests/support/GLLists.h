// Test helper: OpenGL display lists as a drawing records them for a 3D view: a bounding box,
// then indexed triangles whose vertices carry palette indices (a cube with one colour a
// face, also drawn through a drawing's own GL calls, or a wavy grid of many triangles for
// timing paints).
#pragma once

#include <cmath>
#include <initializer_list>
#include <memory>

#include "draw/DrawList.h"
#include "draw/Drawing.h"
#include "geometry/LPoint3Vector.h"
#include "geometry/SPoint4Vector.h"

namespace gl_lists {

// The box op of [x0, x1] x [y0, y1] x [z0, z1].
inline void put_box(DrawList& l, float x0, float x1, float y0, float y1, float z0, float z1) {
  l.put_header(DLglBoundBox, 6);
  for (float v : {x0, x1, y0, y1, z0, z1}) l.put_float(v);
}

// Indexed triangles: the vertex store, then the cells, between a begin and an end.
inline void put_triangles(DrawList& l, const SPoint4Vector& vertices, const LPoint3Vector& cells) {
  l.put_gl_begin(4);
  l.put_header(DLglColorIndexedVerts, uint32_t(4 * vertices.length));
  l.put_quads(vertices);
  l.put_header(DLglVertIndexedCells, uint32_t(3 * cells.length));
  l.put_triples_int(cells);
  l.put_header(DLglEnd, 0);
}

// The faces of the unit cube, as the index of the fixed coordinate (0 x, 1 y, 2 z) and its
// value; in the order of the colours given to cube_list.
struct Face {
  int axis;
  float at;
};
inline constexpr Face cube_faces[6] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};

// The unit cube's corners and triangles, each face (in cube_faces' order) two triangles of its
// palette colour.
inline void cube_geometry(const int (&colours)[6], SPoint4Vector& v, LPoint3Vector& cells) {
  for (int f = 0; f < 6; ++f) {
    const int base = v.length;
    for (int corner = 0; corner < 4; ++corner) {
      const float a = static_cast<float>(corner & 1), b = static_cast<float>((corner >> 1) & 1);
      float p[3];
      p[cube_faces[f].axis] = cube_faces[f].at;
      p[(cube_faces[f].axis + 1) % 3] = a;
      p[(cube_faces[f].axis + 2) % 3] = b;
      v.push({p[0], p[1], p[2], static_cast<float>(colours[f])});
    }
    cells.push({base + 1, base + 2, base + 4});
    cells.push({base + 1, base + 4, base + 3});
  }
}

// The unit cube as a list; with the box op unless bare.
inline std::unique_ptr<DrawList> cube_list(const int (&colours)[6], bool bare = false) {
  auto l = std::make_unique<DrawList>();
  if (!bare) put_box(*l, 0, 1, 0, 1, 0, 1);
  SPoint4Vector v;
  LPoint3Vector cells;
  cube_geometry(colours, v, cells);
  put_triangles(*l, v, cells);
  l->put_header(DLend, 0);
  l->swap();
  return l;
}

// The unit cube drawn into a drawing's Data list: its box (with the axis letters) and its
// coloured faces, by the drawing's own GL calls.
inline void draw_cube(Drawing& d, const int (&colours)[6]) {
  DRect3 box{0, 0, 0, 1, 1, 1};
  d.gl_box(box);
  SPoint4Vector v;
  LPoint3Vector cells;
  cube_geometry(colours, v, cells);
  d.gl_triangles(v, cells);
}

// A wavy m x m grid over the unit square, 2 m^2 triangles, colours cycling over the palette.
inline std::unique_ptr<DrawList> grid_list(int m, int colours) {
  auto l = std::make_unique<DrawList>();
  put_box(*l, 0, 1, 0, 1, -0.1f, 0.1f);
  SPoint4Vector v;
  LPoint3Vector cells;
  const float h = 1.0f / static_cast<float>(m);
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= m; ++i) {
      const float x = i * h, y = j * h;
      v.push({x, y, 0.1f * std::sin(6 * x) * std::cos(6 * y), static_cast<float>(1 + (i + j) % colours)});
    }
  auto at = [m](int i, int j) { return 1 + i + j * (m + 1); };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      cells.push({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      cells.push({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  put_triangles(*l, v, cells);
  l->put_header(DLend, 0);
  l->swap();
  return l;
}

}  // namespace gl_lists
