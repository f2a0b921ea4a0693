#include "meshgen/NodeMerge.h"

#include <algorithm>

#include "geometry/DPoint3Vector.h"

NodeMerge::NodeMerge(const DRect3& box, double tolerance) : tolerance_(tolerance) {
  // Boxes no smaller than the tolerance, so that a partner always lies in a neighbouring box.
  const double extent = std::max({box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin});
  grid_.setup(box, 1, std::max(2 * tolerance, extent / BoxGrid::max_boxes));
}

int NodeMerge::find(const DPoint3& p, const DPoint3Vector& pos) {
  grid_.gather(p, true);
  int best = 0;
  for (int b = 1; b <= grid_.gathered.length; ++b) {
    const LVector& list = *grid_.gathered[b];
    for (int i = 1; i <= list.length; ++i) {
      const int n = list[i];
      if (n >= 1 && n <= pos.length && DPoint::distance(pos[n], p) < tolerance_ && (best == 0 || n < best)) best = n;
    }
  }
  return best;
}
