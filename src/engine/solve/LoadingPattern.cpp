// The zero pattern of a coefficient coupling matrix over the cells of one region, for the
// fit operator's local systems.
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "solve/Loading.h"
#include "sparse/SparseMatrix.h"

// Builds the zero pattern in two passes over the same cells. The first numbers the coefficients
// met, with list going from local to mesh number and map going back, 0 where a coefficient is not
// used. The second enters a zero for each pair of coefficients that share a cell.
void Loading::map_region_pattern(PDEData& p, SparseMatrix& matrix, LVector& list, LVector& map, int region) {
  TRACE_ROUTINE("Loading::map_region_pattern");
  list.length = 0;
  if (!p.mesh) return;
  CompMesh& M = *p.mesh;
  M.build_coefficients();
  const int ndof = M.meshdof;
  map.resize(ndof, ndof);
  map.fill(0);
  auto in_region = [&](int cell) {
    if (!(M.cellflags[cell] & CellFlag::LIVE)) return false;
    if (region == 0) return true;
    return region > 0 ? M.cellreg[cell] == region : cell <= M.cellmat.length && M.cellmat[cell] == -region;
  };
  CellElement& e = *M.element;
  if (region != 0) {
    for (int cell = 1; cell <= M.ncells; ++cell) {
      if (!in_region(cell)) continue;
      M.load_element(e, cell);
      for (int i = 1; i <= e.ncof; ++i) {
        const int c = e.ecofix[i];
        // The zero test gives a shared coefficient one position: cells with 7, 9 and then 9, 4
        // yield the list 7, 9, 4 and map[9] = 2.
        if (c >= 1 && c <= ndof && map[c] == 0) map[c] = list.push(c);
      }
    }
  } else {
    // For the whole mesh the local number equals the mesh number, so no cell needs loading.
    for (int c = 1; c <= ndof; ++c) map[c] = list.push(c);
  }
  const int n = list.length;
  matrix.resize1(n, n);
  for (int cell = 1; cell <= M.ncells; ++cell) {
    if (!in_region(cell)) continue;
    M.load_element(e, cell);
    for (int i = 1; i <= e.ncof; ++i)
      for (int j = 1; j <= e.ncof; ++j) {
        const int a = e.ecofix[i], b = e.ecofix[j];
        if (a < 1 || a > ndof || b < 1 || b > ndof) continue;
        matrix.set_element(map[a], map[b], 0, 0.0);
      }
    if (cell % 4096 == 0 && p.elapsed_row.load() != 0) p.status_times(p.elapsed_row.load(), 0);
  }
}
