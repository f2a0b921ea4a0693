// The rectangular plot mesh of a MATRIX plot: one node per matrix element at the given or
// counted coordinates, two triangles per grid rectangle. Rebuilt with every evaluation of
// the matrix.
#include <algorithm>

#include "base/TraceGuard.h"
#include "eval/Matrices.h"
#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "plot/PlotTexts.h"
#include "problem/FrontEnd.h"

namespace {

// The coordinates 1..count, or the array of the tree, which must have count elements.
void grid_axis(DVector& out, Tree* tree, int count, Evaluator* eval, BString& label, const char* name) {
  if (!tree) {
    out.resize(count, count);
    for (int i = 1; i <= count; ++i) out[i] = i;
    label.assign_text(name);
    return;
  }
  arrays::eval_array(out, tree, *eval);
  // The values are laid out by the matrix's own size: a coordinate array of another length
  // would leave grid nodes without values.
  if (out.length != count) Parse_Error(tree, plot_texts::matrix_mismatch);
}

}  // namespace

void PlotBase::build_matrixgrid(CoreMesh& mesh, int rows, int columns, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::build_matrixgrid");
  refmesh = &mesh;
  delete pmesh;
  pmesh = nullptr;
  auto grid = std::make_unique<PlotMesh>(pdelink, 2, nullptr);
  grid_axis(grid_x, xtree, rows, eval, axlabel, "Index 1");
  grid_axis(grid_y, ytree, columns, eval, aylabel, "Index 2");
  const int nx = grid_x.length, ny = grid_y.length;
  zoombox.xmin = *std::min_element(&grid_x[1], &grid_x[1] + nx);
  zoombox.xmax = *std::max_element(&grid_x[1], &grid_x[1] + nx);
  zoombox.ymin = *std::min_element(&grid_y[1], &grid_y[1] + ny);
  zoombox.ymax = *std::max_element(&grid_y[1], &grid_y[1] + ny);
  zoombox.zmin = zoombox.zmax = 0;
  PlotMesh& m = *grid;
  m.more_nodes(0, nx * ny);
  m.more_cells(0, 2 * (nx - 1) * (ny - 1));
  // Node (i, j) is number (i - 1) ny + j; each rectangle is cut along the diagonal from
  // (i - 1, j + 1) to (i, j).
  for (int j = 1; j <= ny; ++j) m.new_node(DPoint3{grid_x[1], grid_y[j], 0}, 0);
  for (int i = 2; i <= nx; ++i)
    for (int j = 1; j <= ny; ++j) {
      const int g = m.new_node(DPoint3{grid_x[i], grid_y[j], 0}, 0);
      if (j > 1) m.make_triangle(g - 1, g, g - ny, 1);
      if (j < ny) m.make_triangle(g - ny, g, g - ny + 1, 1);
    }
  for (int n = 1; n <= m.nnodes; ++n) m.refpos[n] = m.pos[n];
  for (int n = 1; n <= m.nnodes; ++n) m.naborize2(n);
  pmesh = grid.release();
}
