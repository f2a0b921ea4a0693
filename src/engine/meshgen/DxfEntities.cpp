// The entity readers of the ENTITIES section: texts, lines, arcs and circles, ellipses and
// the two polyline forms. Each entity reads its groups up to the next group 0 (which it
// leaves for the section loop) and takes the codes it uses; every other code is passed over.
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "meshgen/DxfReader.h"

namespace {
// Turns drawing entities into texts and linked segments. Each reader first collects its groups,
// whatever their order, and only then looks up the layer and adds anything, so an entity cut short
// in its groups adds nothing from them. Two members steer the flow: pushed_ hands the current
// group back to the next next_group call, and error_ ends the loops here. Polylines and ellipses
// pass each new segment's number on as the predecessor of the next, then try to continue a path
// read earlier.
constexpr double pi = std::numbers::pi;
constexpr double degree = pi / 180.0;
}  // namespace

// Entered with the X group current. Y must follow at code + 10, while Z at code + 20 is optional:
// after 10 and 20, any code but 30 is handed back for the caller to read.
void DxfReader::read_point(DxfPoint& p, bool widen) {
  const int c = code_;
  p.x = real_;
  if (next_group() < 0) return;
  if (code_ != c + 10) {
    error("Invalid Y-coord code");
    return;
  }
  p.y = real_;
  if (next_group() < 0) return;
  if (code_ == c + 20) {
    p.z = real_;
    if (widen) widen_extents(p);
  } else {
    pushed_ = true;
  }
}

// True only when the entity ended at a group 0 without an error. The callback may read further
// groups itself, as read_point does, because the code is fetched afresh on each pass.
template <class Take> bool DxfReader::read_groups(Take&& take) {
  while (!error_) {
    const int c = next_group();
    if (c < 0) return false;
    if (c == 0) {
      pushed_ = true;
      break;
    }
    take(c);
  }
  return !error_;
}

void DxfReader::read_entities() {
  while (!error_) {
    const int c = next_group();
    if (c < 0) return;
    if (c != 0) continue;
    if (text_ == "ENDSEC") return;
    if (text_ == "EOF") {
      // Handed back so that the search for the next section meets the end of the drawing too.
      pushed_ = true;
      return;
    }
    if (text_ == "TEXT") read_text_entity();
    else if (text_ == "MTEXT") read_mtext();
    else if (text_ == "LINE") read_line_entity();
    else if (text_ == "ARC" || text_ == "CIRCLE") read_arc();
    else if (text_ == "ELLIPSE") read_ellipse();
    else if (text_ == "POLYLINE") read_polyline();
    else if (text_ == "LWPOLYLINE") read_lwpolyline();
  }
}

bool DxfReader::read_text_groups(DxfText& t, bool chunked) {
  std::string layer;
  DxfPoint p;
  const bool complete = read_groups([&](int c) {
    if (c == 1 && !chunked) t.text = text_;
    else if ((c == 1 || c == 3) && chunked) t.text += text_;
    else if (c == 8) layer = text_;
    else if (c == 10) read_point(p, false);
    else if (c == 40) t.height = real_;
  });
  if (!complete) return false;
  t.x = p.x; t.y = p.y; t.z = p.z;
  t.layer = static_cast<int16_t>(layer_index(layer));
  return !error_;
}

void DxfReader::read_text_entity() {
  DxfText t;
  if (read_text_groups(t, false)) add_text(t);
}

void DxfReader::read_mtext() {
  DxfText t;
  if (!read_text_groups(t, true)) return;
  const std::string chunks = std::move(t.text);
  // A moved-from string has no specified content, so it is emptied before paragraphs are gathered
  // in it.
  t.text.clear();
  // A backslash and P end a paragraph; a backslash before any other character stands for it.
  auto flush = [&] {
    add_text(t);
    t.text.clear();
    // Paragraphs share one insertion point; the tiny step down keeps their order visible in y.
    t.y -= 1e-6 * height_;
  };
  for (size_t i = 0; i < chunks.size(); ++i) {
    // The characters a\Pb\\c give the two texts "a" and "b\c". A lone backslash at the very end is
    // kept as it is.
    if (chunks[i] == '\\' && i + 1 < chunks.size()) {
      ++i;
      if (chunks[i] == 'P') {
        flush();
        continue;
      }
    }
    t.text += chunks[i];
  }
  if (!t.text.empty()) flush();
}

void DxfReader::read_line_entity() {
  DxfPoint a, b;
  std::string layer;
  const bool complete = read_groups([&](int c) {
    if (c == 8) layer = text_;
    else if (c == 10) read_point(a, false);
    else if (c == 11) read_point(b, false);
  });
  if (!complete) return;
  // The layer lookup can itself raise an error, hence the check before the line is added.
  const int k = layer_index(layer);
  if (!error_) add_line(a, b, k, 0);
}

void DxfReader::read_arc() {
  DxfPoint centre;
  // The default angles make a CIRCLE, which brings none of its own, a full sweep of 360 degrees.
  double r = 0.0, a0 = 0.0, a1 = 360.0;
  std::string layer;
  const bool complete = read_groups([&](int c) {
    if (c == 8) layer = text_;
    else if (c == 10) read_point(centre, false);
    else if (c == 40) r = real_;
    else if (c == 50) a0 = real_;
    else if (c == 51) a1 = real_;
  });
  if (!complete) return;
  if (std::fabs(a0) > 1e6 || std::fabs(a1) > 1e6) {
    error("Invalid arc angle");
    return;
  }
  DxfPoint s, e;
  s.x = centre.x + r * std::cos(a0 * degree);
  s.y = centre.y + r * std::sin(a0 * degree);
  e.x = centre.x + r * std::cos(a1 * degree);
  e.y = centre.y + r * std::sin(a1 * degree);
  double sweep = a1 - a0;
  // An arc from 350 to 10 degrees gives -340, which becomes a sweep of 20.
  if (sweep < 0) sweep += 360.0;
  const int k = layer_index(layer);
  if (error_) return;
  // The extents take the arc's whole circle, so a drawing of arcs alone has a size.
  DxfPoint low{centre.x - r, centre.y - r, 0.0}, high{centre.x + r, centre.y + r, 0.0};
  widen_extents(low);
  widen_extents(high);
  add_arc(s, e, centre, k, 0, r, sweep, 1.0);
}

// Links earlier open ends on the same layer to the start of a new path. The search stops at
// count_before, the segments present before the entity, so a closed path does not find its own
// last segment here; merge_ends can link that one later.
void DxfReader::join_earlier(int first, int count_before, bool clear_closing) {
  const DxfPoint& p = segment(first).start;
  const int layer = segment(first).layer;
  for (int i = 1; i <= count_before; ++i) {
    DxfSegment& s = segment(i);
    if (s.layer != layer || s.successor != 0) continue;
    if (std::hypot(s.end.x - p.x, s.end.y - p.y) < tolerance_) {
      s.successor = static_cast<int16_t>(first);
      segment(first).predecessor = static_cast<int16_t>(i);
      // An earlier segment that now leads on must be written with its real end point, not as "line
      // to close", which would finish the path.
      if (clear_closing) s.closing = 0;
    }
  }
}

void DxfReader::read_ellipse() {
  DxfPoint centre, axis;
  double ratio = 1.0, t0 = 0.0, t1 = 2 * pi;
  std::string layer;
  const bool complete = read_groups([&](int c) {
    if (c == 8) layer = text_;
    else if (c == 10) read_point(centre, false);
    else if (c == 11) read_point(axis, false);
    else if (c == 40) ratio = real_;
    else if (c == 41) t0 = real_;
    else if (c == 42) t1 = real_;
  });
  if (!complete) return;
  const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  if (!(ratio > 0.0 && ratio <= 1.0) || std::fabs(t0) > 1e3 || std::fabs(t1) > 1e3 ||
      !(length > 0.0) || !std::isfinite(length)) {
    error("Invalid ELLIPSE parameters");
    return;
  }
  double theta = std::atan2(axis.y, axis.x);  // in (-pi, pi]
  double sweep = t1 - t0;
  if (sweep < 0) sweep += 2 * pi;  // as ARC does with its angles
  const int k = layer_index(layer);
  if (error_) return;
  // Rounds up to pieces of about a quarter turn: a full turn gives 4.9999, so 4 pieces, and 100
  // degrees gives 2.11, so 2. A sweep under a ten-thousandth of a quarter turn gives 0 and adds
  // nothing.
  const int n = static_cast<int>((0.9999 * pi / 2 + sweep) / (pi / 2));
  if (n < 1) return;
  const double step = sweep / n;
  const double c = std::cos(theta), s = std::sin(theta);
  // Here t is the ellipse's parameter, not a polar angle; the point is found in the ellipse's own
  // axes and then turned by theta. With length 2 and theta 90 degrees, t = 0 lies 2 above the
  // centre.
  auto at = [&](double t) {
    const double u = length * std::cos(t), v = ratio * length * std::sin(t);
    return DxfPoint{centre.x + c * u - s * v, centre.y + s * u + c * v, 0.0};
  };
  DxfPoint low{centre.x - length, centre.y - length, 0.0};
  DxfPoint high{centre.x + length, centre.y + length, 0.0};
  widen_extents(low);
  widen_extents(high);
  const int before = static_cast<int>(segments_.size());
  DxfPoint from = at(t0);
  int first = 0, previous = 0;
  for (int j = 1; j <= n && !error_; ++j) {
    const DxfPoint to = at(t0 + j * step);
    // A piece of a circle is a circular arc drawn to its end; its rotation is no sweep.
    const double angle = ratio == 1.0 ? 0.0 : theta / degree;
    const int m = add_arc(from, to, centre, k, previous, length, angle, ratio);
    if (m == 0) return;
    if (first == 0) first = m;
    // The pieces share the first one's number, so a condition text near any of them is written
    // ahead of the whole ellipse.
    segment(m).group = static_cast<int16_t>(first);
    previous = m;
    from = to;
  }
  if (first) join_earlier(first, before, false);
}

void DxfReader::read_polyline() {
  std::string layer;
  int flags = 0;
  // Header groups up to the first VERTEX.
  const bool complete = read_groups([&](int c) {
    if (c == 8) layer = text_;
    else if (c == 70) flags = static_cast<int>(integer_);
  });
  if (!complete) return;
  const int k = layer_index(layer);
  if (error_) return;
  const int before = static_cast<int>(segments_.size());
  DxfPoint first_vertex, last;
  double last_bulge = 0.0;
  int count = 0, previous = 0, first = 0;
  while (!error_) {
    if (next_group() < 0) return;
    // The group 0 that ended the previous read comes round again here, with text_ naming the
    // entity that follows.
    if (text_ != "VERTEX") {
      pushed_ = true;
      break;
    }
    DxfPoint p;
    double bulge = 0.0;
    const bool vertex_complete = read_groups([&](int c) {
      if (c == 10) read_point(p, true);
      else if (c == 42) bulge = real_;
    });
    if (!vertex_complete) return;
    if (count == 0) {
      first_vertex = p;
    } else {
      // A bulge belongs to the segment that leaves its vertex, so the previous vertex's value is
      // used and this one's is kept for the next pass.
      previous = add_bulge_segment(last, p, k, previous, last_bulge);
      if (previous == 0) return;
      if (first == 0) first = previous;
    }
    last = p;
    last_bulge = bulge;
    ++count;
  }
  if (error_) return;
  if ((flags & 1) && count >= 2) {
    const int m = add_bulge_segment(last, first_vertex, k, previous, last_bulge);
    if (m == 0) return;
    segment(m).closing = 1;
    if (first == 0) first = m;
  }
  if (first) join_earlier(first, before, false);
}

void DxfReader::read_lwpolyline() {
  std::string layer;
  int flags = 0;
  std::vector<DxfPoint> vertices;  // grows with the vertices present, not with group 90
  std::vector<double> bulges;
  const bool complete = read_groups([&](int c) {
    if (c == 8) layer = text_;
    else if (c == 70) flags = static_cast<int>(integer_);
    else if (c == 90) {
      if (!valid_count(integer_)) return;
    } else if (c == 10) {
      // An open path has one segment fewer than vertices, so max_segments + 1 vertices are still
      // accepted.
      if (vertices.size() > static_cast<size_t>(max_segments)) {
        error("DXF Line buffer overflow!");
        return;
      }
      DxfPoint p;
      read_point(p, false);
      vertices.push_back(p);
      // Keeps bulges in step with vertices; a later group 42 overwrites this entry, and a vertex
      // without one stays straight.
      bulges.push_back(0.0);
    } else if (c == 42 && !bulges.empty()) {
      bulges.back() = real_;
    }
  });
  if (!complete) return;
  const int k = layer_index(layer);
  if (error_) return;
  const int n = static_cast<int>(vertices.size());
  if (n < 2) return;
  const int before = static_cast<int>(segments_.size());
  int previous = 0, first = 0;
  for (int j = 0; j + 1 < n; ++j) {
    previous = add_bulge_segment(vertices[j], vertices[j + 1], k, previous, bulges[j]);
    if (previous == 0) return;
    if (first == 0) first = previous;
  }
  if (flags & 1) {
    const int m = add_bulge_segment(vertices[n - 1], vertices[0], k, previous, bulges[n - 1]);
    if (m == 0) return;
    segment(m).closing = 1;
  }
  // With at least two vertices the loop has set first, so no check for 0 is needed.
  join_earlier(first, before, true);
}
