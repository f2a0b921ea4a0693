// The implicit-curve tracer: follows F(x, y) = level by integrating the tangent field of F
// with the Cash-Karp stepper and keeps the traced polyline (points, cumulative lengths and
// turning angle), from which every later question about an implicit edge is answered.
#pragma once

#include <cstdint>

#include "geometry/DPoint.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DRect2.h"
#include "numerics/RungeKutta.h"
#include "vector/DVector.h"

class Evaluator;
class Tree;

class RKtrace : public RungeKutta {
public:
  RKtrace();
  ~RKtrace();

  // State (x, y, s): rates (-Fy, Fx) * flip and the arc-length rate.
  void derivs(const DVector& state, DVector& rates, double t) override;
  // In target mode, ends the integration at the target once a step passes it.
  double halt() override;
  // Every accepted state: one Newton push onto the curve, then recorded.
  void after_step(DVector& state) override { normalize(state); }
  void normalize(DVector& state);
  // Arc length from the step's start to where coordinate axis (1 x, 2 y) meets goal; l is the
  // step fraction, refined in place (kept, with the linear length, when no sub-step meets it).
  double crossing_length(int axis, double goal, double& l, double end_value);

  void setfuntrees(const Tree* f, const Tree* fx, const Tree* fy);
  void setevaluator(Evaluator* e) { evaluator = e; }
  // Error scale (a, b, sqrt(a*a + b*b)).
  void setscale(double a, double b);
  // Orients the tangent field at the point by the direction code; false at a singular point.
  bool setflip(const DPoint2& point);
  void integrate0(const DPoint2& start, const DPoint2& target, bool target_mode, double t0,
                  double t1);
  void integrate_to(const DPoint2& start, const DPoint2& target, double t0, double t1) {
    integrate0(start, target, true, t0, t1);
  }
  // One Newton step of (x, y) towards F = level; returns F - level before the step.
  double push_to_curve(double& x, double& y);
  // Index of the traced point nearest to p (the first of equals); 0 when nothing is traced.
  int find(const DPoint2& p) const;
  // The point at arc length s, moved by one Newton step.
  void find(DPoint2& out, double s);
  double radius(const DPoint2& p) const;
  int cross_yline(const DPoint2& p) const;
  void copy(const RKtrace& source, bool with_points);

  // Traced length so far (0 before tracing).
  double traced_length() const { return lengths.length ? lengths[lengths.length] : 0; }

  int16_t owner = 0;
  int32_t direction = 0;  // 1 +x, 2 -x, 4 +y, 8 -y; other values keep the natural direction
  double level = 0;
  double flip = 0;
  DPoint2 target;
  uint8_t target_mode = 0;
  const Tree* F = nullptr;   // not owned
  const Tree* Fx = nullptr;
  const Tree* Fy = nullptr;
  Evaluator* evaluator = nullptr;
  DRect2 box;
  DVector lengths;
  DPoint2Vector points;
  DVector turning;

  // Guards against a target that is never met: tracing stops when the point count or the
  // traced length passes these (length_limit 0 = no length bound), and overrun is set for
  // the edge maker to report at its end joint. reached is set when the trace ends at target.
  int32_t point_limit = 100000;
  double length_limit = 0;
  bool overrun = false;
  bool reached = false;

  // An infinite radius and the initial nearest distance: the single-precision 1e37.
  static constexpr double infinite = static_cast<double>(1e37f);
  static constexpr const char* not_found = "Point not found in RKtrace::find";
};
