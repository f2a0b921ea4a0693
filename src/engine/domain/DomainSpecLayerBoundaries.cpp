// The sheet edges a neighbouring layer's sides need. A sheet's 2D analysis kills an edge
// with one region on both sides; over a stepped body (a region of one layer wider than the
// layer beside it) that region spans the narrower layer's side, yet the side's sidewall
// must end on a line of the sheet. Those edges are kept alive here as feature lines.
#include <cstdint>
#include <vector>

#include "domain/DomainRecords.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Region.h"

namespace {

bool in_layer(const std::vector<std::vector<uint8_t>>& map, int region, int k) {
  if (region < 1 || region >= static_cast<int>(map.size())) return false;
  const auto& row = map[static_cast<size_t>(region)];
  return k >= 1 && k < static_cast<int>(row.size()) && row[static_cast<size_t>(k)] != 0;
}

}  // namespace

LVector DomainSpec::keep_layer_boundaries(int s, int k) {
  Domain& Q = sheetdomains[s];
  const Domain& L = layerdomains[k];
  const int S = sheetdomains.count;
  // Dead sheet edges inside one region that has volume just below or just above the sheet.
  std::vector<uint8_t> covered(static_cast<size_t>(Q.edges->count) + 1, 0);
  bool any = false;
  for (int c = 1; c <= Q.edges->count; ++c) {
    const Edge& E = (*Q.edges)[c];
    const int r = E.left_region;
    if (E.alive() || r < 1 || r != E.right_region || r > Q.regions->count) continue;
    const int b = (*Q.regions)[r].base_region;
    if ((s >= 2 && in_layer(layermap, b, s - 1)) || (s < S && in_layer(layermap, b, s))) {
      covered[static_cast<size_t>(c)] = 1;
      any = true;
    }
  }
  LVector kept;
  if (!any) return kept;
  LVector path;
  for (int e = 1; e <= L.edges->count; ++e) {
    if (!(*L.edges)[e].alive() || list_fragments(path, Q, L, e)) continue;
    if (!list_fragments(path, Q, L, e, &covered)) continue;  // the sidewall step reports it
    for (int i = 1; i <= path.length; ++i) {
      const int c = path[i] < 0 ? -path[i] : path[i];
      Edge& E = (*Q.edges)[c];
      if (E.alive()) continue;
      E.flags |= edge_alive | edge_feature;
      (*Q.joints)[E.start].alive = 1;
      (*Q.joints)[E.end].alive = 1;
      kept.push(c);
    }
  }
  return kept;
}
