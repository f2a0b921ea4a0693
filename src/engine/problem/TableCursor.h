// One caller's search hints in a data table: where its next searches on the linear table's
// axes, the spline's knots and the surface's knots begin. A thread that evaluates a shared
// table passes its own, so that lookups on several threads never write the same hints.
#pragma once

#include "numerics/LinearTable.h"
#include "numerics/dnurbcurve.h"
#include "numerics/dnurbsurface.h"

struct TableCursor {
  LinearTableCursor<double> linear;
  NurbCursor curve;
  NurbSurfaceCursor surface;
};
