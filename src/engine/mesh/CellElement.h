// Stand-in for the evaluation code's element workspace: what the mesh needs of it today (the
// binding to a mesh, the loaded cell's rows and vertex positions, the evaluation point and the
// straight measure). The evaluation subsystem replaces it with the full workspace.
#pragma once

#include "geometry/DPoint.h"
#include "mesh/BasisDescriptor.h"

class CoreMesh;

class CellElement {
public:
  const CoreMesh* mesh = nullptr;
  const BasisDescriptor* egbasis = nullptr;  // the geometric basis it was bound with
  int cell = 0, region = 0;
  bool curved = false;
  int enodix[5] = {}, enabor[5] = {}, esidix[5] = {}, elegix[7] = {};
  DPoint3 vertex[5] = {};
  double reference[5] = {};  // barycentric coordinates of the evaluation point
  int vertex_index = 0;
  double straight_measure = 0;  // signed length, area or volume of the straight cell

  // Binds the workspace to a mesh and its geometric basis.
  void attach_mesh(const CoreMesh& m);
  // Vertex positions from the mesh and the straight measure, after the rows are filled.
  void load_geometry();
  // Length, area or volume of the loaded cell (the straight measure; may be <= 0 for an
  // inverted cell).
  double cell_area(int dim) const;
  // Values of the geometric basis at the evaluation point: the vertex functions (the
  // barycentric coordinates), then in a curved basis one edge function 4*la*lb per side (2D)
  // or leg (3D), or for the cell in 1D.
  void basis_values(double* w) const;
};
