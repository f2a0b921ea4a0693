// Point location in a 2D domain (ray crossings against the loops of each region), region
// boxes, joint region lists, name and tag lookups and the region labels of messages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "vector/BVector.h"

namespace {

// The joint marks of the ray tests, kept per thread and cleared joint by joint after each
// loop, so that a point's location costs its band's edges and not a pass over every joint.
struct RayMarks {
  // Entries outside a running test are zero: ready zeroes the vector when it grows, and reset
  // clears what the last loop touched. A test that returned without the final reset would leave
  // stale marks for the thread's next point.
  BVector marks;
  std::vector<int> used;
  // Grows to the largest joint count seen on this thread and does not shrink, so domains of
  // different sizes can share it.
  BVector& ready(int joints) {
    if (marks.length < joints) {
      marks.resize(joints, -1);
      for (int j = 1; j <= marks.length; ++j) marks[j] = 0;
    }
    return marks;
  }
  void touched(const Edge& e) { used.push_back(e.start), used.push_back(e.end); }
  void reset() {
    for (int j : used)
      if (j >= 1 && j <= marks.length) marks[j] = 0;
    used.clear();
  }
};

}  // namespace

// Returns 1 inside, 0 on an edge and -1 outside, and also -1 for a bad region number or missing
// tables. The boxes must be current, since a point outside the region's box is rejected before any
// edge is looked at.
int Domain::test_region(const DPoint3& p, int region) const {
  if (!regions || !loops || !edges || region < 1 || region > regions->count) return -1;
  const Region& r = (*regions)[region];
  // Written as a negated conjunction so that a NaN coordinate is rejected too. The z entries, 2
  // and 5, are not compared.
  if (!(r.box[0] <= p.x && p.x <= r.box[3] && r.box[1] <= p.y && p.y <= r.box[4])) return -1;
  if (r.loops.length == 0) return -1;
  thread_local RayMarks scratch;
  BVector& marks = scratch.ready(joints ? joints->count : 0);
  int crossings = 0, loop = 0;
  // One edge of loop l: 0 when p lies on it, else whether the ray crosses it.
  auto cross = [&](int l, int n) {
    // Marks belong to one loop, so a change of loop number clears them. The edges of a loop must
    // therefore arrive together; interleaved loops would lose marks halfway.
    if (l != loop) scratch.reset(), loop = l;
    const Edge& e = (*edges)[n];
    scratch.touched(e);
    return e.ray_cross(p, marks);
  };
  int result = 0;
  // The bands supply just the edges listed for p.y; when they do not match the present counts, the
  // full walk over the loops gives the crossings instead.
  if (ray_bands.current(regions->count, edges->count)) {
    int count = 0;
    const RegionBands::Entry* band = ray_bands.band(region, p.y, count);
    for (int k = 0; k < count && result == 0; ++k) {
      const int c = cross(band[k].loop, band[k].edge);
      if (c == 0) result = 1;
      if (c > 0) ++crossings;
    }
  } else {
    for (int i = 1; i <= r.loops.length && result == 0; ++i) {
      const Loop& l = (*loops)[std::abs(r.loops[i])];
      for (int k = 1; k <= l.edges.length && result == 0; ++k) {
        const int c = cross(i, std::abs(l.edges[k]));
        if (c == 0) result = 1;
        if (c > 0) ++crossings;
      }
    }
  }
  scratch.reset();
  if (result == 1) return 0;
  // Odd parity means inside. In a square with a square hole, a ray from within the hole crosses
  // the outer loop once and the hole once, 2 in total, so the point is outside.
  return crossings % 2 == 1 ? 1 : -1;
}

// The first excluded region that holds p, inside (1) or on its boundary (0), decides; later ones
// are not consulted.
int Domain::exclude_point(const DPoint3& p) const {
  for (int i = 1; i <= excluded.length; ++i) {
    const int t = test_region(p, excluded[i]);
    if (t >= 0) return t;
  }
  return -1;
}

int Domain::find_region(const DPoint3& p) const {
  if (!regions) return 0;
  // Strictly inside is required here, so a point on an excluded region's boundary can still be
  // found below.
  if (excluded.length > 0 && exclude_point(p) == 1) return 0;
  // Counting down lets the later region win an overlap: a point in both 1 and 3 gives 3.
  for (int r = regions->count; r >= 1; --r) {
    if ((*regions)[r].kind != includereg) continue;
    if (test_region(p, r) >= 0) return r;
  }
  return 0;
}

// Tries p itself first, then +dx, +dy, -dx and -dy, so a point slightly outside the domain can
// still take the region beside it. The order settles which region wins.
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
  for (int n = 1; n <= regions->count; ++n) {
    Region& r = (*regions)[n];
    // Starts inverted. A region without edges keeps it, skips the widening below and is then
    // rejected by the box test of test_region.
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
        // Each side moves out by a thousandth of the extent: 0 to 10 becomes -0.01 to 10.01. A
        // flat extent gets no margin.
        const double w = 0.001 * (b[a + 3] - b[a]);
        b[a] -= w;
        b[a + 3] += w;
      }
    }
    for (int a = 0; a < 6; ++a) r.box[a] = b[a];
  }
  ray_bands.build(*this);
}

void Domain::find_reglist() {
  if (!joints || !edges) return;
  for (int j = 1; j <= joints->count; ++j) {
    Joint& joint = (*joints)[j];
    // Skips 0, which stands for no region, and numbers already listed, so running this again adds
    // no duplicates. Earlier entries are not removed.
    auto add = [&](int r) {
      if (r != 0 && joint.regions.find(r) == 0) joint.regions.push(r);
    };
    for (int i = 1; i <= joint.edges.length; ++i) {
      const int e = std::abs(joint.edges[i]);
      if (e < 1 || e > edges->count) continue;
      const LVector& list = (*edges)[e].regions;
      for (int k = 1; k <= list.length; ++k) add(list[k]);
    }
    // A fixed point may stand inside a region with no edge at it, so its region comes from its
    // position.
    if (joint.flags & joint_fixpoint) add(find_region(joint.position));
  }
}

namespace {
// The first match wins, ignoring case. Blank entries are skipped, so an empty name finds nothing
// and gives 0.
int find_name(const BStringVector& names, const BString& name) {
  for (int i = 1; i <= names.length(); ++i)
    if (names[i].length() > 0 && names[i].compare_nocase(name) == 0) return i;
  return 0;
}
}  // namespace

int Domain::find_region_name(const BString& n) const { return find_name(regionnames, n); }
int Domain::find_layer_name(const BString& n) const { return find_name(layernames, n); }
int Domain::find_sheet_name(const BString& n) const { return find_name(sheetnames, n); }

// An explicit tag beats a base region, which beats the plain number: tag 3 finds region 5 if that
// is tagged 3, even though region 3 exists.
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
  // With tag 7, base region 2 and number 4 the label shows 7; without a tag 2, and without either
  // 4.
  if (r) number = r->tag > 0 ? r->tag : r->base_region > 0 ? r->base_region : region;
  if (r && r->name.length() > 0)
    snprintf(region_part, sizeof region_part, "Region %d('%s')", number, r->name.c_str());
  else
    snprintf(region_part, sizeof region_part, "Region %d", number);
  // Holds both parts at their longest: 119 + 1 + 119 characters and the terminator make 240.
  char text[250];
  snprintf(text, sizeof text, "%s %s", layer_part, region_part);
  out.assign_text(text);
}

void Domain::region_label(BString& out, int region) const {
  const int layer = regions && region >= 1 && region <= regions->count ? (*regions)[region].layer : 0;
  region_label(out, region, layer);
}
