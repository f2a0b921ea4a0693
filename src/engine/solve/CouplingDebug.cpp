// Debugging aids of the Jacobian assembly: the matrix diagonal handed to the Jacobian-element
// items of the script, and a plain dump of an element matrix.
#include <cstdio>

#include "base/TraceGuard.h"
#include "dense/DMatrix.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"
#include "solve/Coupling.h"
#include "sparse/SparseMatrix.h"

// Copies the diagonal of S into the jacobian_items entries that are plain variable items with
// index a and second variable b; other items keep what they had. The vector has one value per mesh
// node, or per row of S when there is no mesh.
void Coupling::get_jdiag(PDEData& p, const SparseMatrix& S, int a, int b) {
  TRACE_ROUTINE("Coupling::get_jdiag");
  if (!p.fits) return;
  const int nodes = p.mesh ? p.mesh->nnodes : S.nrows();
  for (int number : p.jacobian_items) {
    FitItem* item = p.fits->item(number);
    if (!item || !item->tree || item->tree->op != treeop::varble) continue;
    if (item->tree->index != a || item->second_variable != b) continue;
    DVector& fitcof = item->values->field_result;
    fitcof.name = "fitcof";
    fitcof.resize(nodes, nodes);
    // A node beyond the rows or columns of S gets 0, so get_element is not asked for an entry
    // outside the matrix.
    for (int j = 1; j <= nodes; ++j) fitcof[j] = j <= S.nrows() && j <= S.ncols() ? S.get_element(j, j) : 0.0;
    // Records which basis the values were filled on.
    if (p.mesh && p.mesh->basis) item->basis_mark = p.mesh->basis->id;
  }
}

// n and m are upper limits clipped to the size of M: asking for 3 by 3 of a 2 by 4 matrix prints
// two rows of three values. The label stands before the first row only.
void Coupling::print_matrix(FILE* file, int n, int m, const DMatrix& M, const char* label) {
  if (!file) return;
  fprintf(file, "%s ", label ? label : "");
  for (int i = 1; i <= n && i <= M.I; ++i) {
    for (int j = 1; j <= m && j <= M.J; ++j) fprintf(file, " %g", M(i, j));
    fprintf(file, "\n");
  }
}
