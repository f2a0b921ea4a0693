// The shape figures of a mesh's cells for the reconnection benchmarks: the smallest angle met
// (degrees), the shares of cells whose smallest angle falls below two bounds, and the mean and
// largest radius ratio; reported as counters before and after the driver's call.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

struct ShapeShares {
  double low = 0, high = 0;  // the two angle bounds (degrees)
  double least = 180, below_low = 0, below_high = 0, mean_ratio = 0, max_ratio = 0;
  int cells = 0;

  // One cell of smallest angle `angle` (degrees) and radius ratio `ratio`.
  void add(double angle, double ratio) {
    ++cells;
    least = std::min(least, angle);
    below_low += angle < low;
    below_high += angle < high;
    mean_ratio += ratio;
    max_ratio = std::max(max_ratio, ratio);
  }

  // Turns the sums into shares and a mean once every cell is in.
  void finish() {
    if (cells == 0) return;
    below_low /= cells;
    below_high /= cells;
    mean_ratio /= cells;
  }
};

// The counters belowL_before/after, belowH_before/after (L, H the bounds), ratio_mean_* and
// ratio_max_*, and the rate of `cells` times three passes per second.
inline void report_shapes(benchmark::State& state, const ShapeShares& first, const ShapeShares& last,
                          double cells) {
  const std::string low = "below" + std::to_string(static_cast<int>(first.low));
  const std::string high = "below" + std::to_string(static_cast<int>(first.high));
  state.counters[low + "_before"] = first.below_low;
  state.counters[low + "_after"] = last.below_low;
  state.counters[high + "_before"] = first.below_high;
  state.counters[high + "_after"] = last.below_high;
  state.counters["ratio_mean_before"] = first.mean_ratio;
  state.counters["ratio_mean_after"] = last.mean_ratio;
  state.counters["ratio_max_before"] = first.max_ratio;
  state.counters["ratio_max_after"] = last.max_ratio;
  state.counters["cells_per_s_per_pass"] =
      benchmark::Counter(cells * 3, benchmark::Counter::kIsIterationInvariantRate);
}
