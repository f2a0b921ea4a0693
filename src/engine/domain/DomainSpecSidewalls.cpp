// The records that join a layer's bottom sheet to its top sheet in the 3D domain: matches of
// joints, edges and regions between sheet and layer domains, merged joints and replicated
// edges where surfaces coincide, the fragment chains that cover a layer edge on a sheet, and
// the vertical edges and sidewall faces of a layer.
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/DomainRecords.h"
#include "domain/DomainSpec.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"

namespace {

// Matches joints by position in the sheet plane and builds on those matches to decide which 3D
// joints and edges neighbouring sheets share and which walls close a layer. Layer k lies between
// sheets k and k + 1, so a test on sheet s looks at layer s - 1 and sheet s - 1. The maps
// sheetjointmap and sheetedgemap turn a sheet's own numbers into 3D numbers; the merge and replica
// searches read them for the sheet below, and sidewalls needs them filled for both its sheets.
// Records count from 1, and 0 stands for no match.
bool in_list(const std::vector<std::vector<int32_t>>& rows, int k, int value) {
  if (k < 0 || k >= static_cast<int>(rows.size())) return false;
  for (int32_t v : rows[static_cast<size_t>(k)])
    if (v == value) return true;
  return false;
}

// Unlike the value lists in_list scans, a row here holds one flag per base edge number; a number
// outside the row counts as not merged.
bool merged_edge(const std::vector<std::vector<uint8_t>>& bmerge, int k, int b) {
  if (k < 0 || k >= static_cast<int>(bmerge.size())) return false;
  const auto& row = bmerge[static_cast<size_t>(k)];
  return b >= 0 && b < static_cast<int>(row.size()) && row[static_cast<size_t>(b)] != 0;
}

// The result can be 0 when no region adjoins the edge, so callers check its range before they
// index sheetreg.
int first_region(const Edge& e) {
  if (e.regions.length >= 1 && e.regions[1] > 0) return e.regions[1];
  return e.left_region > 0 ? e.left_region : e.right_region;
}

void add_spaces(NVector& spaces, const std::vector<int32_t>* controls) {
  if (!controls) return;
  for (int32_t n : *controls)
    if (n > 0) spaces.push_unique(n);
}

}  // namespace

void DomainSpec::layer_crossing(int k, const DPoint2& p, const char* what, const char* advice) const {
  cross_layers(k, p, what, advice);
  char text[600];
  int n = snprintf(text, sizeof text, crossing_report, k, k + 1, what ? what : "", p.x, p.y);
  // snprintf returns the length it wanted to write, so n can exceed the buffer; without the test,
  // sizeof text - n would wrap to a huge size. With n = 590, ten bytes remain for the advice and
  // its terminator.
  if (advice && n >= 0 && n < static_cast<int>(sizeof text)) snprintf(text + n, sizeof text - n, "%s\n", advice);
  const bool quiet = !problem || problem->quiet || problem->batch;
  // Crossed surfaces go to Parse_Error in every run, other reports only in a quiet or batch run; a
  // missing problem counts as quiet.
  if (quiet || (what && std::string(what) == are_crossed)) {
    if (k + 1 >= 1 && k + 1 <= sheetlocs.length()) Parse_Error(sheetlocs[k + 1], text);
    Parse_Error(text);
  }
}

// Height plays no part, so joints stacked above each other match. The first joint within fuzz
// wins, which makes list order matter where several lie that close.
int DomainSpec::match_joint(const JointList& list, const Joint& j) const {
  const DPoint3& p = axial ? j.given : j.position;
  for (int n = 1; n <= list.count; ++n) {
    const Joint& c = list[n];
    const DPoint3& q = axial ? c.given : c.position;
    if (std::hypot(q.x - p.x, q.y - p.y) < tolerances.fuzz) return n;
  }
  return 0;
}

// e.start and e.end are numbers in target, so the list's joints are translated there before
// comparing. Direction counts: an edge running from end to start is no match.
int DomainSpec::match_edge(const EdgeList& list, const Edge& e, const JointList& target) const {
  for (int n = 1; n <= list.count; ++n) {
    const Edge& c = list[n];
    if (match_joint(target, (*list.joint_list)[c.start]) == e.start &&
        match_joint(target, (*list.joint_list)[c.end]) == e.end)
      return n;
  }
  return 0;
}

int DomainSpec::match_region(const RegionList& list, const Region& r) {
  for (int n = 1; n <= list.count; ++n)
    if (list[n].base_region == r.base_region) return n;
  return 0;
}

// Looks only at the first edge from start to end in each domain. Their merge numbers, set by
// find_edge_replica, must agree, and 0 never counts as agreement.
bool DomainSpec::same_edge(const Domain& A, int a1, int a2, const Domain& B, int b1, int b2) {
  auto first = [](const Domain& D, int s, int e) -> const Edge* {
    for (int n = 1; n <= D.edges->count; ++n) {
      const Edge& c = (*D.edges)[n];
      if (c.start == s && c.end == e) return &c;
    }
    return nullptr;
  };
  const Edge* a = first(A, a1, a2);
  const Edge* b = first(B, b1, b2);
  return a && b && a->merge > 0 && a->merge == b->merge;
}

// Returns the 3D number of the joint below if a region or edge touching joint j is merged through
// layer s - 1, else 0. For s = 3 it reads row 2 of the merge tables and sheet 2.
int DomainSpec::test_merge_joint(int s, int j) {
  if (!has_merges || s < 2) return 0;
  Domain& Q = sheetdomains[s];
  Joint& J = (*Q.joints)[j];
  bool merged = false;
  for (int k = 1; k <= J.regions.length && !merged; ++k) {
    const int r = J.regions[k];
    if (r >= 1 && r <= Q.regions->count) merged = in_list(layermerge, s - 1, (*Q.regions)[r].base_region);
  }
  for (int k = 1; k <= J.edges.length && !merged; ++k) {
    const int e = std::abs(J.edges[k]);
    if (e < 1 || e > Q.edges->count) continue;
    const LVector& bases = (*Q.edges)[e].base;
    for (int i = 1; i <= bases.length && !merged; ++i) merged = merged_edge(bmerge, s - 1, bases[i]);
  }
  if (!merged) return 0;
  const Domain& below = sheetdomains[s - 1];
  const int c = match_joint(*below.joints, J);
  if (c == 0) return 0;
  // Taking over the whole position, height included, puts the two joints at exactly the same point
  // rather than merely within fuzz.
  J.position = (*below.joints)[c].position;
  return sheetjointmap[static_cast<size_t>(s - 1)][static_cast<size_t>(c)];
}

// Returns the 3D edge that edge e of sheet s can share, or 0 if it needs its own. Both ends must
// already have their 3D joints in sheetjointmap, because candidates below are recognised by those
// numbers.
int DomainSpec::find_edge_replica(int s, int e, Evaluator& evaluator) {
  TRACE_ROUTINE("DomainSpec::find_edge_replica");
  Domain& Q = sheetdomains[s];
  const Domain& P = sheetdomains[s - 1];
  Edge& E = (*Q.edges)[e];
  const auto& jup = sheetjointmap[static_cast<size_t>(s)];
  const auto& jlow = sheetjointmap[static_cast<size_t>(s - 1)];
  const int d1 = jup[static_cast<size_t>(E.start)], d2 = jup[static_cast<size_t>(E.end)];
  const double gridlock = tolerances.gridlock;
  const bool tables = Q.surface_table || P.surface_table;
  // F_low - F_up at the 31 inner samples of E: the layer's thickness there.
  auto sample = [&](const Tree* low, const Tree* up, const char* advice, bool& apart) {
    apart = false;
    bool was_apart = false;
    for (int j = 1; j <= 31; ++j) {
      const DPoint3 p = E.point_at_length(j * E.length / 32);
      evaluator.place_point({p.x, p.y, 0});
      const double fl = low ? evaluator.eval(low) : 0;
      evaluator.place_point({p.x, p.y, 0});
      const double fu = up ? evaluator.eval(up) : 0;
      // Surface functions hold the negated height (see sheet_height), hence low minus up. With
      // F_low = -1 and F_up = -3 the heights are 1 and 3, and the thickness is 2.
      const double diff = fl - fu;
      if (diff < -gridlock) layer_crossing(s - 1, {p.x, p.y}, are_crossed, advice);
      const bool now_apart = std::fabs(diff) > gridlock;
      if (now_apart) apart = true;
      // The first sample has no predecessor to compare with, so a change between touching and
      // apart is reported from the second on; sheets with surface tables are exempt.
      if (j >= 2 && now_apart != was_apart && !tables) layer_crossing(s - 1, {p.x, p.y}, mid_segment, advice);
      was_apart = now_apart;
    }
  };
  for (int g = 1; g <= P.edges->count; ++g) {
    const Edge& G = (*P.edges)[g];
    if (!G.alive() || jlow[static_cast<size_t>(G.start)] != d1 || jlow[static_cast<size_t>(G.end)] != d2) continue;
    int result = sheetedgemap[static_cast<size_t>(s - 1)][static_cast<size_t>(g)];
    bool merged = false;
    for (int i = 1; i <= G.base.length && !merged; ++i) merged = merged_edge(bmerge, s - 1, G.base[i]);
    for (int r : {E.left_region, E.right_region})
      if (!merged && r >= 1 && r <= Q.regions->count) merged = in_list(layermerge, s - 1, (*Q.regions)[r].base_region);
    // A declared merge settles the matter without sampling the surfaces. The number is also kept
    // in E.merge, where same_edge reads it.
    if (merged) return E.merge = result;
    const int rl = first_region(G), ru = first_region(E);
    const Tree* low = rl >= 1 && rl <= P.sheetreg.length ? P.sheetreg[rl] : nullptr;
    const Tree* up = ru >= 1 && ru <= Q.sheetreg.length ? Q.sheetreg[ru] : nullptr;
    if ((axial && E.type == G.type) || Tree::same_tree(low, up)) return E.merge = result;
    bool apart = false;
    sample(low, up, nullptr, apart);
    // Shared end joints are not enough: if the surfaces part by more than gridlock at even one
    // sample, as two arcs over one chord do, the edges stay separate.
    if (apart) result = 0;
    return E.merge = result;
  }
  // The surface that closes a full revolution lies on the first one: its edges are the first
  // sheet's edges between the same 3D joints.
  if (axial && problem && s == problem->closing_surface) {
    const Domain& B = sheetdomains[1];
    const auto& jfirst = sheetjointmap[1];
    for (int v = 1; v <= B.edges->count; ++v) {
      const Edge& V = (*B.edges)[v];
      if (V.type == E.type && jfirst[static_cast<size_t>(V.start)] == d1 && jfirst[static_cast<size_t>(V.end)] == d2)
        return sheetedgemap[1][static_cast<size_t>(v)];
    }
  }
  // Not one edge: every lower edge between the same base joints must stay below this one.
  const int b1 = (*Q.joints)[E.start].base, b2 = (*Q.joints)[E.end].base;
  for (int t = 1; t <= P.edges->count; ++t) {
    const Edge& T = (*P.edges)[t];
    if (!T.alive()) continue;
    const int t1 = (*P.joints)[T.start].base, t2 = (*P.joints)[T.end].base;
    if (!((t1 == b1 && t2 == b2) || (t1 == b2 && t2 == b1))) continue;
    const int rl = first_region(T), ru = first_region(E);
    const Tree* low = rl >= 1 && rl <= P.sheetreg.length ? P.sheetreg[rl] : nullptr;
    const Tree* up = ru >= 1 && ru <= Q.sheetreg.length ? Q.sheetreg[ru] : nullptr;
    bool apart = false;
    // Called for its crossing reports alone; the apart result is not used, and the function still
    // returns 0.
    sample(low, up, split_advice, apart);
  }
  return 0;
}

// Depth-first search for a chain of candidate edges between two joints. A negative entry is an
// edge walked from end to start: with edge 4 from 7 to 9 and edge 6 from 11 to 9, going from 7 to
// 11 gives 4, -6. On failure the path has its former length again.
bool DomainSpec::wander(LVector& path, int from, int to, const Domain& D, const LVector& candidates) {
  for (int k = 1; k <= candidates.length; ++k) {
    const int c = candidates[k];
    // Using an edge at most once, in either direction, keeps the recursion finite.
    if (path.find(c) > 0 || path.find(-c) > 0) continue;
    const Edge& e = (*D.edges)[c];
    if (e.start == from) {
      path.push(c);
      if (e.end == to || wander(path, e.end, to, D, candidates)) return true;
      path.resize(path.length - 1, -1);
    }
    if (e.end == from) {
      path.push(-c);
      if (e.start == to || wander(path, e.start, to, D, candidates)) return true;
      path.resize(path.length - 1, -1);
    }
  }
  return false;
}

bool DomainSpec::list_fragments(LVector& path, const Domain& D, const Domain& L, int e,
                                const std::vector<uint8_t>* extra) const {
  const Edge& E = (*L.edges)[e];
  LVector candidates;
  for (int c = 1; c <= D.edges->count; ++c) {
    const Edge& edge = (*D.edges)[c];
    const bool marked = extra && static_cast<size_t>(c) < extra->size() && (*extra)[static_cast<size_t>(c)];
    if (!edge.alive() && !marked) continue;
    bool all = true;
    // A fragment must carry every base edge of E; if E has none, each live or marked edge
    // qualifies.
    for (int i = 1; i <= E.base.length && all; ++i) all = edge.base.find(E.base[i]) > 0;
    if (all) candidates.push(c);
  }
  const int j1 = match_joint(*D.joints, (*L.joints)[E.start]);
  const int j2 = match_joint(*D.joints, (*L.joints)[E.end]);
  path.resize(0, -1);
  if (j1 == 0 || j2 == 0) return false;
  return wander(path, j1, j2, D, candidates);
}

void DomainSpec::face_tags(Domain& D3, const LVector& path, const std::vector<int32_t>& map, int f) {
  for (int k = 1; k <= path.length; ++k) {
    Edge& E = (*D3.edges)[map[static_cast<size_t>(std::abs(path[k]))]];
    E.faces.push_unique(f);
    (*D3.joints)[E.start].faces.push_unique(f);
    (*D3.joints)[E.end].faces.push_unique(f);
  }
}

// s is k when the bottom chain failed and k + 1 when the top one did, so the reported location
// belongs to the sheet at fault.
void DomainSpec::sidewall_failure(int k, int s, int e) const {
  char text[300];
  snprintf(text, sizeof text, trace_failure, k, s, e);
  if (ThreadRecord* r = find_thread_record(-1); r && r->log_file) print_domain(r->log_file, text, "");
  // The chain is missing because the surface's domain does not cover the layer's edge: the
  // script's surface statement is where to look.
  if (s >= 1 && s <= sheetlocs.length()) Parse_Error(sheetlocs[s], text);
  Parse_Error(text);
}

// Works in two passes: vertical edges first, since the faces then pick them up by layer joint to
// close their loops.
void DomainSpec::sidewalls(int k, Modifier& m) {
  TRACE_ROUTINE("DomainSpec::sidewalls");
  Domain& D3 = *d3();
  const Domain& D1 = sheetdomains[k];
  const Domain& D2 = sheetdomains[k + 1];
  Domain& L = layerdomains[k];
  auto& jlow = sheetjointmap[static_cast<size_t>(k)];
  auto& jup = sheetjointmap[static_cast<size_t>(k + 1)];
  auto& elow = sheetedgemap[static_cast<size_t>(k)];
  auto& eup = sheetedgemap[static_cast<size_t>(k + 1)];
  auto& vedges = vedge[static_cast<size_t>(k)];
  auto& vfaces = vface[static_cast<size_t>(k)];
  vedges.assign(static_cast<size_t>(L.joints->count) + 1, 0);
  vfaces.assign(static_cast<size_t>(L.edges->count) + 1, 0);

  for (int j = 1; j <= L.joints->count; ++j) {
    const Joint& lj = (*L.joints)[j];
    const int c1 = match_joint(*D1.joints, lj), c2 = match_joint(*D2.joints, lj);
    if (c1 == 0 || c2 == 0) continue;
    const int a = jlow[static_cast<size_t>(c1)], b = jup[static_cast<size_t>(c2)];
    // Both sheets share this 3D joint, so the layer has no height here and the joint's vedges
    // entry stays 0.
    if (a == b) continue;
    const Joint& A = (*D3.joints)[a];
    const Joint& B = (*D3.joints)[b];
    // In the axial case z is an angle that may have wrapped, so the upper joint gets a full turn
    // of credit. From 6.0 to 0.2 is accepted, as 0.2 + 6.28 exceeds 6.0.
    const bool below = axial ? B.given.z + 2 * M_PI < A.given.z : B.position.z < A.position.z;
    if (below) layer_crossing(k, {A.position.x, A.position.y}, are_crossed);
    const int v = std::abs(D3.edges->make_vline_edge(a, b, D3.tolerances, BString(""), problem->metric));
    Edge& V = (*D3.edges)[v];
    V.layer = k;
    (*D3.joints)[a].edges.push_unique(v);
    (*D3.joints)[b].edges.push_unique(v);
    const Joint& top = (*D2.joints)[c2];
    V.add_image(top.image(1));
    V.add_image(top.image(2));
    if (meshspacing > 0) V.spaces.push_unique(meshspacing);
    if (V.length < D3.minfeature) D3.minfeature = V.length;
    vedges[static_cast<size_t>(j)] = v;
  }
  // The first loop saw only the first top joint matching each layer joint; this one adds the
  // periodic images of any others that match it.
  for (int j = 1; j <= D2.joints->count; ++j) {
    const Joint& q = (*D2.joints)[j];
    if (!q.image(1)) continue;
    const int lj = match_joint(*L.joints, q);
    if (lj == 0 || vedges[static_cast<size_t>(lj)] == 0) continue;
    Edge& V = (*D3.edges)[vedges[static_cast<size_t>(lj)]];
    V.add_image(q.image(1));
    V.add_image(q.image(2));
  }

  edgefacemap[static_cast<size_t>(k)].assign(static_cast<size_t>(L.edges->count) + 1, 0);
  BCTable* table = problem->formulas ? &problem->formulas->bcs : nullptr;
  LVector path1, path2;
  for (int e = 1; e <= L.edges->count; ++e) {
    const Edge& E = (*L.edges)[e];
    if (!E.alive()) continue;
    if (!list_fragments(path1, D1, L, e)) sidewall_failure(k, k, e);
    if (!list_fragments(path2, D2, L, e)) sidewall_failure(k, k + 1, e);
    const int u1 = elow[static_cast<size_t>(std::abs(path1[1]))];
    const int u2 = eup[static_cast<size_t>(std::abs(path2[1]))];
    // The first fragments being one 3D edge means the wall has no height: no face is made, and its
    // boundary conditions are combined with those the shared edge already has.
    if (u1 == u2) {
      Edge& U = (*D3.edges)[u1];
      if (table && E.bcset) U.bcset = table->combine_sets(U.bcset, E.bcset);
      continue;
    }
    const int f = D3.faces->add_face(sidewall_face);
    Face& F = (*D3.faces)[f];
    F.curved = (E.flags & edge_curve) ? 1 : 0;
    F.layer = k;
    F.base = E.base.length ? E.base[1] : 0;
    F.pmaster = E.images[0];
    F.bloops.copy(E.bloops);
    F.edge_function(E, m);
    if (E.type != line_edge) F.curved = 1;
    if (axial) {
      // A wall swept by the revolution: the layer edge's curve in (axial position, radius)
      // turned about the axis, so the function reads the radial coordinate.
      const Edge& U1 = (*D3.edges)[u1];
      const Edge& U2 = (*D3.edges)[u2];
      const double turn = tolerances.fuzz;
      // Both ends must be separated by more than fuzz in angle; a wall pinched at either end keeps
      // the function set from its edge.
      if (std::fabs((*D3.joints)[U1.start].given.z - (*D3.joints)[U2.start].given.z) > turn &&
          std::fabs((*D3.joints)[U1.end].given.z - (*D3.joints)[U2.end].given.z) > turn) {
        F.axiface_function(problem->cylinder_axis == 'y' ? 2 : 1, m);
        F.curved = 1;
      }
    }
    if (meshspacing > 0) F.fspaces.push_unique(meshspacing);
    if (k < static_cast<int>(layerspaces.size()))
      add_spaces(F.fspaces, &layerspaces[static_cast<size_t>(k)]);
    for (int i = 1; i <= E.base.length; ++i) {
      const int b = E.base[i];
      if (k < static_cast<int>(layeredgespaces.size()) && b >= 0 &&
          b < static_cast<int>(layeredgespaces[static_cast<size_t>(k)].size()))
        add_spaces(F.fspaces, &layeredgespaces[static_cast<size_t>(k)][static_cast<size_t>(b)]);
    }
    vfaces[static_cast<size_t>(e)] = f;
    F.bcset = E.bcset;
    face_tags(D3, path1, elow, f);
    face_tags(D3, path2, eup, f);
    edgefacemap[static_cast<size_t>(k)][static_cast<size_t>(e)] = f;
    const int vs = vedges[static_cast<size_t>(E.start)], ve = vedges[static_cast<size_t>(E.end)];
    if (vs) (*D3.edges)[vs].faces.push_unique(f);
    if (ve) (*D3.edges)[ve].faces.push_unique(f);
    const int l = D3.loops->new_loop();
    LVector& loop = (*D3.loops)[l].edges;
    // The loop runs along the bottom, up at the edge's end, back along the top and down at its
    // start. A pinched end has no vertical edge and is skipped.
    for (int i = 1; i <= path1.length; ++i) {
      const int n = elow[static_cast<size_t>(std::abs(path1[i]))];
      loop.push(path1[i] < 0 ? -n : n);
    }
    if (ve) loop.push(ve);
    // Walking the top chain backwards reverses both order and signs: fragments mapped to 30, 50
    // enter the loop as -50, -30.
    for (int i = path2.length; i >= 1; --i) {
      const int n = eup[static_cast<size_t>(std::abs(path2[i]))];
      loop.push(path2[i] < 0 ? n : -n);
    }
    if (vs) loop.push(-vs);
    F.loops.push(l);
  }
}
