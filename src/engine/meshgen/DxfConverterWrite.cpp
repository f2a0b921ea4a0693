// Writing of the starter script: the leading layer-0 texts, the merge distance, one REGION
// per layer with its paths and texts, and the trailer from the first TIME, MONITORS, PLOTS or
// HISTORIES text on.
#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "base/BString.h"
#include "meshgen/DxfConverter.h"

namespace {
bool plain(const DxfText& t) { return !t.condition && !t.point; }
}  // namespace

std::string DxfConverter::number(double x) const {
  BString s;
  format_significant(s, 8, true, false, x);
  return s.c_str();
}

void DxfConverter::write_header(FILE* out) {
  const int count = static_cast<int>(texts_.size());
  first_trailer_ = count;
  for (int i = 0; i < count; ++i) {
    const DxfText& t = texts_[static_cast<size_t>(i)];
    if (!plain(t) || t.layer != 0) continue;
    const char* w = t.text.c_str();
    if (!strcasecmp(w, "TIME") || !strcasecmp(w, "MONITORS") || !strcasecmp(w, "PLOTS") ||
        !strcasecmp(w, "HISTORIES")) {
      first_trailer_ = i;
      break;
    }
    fprintf(out, "%s\n", w);
  }
  fprintf(out, "SELECT MERGEDIST=%g\n", tolerance_);
}

int DxfConverter::chain_start(int n) {
  const int count = static_cast<int>(segments_.size());
  int first = n;
  for (int steps = 0; steps < count; ++steps) {
    const int p = segment(first).predecessor;
    if (p == 0) return first;
    if (p == n) return n;  // a closed chain starts where the walk began
    first = p;
  }
  return n;  // a loop that does not hold n: start at n itself
}

void DxfConverter::write_segment(FILE* out, int n) {
  DxfSegment& s = segment(n);
  s.written = 1;
  const DxfText* after = nullptr;
  for (const DxfText& t : texts_) {
    if (t.segment != n) continue;
    if (t.condition) {
      fprintf(out, "    %s\n", t.text.c_str());
    } else if (t.point) {
      const double ds = (t.x - s.start.x) * (t.x - s.start.x) + (t.y - s.start.y) * (t.y - s.start.y);
      const double de = (t.x - s.end.x) * (t.x - s.end.x) + (t.y - s.end.y) * (t.y - s.end.y);
      if (ds < de) fprintf(out, "    %s\n", t.text.c_str());
      else after = &t;
    }
  }
  switch (s.kind) {
    case DxfSegment::line:
      if (s.closing) fputs("    line to close\n", out);
      else fprintf(out, "    line to (%s,%s)\n", number(s.end.x).c_str(), number(s.end.y).c_str());
      break;
    case DxfSegment::circular:
      fprintf(out, "    arc(center=%s,%s) ", number(s.centre.x).c_str(), number(s.centre.y).c_str());
      if (s.angle == 0) fprintf(out, "to (%s,%s)\n", number(s.end.x).c_str(), number(s.end.y).c_str());
      else fprintf(out, "angle=%s\n", number(s.angle).c_str());
      break;
    default:
      fprintf(out, "    arc(center=%s,%s", number(s.centre.x).c_str(), number(s.centre.y).c_str());
      if (s.angle != 0) fprintf(out, " rotate=%s", number(s.angle).c_str());
      fprintf(out, ") to (%s,%s)\n", number(s.end.x).c_str(), number(s.end.y).c_str());
      break;
  }
  if (after) fprintf(out, "    %s\n", after->text.c_str());
}

bool DxfConverter::layer_holds_anything(int k) const {
  for (const DxfSegment& s : segments_)
    if (s.layer == k) return true;
  for (const DxfText& t : texts_)
    if (plain(t) && t.layer == k) return true;
  return false;
}

void DxfConverter::write_regions(FILE* out) {
  const int count = static_cast<int>(segments_.size());
  int region = 0;
  // Layer 0 is in every drawing, listed in a LAYER table or not (tools that write no
  // tables draw on it), so its region is written whenever it holds segments.
  const int layers = std::max(layer_count(), 1);
  for (int k = 0; k < layers; ++k) {
    if (k == 0 && layer0_segments_ == 0) continue;
    // A listed layer holding nothing (drawing tools list layers such as "Defpoints" in
    // every file) would be a region enclosing no area, which the mesher rejects.
    if (k > 0 && !layer_holds_anything(k)) continue;
    fprintf(out, "  REGION %d %c%s%c\n", ++region, quote_, region_name(k).c_str(), quote_);
    if (k > 0)
      for (const DxfText& t : texts_)
        if (plain(t) && t.layer == k) fprintf(out, "    %s\n", t.text.c_str());
    for (int i = 1; i <= count; ++i) {
      if (segment(i).layer != k || segment(i).written) continue;
      const int first = chain_start(i);
      fprintf(out, "    start(%s,%s)\n", number(segment(first).start.x).c_str(),
              number(segment(first).start.y).c_str());
      int n = first;
      for (int steps = 0; steps < count && n != 0; ++steps) {
        if (segment(n).written) break;
        write_segment(out, n);
        n = segment(n).successor;
        if (n == first) break;
      }
    }
  }
}

void DxfConverter::write_trailer(FILE* out) {
  const int count = static_cast<int>(texts_.size());
  for (int i = first_trailer_; i < count; ++i) {
    const DxfText& t = texts_[static_cast<size_t>(i)];
    if (plain(t) && t.layer == 0) fprintf(out, "%s\n", t.text.c_str());
  }
  fputs("END\n", out);
}
