// Contour lines of one level on a plot mesh: the lines are traced cell by cell through the
// straight triangles of a nodal field, boundary lines first, then lines from image links, then
// the closed lines of the interior, and handed to the plot's drawing and trace file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "base/BString.h"
#include "base/TraceGuard.h"
#include "draw/Drawing.h"
#include "mesh/MeshTables.h"
#include "plot/PlotMesh.h"
#include "vector/LVector.h"

using mesh_tables::side2;

namespace {

// Room of a trace buffer before it first grows.
constexpr int trace_room = 500;
// Labels per group of scans (1 and 2 together, then 3) and the fewest points a labelled
// line has.
constexpr int labels_per_group = 4;
constexpr int label_min_points = 4;

DPoint2 xy(const DPoint3& p) { return {p.x, p.y}; }

DPoint2 between(const DPoint3& a, const DPoint3& b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

int next_side(int k) { return k == 3 ? 1 : k + 1; }
int previous_side(int k) { return k == 1 ? 3 : k - 1; }

}  // namespace

void PlotMesh::print_trace(FILE* file, const char* caption, const DPoint2Vector& buffer, int count) {
  if (!file) return;
  std::fprintf(file, "\n        %s\n", caption);
  BString x, y;
  for (int i = 1; i <= count && i <= buffer.length; ++i) {
    format_significant(x, 12, false, false, buffer[i].x);
    format_significant(y, 12, false, false, buffer[i].y);
    std::fprintf(file, "%s  %s\n", x.c_str(), y.c_str());
  }
}

void PlotMesh::trace_contour(DPoint2Vector& buffer, const DVector& values, int a, int b, int cell,
                             double level, int side) {
  trace_contour(buffer, values, a, b, cell, level, side, workbits1);
}

void PlotMesh::trace_contour(DPoint2Vector& buffer, const DVector& values, int a, int b, int cell,
                             double level, int side, BitVector& visited) {
  buffer.resize(0, buffer.limit() > 0 ? buffer.limit() : trace_room);
  if (visited.test(cell)) return;
  double va = values[a], vb = values[b];
  int e;
  if (va < level && vb >= level)
    e = -1;
  else if (va >= level && vb < level)
    e = 1;
  else
    return;
  buffer.push(between(pos[a], pos[b], (level - va) / (vb - va)));
  // a stays on its side of the level (below for e = -1, at or above for e = +1).
  auto on_a_side = [&](double v) { return e < 0 ? v < level : v >= level; };
  while (!visited.test(cell)) {
    const int w = nodix(cell, side);
    int exit;
    if (on_a_side(values[w])) {
      a = w;
      exit = next_side(side);
    } else {
      b = w;
      exit = previous_side(side);
    }
    va = values[a];
    vb = values[b];
    if (va == vb) {
      buffer.push(between(pos[a], pos[b], 0.5));
    } else {
      const double t = (level - va) / (vb - va);
      buffer.push(t < 0 ? xy(pos[a]) : t >= 1 ? xy(pos[b]) : between(pos[a], pos[b], t));
    }
    visited.set(cell);
    const int n = nabor(cell, exit);
    if (n == 0) return;
    if (n > 0) {
      if (n > ncells || !cell_live(n)) return;
      const int back = nabor_index(n, cell);
      if (back == 0) return;
      side = back;
      cell = n;
      continue;
    }
    // An image link: the line goes on in the image cell from its own side, when the level
    // crosses that side too (the values may differ across a material interface).
    const int i = -n;
    if (!cell_live(i)) return;
    const int back = nabor_index(i, -cell);
    if (back == 0) return;
    const int p = nodix(i, side2[back - 1][0]), q = nodix(i, side2[back - 1][1]);
    const double vp = values[p], vq = values[q];
    const double t = vp == vq ? 0.5 : (level - vp) / (vq - vp);
    if (!(t > 0 && t < 1)) return;
    buffer.push(between(pos[p], pos[q], t));
    if (on_a_side(vp)) {
      a = p;
      b = q;
    } else {
      a = q;
      b = p;
    }
    side = back;
    cell = i;
  }
}

void PlotMesh::value_spans(const DVector& values, ValueSpans& spans) const {
  constexpr double inf = std::numeric_limits<double>::infinity();
  spans.lo.assign(static_cast<size_t>(ncells) + 1, inf);
  spans.hi.assign(static_cast<size_t>(ncells) + 1, inf);
  for (int c = 1; c <= ncells; ++c) {
    if (!cell_live(c)) continue;
    double lo = inf, hi = -inf;
    for (int k = 1; k <= 3; ++k) {
      const double v = values[nodix(c, k)];
      const double w = std::isnan(v) ? inf : v;
      lo = std::min(lo, w);
      hi = std::max(hi, w);
    }
    spans.lo[static_cast<size_t>(c)] = lo;
    spans.hi[static_cast<size_t>(c)] = hi;
  }
}

bool PlotMesh::level_crossings(const ValueSpans& spans, const DVector& levels,
                               std::vector<std::vector<int>>& lists) const {
  const int L = levels.length;
  lists.assign(static_cast<size_t>(std::max(L, 0)), {});
  for (int i = 1; i <= L; ++i)
    if (std::isnan(levels[i]) || (i > 1 && levels[i] < levels[i - 1])) {
      lists.clear();
      return false;
    }
  if (L == 0) return true;
  const double* first = &levels[1];
  const double* end = first + L;
  for (int c = 1; c <= ncells; ++c) {
    const size_t i = static_cast<size_t>(c);
    // lo < level: the levels after the last one not above lo; not hi < level: the levels
    // up to the last one not above hi.
    const ptrdiff_t from = std::upper_bound(first, end, spans.lo[i]) - first;
    const ptrdiff_t to = std::upper_bound(first, end, spans.hi[i]) - first;
    for (ptrdiff_t k = from; k < to; ++k) lists[static_cast<size_t>(k)].push_back(c);
  }
  return true;
}

void PlotMesh::trace_level(TracedLevel& out, const DVector& values, double level, BitVector& visited,
                           const ValueSpans* spans, const std::vector<int>* crossed) {
  out.points.clear();
  out.ends.clear();
  out.scans.clear();
  if (visited.length != ncells) visited.resize(ncells, ncells);
  visited.clear();
  // The cells the level crosses (not all three corners on one side of it), in cell order:
  // the scans below visit only these, so a level costs one pass over the node values plus
  // the traced cells.
  LVector scanned;
  for (int c = 1; c <= ncells && !crossed; ++c) {
    if (c % 4096 == 0) test_interrupt();
    if (spans) {
      const size_t i = static_cast<size_t>(c);
      if (spans->lo[i] < level && !(spans->hi[i] < level)) scanned.push(c);
      continue;
    }
    if (!cell_live(c)) continue;
    const bool below = values[nodix(c, 1)] < level;
    if ((values[nodix(c, 2)] < level) != below || (values[nodix(c, 3)] < level) != below) scanned.push(c);
  }
  const int* cells = crossed ? crossed->data() : scanned.length > 0 ? &scanned[1] : nullptr;
  const int count = crossed ? static_cast<int>(crossed->size()) : scanned.length;
  DPoint2Vector buffer(0, trace_room);
  for (int scan = 1; scan <= 3; ++scan) {
    for (int j = 0; j < count; ++j) {
      const int c = cells[j];
      for (int k = 1; k <= 3 && !visited.test(c); ++k) {
        const int n = nabor(c, k);
        // Scan 1 starts lines on the domain boundary, scan 2 also on image links (whatever
        // the image cell's number), scan 3 anywhere.
        if ((scan == 1 && n != 0) || (scan == 2 && n > 0)) continue;
        const int a = nodix(c, side2[k - 1][0]), b = nodix(c, side2[k - 1][1]);
        if ((values[a] < level) == (values[b] < level)) continue;
        trace_contour(buffer, values, a, b, c, level, k, visited);
        if (buffer.length == 0) continue;
        for (int i = 1; i <= buffer.length; ++i) out.points.push_back(buffer[i]);
        out.ends.push_back(static_cast<int>(out.points.size()));
        out.scans.push_back(scan);
        buffer.resize(0, buffer.limit());
      }
    }
  }
}

int PlotMesh::draw_traced(Drawing& drawing, const TracedLevel& traced, DPoint2Vector& placed, const char* label,
                          FILE* file, double level) {
  char caption[80] = "";
  if (file) std::snprintf(caption, sizeof caption, "CONTOUR %c %g\n", label && *label ? label[0] : ' ', level);
  DPoint2Vector buffer(0, trace_room);
  int drawn = 0;
  int labelled[2] = {0, 0};  // scans 1-2, scan 3
  for (size_t line = 0; line < traced.ends.size(); ++line) {
    buffer.resize(0, buffer.limit());
    for (int i = line == 0 ? 0 : traced.ends[line - 1]; i < traced.ends[line]; ++i)
      buffer.push(traced.points[static_cast<size_t>(i)]);
    print_trace(file, caption, buffer, buffer.length);
    int& group = labelled[traced.scans[line] == 3 ? 1 : 0];
    const char* text = nullptr;
    if (label && buffer.length >= label_min_points && group < labels_per_group) {
      text = label;
      ++group;
    }
    drawing.curve_points(buffer, placed, text);
    ++drawn;
  }
  test_interrupt();
  return drawn;
}

int PlotMesh::draw_contour(Drawing& drawing, const DVector& values, DPoint2Vector& placed, const char* label,
                           FILE* file, double level, const ValueSpans* spans, const std::vector<int>* crossed) {
  TRACE_ROUTINE("PlotMesh::draw_contour");
  TracedLevel traced;
  trace_level(traced, values, level, workbits1, spans, crossed);
  return draw_traced(drawing, traced, placed, label, file, level);
}
