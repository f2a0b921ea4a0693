// Stand-in for the start points of field lines along a boundary path: those come with the
// elevation plots, which walk the path. Field lines from AT points do not need it: the plot
// is drawn with those alone and says once that the path's are not built.
#include "base/TraceGuard.h"
#include "plot/Plot.h"

void Plot::get_loop_points(Evaluator*) {
  TRACE_ROUTINE("Plot::get_loop_points");
  note_not_built(note_loop_fieldlines, loop_fieldlines_not_built);
}
