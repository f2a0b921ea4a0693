// The element workspace stand-in.
#include "mesh/CellElement.h"

#include "mesh/CoreMesh.h"
#include "mesh/MeshTables.h"

// Holds one cell's geometry and evaluates the geometric basis at its reference point. attach_mesh
// comes first, then the caller fills enodix, then load_geometry derives the vertices and the
// signed measure that cell_area returns.
void CellElement::attach_mesh(const CoreMesh& m) {
  mesh = &m;
  egbasis = m.gbasis;
}

void CellElement::load_geometry() {
  const int nv = mesh->dim + 1;
  for (int i = 1; i <= nv && i <= 4; ++i) {
    const int n = enodix[i];
    vertex[i] = n >= 1 && n <= mesh->nnodes ? mesh->pos[n] : DPoint3{};
  }
  const DPoint3 &a = vertex[1], &b = vertex[2], &c = vertex[3], &d = vertex[4];
  switch (mesh->dim) {
    case 1: straight_measure = b.x - a.x; break;
    // Vertices (0,0), (2,0), (0,1) give 1; swapping the last two gives -1, so the sign shows the
    // orientation.
    case 2: straight_measure = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)); break;
    case 3: straight_measure = CoreMesh::signed_volume(a, b, c, d); break;
    default: straight_measure = 0;
  }
}

double CellElement::cell_area(int) const { return straight_measure; }

void CellElement::basis_values(double* w) const {
  const int dim = mesh ? mesh->dim : 0;
  for (int i = 1; i <= dim + 1; ++i) w[i] = reference[i];
  // A linear basis ends here. Otherwise w needs slots up to 3, 6 or 10 for dimension 1, 2 or 3.
  if (!egbasis || egbasis->Ord < 2) return;
  if (dim == 1) {
    w[3] = 4 * reference[1] * reference[2];
  } else if (dim == 2) {
    for (int k = 0; k < 3; ++k)
      w[4 + k] = 4 * reference[mesh_tables::side2[k][0]] * reference[mesh_tables::side2[k][1]];
  } else if (dim == 3) {
    for (int k = 0; k < 6; ++k)
      w[5 + k] = 4 * reference[mesh_tables::leg3[k][0]] * reference[mesh_tables::leg3[k][1]];
  }
}
