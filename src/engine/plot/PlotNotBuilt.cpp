// The notes of plot items, or parts of them, that this version does not draw: each item
// says so once (its first frame), whatever number of frames or grid passes draw it.
#include "plot/Plot.h"

#include "problem/NotBuilt.h"
#include "problem/PDEData.h"

void Plot::note_not_built(NotBuiltNote which, const char* feature) {
  if (!problem || (not_built_notes & which)) return;
  not_built_notes |= which;
  NotBuilt::note(*problem, NotBuilt::text(feature));
}

const char* Plot::kind_word(int kind) {
  switch (kind) {
    case kind_elevation: return "ELEVATION";
    case kind_grid1d: case kind_grid2: case kind_grid3_2d: case kind_grid3_3d: return "GRID";
    case kind_contour: return "CONTOUR";
    case kind_surface: return "SURFACE";
    case kind_vector: return "VECTOR";
    case kind_history: return "HISTORY";
    case kind_summary: case kind_summary_listed: return "SUMMARY";
    case kind_glmesh: return "GLGRID";
    case kind_glcontour: return "GLCONTOUR";
    case kind_glsurface: return "GLSURFACE";
    default: return "export";
  }
}
