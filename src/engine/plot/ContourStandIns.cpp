// Stand-in for the start points of field lines along a boundary path: those come with the
// elevation plots, which walk the path. Field lines from AT points do not need it.
#include "base/TraceGuard.h"
#include "plot/Plot.h"
#include "problem/FrontEnd.h"

void Plot::get_loop_points(Evaluator*) {
  TRACE_ROUTINE("Plot::get_loop_points");
  Dialog::under_construction();
}
