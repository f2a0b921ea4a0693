// The workspace that holds one cell of a mesh for numeric work: index lists, vertex positions
// and bulges, geometry coefficients, measures, gathered coefficient slices, local fits and an
// embedded evaluation point. The mesh loads cells into it (CoreMesh::load_element).
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "dense/DMatrix.h"
#include "eval/BasisPoint.h"
#include "geometry/DPoint3Vector.h"
#include "mesh/BasisDescriptor.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/LVector.h"
#include "vector/PVector.h"

class CoreMesh;

class CellElement {
public:
  uint8_t curved = 0;
  uint8_t centre_valid = 0;
  uint8_t bound = 0;
  const BasisDescriptor* sbasis = nullptr;  // solution basis
  const BasisDescriptor* egbasis = nullptr;  // geometry basis
  const BasisDescriptor* lbasis = nullptr;  // linear basis of the dimension
  const CoreMesh* mesh = nullptr;
  BasisPoint point;
  int ncof = 0, xdof = 0, ndim = 0, nbulge = 0;
  int region = 0;
  int cell = 0;
  DPoint3 centre;
  LVector enabor, enodix, esidix, elegix, ecofix;
  DPoint3Vector pos, bulge;
  DVector xslice, yslice, zslice;
  double straight_area = 0;  // straight measure
  double curved_area = 0;    // measure from cell_area
  char axial = 0;
  DVector geometry_values;
  DMatrix work_matrix;
  double orientation[7] = {0, basis_C, basis_C, basis_C, basis_C, basis_C, basis_C};
  DVector2 cslices;
  const void* cslices_source = nullptr;
  DVector tslice;
  const void* tslice_source = nullptr;
  DVector2 basis_rows;
  DVector rhs, solution;
  LVector pivots;
  DMatrix fit_matrix;

  CellElement();
  CellElement(const CellElement&) = delete;
  CellElement& operator=(const CellElement&) = delete;

  // Binds to a mesh: bases, counts and list sizes; again whenever the mesh or its basis changes.
  void attach_mesh(const CoreMesh& m);
  // Positions, slices and bulges after the loader wrote cell, region, curved and the lists.
  void load_geometry();
  // Physical point of barycentric coordinates c[1..4].
  DPoint3 map_point(const double* c);
  void map_point(BasisPoint& out, const double* c) { out.point = map_point(c); }
  const DPoint3& center();
  double straight_measure();
  double cell_area(int space_dim);

  void coef_slice(DVector& out, const DVector& v) const;
  // x (axis 1) or y (other axes) of points[ecofix[i]].
  void coord_slice(DVector& out, const DPoint3Vector& points, int axis) const;
  // n slices of ncof zeros.
  void zero_slices(DVector2& out, int n) const;
  // One slice per vector of the set.
  void copy_slices(DVector2& out, const DVector2& set) const;
  // cslices from a set: variable k's first counts[k] coefficients gathered, 0 beyond; vectors of
  // one entry or fewer give zero slices. Remembers the set.
  void gather_set(const DVector2& set, const LVector& counts);
  void use_set(const DVector2& set, const LVector& counts);
  // The same from a list of vector pointers (entries DVector*, null entries give zero slices):
  // one slice per listed vector.
  void gather_slice_ptrs(DVector2& out, const PVector& list) const;
  // cslices from a list of vector pointers: the first counts[k] entries of slice k gathered,
  // later entries left as they were. Remembers the list.
  void gather_slices(const PVector& list, const LVector& counts);
  void use_slices(const PVector& list, const LVector& counts);
  // set[k][ecofix[i]] = cslices[k][i] for i <= counts[k], 0 beyond.
  void scatter_slices(DVector2& set, const LVector& counts) const;
  // For every variable: the coefficients of the listed functions from values[k] (one target
  // per basis function), the cslices' other coefficients kept.
  void fit_slices(const DVector2& values, const LVector& fitted);
  void gather_tslice(const DVector& v, int n);
  void use_tslice(const DVector& v, int n);
  void scatter_slice(DVector& v, int n) const;
  // All ncof coefficients from ncof nodal values, into the tslice.
  DVector& fit_all(const DVector& values);
  // The coefficients of the listed functions from their nodal values, the others kept.
  void fit_slice(const DVector& values, const LVector& fitted);

  void print(FILE* file, const char* title, bool with_slices) const;

private:
  // Basis rows at the nodes of the fitted functions and the fit matrix among them.
  void fit_rows(const LVector& fitted);
  // Factorises the fit matrix; a singular one raises an internal error naming the cell.
  void factor_fit();
};

// Elements owned by pointer, 1-based (position 0 null).
class CellElementArray {
public:
  int count = 0;
  int capacity = 0;
  std::vector<std::unique_ptr<CellElement>> elements{1};
  void resize(int n, int capacity);
  void release();
  CellElement& operator[](int i) { return *elements[i]; }
};
