// Spline interpolation of table values and of plane and space points into the spline's
// own control matrix.
#include "numerics/dnurbspline.h"

#include "base/RTException.h"

namespace {

// Cumulative chord lengths of the points, the first 0.
template <class Points>
void chord_parameters(DVector& params, const Points& P) {
  params.resize(P.length, -1);
  // An empty list has no first element to set, so params stays empty.
  if (P.length < 1) return;
  params[1] = 0;
  // Points (0,0), (3,4), (3,10) give 0, 5, 11. Coincident neighbours give equal parameters, which
  // breaks the strict ascent the interpolation requires.
  for (int i = 2; i <= P.length; ++i) params[i] = params[i - 1] + DPoint::length(P[i] - P[i - 1]);
}

}  // namespace

// Only degree 3 gets past interpolate_columns. Four values fill the right-hand side as (v1, 0, v2,
// v3, 0, v4), so control ends with six rows.
void dnurbspline::interpolate(const DVector& params, const DVector& values, int p,
                              bool is_periodic) {
  // The accessor below indexes values by parameter number, so the lengths must agree first.
  if (values.length != params.length)
    length_error(values.length, params.length, "dnurbspline::interpolate");
  interpolate_columns(
      control, params, 1, [&](int i, int) { return values[i]; }, p, is_periodic);
}

void dnurbspline::interpolate_points2(const DVector& params, const DPoint2Vector& P, int p,
                                      bool is_periodic) {
  if (P.length != params.length)
    length_error(P.length, params.length, "dnurbspline::interpolate_points2");
  // Both coordinates are solved against one factored band; j picks the coordinate and the control
  // column.
  interpolate_columns(
      control, params, 2, [&](int i, int j) { return j == 1 ? P[i].x : P[i].y; }, p,
      is_periodic);
}

void dnurbspline::interpolate_points3(const DVector& params, const DPoint3Vector& P, int p,
                                      bool is_periodic) {
  if (P.length != params.length)
    length_error(P.length, params.length, "dnurbspline::interpolate_points3");
  // J = 3 limits j to 1..3, so the last branch means z.
  interpolate_columns(
      control, params, 3,
      [&](int i, int j) { return j == 1 ? P[i].x : j == 2 ? P[i].y : P[i].z; }, p, is_periodic);
}

// The curve is then evaluated over arc positions from 0 to the total chord length.
void dnurbspline::interpolate_chord2(const DPoint2Vector& P, int p, bool is_periodic) {
  DVector params;
  chord_parameters(params, P);
  interpolate_points2(params, P, p, is_periodic);
}

void dnurbspline::interpolate_chord3(const DPoint3Vector& P, int p, bool is_periodic) {
  DVector params;
  chord_parameters(params, P);
  interpolate_points3(params, P, p, is_periodic);
}
