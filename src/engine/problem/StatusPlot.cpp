// The history plot's operations, its window trimming and the pixel mapping of its paint.
#include "problem/StatusPlot.h"

#include <algorithm>
#include <cmath>

#include "base/ThreadTable.h"

namespace {

// Collects up to max_traces point series for one plot, trims them to a window and maps them to
// pixels. Public writers take the lock and call the _locked helpers, which expect it to be held;
// frame and decades take no lock themselves. Values pass through stored on entry, so on a log plot
// the points, limits and y range are all natural logarithms. The setup forms set the scale first,
// then clear, then add limits and starting points.
constexpr const char* blank_legend = "This is a dialog to explain status plots.";

struct KindRow {
  const char* name;
  bool log;
  // A null entry is replaced by blank_legend in the constructor.
  const char* legends[StatusPlot::max_traces];
};

// Keep in step with StatusPlot::Kind.
constexpr KindRow kinds[] = {
    {"Nodes/Cells", false, {"--- Mesh Nodes", "--- Mesh Cells", nullptr, nullptr, nullptr}},
    {"log Convergence", true,
     {"--- Conjugate Gradient Convergence error", "--- PDE Residual Error", nullptr, nullptr, nullptr}},
    {"log Error", true,
     {"--- Largest spatial error", "--- RMS spatial error", "--- Largest time error", "--- RMS time error",
      "--- RMS Front or Resolve error"}},
    {"log Timestep", true, {"--- Timestep", nullptr, nullptr, nullptr, nullptr}},
};

int here() { return current_thread_index(-1); }

}  // namespace

StatusPlot::StatusPlot(Kind kind) {
  // The kind indexes the table directly, so the order of rows must match the enumeration.
  const KindRow& row = kinds[kind];
  name_ = row.name;
  log_ = row.log;
  for (int k = 0; k < max_traces; ++k) legends_[static_cast<size_t>(k)] = row.legends[k] ? row.legends[k] : blank_legend;
}

// A log plot has no place for zero or negative values, so they land on log_floor; 100 is stored as
// about 4.605.
double StatusPlot::stored(double value) const { return log_ ? (value > 0 ? std::log(value) : log_floor) : value; }

void StatusPlot::setup_locked(const char* title, int traces, bool log, double ymin, double ymax) {
  title_ = title ? title : "";
  trace_count_ = std::clamp(traces, 0, max_traces);
  // Must precede the bounds below, which are converted according to the new scale.
  log_ = log;
  // A bound of zero or less leaves this end as it was, fixed or free; it does not release an
  // earlier fixed bound.
  if (ymin > 0) {
    ymin_fixed_ = true;
    fixed_ymin_ = log_ ? std::log(ymin) : ymin;
    ymin_ = fixed_ymin_;
  }
  if (ymax > 0) {
    ymax_fixed_ = true;
    fixed_ymax_ = log_ ? std::log(ymax) : ymax;
    ymax_ = fixed_ymax_;
  }
  window_ = x_window;
  changed.store(true);
}

void StatusPlot::clear_locked() {
  for (int k = 0; k < max_traces; ++k) {
    x_[static_cast<size_t>(k)].clear();
    y_[static_cast<size_t>(k)].clear();
    last_x_[static_cast<size_t>(k)] = 0;
  }
  // The x range is reset so that the min and max in push_locked take up the next point; fixed y
  // ends survive the clearing.
  xmin_ = empty_bound;
  xmax_ = -empty_bound;
  if (!ymin_fixed_) ymin_ = empty_bound;
  if (!ymax_fixed_) ymax_ = -empty_bound;
  changed.store(true);
}

void StatusPlot::push_locked(int trace, double x, double y) {
  if (trace < 0 || trace >= max_traces) return;
  const auto t = static_cast<size_t>(trace);
  x_[t].push_back(x);
  last_x_[t] = x;
  y = stored(y);
  y_[t].push_back(y);
  xmin_ = std::min(xmin_, x);
  xmax_ = std::max(xmax_, x);
  // A fixed end does not follow the data, so a point may lie outside the y range.
  if (!ymin_fixed_) ymin_ = std::min(ymin_, y);
  if (!ymax_fixed_) ymax_ = std::max(ymax_, y);
  changed.store(true);
}

void StatusPlot::start_points_locked(int traces) {
  // After a clear the last x is 0, so each trace starts at x = 1; the value 1 is stored as 0 on a
  // log plot.
  for (int k = 0; k < std::min(traces, max_traces); ++k) push_locked(k, last_x_[static_cast<size_t>(k)] + 1, 1);
}

void StatusPlot::setup(const char* title, int traces, bool log, double ymin, double ymax) {
  Locker hold(lock, "StatusPlot::setup", here());
  setup_locked(title, traces, log, ymin, ymax);
}

void StatusPlot::rename(const char* title) {
  Locker hold(lock, "StatusPlot::rename", here());
  title_ = title ? title : "";
  changed.store(true);
}

void StatusPlot::push_bar(double value) {
  Locker hold(lock, "StatusPlot::push_bar", here());
  limit1_set_ = true;
  limit1_ = stored(value);
  changed.store(true);
}

void StatusPlot::push_bar2(double value) {
  Locker hold(lock, "StatusPlot::push_bar2", here());
  limit2_set_ = true;
  limit2_ = stored(value);
  changed.store(true);
}

void StatusPlot::clear() {
  Locker hold(lock, "StatusPlot::clear", here());
  clear_locked();
}

void StatusPlot::reset(int traces) {
  Locker hold(lock, "StatusPlot::clear", here());
  clear_locked();
  trace_count_ = std::clamp(traces, 0, max_traces);
}

void StatusPlot::push_xy(int trace, double x, double y) {
  Locker hold(lock, "StatusPlot::push_xy", here());
  push_locked(trace, x, y);
}

void StatusPlot::push_next(int trace, double y) {
  Locker hold(lock, "StatusPlot::push_xy", here());
  // Tested before last_x_ is indexed; push_locked's own test would come too late.
  if (trace < 0 || trace >= max_traces) return;
  push_locked(trace, last_x_[static_cast<size_t>(trace)] + 1, y);
}

void StatusPlot::sync() {
  Locker hold(lock, "StatusPlot::sync", here());
  sync_locked();
}

// Keeps the last 201 points of the longest trace; the other traces lose the points before
// the new x minimum, a segment that crosses it starting on the minimum with its y
// interpolated. Works in place. The x maximum and the y range stay as they were.
void StatusPlot::sync_locked() {
  if (!changed.load()) return;
  size_t longest = 0, L = 0;
  for (int k = 0; k < trace_count_; ++k)
    if (x_[static_cast<size_t>(k)].size() > L) {
      L = x_[static_cast<size_t>(k)].size();
      longest = static_cast<size_t>(k);
    }
  // The signed cast matters: an unsigned difference would wrap when the trace is shorter than the
  // window.
  if (static_cast<int>(L) - window_ <= 0) return;
  // With a window of 3 and 5 points this is index 1, so points 1 to 4 stay: one more than the
  // window.
  const double low = x_[longest][L - static_cast<size_t>(window_) - 1];
  xmin_ = low;
  for (int k = 0; k < max_traces; ++k) {
    std::vector<double>& xs = x_[static_cast<size_t>(k)];
    std::vector<double>& ys = y_[static_cast<size_t>(k)];
    const size_t n = xs.size();
    if (n < 2 || xs[0] >= low) continue;
    size_t kept = 0;
    for (size_t j = 0; j < n; ++j) {
      double xj = xs[j], yj = ys[j];
      if (xj < low) {
        if (j + 1 < n && xs[j + 1] > low && xs[j + 1] > xj) {
          // With low = 10, the points (8, 2) and (12, 6) give 2 + 2 * 4 / 4 = 4, so the trace now
          // starts at (10, 4). On a log plot the interpolation runs on the logarithms.
          yj += (low - xj) * (ys[j + 1] - yj) / (xs[j + 1] - xj);
          xj = low;
        } else if (j + 1 == n) {
          // A trace that ended before the minimum keeps its last value as a single point on the
          // edge.
          xj = low;
        }
      }
      if (xj >= low) {
        // kept never passes j, so the write cannot overwrite the neighbour j + 1 that the next
        // step still reads.
        xs[kept] = xj;
        ys[kept] = yj;
        ++kept;
      }
    }
    xs.resize(kept);
    ys.resize(kept);
  }
}

void StatusPlot::setup_error(int traces, double limit, double ymin) {
  Locker hold(lock, "StatusPlot::setup", here());
  // Sets log_ before stored(limit) is used, and fixes the y maximum at log(10), which clear_locked
  // then preserves.
  setup_locked(nullptr, traces, true, ymin, 10);
  clear_locked();
  limit1_set_ = true;
  limit1_ = stored(limit);
  start_points_locked(traces);
  if (traces == 3) legends_[2] = resolve_legend;
  sync_locked();
}

void StatusPlot::setup_errors(int traces, double spatial_limit, double spatial_ymin, double time_limit,
                              double time_ymin) {
  Locker hold(lock, "StatusPlot::setup", here());
  // Both limits share one y axis, so the smaller of the two minima fixes its lower end.
  setup_locked(nullptr, traces, true, std::min(spatial_ymin, time_ymin), 10);
  clear_locked();
  limit1_set_ = true;
  limit1_ = stored(spatial_limit);
  limit2_set_ = true;
  limit2_ = stored(time_limit);
  start_points_locked(traces);
  if (traces == 3) legends_[2] = resolve_legend;
  sync_locked();
}

void StatusPlot::setup_conv(int traces, double ymin) {
  Locker hold(lock, "StatusPlot::setup", here());
  setup_locked("log Convergence", traces, true, ymin, 10);
  clear_locked();
  trace_count_ = std::clamp(traces, 0, max_traces);
  // At most two traces get a starting point, even when more are counted.
  start_points_locked(std::min(traces, 2));
  sync_locked();
}

void StatusPlot::setup_time(int traces) {
  Locker hold(lock, "StatusPlot::setup", here());
  // Zero bounds fix nothing here, so ends that are still free follow the timesteps pushed later.
  setup_locked(nullptr, traces, true, 0, 0);
  clear_locked();
}

// The y coordinate maps by the y scale (the top row is the y maximum).
StatusPlot::Frame StatusPlot::frame(int width, int height) const {
  Frame f;
  f.xmin = xmin_;
  f.ymax = ymax_;
  f.xscale = width / (xmax_ - xmin_);
  // Keeps the divisor above zero for a flat trace: with both ends at 5 the span is 0.1 * 10 = 1,
  // and 1e-20 covers both ends at 0.
  f.span = std::max(1e-20, std::max(ymax_ - ymin_, 0.1 * (std::fabs(ymin_) + std::fabs(ymax_))));
  f.yscale = height / f.span;
  return f;
}

int StatusPlot::Frame::px(double x) const { return static_cast<int>((x - xmin) * xscale); }
int StatusPlot::Frame::py(double y) const { return static_cast<int>((ymax - y) * yscale); }

std::vector<std::pair<int, double>> StatusPlot::decades() const {
  std::vector<std::pair<int, double>> out;
  if (!(xmax_ > xmin_) || !(ymax_ >= ymin_)) return out;
  const double ln10 = std::log(10.0);
  int k;
  double v;
  if (log_) {
    // Truncation goes toward zero: a minimum of -4 gives -1.74 and starts at decade -1, inside the
    // range, while 3 gives 1.30 and starts at decade 1, just below it.
    k = static_cast<int>(std::trunc(ymin_ / ln10));
    v = k * ln10;
  } else {
    // Limits a linear axis to the top decades: a range of 0 to 5000 gives low = 500 and k = 2, so
    // the marks are 100 and 1000.
    const double low = std::max(ymin_, 0.1 * ymax_);
    if (!(low > 0)) return out;
    k = static_cast<int>(std::trunc(std::log10(low)));
    v = std::pow(10.0, k);
  }
  // At most a few hundred decades can fit in any real range; the bound guards a wild one.
  for (int guard = 0; v <= ymax_ && guard < 400; ++guard) {
    out.emplace_back(k, v);
    ++k;
    v = log_ ? v + ln10 : v * 10;
  }
  return out;
}
