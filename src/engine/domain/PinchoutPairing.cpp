// Pairing the boundary nodes of a pinched region's bottom and top sheet meshes by position:
// number order in the two meshes need not agree, so pairing by order would snap wrong nodes
// together.
#include "domain/PinchoutPairing.h"

#include <cmath>

namespace {

double distance(const DPoint3& a, const DPoint3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

PinchoutPairing pair_pinchout_nodes(const std::vector<DPoint3>& bottom, const std::vector<double>& bottom_scale,
                                    const std::vector<DPoint3>& top, const std::vector<double>& top_scale,
                                    double gridlock) {
  PinchoutPairing out;
  out.top_of.assign(bottom.size(), -1);
  out.snap.assign(bottom.size(), false);
  std::vector<bool> taken(top.size(), false);
  for (size_t b = 0; b < bottom.size(); ++b) {
    int best = -1;
    double best_d = 0;
    for (size_t t = 0; t < top.size(); ++t) {
      if (taken[t]) continue;
      const double d = distance(bottom[b], top[t]);
      if (best < 0 || d < best_d) best = static_cast<int>(t), best_d = d;
    }
    bool paired = false;
    if (best >= 0) {
      const double hb = b < bottom_scale.size() ? bottom_scale[b] : 0;
      const double ht = static_cast<size_t>(best) < top_scale.size() ? top_scale[static_cast<size_t>(best)] : 0;
      if (best_d <= gridlock) {
        paired = true;
      } else if (best_d < 0.05 * hb && best_d < 0.05 * ht) {
        paired = true;
        out.snap[b] = true;
      }
    }
    if (paired) {
      out.top_of[b] = best;
      taken[static_cast<size_t>(best)] = true;
    } else {
      if (out.unpaired == 0) out.first_unpaired = static_cast<int>(b);
      ++out.unpaired;
    }
  }
  return out;
}
