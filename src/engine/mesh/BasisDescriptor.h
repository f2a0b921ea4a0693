// The fixed table of element bases: for each Lagrange element of order 1 to 3 on a segment,
// triangle or tetrahedron, its coefficient counts and the cell entity each coefficient sits on.
// The mesh takes its solution, geometric and straight descriptors from it.
#pragma once

#include <cstdint>
#include <cstdio>

// One row of the table; the row index is its identifier.
struct BasisDescriptor {
  int id;
  uint8_t Dim, Ord, Nlin;
  uint8_t sidecount;  // coefficients of one side, end vertices included (not printed)
  uint8_t Ndof, Nodec, Sidec, Legc, Cellc;
  uint8_t spare[3];
  const int16_t* entries;  // Ndof entries ended by 0; null for "no_basis"
  char name[12];
  float value;
  // Per-coefficient node records, Ndof+1 rows of five reals (row i, column k = barycentric
  // coordinate k of the node of function i; row 0 and column 0 zero), and the same with the
  // odd cubic nodes mirrored. Filled by the evaluation code's Basis::init_tables.
  const double* points = nullptr;
  const double* altpoints = nullptr;

  // "%s BASIS %d %s\n", the counts line, one line per entry, then an empty line.
  void print(FILE* file, const char* label) const;
};

// Entry fields (bits 0-2 kind, 3-5 index, 6-7 slot, 8-9 level, 10 alternate).
enum BasisEntryKind : int { basis_none = 0, basis_node = 1, basis_side = 2, basis_leg = 3, basis_cell = 4 };
constexpr int basis_alternate = 0x400;

constexpr int basis_count = 11;  // rows 0..10
// The row of an identifier; identifiers outside 0..10 give row 0 ("no_basis").
const BasisDescriptor& basis_descriptor(int id);
// The identifier of the basis of a dimension and order (0 when there is none).
int basis_id(int dim, int order);
// The descriptor of a dimension and order.
const BasisDescriptor& basis_lookup(int dim, int order);
// Publishes the node rows of a basis (null to withdraw them); the evaluation code owns them.
void set_basis_nodes(int id, const double* points, const double* altpoints);
// Smallest barycentric coordinate lambda[1..d+1] (1-based); 0 for a dimension outside 1..3.
// The mesh's point walks and the evaluation point share it.
double tet_min_coordinate(const double* lambda, int d);
// One entry as "(%c%d,s%d,o%d) ", alternate entries ending in "A".
void print_basis_entry(FILE* file, int entry);
