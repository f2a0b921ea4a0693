// Variable ranges of the current solution: means, extremes and error scales.
#include "solve/Measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {
constexpr const char* unknown_range_text =
    "Variable %s has unknown range\nProvide a Threshold clause ()\nto quantify error estimates.";
constexpr const char* unknown_global_range_text =
    "Variable has unknown range\nProvide a Threshold clause ()\nto quantify error estimates.";
constexpr double negligible = 1e-14;

// Creates the record on first use; later calls overwrite the same one, so references to it stay
// good between range updates.
VariableRanges& ranges_of(PDEData& p) {
  if (!p.ranges) p.ranges.reset(new VariableRanges());
  return *p.ranges;
}

// Shifts from counting from 0 to counting from 1, and resizes only when the number of variables
// has changed.
void copy_into(DVector& out, const std::vector<double>& values) {
  const int n = static_cast<int>(values.size());
  if (out.length != n) out.resize(n, 0);
  for (int i = 1; i <= n; ++i) out[i] = values[i - 1];
}

}  // namespace

// Deleted here, where VariableRanges is a complete type, so that the destructors of its vectors
// run.
void RangesRelease::operator()(VariableRanges* ranges) const { delete ranges; }

void Measure::get_range(PDEData& p, const SolutionSet& set) {
  // Without a mesh the node table is empty: means and ranges come out 0, and each field scale
  // falls back to its threshold or to 1.
  static const LVector2 no_nodes;
  if (p.mesh) get_range(p, set, p.mesh->nodecoflist, p.mesh->nnodes);
  else get_range(p, set, no_nodes, 0);
}

void Measure::get_range(PDEData& p, const SolutionSet& set, const LVector2& node_layers, int nodes) {
  TRACE_ROUTINE("Measure::get_range");
  get_urange(p, set.nodal, node_layers, nodes);
  get_grange(p, set.global_values);
}

void Measure::get_urange(PDEData& p, const DVector2& field, const LVector2& node_layers, int nodes) {
  TRACE_ROUTINE("Measure::get_urange");
  const int nf = p.variable_count;
  std::vector<double> scales(nf), means(nf);
  // With nodes = 100, a layer of 80 entries is read to 80 and one of 120 to 100; nodes = 0 reads
  // whole layers.
  auto last_node = [&](const LVector& layer) { return nodes > 0 ? std::min(nodes, layer.length) : layer.length; };
  int count = 0;
  for (int k = 1; k <= node_layers.length; ++k) count += last_node(node_layers[k]);
  for (int v = 1; v <= nf; ++v) {
    double sum = 0, lowest = 1e300, highest = -1e300;
    const DVector* u = v <= field.length ? &field[v] : nullptr;
    for (int k = 1; k <= node_layers.length; ++k) {
      const LVector& layer = node_layers[k];
      for (int j = 1, n = last_node(layer); j <= n; ++j) {
        const int c = layer[j];
        // A missing vector or coefficient reads as 0 and still counts in the mean and the
        // extremes.
        const double x = u && c >= 1 && c <= u->length ? (*u)[c] : 0;
        sum += std::fabs(x);
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
      }
    }
    const double mean = count > 0 ? sum / count : 0;
    // Without nodes the starting extremes of 1e300 and -1e300 must not reach the range or the
    // record.
    const double range = count > 0 ? highest - lowest : 0;
    VariableRecord* r = v <= p.variables.count() ? &p.variables[v] : nullptr;
    double h;
    // A threshold is a floor under the range: 0.01 against a range of 0.002 gives 0.01. Without
    // one, a tenth of the mean is the floor, so values from 100 to 102 with mean 101 give 10.1,
    // not 2.
    if (r && r->threshold_flag) {
      h = std::max(r->threshold, range);
    } else {
      h = std::max(0.1 * mean, range);
      if (h < negligible && mean < negligible && r && r->mover_referenced) {
        char text[400];
        snprintf(text, sizeof text, unknown_range_text, r->name.c_str());
        Parse_Error(text);
      }
    }
    double scale = std::max(p.xerrlim * mean, h);
    // The scales are divisors for the errors, so an all-zero variable gets 1.
    if (scale == 0) scale = 1;
    if (r) {
      r->mean_abs = mean;
      r->minimum = count > 0 ? lowest : 0;
      r->maximum = count > 0 ? highest : 0;
      r->range = range;
    }
    scales[v - 1] = scale;
    means[v - 1] = mean;
  }
  // An eigenvalue problem measures every mode on one scale: the largest.
  if (p.settings.MODES > 0 && nf > 0) {
    // Scales of 2, 5 and 3 all become 5; the means stay separate.
    const double largest = *std::max_element(scales.begin(), scales.end());
    std::fill(scales.begin(), scales.end(), largest);
  }
  VariableRanges& out = ranges_of(p);
  copy_into(out.field_scales, scales);
  copy_into(out.field_means, means);
}

// A global has a single value, so its magnitude serves as mean, maximum and range. A value of -4
// with threshold 1 gets the scale 4.
void Measure::get_grange(PDEData& p, const DVector& globals) {
  TRACE_ROUTINE("Measure::get_grange");
  const int nf = p.variable_count, ng = p.global_count;
  std::vector<double> scales(ng), means(ng);
  for (int g = 1; g <= ng; ++g) {
    const double a = g <= globals.length ? std::fabs(globals[g]) : 0;
    // The records of the globals follow those of the fields: with three fields, global 2 is record
    // 5.
    VariableRecord* r = nf + g <= p.variables.count() ? &p.variables[nf + g] : nullptr;
    double scale = std::max(a, r ? r->threshold : 0.0);
    if (scale == 0) {
      // A zero global without a threshold is reported only in time-dependent problems; in others
      // it quietly gets the scale 1.
      if (p.time_dependent) Parse_Error(unknown_global_range_text);
      scale = 1;
    }
    if (r) {
      r->mean_abs = a;
      r->minimum = 0;
      r->maximum = a;
      r->range = a;
    }
    scales[g - 1] = scale;
    means[g - 1] = a;
  }
  VariableRanges& out = ranges_of(p);
  copy_into(out.global_scales, scales);
  copy_into(out.global_means, means);
}
