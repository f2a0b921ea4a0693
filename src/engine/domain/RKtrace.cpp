// Tracing an implicit curve and the queries answered from its polyline.
#include "domain/RKtrace.h"

#include <algorithm>
#include <cmath>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"

// Follows a level curve of F by integrating along its tangent and records the accepted states as a
// polyline. The trees, evaluator and error scale are set first, then setflip fixes the sense of
// travel, and integrate0 starts the run. During the run the stepper calls back into derivs for
// rates, halt for the stopping test and normalize to correct and store a state. Points, lengths
// and turning grow together, one entry per traced point, and the later queries rely on their
// sharing an index.
RKtrace::RKtrace() : owner(current_thread_index(-1)) { box.clear(); }

RKtrace::~RKtrace() = default;

void RKtrace::setfuntrees(const Tree* f, const Tree* fx, const Tree* fy) {
  F = f;
  Fx = fx;
  Fy = fy;
}

void RKtrace::setscale(double a, double b) {
  if (yscal.length != 3) yscal.resize(3, -1);
  yscal[1] = a;
  yscal[2] = b;
  yscal[3] = std::sqrt(a * a + b * b);
}

void RKtrace::derivs(const DVector& state, DVector& rates, double) {
  evaluator->place_point(DPoint3{state[1], state[2], 0});
  const double fx = evaluator->eval(Fx);
  const double fy = evaluator->eval(Fy);
  // The rates are the gradient turned by a right angle, along which F does not change. The third
  // is the speed of that motion, so state[3] accumulates arc length while the integration variable
  // does not measure it.
  rates[1] = -fy * flip;
  rates[2] = fx * flip;
  rates[3] = std::sqrt(rates[1] * rates[1] + rates[2] * rates[2]);
}

bool RKtrace::setflip(const DPoint2& p) {
  TRACE_ROUTINE("RKtrace::setflip");
  if (n != 3) resize(3);
  // derivs multiplies by flip, so it has to be 1 here to show the natural direction. With
  // direction 1 and dx = -2 the result is flip = -1. The initial flip of 0 would make all rates
  // zero, so a trace needs this call or a copied flip first.
  flip = 1;
  yout[1] = p.x;
  yout[2] = p.y;
  yout[3] = 0;
  derivs(yout, dydx, 0);
  const double dx = dydx[1], dy = dydx[2];
  if (dx == 0 && dy == 0) return false;
  if ((direction == 1 && dx < 0) || (direction == 2 && dx > 0) || (direction == 4 && dy < 0) ||
      (direction == 8 && dy > 0))
    flip = -1;
  return true;
}

double RKtrace::push_to_curve(double& x, double& y) {
  evaluator->place_point(DPoint3{x, y, 0});
  const double fx = evaluator->eval(Fx);
  const double fy = evaluator->eval(Fy);
  const double r = evaluator->eval(F) - level;
  const double g = fx * fx + fy * fy;
  // A vanishing gradient gives no direction to move in.
  if (r == 0 || g == 0) return r;
  // The move runs along the gradient by residual over squared slope. For F = x*x + y*y, level 1,
  // at (2,0): r = 3, fx = 4, g = 16, so x becomes 1.25.
  x -= fx * r / g;
  y -= fy * r / g;
  return r;
}

void RKtrace::integrate0(const DPoint2& start, const DPoint2& to, bool mode, double t0,
                         double t1) {
  TRACE_ROUTINE("RKtrace::integrate0");
  if (n != 3) resize(3);
  yout[1] = start.x;
  yout[2] = start.y;
  yout[3] = 0;
  target = to;
  target_mode = mode ? 1 : 0;
  overrun = reached = false;
  lengths.resize(0, -1);
  points.resize(0, -1);
  turning.resize(0, -1);
  lengths.push(0);
  points.push(start);
  turning.push(0);
  box.clear();
  box.include(start);
  if (mode) box.include(to);
  integrate(t0, t1, 0.001, 1e-4);
}

double RKtrace::halt() {
  const double whole = RungeKutta::halt();
  const double d = yout[3] - y[3];
  // Bounds on the work of a trace that misses its target: stop after this step.
  if (points.length + 1 >= point_limit || (length_limit > 0 && yout[3] > length_limit)) {
    overrun = true;
    x_end = x + h;
    return h;
  }
  if (!target_mode) return whole;
  const double x0 = y[1], y0 = y[2], x1 = yout[1], y1 = yout[2];
  const double tx = target.x, ty = target.y;
  // The target is tested only when the step's start lies within two step lengths of it, since the
  // coordinate tests below would also fire when the curve passes its x or y far away.
  if (!(std::hypot(tx - x0, ty - y0) < 2 * d)) return whole;
  double l;
  int axis;
  // The product is negative when the target's x lies between the step's ends; the small allowance
  // also accepts an end that just misses it. The y test is tried only if this one fails.
  if ((tx - x1) * (tx - x0) < 1e-6 * d) {
    axis = 1;
    l = x1 == x0 ? 0 : (tx - x0) / (x1 - x0);
  } else if ((ty - y1) * (ty - y0) < 1e-6 * d) {
    axis = 2;
    l = y1 == y0 ? 0 : (ty - y0) / (y1 - y0);
  } else {
    return whole;
  }
  // A target all but on the step's end gives l at or a hair beyond 1; the step still ends
  // the integration.
  l = std::clamp(l, 0.0, 1.0);
  // crossing_length reruns the stepper and overwrites yout, which is why the end coordinates were
  // saved above and yout is filled afterwards. It also refines l, so x_end and the returned step
  // must be computed after it.
  const double s = y[3] + crossing_length(axis, axis == 1 ? tx : ty, l, axis == 1 ? x1 : y1);
  yout[1] = tx;
  yout[2] = ty;
  yout[3] = s;
  reached = true;
  x_end = x + l * h;
  return l * h;
}

double RKtrace::crossing_length(int axis, double goal, double& l, double end_value) {
  // Along a long step the chord is no measure of the arc: sub-steps of the crossing step from
  // its start (secant on the fraction l) find where the coordinate meets the target's, and
  // their arc length is the length at the target.
  const double whole_step = h, d = yout[3] - y[3];
  const double s_linear = l * d;
  double l0 = 0, c0 = y[axis], l1 = 1, c1 = end_value, s = s_linear;
  bool met = false;
  for (int k = 0; k < 30 && c1 != c0; ++k) {
    // The first pass gives the linear guess: from c0 = 0 to c1 = 2 with goal 0.5, l2 = 1 - 1.5 / 2
    // = 0.25. The loop condition c1 != c0 protects this division.
    const double l2 = std::clamp(l1 + (goal - c1) * (l1 - l0) / (c1 - c0), 0.0, 1.0);
    h = l2 * whole_step;
    cash_karp();
    l0 = l1, c0 = c1;
    l1 = l2, c1 = yout[axis];
    s = yout[3] - y[3];
    if (std::fabs(c1 - goal) <= 1e-12 * (std::fabs(goal) + std::fabs(d))) {
      met = true;
      break;
    }
  }
  // The sub-steps changed the stepper's own h; halt still multiplies l by the full step, so it is
  // put back on both outcomes.
  h = whole_step;
  if (!met) return s_linear;
  l = l1;
  return s;
}

void RKtrace::normalize(DVector& state) {
  push_to_curve(state[1], state[2]);
  const DPoint2 p{state[1], state[2]};
  points.push(p);
  // The length stored is the integrated one; the push moves x and y but leaves state[3] alone.
  lengths.push(state[3]);
  box.include(p);
  const int k = points.length;
  if (k < 3) {
    turning.push(0);
    return;
  }
  const double s0 = lengths[k - 2], s1 = lengths[k - 1], s2 = lengths[k];
  // A step without length has no direction to compare, so the angle so far is carried on and the
  // division below avoided.
  if (s2 == s1 || s1 == s0) {
    turning.push(turning[k - 1]);
    return;
  }
  const DPoint2 &p0 = points[k - 2], &p1 = points[k - 1], &p2 = points[k];
  // The cross product of two successive chords over their arc lengths approximates the sine of the
  // bend. For (0,0), (1,0), (1,1) with unit steps it is -1, which adds a quarter turn. Absolute
  // values are summed, so left and right bends do not cancel.
  double a = ((p2.x - p1.x) * (p1.y - p0.y) - (p2.y - p1.y) * (p1.x - p0.x)) /
             ((s1 - s0) * (s2 - s1));
  // After the Newton push a chord can exceed its arc-length step.
  a = std::clamp(a, -1.0, 1.0);
  turning.push(turning[k - 1] + std::fabs(std::asin(a)));
}

int RKtrace::find(const DPoint2& p) const {
  int best = 0;
  double nearest = infinite;
  for (int i = 1; i <= points.length; ++i) {
    const double d = std::hypot(points[i].x - p.x, points[i].y - p.y);
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  // A point farther than the sentinel still has a nearest traced point.
  return best == 0 && points.length > 0 ? 1 : best;
}

void RKtrace::find(DPoint2& out, double s) {
  TRACE_ROUTINE("RKtrace::find");
  const int k = lengths.length;
  bool found = false;
  // A length past the end gives the last point; one below the first length, or an empty trace,
  // ends in the error below.
  if (k > 0 && s > lengths[k]) {
    out = points[k];
    found = true;
  }
  for (int i = 1; !found && i < k; ++i) {
    if (lengths[i] <= s && s <= lengths[i + 1]) {
      const double span = lengths[i + 1] - lengths[i];
      // For lengths 2 and 4, s = 3 gives f = 0.5. Two equal lengths take the earlier point instead
      // of dividing by zero.
      const double f = span > 0 ? (s - lengths[i]) / span : 0;
      out.x = points[i].x + f * (points[i + 1].x - points[i].x);
      out.y = points[i].y + f * (points[i + 1].y - points[i].y);
      found = true;
    }
  }
  if (!found) Exec_Error(not_found);
  push_to_curve(out.x, out.y);
}

double RKtrace::radius(const DPoint2& p) const {
  const int count = points.length;
  if (count < 3) return infinite;
  // The index is kept off both ends because the formula needs a neighbour on either side; with
  // three points it is always 2.
  const int i = std::max(2, std::min(find(p), count - 2));
  const double a = lengths[i - 1] - lengths[i];
  const double b = lengths[i + 1] - lengths[i];
  const double den = a * b * (a - b);
  if (den == 0) return infinite;
  const DPoint2 &pm = points[i - 1], &pi = points[i], &pp = points[i + 1];
  // Second derivative by arc length of the parabola through three points, whose size is the
  // curvature. With a = -1, b = 1 and both neighbours 1 higher in y, den = 2 and cy = 2; symmetric
  // x offsets give cx = 0, so the radius is 0.5.
  const double cx = 2 * ((pm.x - pi.x) * b - (pp.x - pi.x) * a) / den;
  const double cy = 2 * ((pm.y - pi.y) * b - (pp.y - pi.y) * a) / den;
  const double k = std::sqrt(cx * cx + cy * cy);
  return k == 0 ? infinite : 1 / k;
}

int RKtrace::cross_yline(const DPoint2& p) const {
  if (points.length == 0) return 0;
  int count = p.y == points[1].y ? 1 : 0;
  for (int i = 1; i < points.length; ++i) {
    const DPoint2 &a = points[i], &b = points[i + 1];
    if (a.y == b.y) continue;
    const double f = (p.y - a.y) / (b.y - a.y);
    // Counts crossings to the left of p. The range excludes a segment's start and includes its
    // end, so a shared vertex is not counted for both segments. For (0,0) to (2,4) and p = (3,1),
    // f = 0.25 and the crossing at x = 0.5 counts.
    if (f > 0 && f <= 1 && p.x > a.x + f * (b.x - a.x)) ++count;
  }
  return count;
}

// Trees and evaluator are shared by pointer and must outlive both tracers. Without points, the box
// is still copied, but the polyline, overrun and reached stay as they were here.
void RKtrace::copy(const RKtrace& s, bool with_points) {
  target = s.target;
  target_mode = s.target_mode;
  direction = s.direction;
  level = s.level;
  F = s.F;
  Fx = s.Fx;
  Fy = s.Fy;
  flip = s.flip;
  evaluator = s.evaluator;
  box = s.box;
  yscal.copy(s.yscal);
  point_limit = s.point_limit;
  length_limit = s.length_limit;
  if (with_points) {
    lengths.copy(s.lengths);
    points.copy(s.points);
    turning.copy(s.turning);
    overrun = s.overrun;
    reached = s.reached;
  }
}
