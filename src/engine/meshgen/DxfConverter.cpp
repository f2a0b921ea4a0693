// The conversion driver and the joining of texts and segments into paths.
#include "meshgen/DxfConverter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/BString.h"
#include "base/OutputFile.h"
#include "problem/FrontEnd.h"
#include "text/BFile.h"

namespace {
// Drives a conversion from reading to script and ties together what was read. Segments are
// numbered from 1, with 0 for none, and form paths through their predecessor and successor
// numbers. Texts are attached before ends are merged, because text_distance measures an arc
// counterclockwise from start to end and merging may swap the two. Merging also settles the
// tolerance that the header prints, and the header finds where the trailer begins.
constexpr double two_pi = 2 * std::numbers::pi;

double distance3(const DxfPoint& a, double x, double y, double z) {
  return std::sqrt((a.x - x) * (a.x - x) + (a.y - y) * (a.y - y) + (a.z - z) * (a.z - z));
}

double distance3(const DxfPoint& a, const DxfPoint& b) { return distance3(a, b.x, b.y, b.z); }

// Adds one turn at most, which is enough for an atan2 result or the difference of two turned
// angles.
double turn(double a) {
  if (a < 0) a += two_pi;
  return a;
}
}  // namespace

// The folder must bring its own separator: "d/", "a" and "pde" give d/a.pde, and the extension
// "_2.pde" gives d/a_2.pde.
void DxfConverter::set_files(const char* name, const char* folder, const char* extension) {
  const std::string base = std::string(folder ? folder : "") + (name ? name : "");
  input_path_ = base + ".dxf";
  const std::string ext = extension ? extension : "";
  output_path_ = base + (ext.find('.') != std::string::npos ? "" : ".") + ext;
}

int DxfConverter::convert() {
  quote_ = '\'';
  if (!open_input(input_path_.c_str())) {
    Dialog::warning(nullptr, "Can't open file", input_path_.c_str());
    return open_failed;
  }
  OutputFile output;
  if (!output.open(output_path_.c_str())) {
    close_input();
    Dialog::warning(nullptr, "Can't Open PDE Output File", output_path_.c_str());
    return write_failed;
  }
  while (!error_) {
    const int c = find_section();
    if (c == 0) break;
    if (c == 2 && text_ == "TABLES") read_tables();
    else if (c == 2 && text_ == "ENTITIES") read_entities();
    else if (c != 2) error("Illegal Group ID");
  }
  close_input();
  attach_texts();
  merge_ends();
  FILE* out = output.stream();
  write_header(out);
  fputs("BOUNDARIES\n", out);
  write_regions(out);
  write_trailer(out);
  if (!output.commit()) {
    Dialog::warning(nullptr, "Can't Open PDE Output File", output.error_text());
    return write_failed;
  }
  return error_;
}

double DxfConverter::text_distance(double x, double y, double z, int n) {
  const DxfSegment& s = segment(n);
  if (s.kind == DxfSegment::line) {
    const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y, dz = s.end.z - s.start.z;
    const double l2 = dx * dx + dy * dy + dz * dz;
    double t = l2 > 0 ? ((x - s.start.x) * dx + (y - s.start.y) * dy + (z - s.start.z) * dz) / l2 : 0.0;
    // For a line from (0,0) to (10,0) and a text at (12,1), t is 1.2 and becomes 1, so the
    // distance is 2.24, to the end point.
    t = std::clamp(t, 0.0, 1.0);
    const DxfPoint q{s.start.x + t * dx, s.start.y + t * dy, s.start.z + t * dz};
    return distance3(q, x, y, z);
  }
  const double cx = s.centre.x, cy = s.centre.y;
  const double ap = turn(std::atan2(y - cy, x - cx));
  const double as = turn(std::atan2(s.start.y - cy, s.start.x - cx));
  const double ae = turn(std::atan2(s.end.y - cy, s.end.x - cx));
  // An arc may cross angle 0: from 350 to 10 degrees the sweep is 20, and a point at 0 has offset
  // 10, inside it.
  const double sweep = turn(ae - as), offset = turn(ap - as);
  if (offset > 0 && offset < sweep) {
    // The offset from the centre in the curve's own axes (the major axis turned by angle).
    const double rot = s.kind == DxfSegment::elliptic ? s.angle * std::numbers::pi / 180.0 : 0.0;
    const double dx = x - cx, dy = y - cy;
    const double t = std::cos(rot) * dx + std::sin(rot) * dy;
    const double u = -std::sin(rot) * dx + std::cos(rot) * dy;
    const double b_len = std::sqrt(t * t + u * u);
    const double a = s.radius, b = s.ratio * s.radius;
    // Measured along the ray from the centre, which is exact for a circle and approximate for an
    // ellipse: a = 2, b = 1 and a point at (4,0) give q = 4 and distance 2. At the centre q is 0
    // and the end points decide.
    const double q = std::sqrt((b * t) * (b * t) + (a * u) * (a * u));
    if (q > 0) return std::fabs((1.0 - a * b / q) * b_len);
  }
  return std::min(distance3(s.start, x, y, z), distance3(s.end, x, y, z));
}

void DxfConverter::attach_texts() {
  const int count = static_cast<int>(segments_.size());
  for (int round = 1; round <= 100; ++round) {
    bool open = false;
    for (DxfText& t : texts_) {
      if (!(t.condition || t.point) || t.segment != 0 || t.layer < 0) continue;
      open = true;
      // The reach grows by one text height a round, so a text of height 2 at distance 5 is
      // attached in round 3. Within a round the lowest segment number in reach wins, not the
      // nearest segment.
      const double reach = round * t.height;
      for (int n = 1; n <= count; ++n) {
        const DxfSegment& s = segment(n);
        if (s.layer != t.layer) continue;
        if (text_distance(t.x, t.y, t.z, n) < reach) {
          t.segment = static_cast<int16_t>(s.group > 0 ? s.group : n);
          break;
        }
      }
    }
    if (!open) break;
  }
}

void DxfConverter::merge_ends() {
  double value = tolerance_;
  Get_Double(nullptr, value, "Input", "Enter a minimum separation for merging points:");
  // With size_ 100 the entry is held between 0.0001 and 1; one that is not finite leaves the
  // tolerance as it was.
  if (std::isfinite(value)) tolerance_ = std::min(std::max(value, size_ * 1e-6), size_ * 0.01);
  const int count = static_cast<int>(segments_.size());
  for (int i = 1; i <= count; ++i) {
    if (segment(i).successor != 0) continue;
    int b = i;
    // Each link gives one segment a predecessor, so a chain takes at most count steps.
    for (int steps = 0; steps < count; ++steps) {
      int linked = 0;
      for (int c = 1; c <= count; ++c) {
        DxfSegment& sc = segment(c);
        const DxfSegment& sb = segment(b);
        if (c == b || sc.layer != sb.layer || sc.predecessor != 0) continue;
        if (distance3(sc.start, sb.end) < tolerance_) {
          linked = c;
        } else if (distance3(sc.end, sb.end) < tolerance_) {
          std::swap(sc.start, sc.end);
          // Running a circular arc backwards reverses its sweep, while an elliptic segment's angle
          // is its rotation and stays.
          if (sc.kind == DxfSegment::circular) sc.angle = -sc.angle;
          linked = c;
        }
        if (linked) {
          segment(b).successor = static_cast<int16_t>(c);
          sc.predecessor = static_cast<int16_t>(b);
          break;
        }
      }
      // A successor here means the chain has closed on itself or met one that already goes on.
      if (!linked || segment(linked).successor != 0) break;
      b = linked;
    }
  }
}
