// Point location in a 2D domain (ray crossings against the loops of each region), region
// boxes, joint region lists, name and tag lookups and the region labels of messages.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "vector/BVector.h"

int Domain::test_region(const DPoint3& p, int region) const {
  if (!regions || !loops || !edges || region < 1 || region > regions->count) return -1;
  const Region& r = (*regions)[region];
  if (!(r.box[0] <= p.x && p.x <= r.box[3] && r.box[1] <= p.y && p.y <= r.box[4])) return -1;
  if (r.loops.length == 0) return -1;
  BVector marks;
  marks.resize(joints ? joints->count : 0, -1);
  int crossings = 0;
  for (int i = 1; i <= r.loops.length; ++i) {
    const Loop& loop = (*loops)[std::abs(r.loops[i])];
    for (int j = 1; j <= marks.length; ++j) marks[j] = 0;
    for (int k = 1; k <= loop.edges.length; ++k) {
      const int n = std::abs(loop.edges[k]);
      // A line whose y range lies above or below p can neither cross the ray nor hold p.
      // The compact ranges spare the reads of the edge and its joints: point location on
      // large loops is bound by memory traffic, not arithmetic.
      if (line_yranges.size() == static_cast<size_t>(edges->count) + 1) {
        const DPoint2& y = line_yranges[static_cast<size_t>(n)];
        if (y.x <= y.y && (p.y < y.x || p.y > y.y)) continue;
      }
      const int c = (*edges)[n].ray_cross(p, marks);
      if (c == 0) return 0;
      if (c > 0) ++crossings;
    }
  }
  return crossings % 2 == 1 ? 1 : -1;
}

int Domain::exclude_point(const DPoint3& p) const {
  for (int i = 1; i <= excluded.length; ++i) {
    const int t = test_region(p, excluded[i]);
    if (t >= 0) return t;
  }
  return -1;
}

int Domain::find_region(const DPoint3& p) const {
  if (!regions) return 0;
  if (excluded.length > 0 && exclude_point(p) == 1) return 0;
  for (int r = regions->count; r >= 1; --r) {
    if ((*regions)[r].kind != includereg) continue;
    if (test_region(p, r) >= 0) return r;
  }
  return 0;
}

int Domain::find_region(const DPoint3& p, double dx, double dy) const {
  const double shifts[5][2] = {{0, 0}, {dx, 0}, {0, dy}, {-dx, 0}, {0, -dy}};
  for (const auto& s : shifts) {
    const int r = find_region(DPoint3{p.x + s[0], p.y + s[1], p.z});
    if (r != 0) return r;
  }
  return 0;
}

void Domain::bound_regions() {
  if (!regions || !loops || !edges) return;
  // The line edges' y ranges for test_region, taken with the region boxes it also relies on.
  line_yranges.assign(static_cast<size_t>(edges->count) + 1, DPoint2{1, 0});
  for (int n = 1; n <= edges->count; ++n) {
    const Edge& e = (*edges)[n];
    if (e.type == line_edge) line_yranges[static_cast<size_t>(n)] = DPoint2{e.box[1], e.box[4]};
  }
  for (int n = 1; n <= regions->count; ++n) {
    Region& r = (*regions)[n];
    double b[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (int i = 1; i <= r.loops.length; ++i) {
      const Loop& loop = (*loops)[std::abs(r.loops[i])];
      for (int k = 1; k <= loop.edges.length; ++k) {
        const Edge& e = (*edges)[std::abs(loop.edges[k])];
        for (int a = 0; a < 3; ++a) {
          b[a] = std::min(b[a], e.box[a]);
          b[a + 3] = std::max(b[a + 3], e.box[a + 3]);
        }
      }
    }
    if (b[0] <= b[3]) {
      for (int a = 0; a < 3; ++a) {
        const double w = 0.001 * (b[a + 3] - b[a]);
        b[a] -= w;
        b[a + 3] += w;
      }
    }
    for (int a = 0; a < 6; ++a) r.box[a] = b[a];
  }
}

void Domain::find_reglist() {
  if (!joints || !edges) return;
  for (int j = 1; j <= joints->count; ++j) {
    Joint& joint = (*joints)[j];
    auto add = [&](int r) {
      if (r != 0 && joint.regions.find(r) == 0) joint.regions.push(r);
    };
    for (int i = 1; i <= joint.edges.length; ++i) {
      const int e = std::abs(joint.edges[i]);
      if (e < 1 || e > edges->count) continue;
      const LVector& list = (*edges)[e].regions;
      for (int k = 1; k <= list.length; ++k) add(list[k]);
    }
    if (joint.flags & joint_fixpoint) add(find_region(joint.position));
  }
}

namespace {
int find_name(const BStringVector& names, const BString& name) {
  for (int i = 1; i <= names.length(); ++i)
    if (names[i].length() > 0 && names[i].compare_nocase(name) == 0) return i;
  return 0;
}
}  // namespace

int Domain::find_region_name(const BString& n) const { return find_name(regionnames, n); }
int Domain::find_layer_name(const BString& n) const { return find_name(layernames, n); }
int Domain::find_sheet_name(const BString& n) const { return find_name(sheetnames, n); }

int Domain::find_region_tag(const RegionList* list, int tag) const {
  if (!list) list = regions;
  if (!list) return 0;
  for (int r = 1; r <= list->count; ++r)
    if ((*list)[r].tag == tag) return r;
  for (int r = 1; r <= list->count; ++r)
    if ((*list)[r].base_region == tag) return r;
  if (tag >= 1 && tag <= list->count && (*list)[tag].kind == includereg) return tag;
  return 0;
}

void Domain::region_label(BString& out, int region, int layer) const {
  char layer_part[120] = "", region_part[120] = "";
  if (dimension == 3) {
    const bool named = layer >= 1 && layer <= layernames.length() && layernames[layer].length() > 0;
    if (named)
      snprintf(layer_part, sizeof layer_part, "Layer %d('%s')", layer, layernames[layer].c_str());
    else
      snprintf(layer_part, sizeof layer_part, "Layer %d  ", layer);
  }
  int number = region;
  const Region* r = regions && region >= 1 && region <= regions->count ? &(*regions)[region] : nullptr;
  if (r) number = r->tag > 0 ? r->tag : r->base_region > 0 ? r->base_region : region;
  if (r && r->name.length() > 0)
    snprintf(region_part, sizeof region_part, "Region %d('%s')", number, r->name.c_str());
  else
    snprintf(region_part, sizeof region_part, "Region %d", number);
  char text[250];
  snprintf(text, sizeof text, "%s %s", layer_part, region_part);
  out.assign_text(text);
}

void Domain::region_label(BString& out, int region) const {
  const int layer = regions && region >= 1 && region <= regions->count ? (*regions)[region].layer : 0;
  region_label(out, region, layer);
}
