// The 3D domain of a layered record: sheet by sheet its joints, edges, loops and
// surface faces, the vertical edges, sidewalls and bricks of every layer, then the alive
// flags, BC maps, materials, the z pairing, the periodic transforms and the variable
// activity of the bricks.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/DomainRecords.h"
#include "domain/DomainSpec.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Metric.h"
#include "symbolic/Modifier.h"

// Builds one 3D domain out of stacked plan sheets by renumbering each sheet's pieces into shared
// 3D tables. For every sheet, joints are mapped first, then edges, loops and faces, since each
// step reads the map the one before it filled. Pieces that coincide with those of an earlier sheet
// are reused, which is how neighbouring layers come to share them. From the second sheet on, the
// layer just closed gets its sidewalls and bricks. Flags, boundary conditions and activity follow
// once all sheets are in, because they depend on the finished lists of regions and faces.
void DomainRelease::operator()(DomainRecords* records) const { delete records; }

namespace {

// One slot more than count, because the tables here are numbered from 1. Slot 0 stays unused and a
// 0 entry means not mapped.
std::vector<int32_t> zeros(int count) { return std::vector<int32_t>(static_cast<size_t>(count) + 1, 0); }

// The per-sheet and per-region tables may be shorter than the sheet count or empty; an index
// outside them gives null, which callers take as nothing specified.
const std::vector<int32_t>* row_at(const std::vector<std::vector<int32_t>>& rows, int k) {
  return k >= 0 && k < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(k)] : nullptr;
}
// Both levels are checked, as rows may differ in length: a layer can have a row that stops before
// region c.
const std::vector<int32_t>* entry_at(const std::vector<std::vector<std::vector<int32_t>>>& rows,
                                     int k, int c) {
  if (k < 0 || k >= static_cast<int>(rows.size())) return nullptr;
  const auto& row = rows[static_cast<size_t>(k)];
  return c >= 0 && c < static_cast<int>(row.size()) ? &row[static_cast<size_t>(c)] : nullptr;
}
// Accepts null, so lookups by row_at and entry_at can be passed straight in. Numbers of 0 or less
// are skipped, and a spacing that arrives by several routes is held once.
void add_spaces(NVector& spaces, const std::vector<int32_t>* controls) {
  if (!controls) return;
  for (int32_t n : *controls)
    if (n > 0) spaces.push_unique(n);
}

}  // namespace

// Null until a build has put its records in the problem, so callers must have built first or test
// the result.
Domain* DomainSpec::d3() const {
  return problem && problem->domain3 ? &problem->domain3->domain : nullptr;
}

// True when at least one listed region is an included one. It also reports any number above the
// region count as a parse error at the given place, with what and number naming the owner. Entries
// below 1 count as no region.
bool DomainSpec::test_reglist(const Domain& D3, const LVector& list, const char* what, int number,
                              const TextLoc& where) {
  bool include = false;
  for (int k = 1; k <= list.length; ++k) {
    const int r = list[k];
    if (r > D3.regions->count) {
      char text[300];
      snprintf(text, sizeof text, illegal_region, what, number);
      Parse_Error(where, text);
    }
    if (r >= 1 && (*D3.regions)[r].kind == includereg) include = true;
  }
  return include;
}

// Face entries may carry a sign for orientation, so the number is taken without it. The alive
// flags of the faces must be set before this is called.
bool DomainSpec::any_live_face(const Domain& D, const LVector& list) {
  for (int k = 1; k <= list.length; ++k) {
    const int f = std::abs(list[k]);
    if (f >= 1 && f <= D.faces->count && (*D.faces)[f].alive) return true;
  }
  return false;
}

// Leaves the box reset, with no point added, when the record's own box is inverted on some axis.
void DomainSpec::turned_bounds(Bounds& box) const {
  // The record's box holds (axial position, radius, angle); the cartesian box of that
  // rectangle turned through the angles: its corners at the end angles and its radii at
  // every quarter turn in between.
  if (!problem || !problem->metric) Exec_Error("A revolved 3D domain needs the coordinate metric");
  const Bounds& g = tolerances.bounds;
  box.reset();
  if (g.xmin > g.xmax || g.ymin > g.ymax || g.zmin > g.zmax) return;
  std::vector<double> angles{g.zmin, g.zmax};
  // A turned radius reaches its extreme x or y on the axes, not necessarily at the end angles. For
  // angles 0.5 to 4.0 this adds 1.571 and 3.142; the next quarter turn, 4.712, lies past the end.
  for (double q = std::ceil(g.zmin / (M_PI / 2)) * (M_PI / 2); q < g.zmax; q += M_PI / 2) angles.push_back(q);
  for (double x : {g.xmin, g.xmax})
    for (double y : {g.ymin, g.ymax})
      for (double a : angles) box.include_point(problem->metric->to_cartesian({x, y, a}));
}

// Returns a reference to records held by the problem. A new build replaces them, so no pointer or
// reference into an earlier D3 may be kept across this call.
Domain& DomainSpec::build_3d_domain(Evaluator& evaluator) {
  TRACE_ROUTINE("DomainSpec::build_3d_domain");
  if (!problem) Exec_Error("The 3D domain build needs its problem");
  const int S = sheetdomains.count;
  // 1. A fresh D3 in the problem record, with the layered record's header.
  problem->domain3.reset(new DomainRecords);
  Domain& D3 = problem->domain3->domain;
  D3.problem = problem;
  D3.dimension = 3;
  D3.built_from = this;
  D3.name = name;
  D3.axial = axial;
  D3.selectors = selectors;
  D3.sheetcount = S;
  D3.meshspacing = meshspacing;
  D3.tolerances = tolerances;
  // The turned box must be in place before the update and the fit, since the tolerances and the
  // largest extent are taken from it. An extent of 30 with no NGRID given yields a maxfeature of
  // 30 / 15 = 2.
  if (axial) turned_bounds(D3.tolerances.bounds);
  D3.tolerances.bounds.update();
  D3.tolerances.fit_to_size();
  const double extent = D3.tolerances.bounds.largest;
  const int ngrid = selectors.NGRID > 0 ? selectors.NGRID : 15;
  minfeature = tolerances.shortseg;
  maxfeature = extent / ngrid;
  D3.minfeature = tolerances.shortseg;
  D3.maxfeature = maxfeature;
  D3.aspect = selectors.ASPECT;
  D3.curved = curved;
  D3.zperiodic = zperiodic;
  D3.regionnames = regionnames;
  D3.layernames = layernames;
  D3.sheetnames = sheetnames;
  for (int k = 1; k <= sheetlocs.length(); ++k) D3.sheetlocs.push(sheetlocs[k]);
  {
    NVector none;
    periodic_list::copy_plist(D3.maps, maps, false, none, none, none);
    for (int m = 1; m <= maps.count && m <= D3.maps.count; ++m)
      if (const Periodic* from = map(m)) D3.map(m)->flag = from->flag;
  }
  // D3 gets its own copies of the surface expressions, so the two domains do not share trees.
  for (int k = 1; k <= sheetfuns.length; ++k) D3.sheetfuns.push(Tree::copy_tree(sheetfuns[k]));
  for (auto* t : {&sheetjointmap, &sheetedgemap, &sheetloopmap, &sheetfacemap})
    t->assign(static_cast<size_t>(S) + 1, {});
  // Layers lie between surfaces and run from 1 to S - 1, so S slots are enough: three surfaces
  // need slots 1 and 2 plus the unused slot 0. The maximum keeps slot 0 when there are no
  // surfaces.
  for (auto* t : {&layeregmap, &edgefacemap, &vedge, &vface})
    t->assign(static_cast<size_t>(std::max(S, 1)), {});
  // Null when the problem has no formulas; every boundary condition step below is then skipped.
  BCTable* table = problem->formulas ? &problem->formulas->bcs : nullptr;
  const int nvars = problem->variables.count();
  const DPoint3 jtol{D3.tolerances.jointx, D3.tolerances.jointy, D3.tolerances.jointz};
  Modifier m(problem);
  if (axial && !problem->metric) Exec_Error("A revolved 3D domain needs the coordinate metric");
  const Metric* metric = problem->metric;

  // 2. Surface by surface.
  for (int s = 1; s <= S; ++s) {
    Domain& Q = sheetdomains[s];
    auto& jmap = sheetjointmap[static_cast<size_t>(s)];
    jmap = zeros(Q.joints->count);
    for (int j = 1; j <= Q.joints->count; ++j) {
      Joint& q = (*Q.joints)[j];
      // A revolved sheet holds its joints as (axial position, radius, angle): they are
      // matched and placed in cartesian space, so a surface that closes a full turn finds
      // the joints of the first one.
      DPoint3 at = q.position;
      if (axial) {
        if (q.given.z > Q.zmax) Q.zmax = q.given.z;
        at = metric->to_cartesian(q.position);
      }
      // Three tries in order: a joint already at this place, a merge with the surface below, then
      // a new joint. Surfaces that touch therefore share a joint there.
      int n = D3.joints->find_joint(at, jtol);
      if (n == 0 && s >= 2) n = test_merge_joint(s, j);
      if (n == 0) {
        // The joint is added in the record's own coordinates and turned to cartesian afterwards,
        // so the bounds below take in its cartesian place.
        n = D3.joints->add_joint(q.position, static_cast<char>(axial));
        Joint& J = (*D3.joints)[n];
        J.base = q.base;
        if (axial) J.to_cartesian(*metric);
      }
      jmap[static_cast<size_t>(j)] = n;
      Joint& J = (*D3.joints)[n];
      // A shared joint gathers the flags and sheet numbers of all its surfaces, but its source
      // place is that of the last one.
      J.where = q.where;
      J.flags |= q.flags;
      J.sheets.push_unique(s);
      D3.tolerances.bounds.include_point(J.position);
    }
    D3.tolerances.bounds.update();
    for (int j = 1; j <= Q.joints->count; ++j) {
      const Joint& q = (*Q.joints)[j];
      Joint& J = (*D3.joints)[jmap[static_cast<size_t>(j)]];
      J.add_image(q.image(1));
      J.add_image(q.image(2));
    }

    auto& emap = sheetedgemap[static_cast<size_t>(s)];
    emap = zeros(Q.edges->count);
    for (int e = 1; e <= Q.edges->count; ++e) {
      const Edge& q = (*Q.edges)[e];
      // A nonzero result is an existing 3D edge that this sheet's edge coincides with; it is
      // mapped to instead of copied.
      int n = s >= 2 ? find_edge_replica(s, e, evaluator) : 0;
      if (n == 0) {
        n = D3.edges->copy_edge(q);
        Edge& E = (*D3.edges)[n];
        // Marks the sheet that made the edge; the later pass over the edges uses this to leave
        // reused edges alone.
        E.sheet = s;
        E.start = jmap[static_cast<size_t>(q.start)];
        E.end = jmap[static_cast<size_t>(q.end)];
        E.joints = D3.joints;
        // The copied lists hold the plan's numbers, which mean nothing in D3; they are emptied and
        // refilled with brick and face numbers below.
        E.regions.resize(0, -1);
        E.faces.resize(0, -1);
      }
      emap[static_cast<size_t>(e)] = n;
      Edge& E = (*D3.edges)[n];
      (*D3.joints)[E.start].edges.push_unique(n);
      (*D3.joints)[E.end].edges.push_unique(n);
      for (int k = 1; k <= q.bloops.length; ++k) E.bloops.push_unique(q.bloops[k]);
    }
    for (int e = 1; e <= Q.edges->count; ++e)
      if (const int map1 = (*Q.edges)[e].images[0]) (*D3.edges)[emap[static_cast<size_t>(e)]].add_image(map1);

    auto& lmap = sheetloopmap[static_cast<size_t>(s)];
    lmap = zeros(Q.loops->count);
    for (int l = 1; l <= Q.loops->count; ++l) {
      const int n = D3.loops->copy_loop((*Q.loops)[l]);
      Loop& loop = (*D3.loops)[n];
      for (int i = 1; i <= loop.edges.length; ++i) {
        const int e = loop.edges[i];
        // The sign tells the direction in which the loop runs along the edge and must survive the
        // renumbering: with edge 4 mapped to 11, an entry of -4 becomes -11.
        const int mapped = emap[static_cast<size_t>(std::abs(e))];
        loop.edges[i] = e < 0 ? -mapped : mapped;
      }
      lmap[static_cast<size_t>(l)] = n;
    }

    auto& fmap = sheetfacemap[static_cast<size_t>(s)];
    // Regions that are not included keep 0 here, and the edge pass below skips them.
    fmap = zeros(Q.regions->count);
    const bool closes = axial && s >= 2 && s == problem->closing_surface;
    for (int i = 1; i <= Q.regions->count; ++i) {
      const Region& r = (*Q.regions)[i];
      if (r.kind != includereg) continue;
      const int b = r.base_region;
      if (closes) {
        // The surface that closes a full turn lies on the first one: a face there is the
        // first sheet's face, with the last layer's brick on its other side, not a second
        // face that would leave a false boundary between the two.
        const int i1 = match_region(*sheetdomains[1].regions, r);
        // If no region of the first sheet matches, or the match has no face, f1 is 0 and the code
        // falls through to make an ordinary face.
        const int f1 = i1 >= 1 && i1 < static_cast<int>(sheetfacemap[1].size()) ? sheetfacemap[1][static_cast<size_t>(i1)] : 0;
        if (f1 > 0) {
          fmap[static_cast<size_t>(i)] = f1;
          Face& F = (*D3.faces)[f1];
          // The reused face already has what the first surface gave it. Added here are the
          // spacings of this surface and of the last layer, s - 1, followed by this surface's
          // boundary conditions.
          add_spaces(F.fspaces, row_at(sheetspaces, s));
          add_spaces(F.fspaces, entry_at(layerregspaces, s - 1, b));
          add_spaces(F.fspaces, entry_at(sheetregspaces, s, b));
          if (table && s < static_cast<int>(sheetbc.size()) && sheetbc[static_cast<size_t>(s)])
            F.bcset = table->combine_sets(F.bcset, sheetbc[static_cast<size_t>(s)]);
          if (const auto* row = row_at(sheetregbc, s); table && row && b >= 0 && b < static_cast<int>(row->size()) && (*row)[static_cast<size_t>(b)])
            F.bcset = table->combine_sets(F.bcset, (*row)[static_cast<size_t>(b)]);
          continue;
        }
      }
      const int f = D3.faces->add_face(surface_face);
      Face& F = (*D3.faces)[f];
      fmap[static_cast<size_t>(i)] = f;
      // Three different numberings: the region within the sheet, the region of the base plan, and
      // the surface number, which is what layer holds for a surface face.
      F.sheet_region = i;
      F.base = b;
      F.layer = s;
      add_spaces(F.fspaces, row_at(sheetspaces, s));
      if (b >= 0 && b < static_cast<int>(regspaces.size())) add_spaces(F.fspaces, &regspaces[static_cast<size_t>(b)]);
      // A face borders the layer below and the layer above, where they exist. With three surfaces,
      // surface 2 takes from layers 1 and 2, surface 1 from layer 1 only and surface 3 from layer
      // 2 only.
      if (s > 1) add_spaces(F.fspaces, entry_at(layerregspaces, s - 1, b));
      if (s < S) add_spaces(F.fspaces, entry_at(layerregspaces, s, b));
      add_spaces(F.fspaces, entry_at(sheetregspaces, s, b));
      if (i <= Q.sheetreg.length && Q.sheetreg[i]) F.function = Tree::copy_tree(Q.sheetreg[i]);
      if (i <= Q.gradsheet.length && Q.gradsheet[i]) F.gradient = Tree::copy_tree(Q.gradsheet[i]);
      // A tilted plane such as z = 0.5 * x has a constant gradient and is not curved; a gradient
      // that varies makes the face curved.
      F.curved = F.gradient && F.gradient->rhsclass != Constex ? 1 : 0;
      if (table) {
        if (s < static_cast<int>(sheetbc.size()) && sheetbc[static_cast<size_t>(s)])
          F.bcset = table->combine_sets(F.bcset, sheetbc[static_cast<size_t>(s)]);
        if (const auto* row = row_at(sheetregbc, s); row && b >= 0 && b < static_cast<int>(row->size()) && (*row)[static_cast<size_t>(b)])
          F.bcset = table->combine_sets(F.bcset, (*row)[static_cast<size_t>(b)]);
      }
      for (int k = 1; k <= r.loops.length; ++k) F.loops.push(lmap[static_cast<size_t>(r.loops[k])]);
      problem->tick();
    }

    // A second pass over the edges, since their faces could not be named until fmap was complete.
    for (int e = 1; e <= Q.edges->count; ++e) {
      const Edge& q = (*Q.edges)[e];
      const int n = emap[static_cast<size_t>(e)];
      Edge& E = (*D3.edges)[n];
      // A reused edge keeps the ends given by the sheet that made it.
      if (E.sheet == s) {
        E.start = jmap[static_cast<size_t>(q.start)];
        E.end = jmap[static_cast<size_t>(q.end)];
      }
      if (E.type != line_edge) E.flags |= edge_curve;
      for (int r : {q.left_region, q.right_region}) {
        if (r < 1 || r >= static_cast<int>(fmap.size()) || fmap[static_cast<size_t>(r)] == 0) continue;
        const int f = fmap[static_cast<size_t>(r)];
        E.faces.push_unique(f);
        (*D3.joints)[E.start].faces.push_unique(f);
        (*D3.joints)[E.end].faces.push_unique(f);
        // An edge that is straight in plan still bends in space when it lies on a curved face.
        if ((*D3.faces)[f].curved) E.flags |= edge_curve;
      }
    }

    // Layer s - 1 lies between surfaces s - 1 and s, so it can be closed only now that both have
    // their joints, edges and faces. Sidewalls come before the bricks they bound.
    if (s >= 2) {
      sidewalls(s - 1, m);
      find_bricks(s - 1);
    }
    // Goes over all edges so far, not just this sheet's, because a new layer also adds bricks to
    // faces of the surface beneath it. The unique pushes make the repeated visits harmless.
    for (int e = 1; e <= D3.edges->count; ++e) {
      Edge& E = (*D3.edges)[e];
      for (int k = 1; k <= E.faces.length; ++k) {
        const Face& F = (*D3.faces)[std::abs(E.faces[k])];
        for (int r : F.regions) {
          if (r <= 0) continue;
          E.regions.push_unique(r);
          (*D3.joints)[E.start].regions.push_unique(r);
          (*D3.joints)[E.end].regions.push_unique(r);
        }
      }
    }
    problem->tick();
  }

  // 3. Fixed 3D points that no surface took: isolated joints of their own.
  for (int j = 1; j <= joints->count; ++j) {
    const Joint& base = (*joints)[j];
    if (!(base.flags & joint_fixpoint3)) continue;
    // A nonzero entry means that a surface already holds this point, so a second joint is not
    // made.
    if (j < static_cast<int>(fixpoint3_sheet.size()) && fixpoint3_sheet[static_cast<size_t>(j)] != 0) continue;
    const int n = D3.joints->add_joint(base.position, 0);
    Joint& J = (*D3.joints)[n];
    J.flags |= joint_fixpoint3;
    J.base = j;
    J.where = base.where;
  }

  // 4. An edge's regions are those both its joints border.
  for (int e = 1; e <= D3.edges->count; ++e) {
    Edge& E = (*D3.edges)[e];
    Joint& a = (*D3.joints)[E.start];
    Joint& b = (*D3.joints)[E.end];
    // The edge's own regions are first given to both joints, so the intersection cannot lose them.
    // If the joints border 1, 2, 3 and 2, 3, 4, the edge is left with 2 and 3.
    for (int k = 1; k <= E.regions.length; ++k) {
      a.regions.push_unique(E.regions[k]);
      b.regions.push_unique(E.regions[k]);
    }
    E.regions.intersect(a.regions, b.regions);
  }

  // 5.-7. Alive flags.
  for (int j = 1; j <= D3.joints->count; ++j) {
    Joint& J = (*D3.joints)[j];
    // A fixed 3D point may border no region at all, so its flag alone keeps it alive and its
    // region list is not tested.
    J.alive = (J.flags & joint_fixpoint3) || test_reglist(D3, J.regions, "Joint", j, J.where) ? 1 : 0;
  }
  for (int f = 1; f <= D3.faces->count; ++f) {
    Face& F = (*D3.faces)[f];
    auto include = [&](int r) { return r >= 1 && r <= D3.regions->count && (*D3.regions)[r].kind == includereg; };
    // One included side is enough: a face between a brick and the outside is alive, one between
    // two excluded bricks is not.
    F.alive = include(F.regions[0]) || include(F.regions[1]) ? 1 : 0;
  }
  for (int e = 1; e <= D3.edges->count; ++e) {
    Edge& E = (*D3.edges)[e];
    // Runs backwards because removing an entry shifts the later ones down.
    for (int k = E.regions.length; k >= 1; --k)
      if (E.regions[k] <= 0 || E.regions[k] > D3.regions->count) E.regions.remove_at(k);
    if (!E.alive()) continue;
    // A vertical edge rising from a fixed point of the plan stands inside its region with no
    // face on it; it stays alive so that its nodes are meshed.
    const bool fixed = ((*D3.joints)[E.start].flags & (joint_fixpoint | joint_fixpoint3)) != 0;
    if (!fixed && !any_live_face(D3, E.faces)) E.flags &= ~static_cast<uint32_t>(edge_alive);
  }

  // 8.-10. BC maps, materials, pairings and transforms.
  if (table) {
    D3.edge_bcs(*table, nvars);
    D3.joint_bcs(*table, nvars);
  }
  D3.sort_materials(problem->formulas ? &problem->formulas->params : nullptr);
  // The z pairing is set up before the transforms are computed, and the z translation is applied
  // after them; keep this order.
  if (zperiodic > 0) domain_zperiodicity(D3);
  D3.get_periodic_transforms(3, &evaluator);
  if (zperiodic > 0) apply_ztranslation(D3);
  D3.periodic_faces();
  if (table) D3.map_jumps3(*table, nvars);

  // 11. Variable activity: 1, then 0 for inactive, then 2 for explicit. With RECONNECT in the
  // script each brick takes the five passes of its base region in its layer, keyed by the
  // brick's own number (the run reads them by the regions of the 3D domain).
  SelectorSettings& selectors = problem->settings;
  // Filled only when adjustments are given. The local selectors beside it is the problem's
  // settings and hides the member of the same name used earlier.
  std::map<int, std::array<uint8_t, 6>> brick_passes;
  for (int j = 1; j <= D3.regions->count; ++j) {
    Region& R = (*D3.regions)[j];
    const int k = R.layer, b = R.base_region;
    R.varactive.resize(nvars, -1);
    for (int v = 1; v <= nvars; ++v) R.varactive[v] = 1;
    // A missing list changes nothing, and variable numbers outside 1 to nvars are ignored.
    auto set = [&](const std::vector<int32_t>* list, uint8_t value) {
      if (!list) return;
      for (int32_t v : *list)
        if (v >= 1 && v <= nvars) R.varactive[v] = value;
    };
    if (b >= 0 && b < static_cast<int>(reginactive.size())) set(&reginactive[static_cast<size_t>(b)], 0);
    set(entry_at(layerreginactive, k, b), 0);
    // Set after the inactive lists, so a variable named in both ends as 2, explicit.
    if (b >= 0 && b < static_cast<int>(regexplicit.size())) set(&regexplicit[static_cast<size_t>(b)], 2);
    set(entry_at(layerregexplicit, k, b), 2);
    if (selectors.adjustments_given) {
      std::array<uint8_t, 6> passes{};
      for (int pass = 1; pass <= 5; ++pass) {
        const Rows<uint8_t>& rows = *reconnect_table(pass);
        const bool held = k >= 0 && k < static_cast<int>(rows.size()) && b >= 0 &&
                          b < static_cast<int>(rows[static_cast<size_t>(k)].size());
        // Where the table has no entry for this layer and region, the brick takes the general
        // setting for that pass. Slot 0 of passes stays unused, since passes count from 1.
        passes[static_cast<size_t>(pass)] = held ? rows[static_cast<size_t>(k)][static_cast<size_t>(b)] : selectors.adjust[static_cast<size_t>(pass)];
      }
      brick_passes[j] = passes;
    }
  }
  // Replaces the whole map, so no entry under an earlier numbering remains beside the brick
  // numbers.
  if (selectors.adjustments_given) selectors.region_adjust = brick_passes;
  D3.fill_varactive();

  // 12. A live vertical edge takes the spacing of every region and face on it.
  for (int k = 1; k < static_cast<int>(vedge.size()); ++k)
    for (int32_t v : vedge[static_cast<size_t>(k)]) {
      // Entries of 0 or less name no vertical edge. This step relies on the region lists and alive
      // flags settled above.
      if (v <= 0) continue;
      Edge& E = (*D3.edges)[v];
      if (!E.alive()) continue;
      for (int i = 1; i <= E.regions.length; ++i) {
        const NVector& sp = (*D3.regions)[E.regions[i]].spaces;
        for (int n = 1; n <= sp.length; ++n) E.spaces.push_unique(sp[n]);
      }
      for (int i = 1; i <= E.faces.length; ++i) {
        const NVector& sp = (*D3.faces)[std::abs(E.faces[i])].fspaces;
        for (int n = 1; n <= sp.length; ++n) E.spaces.push_unique(sp[n]);
      }
    }

  // From here the problem works on the 3D domain, and its region count is the number of bricks,
  // not of plan regions.
  problem->domain = &D3;
  problem->region_count = D3.regions->count;
  return D3;
}
