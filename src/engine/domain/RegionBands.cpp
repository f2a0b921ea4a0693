// Band lists: every edge is listed in each band its y range (widened by a hair, so that an
// arc's joint tolerance stays inside it) meets; an edge whose range is unknown in all of them.
// An edge outside a point's band can neither cross the point's ray nor mark a joint on it, so
// the bands give the same answers as a pass over all the edges.
#include "domain/RegionBands.h"

#include <algorithm>
#include <cmath>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Loop.h"
#include "domain/Region.h"

namespace {

// Share of an edge's size by which its y range is widened.
constexpr double range_margin = 1e-5;
// The most bands of one region, and the most listings per edge on average before the bands
// are made coarser (long edges that span many bands).
constexpr int max_bands = 1 << 16;
constexpr long listings_per_edge = 16;

}  // namespace

void RegionBands::build(const Domain& d) {
  regions.clear();
  edges = -1;
  if (!d.regions || !d.loops || !d.edges) return;
  regions.resize(static_cast<size_t>(d.regions->count) + 1);
  struct Item {
    Entry entry;
    double low, high;
  };
  std::vector<Item> items;
  for (int r = 1; r <= d.regions->count; ++r) {
    const ::Region& region = (*d.regions)[r];
    Region& out = regions[static_cast<size_t>(r)];
    items.clear();
    for (int l = 1; l <= region.loops.length; ++l) {
      const Loop& loop = (*d.loops)[std::abs(region.loops[l])];
      for (int k = 1; k <= loop.edges.length; ++k) {
        const int n = std::abs(loop.edges[k]);
        const Edge& e = (*d.edges)[n];
        double low = -INFINITY, high = INFINITY;
        if (e.type != implicit_edge && e.box[1] <= e.box[4]) {
          const double hair = range_margin * std::max(e.box[3] - e.box[0], e.box[4] - e.box[1]);
          low = e.box[1] - hair;
          high = e.box[4] + hair;
        }
        items.push_back({{l, n}, low, high});
      }
    }
    out.y0 = region.box[1];
    const double extent = region.box[4] - region.box[1];
    int bands = std::clamp(static_cast<int>(items.size()), 1, max_bands);
    if (!(extent > 0) || !std::isfinite(extent)) bands = 1;
    auto first_band = [&](double y, int b, double height) {
      if (!(y > out.y0)) return 0;
      const double f = (y - out.y0) / height;
      return f >= b ? b - 1 : static_cast<int>(f);
    };
    long listings = 0;
    double height = 1;
    for (;;) {
      height = bands > 1 ? extent / bands : 1;
      listings = 0;
      for (const Item& it : items)
        listings += first_band(it.high, bands, height) - first_band(it.low, bands, height) + 1;
      if (bands == 1 || listings <= listings_per_edge * static_cast<long>(items.size()) + 1024) break;
      bands /= 2;
    }
    out.bands = bands;
    out.height = height;
    out.starts.assign(static_cast<size_t>(bands) + 1, 0);
    for (const Item& it : items)
      for (int b = first_band(it.low, bands, height); b <= first_band(it.high, bands, height); ++b)
        ++out.starts[static_cast<size_t>(b) + 1];
    for (int b = 0; b < bands; ++b) out.starts[static_cast<size_t>(b) + 1] += out.starts[static_cast<size_t>(b)];
    out.entries.resize(static_cast<size_t>(listings));
    std::vector<int> fill(out.starts.begin(), out.starts.end() - 1);
    for (const Item& it : items)
      for (int b = first_band(it.low, bands, height); b <= first_band(it.high, bands, height); ++b)
        out.entries[static_cast<size_t>(fill[static_cast<size_t>(b)]++)] = it.entry;
  }
  edges = d.edges->count;
}

const RegionBands::Entry* RegionBands::band(int r, double y, int& count) const {
  const Region& region = regions[static_cast<size_t>(r)];
  int b = 0;
  if (region.bands > 1 && y > region.y0) {
    const double f = (y - region.y0) / region.height;
    b = f >= region.bands ? region.bands - 1 : static_cast<int>(f);
  }
  const int from = region.starts[static_cast<size_t>(b)], to = region.starts[static_cast<size_t>(b) + 1];
  count = to - from;
  return region.entries.data() + from;
}
