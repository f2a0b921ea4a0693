// The sharing rule of plot bases: two plot statements use one base (and one plot mesh) when
// every qualifier that shapes the plot domain agrees.
#include "expr/Tree.h"
#include "plot/PlotBase.h"

namespace {
// The same members, in any order, with the same count.
bool same_members(const NVector& a, const NVector& b) {
  if (a.length != b.length) return false;
  for (int i = 1; i <= a.length; ++i) {
    bool found_in_b = false, found_in_a = false;
    for (int j = 1; j <= b.length && !found_in_b; ++j) found_in_b = a[i] == b[j];
    for (int j = 1; j <= a.length && !found_in_a; ++j) found_in_a = b[i] == a[j];
    if (!found_in_b || !found_in_a) return false;
  }
  return true;
}

// Structurally equal trees; two missing trees are equal, one missing is not.
bool same(const Tree* a, const Tree* b) {
  if (!a || !b) return a == b;
  return Tree::same_tree(a, b);
}
}  // namespace

bool PlotBase::same_domain(const PlotBase& o) const {
  if (npointx != o.npointx || npointy != o.npointy || npointz != o.npointz || onloop != o.onloop)
    return false;
  if (!same_members(OnRegion, o.OnRegion) || !same_members(OnLayer, o.OnLayer)) return false;
  if (onsurface != o.onsurface || arraygrid != o.arraygrid || matrixgrid != o.matrixgrid)
    return false;
  // Coordinate arrays are shared only as the very same tree objects.
  if (arraygrid && (!o.xtree || o.xtree != xtree)) return false;
  if (matrixgrid && (!xtree || !ytree || o.xtree != xtree || o.ytree != ytree)) return false;
  if (splittable != o.splittable || gridplot != o.gridplot) return false;
  if (zoomed != o.zoomed || zoomfit != o.zoomfit) return false;
  if (zoomed && !(same(zxtree, o.zxtree) && same(zytree, o.zytree) && same(zztree, o.zztree) &&
                  same(zdxtree, o.zdxtree) && same(zdytree, o.zdytree) && same(zdztree, o.zdztree)))
    return false;
  if (framed != o.framed) return false;
  const DRect3 &f = framebox, &g = o.framebox;
  if (framed && !(f.xmin == g.xmin && f.ymin == g.ymin && f.zmin == g.zmin && f.xmax == g.xmax &&
                  f.ymax == g.ymax && f.zmax == g.zmax))
    return false;
  if (vectors != o.vectors || fromto != o.fromto) return false;
  if (fromto && !(same(fromtree, o.fromtree) && same(totree, o.totree))) return false;
  if (oncutplane != o.oncutplane) return false;
  if (oncutplane && !same(cutplanetree, o.cutplanetree)) return false;
  if (byregion != o.byregion) return false;
  return same(gonxtree, o.gonxtree) && same(gonytree, o.gonytree) && same(gonztree, o.gonztree);
}
