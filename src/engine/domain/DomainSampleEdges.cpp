// The boundary layout's samples of every live edge, taken from the feature tables.
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"

// Fallbacks run in order, since the second spacing and the joints read the default set just before
// them. The negated comparisons also replace NaN.
void Domain::sample_edges() {
  TRACE_ROUTINE("Domain::sample_edges");
  if (!(default_spacing > 0)) default_spacing = maxfeature;
  if (!(second_spacing > 0)) second_spacing = default_spacing;
  if (joints)
    for (int j = 1; j <= joints->count; ++j) {
      Joint& joint = (*joints)[j];
      if (!(joint.spacing > 0)) joint.spacing = joint.feature_size > 0 ? joint.feature_size : default_spacing;
    }
  if (!edges) return;
  for (int e = 1; e <= edges->count; ++e) {
    Edge& edge = (*edges)[e];
    // Edges that already have two or more samples keep them, so a repeated call does not overwrite
    // them.
    if (!edge.alive() || edge.sample_s.length >= 2) continue;
    edge.sample_s.copy(edge.feature_D);
    edge.sample_h.copy(edge.feature_S);
    edge.sample_pos.copy(edge.feature_points);
  }
}
