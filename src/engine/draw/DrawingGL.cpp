// GL geometry of a drawing: the bounding box with its edges and axis letters, indexed
// triangles with vertex colours, indexed lines and plain segment lists, recorded on the
// Data list in model coordinates for the GL view to replay.
#include <algorithm>

#include "draw/Drawing.h"

namespace {

// Writes three-dimensional geometry as commands into the page's data list. A header names the
// command and counts the single numbers that follow it, so the count has to match what is written
// next. Primitives are enclosed between put_gl_begin and gl_end, and the line methods set their
// colour before opening them. gl_box collects its edges and letters as point pairs and hands them
// to gl_linelist.
void gl_colour(DrawList& l, float r, float g, float b, float a) {
  l.put_header(DLglColor4, 4);
  l.put_floats4(r, g, b, a);
}

void gl_end(DrawList& l) { l.put_header(DLglEnd, 0); }

}  // namespace

// Records the tight bounds first, then grows the caller's own box by a tenth of its size at each
// end, so x from 0 to 10 comes back as -1 to 11. The edges follow the grown box.
void Drawing::gl_box(DRect3& box) {
  DrawList& l = *page->data_list;
  l.put_header(DLglBoundBox, 6);
  for (double v : {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax}) l.put_float(static_cast<float>(v));
  const double dx = box.xmax - box.xmin, dy = box.ymax - box.ymin, dz = box.zmax - box.zmin;
  const float cx = static_cast<float>((box.xmin + box.xmax) / 2), cy = static_cast<float>((box.ymin + box.ymax) / 2),
              cz = static_cast<float>((box.zmin + box.zmax) / 2);
  box.xmin -= dx / 10;
  box.xmax += dx / 10;
  box.ymin -= dy / 10;
  box.ymax += dy / 10;
  box.zmin -= dz / 10;
  box.zmax += dz / 10;
  // The letter size follows the largest extent, so a flat box with one zero extent still gets
  // visible letters.
  const float s = static_cast<float>(std::max({dx, dy, dz}) / 20);
  const float x0 = static_cast<float>(box.xmin), x1 = static_cast<float>(box.xmax);
  const float y0 = static_cast<float>(box.ymin), y1 = static_cast<float>(box.ymax);
  const float z0 = static_cast<float>(box.zmin), z1 = static_cast<float>(box.zmax);
  SPoint3Vector p;
  // Room for 20 segments of two points: 12 box edges and 8 letter strokes.
  p.resize(0, 40);
  auto seg = [&](SPoint3 a, SPoint3 b) {
    p.push(a);
    p.push(b);
  };
  for (float z : {z0, z1}) {
    seg({x0, y0, z}, {x1, y0, z});
    seg({x1, y0, z}, {x1, y1, z});
    seg({x1, y1, z}, {x0, y1, z});
    seg({x0, y1, z}, {x0, y0, z});
  }
  seg({x0, y0, z0}, {x0, y0, z1});
  seg({x1, y0, z0}, {x1, y0, z1});
  seg({x1, y1, z0}, {x1, y1, z1});
  seg({x0, y1, z0}, {x0, y1, z1});
  // Two strokes form the X, the next three the Y, and the last three the Z, which stands upright
  // in the plane of y1.
  seg({cx - s / 2, y0 - s, z0}, {cx + s / 2, y0 - 2 * s, z0});
  seg({cx + s / 2, y0 - s, z0}, {cx - s / 2, y0 - 2 * s, z0});
  seg({x0 - s, cy - s / 2, z0}, {x0 - 1.5f * s, cy, z0});
  seg({x0 - s, cy + s / 2, z0}, {x0 - 1.5f * s, cy, z0});
  seg({x0 - 1.5f * s, cy, z0}, {x0 - 2 * s, cy, z0});
  seg({x0 - 2 * s, y1, cz - s / 2}, {x0 - 2 * s, y1, cz + s / 2});
  seg({x0 - 2 * s, y1, cz + s / 2}, {x0 - s, y1, cz - s / 2});
  seg({x0 - s, y1, cz - s / 2}, {x0 - s, y1, cz + s / 2});
  gl_linelist(p);
}

void Drawing::gl_triangles(const SPoint4Vector& vertices, const LPoint3Vector& cells) {
  DrawList& l = *page->data_list;
  l.put_gl_begin(4);
  // Counts numbers, not vertices: 10 vertices give 40, and 5 triangles below give 15 indices.
  l.put_header(DLglColorIndexedVerts, uint32_t(4 * vertices.length));
  l.put_quads(vertices);
  l.put_header(DLglVertIndexedCells, uint32_t(3 * cells.length));
  l.put_triples_int(cells);
  gl_end(l);
}

// Writes index pairs without coordinates; the vertices they refer to have to be supplied
// separately, as gl_triangles does.
void Drawing::gl_lines(const LPointVector& lines) {
  DrawList& l = *page->data_list;
  gl_colour(l, 0, 0, 0, 0);
  l.put_gl_begin(1);
  l.put_header(DLglVertIndexedLines, uint32_t(2 * lines.length));
  for (int i = 1; i <= lines.length; ++i) {
    l.put_int(lines[i].x);
    l.put_int(lines[i].y);
  }
  gl_end(l);
}

// Two consecutive points make one segment, so the vector should hold an even number of points.
void Drawing::gl_linelist(const SPoint3Vector& segments) {
  DrawList& l = *page->data_list;
  gl_colour(l, 0.75f, 0.75f, 0.75f, 0.75f);
  l.put_gl_begin(1);
  l.put_header(DLglLineList, uint32_t(3 * segments.length));
  l.put_triples(segments);
  gl_end(l);
}
