// Plot bases: construction, the qualifier reset of a new plot statement, the list that owns
// them, invalidation of their plot meshes and the ZOOM window.
#include "plot/PlotBase.h"

#include <algorithm>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "expr/Tree.h"
#include "plot/PlotMesh.h"
#include "plot/SlotArray.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

PlotBaseList::PlotBaseList() { owner = static_cast<int16_t>(current_thread_index(-1)); }

PlotBaseList::~PlotBaseList() { PlotBase::release(*this); }

void PlotListRelease::operator()(PlotBaseList* list) const { delete list; }

PlotBase::PlotBase(PDEData* problem, int number) : pdelink(problem), pbasenum(number) {
  TRACE_ROUTINE("PlotBase::PlotBase");
  threadindex = static_cast<int16_t>(current_thread_index(-1));
  work_matrix.Create(4, 4, 0);
  work_vector1.create(4, 4);
  work_vector2.create(4, 4);
  work_list.create(4, 4);
}

PlotBase::~PlotBase() {
  delete pmesh;
  pmesh = nullptr;
  for (Tree** tree : {&cutplanetree, &xtree, &ytree, &gonxtree, &gonytree, &gonztree, &fromtree,
                      &totree})
    Free_Tree(tree);
  // Vectors, sets, the matrix and the texts release themselves.
}

void PlotBase::pbinit(int npoints, int split, const TextLoc& where) {
  TRACE_ROUTINE("PlotBase::pbinit");
  npointx = npoints;
  npointy = npointz = 0;
  npoint_name = nullptr;
  npoint_where = where;
  onloop = onsurface = 0;
  axistag = 0;
  pvalid = oncutplane = zoomed = fromto = byregion = 0;
  fullgrid = 1;
  splittable = static_cast<uint8_t>(split);
  zxtree = zytree = zztree = zdxtree = zdytree = zdztree = nullptr;
  // These four are owned: a base set up again frees what it held.
  for (Tree** tree : {&fromtree, &totree, &xtree, &ytree}) Free_Tree(tree);
  OnRegion.release();
  OnLayer.release();
  std::fill(ccorners, ccorners + 5, 0);
  std::fill(pcorners, pcorners + 5, 0);
  plotwhere = where;
  zoombox.clear();
}

PlotBase* PlotBase::push(PlotBaseList& list, PDEData* problem) {
  TRACE_ROUTINE("PlotBase::push");
  if (list.count >= list.limit) resize(list, list.count, list.limit + 32);
  auto* base = new PlotBase(problem, list.count + 1);
  list.items[++list.count] = base;
  return base;
}

void PlotBase::resize(PlotBaseList& list, int count, int limit) {
  TRACE_ROUTINE("PlotBase::resize");
  resize_slots(list.items, list.count, list.limit, count, limit);
}

namespace {
// The eight trees a base owns.
Tree** owned_trees(PlotBase& b, int k) {
  Tree** trees[8] = {&b.cutplanetree, &b.xtree,     &b.ytree,    &b.gonxtree,
                     &b.gonytree,     &b.gonztree,  &b.fromtree, &b.totree};
  return trees[k];
}

// Clears every owned tree of `base` that `keeper` also holds, so that destroying `base`
// leaves the keeper's trees alive.
void drop_shared_trees(PlotBase& base, PlotBase& keeper) {
  for (int i = 0; i < 8; ++i) {
    Tree** mine = owned_trees(base, i);
    if (!*mine) continue;
    for (int j = 0; j < 8; ++j)
      if (*owned_trees(keeper, j) == *mine) {
        *mine = nullptr;
        break;
      }
  }
}
}  // namespace

void PlotBase::release(PlotBaseList& list) {
  TRACE_ROUTINE("PlotBase::release");
  for (int i = 1; i <= list.count; ++i) {
    PlotBase* base = list.items[i];
    if (!base) continue;
    // A tree object two bases hold (shared coordinate arrays) is freed with the last of them.
    for (int j = i + 1; j <= list.count; ++j)
      if (list.items[j]) drop_shared_trees(*base, *list.items[j]);
    delete base;
    list.items[i] = nullptr;
  }
  delete[] list.items;
  list.items = nullptr;
  list.count = list.limit = 0;
}

PlotBase* PlotBase::assign_plotbase(PlotBaseList& list) {
  TRACE_ROUTINE("PlotBase::assign_plotbase");
  if (list.count < 1) return nullptr;
  PlotBase* newest = list.items[list.count];
  for (int i = 1; i < list.count; ++i) {
    PlotBase* earlier = list.items[i];
    if (!earlier || !newest->same_domain(*earlier)) continue;
    drop_shared_trees(*newest, *earlier);
    delete newest;
    list.items[list.count] = nullptr;
    list.count -= 1;
    return earlier;
  }
  return newest;
}

void PlotBase::invalidate_plotmeshes(PlotBaseList& list) {
  for (int i = 1; i <= list.count; ++i)
    if (list.items[i]) list.items[i]->pvalid = 0;
}

void PlotBase::invalidate_ongrids(PlotBaseList& list) {
  for (int i = 1; i <= list.count; ++i) {
    PlotBase* base = list.items[i];
    if (base && (base->gonxtree || base->gonytree || base->gonztree)) base->pvalid = 0;
  }
}

void PlotBase::get_zoombox(Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::get_zoombox");
  if (!zoomed || zoomfit) return;
  const int d = pdelink ? pdelink->dimension : 2;
  auto value = [eval](const Tree* tree) { return tree ? eval->eval(tree) : 0.0; };
  zoombox.xmin = value(zxtree);
  zoombox.xmax = zoombox.xmin + value(zdxtree);
  if (d > 1 && zytree) {
    zoombox.ymin = value(zytree);
    zoombox.ymax = zoombox.ymin + value(zdytree);
  }
  if (d > 2) {
    if (zztree) {
      zoombox.zmin = value(zztree);
      zoombox.zmax = zoombox.zmin + value(zdztree);
    }
    return;
  }
  // Without a domain there is nothing to compare the window with.
  if (!pdelink || !pdelink->domain) return;
  const Bounds& b = pdelink->domain->tolerances.bounds;
  if (zoombox.xmin > b.xmax || b.xmin > zoombox.xmax) Parse_Error(zoomwhere, "Empty ZOOM Box(X)");
  if (d == 2 && (zoombox.ymin > b.ymax || b.ymin > zoombox.ymax))
    Parse_Error(zoomwhere, "Empty ZOOM Box(Y)");
}
