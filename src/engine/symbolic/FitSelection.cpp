// The item selections: the lookups read the item's selector names in order, each taking the
// first unconsumed name it accepts; the four routines turn the numbers into the item's region,
// face, boundary and half-weight sets. A name that no lookup consumed is refused, so that a
// misspelt name can never widen an integral to the whole domain, and an empty selection is
// refused naming the operator.
#include "symbolic/FitSelection.h"

#include <cstdio>
#include <cstdlib>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

using namespace treeop;

namespace {

// These counts give 0 for a missing domain or list, so loops running from 1 to the count simply do
// nothing.
int compartment_count(const Domain* d) { return d && d->regions ? d->regions->count : 0; }
int edge_count(const Domain* d) { return d && d->edges ? d->edges->count : 0; }
int face_count(const Domain* d) { return d && d->faces ? d->faces->count : 0; }

// Scans the unconsumed, non-empty names; accept gives a number (>= 0) for a name it takes.
template <class Accept>
int lookup(FitItem& item, Accept accept) {
  // Growing keeps the flags already set, so a name taken by an earlier lookup of the same
  // selection stays taken.
  if (item.consumed.size() < item.selectors.size()) item.consumed.resize(item.selectors.size(), 0);
  for (size_t i = 0; i < item.selectors.size(); ++i) {
    if (item.consumed[i] || item.selectors[i].length() == 0) continue;
    const int n = accept(item.selectors[i]);
    // A negative answer leaves the name for a later lookup. An answer of 0 consumes the name, yet
    // the caller sees the same result as when no name matched.
    if (n < 0) continue;
    item.consumed[i] = 1;
    return n;
  }
  return 0;
}

void start(FitItem& item, BitVector& set, int length) {
  // Clearing after the resize drops members left by an earlier selection of the same item.
  set.resize(length, length);
  set.clear();
  (void)item;
}

// A message with the operator's display name, raised at the item's expression (its source
// position when it has none).
[[noreturn]] void raise_named(const FitItem& item, const char* format) {
  // The format needs one string placeholder for the operator's name; text beyond 255 characters is
  // cut off.
  char text[256];
  std::snprintf(text, sizeof text, format, tree_op(item.op).TrapName);
  if (item.tree) Parse_Error(item.tree, text);
  Parse_Error(item.location, text);
}

[[noreturn]] void raise_at_item(const FitItem& item, const char* text) { Parse_Error(item.location, text); }

// Must run after the last lookup of a selection. Two region names show the effect: the region
// lookup takes the first, and the second, still unflagged, is refused here.
void refuse_unconsumed(const FitItem& item) {
  for (size_t i = 0; i < item.selectors.size(); ++i) {
    if (item.selectors[i].length() == 0 || (i < item.consumed.size() && item.consumed[i])) continue;
    char text[256];
    std::snprintf(text, sizeof text, FitSelection::undefined_text, item.selectors[i].c_str());
    raise_at_item(item, text);
  }
}

const Region* compartment(const Domain* d, int c) {
  // Numbers outside 1 to the count give null, so a face side of 0 can be passed without a check.
  // The pointer refers into the domain's own list.
  return c >= 1 && c <= compartment_count(d) ? &(*d->regions)[c] : nullptr;
}
// A compartment that does not exist is not void, so a negative answer alone does not prove that
// one is there; usable tests both.
bool is_void(const Domain* d, int c) {
  const Region* r = compartment(d, c);
  return r && r->kind == voidreg;
}
bool usable(const Domain* d, int c) { return compartment(d, c) && !is_void(d, c); }

// The loop's edges (unsigned), or every domain edge when loop is 0.
LVector edges_of(const Domain* d, int loop) {
  LVector out;
  if (loop > 0 && d->loops && loop <= d->loops->count) {
    const LVector& e = (*d->loops)[loop].edges;
    // Loop entries carry a sign, while callers index the domain's edges with the result or compare
    // it with a face's base: an entry of -7 gives edge 7.
    for (int i = 1; i <= e.length; ++i)
      if (e[i] != 0) out.push(std::abs(e[i]));
    return out;
  }
  for (int e = 1; e <= edge_count(d); ++e) out.push(e);
  return out;
}

bool edge_borders(const Edge& e, int r) {
  // Touching r on either side or through the edge's region list is enough.
  if (e.left_region == r || e.right_region == r) return true;
  for (int i = 1; i <= e.regions.length; ++i)
    if (e.regions[i] == r) return true;
  return false;
}

// The edges of a path into the boundary set, with their regions and half-weight marks.
void take_edges(FitItem& item, const Domain* d, const LVector& edges, int r) {
  for (int i = 1; i <= edges.length; ++i) {
    const int n = edges[i];
    if (n < 1 || n > edge_count(d)) continue;
    const Edge& e = (*d->edges)[n];
    // With a region given, r enters the region set even for an edge that does not border it; only
    // bordering edges enter the boundary set. For edges 4 and 5 with r = 2, where only 5 touches
    // region 2, the sets become {2} and {5}. No half-weight marks are made in this case.
    if (r > 0) {
      item.region_set.set(r);
      if (edge_borders(e, r)) item.boundary_set.set(n);
      continue;
    }
    item.boundary_set.set(n);
    // With no region given, the left region is preferred and the right one serves only when the
    // left is 0: left 3 and right 1 selects 3, left 0 and right 1 selects 1.
    const int s = e.left_region;
    if (s != 0) {
      if (s > 0) item.region_set.set(s);
      // The same region on both sides, such as left 2 and right 2, marks the edge for half weight.
      if (e.right_region == s) item.half_weight_set.set(n);
    } else if (e.right_region > 0) {
      item.region_set.set(e.right_region);
    }
  }
}

bool has_op(const Tree* t, int op) {
  if (!t) return false;
  if (t->op == op) return true;
  for (int k = 1; k <= t->nleaf; ++k)
    if (has_op(t->child(k), op)) return true;
  return false;
}

// The empty sets of a selection over edges (regions, edges and half-weight edges) and no
// selector consumed yet.
void start_edge_sets(FitItem& item, const Domain* d) {
  // Call this before the first lookup, since it discards all consumed flags. The face set is left
  // untouched.
  const int edges = edge_count(d);
  start(item, item.region_set, compartment_count(d));
  start(item, item.boundary_set, edges);
  start(item, item.half_weight_set, edges);
  item.consumed.assign(item.selectors.size(), 0);
}

}  // namespace

// ---- Lookups.

int FitSelection::region_lookup(FitItem& item, const PDEData& p) {
  const Domain* d = p.domain;
  return lookup(item, [&](const BString& name) {
    // ALL is consumed and gives 0, which means no restriction, so the final check for leftover
    // names does not refuse it.
    if (name.compare_nocase_text("ALL") == 0) return 0;
    const int r = d ? d->find_region_name(name) : 0;
    const Region* reg = compartment(d, r);
    // A region of another kind is declined here, which leaves a feature's name for feature_lookup.
    return reg && reg->kind == includereg ? r : -1;
  });
}

int FitSelection::layer_lookup(FitItem& item, const PDEData& p) {
  const Domain* d = p.domain;
  return lookup(item, [&](const BString& name) {
    const int l = d ? d->find_layer_name(name) : 0;
    return l >= 1 ? l : -1;
  });
}

int FitSelection::surface_lookup(FitItem& item, const PDEData& p) {
  const Domain* d = p.domain;
  return lookup(item, [&](const BString& name) {
    const int s = d ? d->find_sheet_name(name) : 0;
    return s >= 1 ? s : -1;
  });
}

int FitSelection::path_lookup(FitItem& item, const PDEData& p) {
  const Domain* d = p.domain;
  return lookup(item, [&](const BString& name) {
    const int l = d && d->loops ? d->loops->find_loop_name(name) : 0;
    return l >= 1 ? l : -1;
  });
}

int FitSelection::feature_lookup(FitItem& item, const PDEData& p) {
  const Domain* d = p.domain;
  return lookup(item, [&](const BString& name) {
    const int r = d ? d->find_region_name(name) : 0;
    const Region* reg = compartment(d, r);
    if (!reg || reg->kind != featurereg || reg->loops.length < 1) return -1;
    // The result is a loop number, like that of path_lookup, so callers can use either one as the
    // path.
    const int loop = std::abs(reg->loops[1]);
    return loop >= 1 ? loop : -1;
  });
}

int FitSelection::upper_lower_lookup(FitItem& item) {
  // LOWER travels as 2 because lookup reads a negative answer as a refusal; it becomes -1 only
  // afterwards. The result is 1 for UPPER, -1 for LOWER and 0 when neither is named.
  const int n = lookup(item, [](const BString& name) {
    if (name.compare_nocase_text("UPPER") == 0) return 1;
    if (name.compare_nocase_text("LOWER") == 0) return 2;
    return -1;
  });
  return n == 2 ? -1 : n;
}

// ---- Selections.

void FitSelection::select(FitItem& item, const PDEData& p) {
  // Without a domain (an analysis on its own) there is nothing to choose from.
  if (!p.domain || compartment_count(p.domain) < 1) return;
  switch (item.op) {
    case volint: case resolfun: case globalmin: case globalmax: region_selection(item, p); return;
    case surfint:
      if (p.dimension == 3) face_selection(item, p);
      else if (p.dimension == 2) boundary_selection(item, p);
      else region_selection(item, p);
      return;
    case bdryint: case Edgedistop:
      if (p.dimension == 3) path_selection(item, p);
      else if (p.dimension == 2) boundary_selection(item, p);
      else region_selection(item, p);
      return;
    case bxposop: case byposop: case bzposop:
      if (p.dimension == 3) face_selection(item, p);
      else if (p.dimension == 2) boundary_selection(item, p);
      // In one dimension these operators leave the item's sets as they were.
      return;
    default: return;
  }
}

void FitSelection::region_selection(FitItem& item, const PDEData& p) {
  const Domain* d = p.domain;
  const int compartments = compartment_count(d);
  if (compartments < 1) return;
  start(item, item.region_set, compartments);
  item.consumed.assign(item.selectors.size(), 0);
  // A region number held by the item takes precedence and skips the name lookup, so an additional
  // region name stays unconsumed and is refused below.
  int b = item.kind == 'R' ? item.selector_number : 0;
  if (b == 0) b = region_lookup(item, p);
  int layer = 0;
  // Layers are looked up only in three dimensions; elsewhere the layer stays 0 and does not
  // restrict the choice.
  if (p.dimension == 3) {
    layer = item.kind == 'L' ? item.selector_number : 0;
    if (layer == 0) layer = layer_lookup(item, p);
  }
  for (int c = 1; c <= compartments; ++c) {
    const Region& r = (*d->regions)[c];
    // In three dimensions b names a base region, which may have a compartment in several layers: b
    // = 2 with layer 0 takes them all, with layer 3 only the one in that layer. Otherwise b is the
    // compartment itself.
    const bool region = p.dimension == 3 ? b == 0 || r.base_region == b : b == 0 || c == b;
    if (region && (layer == 0 || r.layer == layer)) item.region_set.set(c);
  }
  // Leftover names are refused before the emptiness test, so a misspelt name is reported as such.
  refuse_unconsumed(item);
  if (item.region_set.count() == 0) raise_named(item, no_regions_text);
}

void FitSelection::face_selection(FitItem& item, const PDEData& p) {
  const Domain* d = p.domain;
  const int compartments = compartment_count(d), faces = face_count(d);
  start(item, item.region_set, compartments);
  start(item, item.face_set, faces);
  item.consumed.assign(item.selectors.size(), 0);
  int c = 0, b = 0;
  // The order of lookups decides who gets a name that fits several kinds: surface first, then
  // region, layer, path and side.
  if (item.kind == 'S' && item.selector_number != 0) {
    c = item.selector_number;
    b = region_lookup(item, p);
  } else {
    c = surface_lookup(item, p);
    b = item.kind == 'R' && item.selector_number != 0 ? item.selector_number : region_lookup(item, p);
  }
  const int L = item.kind == 'L' && item.selector_number != 0 ? item.selector_number : layer_lookup(item, p);
  const int P = path_lookup(item, p);
  const int u = upper_lower_lookup(item);
  const LVector path = P > 0 ? edges_of(d, P) : LVector();
  auto on_path = [&](int edge) {
    for (int i = 1; i <= path.length; ++i)
      if (path[i] == edge) return true;
    return false;
  };
  for (int f = 1; f <= faces; ++f) {
    const Face& face = (*d->faces)[f];
    if (!face.alive) continue;
    const int below = face.regions[0], above = face.regions[1];
    // The compartment from whose side the face is evaluated; 0 means none, and the face then adds
    // no region.
    int evaluator = 0;
    if (c > 0) {
      if (face.kind != surface_face || face.layer != c || (b != 0 && face.base != b)) continue;
      if (L > 0) {
        // Layer L lies between surfaces L and L + 1. For L = 2, surface 2 is evaluated from above
        // and surface 3 from below; surface 5 gets no compartment.
        evaluator = face.layer == L ? above : face.layer == L + 1 ? below : 0;
      } else if (compartment(d, below) && !is_void(d, below)) {
        // Above is the default when both sides are usable, so UPPER changes nothing here and only
        // LOWER picks the side below.
        evaluator = usable(d, above) && u != -1 ? above : below;
      } else if (compartment(d, below)) {
        evaluator = usable(d, above) ? above : below;
      } else {
        evaluator = compartment(d, above) ? above : 0;
      }
    } else if (P == 0) {
      if (b != 0 || L != 0) {
        auto matches = [&](int k) {
          const Region* r = compartment(d, k);
          return r && (b == 0 || r->base_region == b) && (L == 0 || r->layer == L);
        };
        // Keeps the outer faces of the matched compartments. If b = 3 fills layers 1 and 2, the
        // face between them matches on both sides and is skipped; with L = 2 as well, it is kept
        // and evaluated from layer 2.
        if (matches(below) == matches(above)) continue;
        evaluator = matches(below) ? below : above;
      } else {
        const bool open_below = !usable(d, below), open_above = !usable(d, above);
        // With no selector, only faces with exactly one usable side remain; a void counts as
        // outside.
        if (open_below == open_above) continue;
        evaluator = open_below ? above : below;
      }
    } else {
      // For a sidewall the base is compared with the path's edge numbers, whereas for a surface
      // face it is compared with a base region.
      if (face.kind != sidewall_face || !on_path(face.base) || (L != 0 && face.layer != L)) continue;
      auto qualifies = [&](int k) {
        const Region* r = compartment(d, k);
        return r && (b != 0 ? r->base_region == b : !is_void(d, k));
      };
      // When both sides qualify, the higher compartment number wins, whichever side it is on: 4
      // and 7 give 7.
      if (qualifies(above) && qualifies(below)) evaluator = above > below ? above : below;
      else if (qualifies(above)) evaluator = above;
      else if (qualifies(below)) evaluator = below;
    }
    item.face_set.set(f);
    if (evaluator > 0) item.region_set.set(evaluator);
  }
  refuse_unconsumed(item);
  // Faces are added even without an evaluating compartment, so a filled face set does not imply a
  // filled region set and both are tested.
  if (item.face_set.count() == 0) raise_named(item, no_faces_text);
  if (item.region_set.count() == 0) raise_named(item, no_regions_text);
}

void FitSelection::boundary_selection(FitItem& item, const PDEData& p) {
  const Domain* d = p.domain;
  start_edge_sets(item, d);
  // Surface and layer names are looked up here only to raise their own message instead of the one
  // for an undefined name.
  if (surface_lookup(item, p) != 0) raise_at_item(item, surface_3d_text);
  if (layer_lookup(item, p) != 0) raise_at_item(item, layer_3d_text);
  const int r = item.kind == 'R' && item.selector_number != 0 ? item.selector_number : region_lookup(item, p);
  int P = path_lookup(item, p);
  // A feature is tried only when no path was named; if both are given, the feature's name is left
  // over and refused.
  if (P == 0) P = feature_lookup(item, p);
  // This points at the loop's own edge list, not a copy, so it depends on the domain's loops
  // staying in place. It is null when the selection is not limited to a loop.
  item.tangent_table = P > 0 ? &(*d->loops)[P].edges : nullptr;
  take_edges(item, d, edges_of(d, P), r);
  refuse_unconsumed(item);
  if (item.boundary_set.count() == 0) raise_named(item, no_faces_text);
  if (item.region_set.count() == 0) raise_named(item, no_regions_text);
}

void FitSelection::path_selection(FitItem& item, const PDEData& p) {
  const Domain* d = p.domain;
  start_edge_sets(item, d);
  int P = path_lookup(item, p);
  if (P == 0) P = feature_lookup(item, p);
  if (P == 0) raise_at_item(item, no_boundary_text);
  const int c = item.kind == 'S' && item.selector_number != 0 ? item.selector_number : surface_lookup(item, p);
  if (c > 0 && d->loops) {
    // The path's copy on surface c: the loop made from it for that sheet.
    for (int l = 1; l <= d->loops->count; ++l) {
      const Loop& loop = (*d->loops)[l];
      // If no such loop exists, P keeps the base loop.
      if (loop.base_loop == P && loop.sheet == c) {
        P = l;
        break;
      }
    }
  }
  // Set after the search above so that it refers to the final loop, and only when the item's
  // expression contains the vtcomp operator.
  item.tangent_table = has_op(item.tree, vtcomp) ? &(*d->loops)[P].edges : nullptr;
  if (layer_lookup(item, p) != 0) raise_at_item(item, no_layer_text);
  int r = region_lookup(item, p);
  if (r > 0 && c > 0) {
    // The compartment of base region r just above surface c, else the one just below.
    int found = 0;
    // For surface 3 this tries layer 3, then layer 2. The compartment found replaces the base
    // region number in r, because take_edges matches r against the regions of the edges.
    for (int layer : {c, c - 1}) {
      for (int k = 1; k <= compartment_count(d) && found == 0; ++k) {
        const Region& reg = (*d->regions)[k];
        if (reg.base_region == r && reg.layer == layer) found = k;
      }
      if (found) break;
    }
    if (found == 0) raise_at_item(item, no_region_text);
    r = found;
  }
  take_edges(item, d, edges_of(d, P), r);
  refuse_unconsumed(item);
  // The edge test comes first because a named region fills the region set even when none of the
  // path's edges border it.
  if (item.boundary_set.count() == 0) raise_named(item, no_faces_text);
  if (item.region_set.count() == 0) raise_named(item, no_regions_text);
}
