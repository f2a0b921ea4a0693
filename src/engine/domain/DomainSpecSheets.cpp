// The sheet and layer domains of a layered domain: a sheet domain per surface with every base
// region's surface function, a layer domain per layer, and which base regions, loops, edges
// and joints each of them takes over.
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Modifier.h"

namespace {

bool listed(const std::vector<int32_t>& list, int value) {
  for (int32_t v : list)
    if (v == value) return true;
  return false;
}

// Bit k of a region's layermap or sheetmap row.
bool has_bit(const std::vector<std::vector<uint8_t>>& map, int region, int k) {
  if (region < 1 || region >= static_cast<int>(map.size())) return false;
  const auto& row = map[static_cast<size_t>(region)];
  return k >= 1 && k < static_cast<int>(row.size()) && row[static_cast<size_t>(k)] != 0;
}

}  // namespace

void DomainSpec::sheet_funs(Modifier& m) {
  TRACE_ROUTINE("DomainSpec::sheet_funs");
  sheetdomains.release();
  layerdomains.release();
  const int S = sheetnames.length();
  const int R = regions ? regions->count : 0;
  fixpoint3_sheet.assign(static_cast<size_t>(joints ? joints->count : 0) + 1, 0);
  // The region boxes and bands the 3D fixed points are located with.
  if (regions && loops && edges) bound_regions();
  // [region]: the surface whose function the region takes on the current sheet (a region
  // merged in the layer below keeps the function of the sheet below).
  std::vector<int> source(static_cast<size_t>(R) + 1, 0);
  for (int b = 1; b <= S; ++b) {
    Domain& D = sheetdomains[sheetdomains.add_domain(problem)];
    if (b >= 2) layerdomains.add_domain(problem);
    D.dimension = 2;
    D.sheetreg.resize(R);
    D.gradsheet.resize(R);
    D.curvsheet.resize(R);
    D.tablesurface.resize(R, -1);
    D.tablesurface.name = "tablesurface";
    for (int i = 1; i <= R; ++i) D.tablesurface[i] = 0;
    D.surfacedomain = b;
    D.sheetfun = Tree::copy_tree(b <= sheetfuns.length ? sheetfuns[b] : nullptr);
    D.sheetname = sheetnames[b];
    if (b < S && b <= layernames.length()) D.layername = layernames[b];
    if (b <= sheetlocs.length()) D.sheetloc = sheetlocs[b];
    D.axial = axial;
    D.tolerances = tolerances;
    check_surface_parameters(D.sheetfun, D.sheetloc);
    int with_table = 0;
    for (int i = 1; i <= R; ++i) {
      const bool merged = b >= 2 && b - 1 < static_cast<int>(layermerge.size()) &&
                          listed(layermerge[static_cast<size_t>(b - 1)], i);
      if (!merged) source[static_cast<size_t>(i)] = b;
      const int from = source[static_cast<size_t>(i)];
      if (from < 1 || from > sheetfuns.length || !sheetfuns[from]) continue;
      const int found = D.sheet_region(m, sheetfuns[from], i, true);
      if (found & 1) curved = 1;
      if (found & 2) ++with_table;
    }
    if (R > 0 && with_table == R && problem) D.regular = problem->settings.REGULAR_MESH;
  }
}

void DomainSpec::select_edge(Domain& target, int edge) const {
  const Edge& e = (*edges)[edge];
  target.edgeselect.push_unique(edge);
  target.jointselect.push_unique(e.start);
  target.jointselect.push_unique(e.end);
}

void DomainSpec::domain_inclusions(int s, Evaluator& evaluator) {
  TRACE_ROUTINE("DomainSpec::domain_inclusions");
  Domain& sheet = sheetdomains[s];
  Domain* layer = s >= 2 ? &layerdomains[s - 1] : nullptr;
  for (Domain* d : {&sheet, layer}) {
    if (!d) continue;
    d->dimension = 2;
    d->jointselect.resize(0, -1);
    d->edgeselect.resize(0, -1);
    d->loopselect.resize(0, -1);
  }
  // Region i copied into d, with its loops, their edges and the edges' joints selected.
  auto include = [&](Domain& d, int i, bool move_trees) {
    const Region& base = (*regions)[i];
    const int c = d.regions->copy_region(base);
    (*d.regions)[c].base_region = i;
    if (move_trees && c != i) {
      for (treeVECTOR* v : {&d.sheetreg, &d.gradsheet, &d.curvsheet}) {
        if (i > v->length) continue;
        Tree* t = (*v)[i];
        (*v)[i] = nullptr;
        v->set(c, t);
      }
      if (i <= d.tablesurface.length) {
        d.tablesurface[c] = d.tablesurface[i];
        d.tablesurface[i] = 0;
      }
    }
    for (int k = 1; k <= base.loops.length; ++k) {
      const int l = base.loops[k];
      d.loopselect.push_unique(l);
      const Loop& loop = (*loops)[l];
      for (int n = 1; n <= loop.edges.length; ++n) select_edge(d, std::abs(loop.edges[n]));
    }
  };
  const int R = regions->count;
  for (int i = 1; i <= R; ++i) {
    const bool below = s >= 2 && has_bit(layermap, i, s - 1);
    const bool above = has_bit(layermap, i, s);
    const bool onsheet = has_bit(sheetmap, i, s);
    if (below || above || onsheet) include(sheet, i, true);
    if (below) include(*layer, i, false);
  }
  if (static_cast<int>(fixpoint3_sheet.size()) < joints->count + 1)
    fixpoint3_sheet.resize(static_cast<size_t>(joints->count) + 1, 0);
  for (int j = 1; j <= joints->count; ++j) {
    const Joint& joint = (*joints)[j];
    if (joint.flags & joint_fixpoint) {
      sheet.jointselect.push_unique(j);
      if (layer) layer->jointselect.push_unique(j);
    }
    if (!(joint.flags & joint_fixpoint3) || fixpoint3_sheet[static_cast<size_t>(j)] != 0) continue;
    // A 3D point belongs to the lowest surface it lies on; the base joint keeps its flag and
    // the choice stays here, so a rebuild places it again.
    const DPoint3& p = joint.position;
    const int r = find_region(p.x, p.y);
    if (r == 0) continue;
    for (int c = 1; c <= sheet.regions->count; ++c) {
      if ((*sheet.regions)[c].base_region != r) continue;
      if (c > sheet.sheetreg.length || !sheet.sheetreg[c]) break;
      evaluator.place_point({p.x, p.y, 0});
      const double F = evaluator.eval(sheet.sheetreg[c]);
      if (std::fabs(F + p.z) < tolerances.fuzz) {
        sheet.jointselect.push_unique(j);
        fixpoint3_sheet[static_cast<size_t>(j)] = s;
      }
      break;
    }
  }
}

int DomainSpec::mix_domains(int s) const {
  TRACE_ROUTINE("DomainSpec::mix_domains");
  if (s < 1 || s + 1 > sheetdomains.count) return 0;
  const Domain& lower = sheetdomains[s];
  const Domain& upper = sheetdomains[s + 1];
  int shared = 0;
  for (int j = 1; j <= joints->count; ++j)
    if (lower.jointselect.find(j) > 0 && upper.jointselect.find(j) > 0) ++shared;
  return shared;
}
