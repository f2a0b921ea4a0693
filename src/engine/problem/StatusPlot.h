// A history plot of the run-status panel (nodes/cells, convergence, error, time step): up to
// five traces of (x, y) points and two limit lines. Engine threads push points under the plot
// lock; the desktop panel paints the plot from the same data under that lock. The x window
// keeps the last 201 points of the longest trace.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "base/Mutex.h"

class StatusPlot {
public:
  enum Kind : int { nodes_plot = 0, conv_plot = 1, error_plot = 2, time_plot = 3 };
  static constexpr int max_traces = 5;
  static constexpr int x_window = 200;
  // The empty range bound: 1e37 as a single-precision constant widened to double.
  static constexpr double empty_bound = static_cast<double>(1e37f);
  static constexpr double log_floor = -50;  // a log-mode y at or below 0
  static constexpr const char* resolve_legend = "--- RMS Front or Resolve error";
  static constexpr const char* limit_legend = "--- Errlim target";

  // A plot of one of the four kinds: its name, log mode and legends.
  explicit StatusPlot(Kind kind);

  // ---- Engine operations (any thread; each takes the lock and marks the plot changed).
  // Title, traces, log mode; a positive ymin / ymax fixes that bound. The x window is 200.
  void setup(const char* title, int traces, bool log, double ymin, double ymax);
  void rename(const char* title);
  void push_bar(double value);   // the first limit line
  void push_bar2(double value);  // the second limit line
  // Empties every trace; the unfixed y bounds are reset. Limits, traces, log mode stay.
  void clear();
  void reset(int traces);
  void push_xy(int trace, double x, double y);
  // Trims the history to the window of the longest trace (see the .cpp).
  void sync();
  void setup_error(int traces, double limit, double ymin);
  void setup_errors(int traces, double spatial_limit, double spatial_ymin, double time_limit,
                    double time_ymin);
  void setup_conv(int traces, double ymin);
  void setup_time(int traces);
  // Appends (last x + 1, y) to trace; the drivers' form.
  void push_next(int trace, double y);

  // ---- Reads (caller holds the lock).
  int traces() const { return trace_count_; }
  int points(int trace) const { return static_cast<int>(x_[static_cast<size_t>(trace)].size()); }
  double x(int trace, int j) const { return x_[static_cast<size_t>(trace)][static_cast<size_t>(j)]; }
  double y(int trace, int j) const { return y_[static_cast<size_t>(trace)][static_cast<size_t>(j)]; }
  double last_x(int trace) const { return last_x_[static_cast<size_t>(trace)]; }
  double xmin() const { return xmin_; }
  double xmax() const { return xmax_; }
  double ymin() const { return ymin_; }
  double ymax() const { return ymax_; }
  bool log_mode() const { return log_; }
  bool has_limit(int which) const { return which == 1 ? limit1_set_ : limit2_set_; }
  double limit(int which) const { return which == 1 ? limit1_ : limit2_; }
  const std::string& name() const { return name_; }
  const std::string& title() const { return title_; }
  const std::string& legend(int trace) const { return legends_[static_cast<size_t>(trace)]; }

  // The pixel mapping of a w x h drawing area; valid only when xmax > xmin.
  struct Frame {
    double xscale = 0, yscale = 0, span = 0;
    int px(double x) const;
    int py(double y) const;
    double xmin = 0, ymax = 0;
  };
  Frame frame(int width, int height) const;
  // The decade labels: (power k, stored value v) pairs from the y minimum up to the y maximum.
  std::vector<std::pair<int, double>> decades() const;

  Mutex lock;
  std::atomic<bool> shown{true};
  std::atomic<bool> changed{false};

private:
  void setup_locked(const char* title, int traces, bool log, double ymin, double ymax);
  void clear_locked();
  void push_locked(int trace, double x, double y);
  void start_points_locked(int traces);
  void sync_locked();
  double stored(double value) const;

  std::string name_, title_;
  std::array<std::string, max_traces> legends_;
  std::array<std::vector<double>, max_traces> x_, y_;
  std::array<double, max_traces> last_x_{};
  bool log_ = false, limit1_set_ = false, limit2_set_ = false, ymin_fixed_ = false, ymax_fixed_ = false;
  double limit1_ = 0, limit2_ = 0;
  double xmin_ = empty_bound, xmax_ = -empty_bound, ymin_ = empty_bound, ymax_ = -empty_bound;
  double fixed_ymin_ = 0, fixed_ymax_ = 0;
  int window_ = x_window;
  int trace_count_ = 0;
};
