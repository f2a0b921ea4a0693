// dnurbspline: a cubic interpolating spline with its own control matrix, the form a
// one-dimensional table declared as a spline takes; evaluations go through dnurbcurve.
#pragma once

#include "dense/DMatrix.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "vector/DVector.h"
#include "numerics/dnurbcurve.h"

class dnurbspline : public dnurbcurve {
public:
  using dnurbcurve::interpolate;

  // Control points, one row each, one column per component of the data.
  DMatrix control;
  // Set up as a view by the data-table code; nothing here uses it.
  DVector view;

  // Interpolates the values (one column) at the parameters into the control matrix.
  void interpolate(const DVector& params, const DVector& values, int degree, bool periodic);
  // Points as two columns (x, y), or three (x, y, z).
  void interpolate_points2(const DVector& params, const DPoint2Vector& P, int degree,
                           bool periodic);
  void interpolate_points3(const DVector& params, const DPoint3Vector& P, int degree,
                           bool periodic);
  // The parameters are the cumulative chord lengths of the points, the first 0.
  void interpolate_chord2(const DPoint2Vector& P, int degree, bool periodic);
  void interpolate_chord3(const DPoint3Vector& P, int degree, bool periodic);
};
