// The basis descriptor table and its prints.
#include "mesh/BasisDescriptor.h"

#include "vector/BasisCode.h"

namespace {

// Vertex entries N v.1/1, then the entries of the higher-order entities.
constexpr int16_t line2[] = {0x149, 0x151, 0};
// The closing 0 ends the loop in print, and the entries before it must number the Ndof of the
// table row that uses the list: three here, as in row "line3".
constexpr int16_t line3[] = {0x149, 0x151, 0x24c, 0};
constexpr int16_t line4[] = {0x149, 0x151, 0x24c, 0x38c, 0};
constexpr int16_t tri3[] = {0x149, 0x151, 0x159, 0};
constexpr int16_t tri6[] = {0x149, 0x151, 0x159, 0x24a, 0x252, 0x25a, 0};
constexpr int16_t tri9[] = {0x149, 0x151, 0x159, 0x24a, 0x252, 0x25a, 0x78a, 0x792, 0x79a, 0};
// The nine entries of tri9 in the same order, then one more for the cell, matching Cellc 1 in its
// row.
constexpr int16_t tri10[] = {0x149, 0x151, 0x159, 0x24a, 0x252, 0x25a,
                             0x78a, 0x792, 0x79a, 0x34c, 0};
constexpr int16_t tet4[] = {0x149, 0x151, 0x159, 0x161, 0};
constexpr int16_t tet10[] = {0x149, 0x151, 0x159, 0x161, 0x24b, 0x253, 0x25b, 0x263, 0x26b, 0x273, 0};
// The counts in its row add up to this length: 1 on each of 4 vertices, 2 on each of 6 legs and 1
// on each of 4 sides, 4 + 12 + 4 = 20.
constexpr int16_t tet20[] = {0x149, 0x151, 0x159, 0x161, 0x24b, 0x253, 0x25b, 0x263, 0x26b, 0x273,
                             0x78b, 0x793, 0x79b, 0x7a3, 0x7ab, 0x7b3, 0x34a, 0x352, 0x35a, 0x362, 0};

// Constant but for the node pointers the evaluation code publishes.
BasisDescriptor table[basis_count] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, nullptr, "no_basis", 0.0f},
    {1, 1, 1, 1, 1, 2, 1, 0, 0, 0, {}, line2, "line2", 1.0f},
    {2, 1, 2, 2, 1, 3, 1, 0, 0, 1, {}, line3, "line3", 2.0f},
    {3, 1, 3, 3, 1, 4, 1, 0, 0, 2, {}, line4, "line4", 3.0f},
    {4, 2, 1, 1, 2, 3, 1, 0, 0, 0, {}, tri3, "tri3", 2.0f},
    {5, 2, 2, 4, 3, 6, 1, 1, 0, 0, {}, tri6, "tri6", 2.0f},
    {6, 2, 3, 9, 4, 9, 1, 2, 0, 0, {}, tri9, "tri9", 4.6f},
    {7, 2, 3, 9, 4, 10, 1, 2, 0, 1, {}, tri10, "tri10", 4.6f},
    {8, 3, 1, 1, 3, 4, 1, 0, 0, 0, {}, tet4, "tet4", 2.0f},
    {9, 3, 2, 8, 6, 10, 1, 0, 1, 0, {}, tet10, "tet10", 1.4f},
    {10, 3, 3, 23, 10, 20, 1, 1, 2, 0, {}, tet20, "tet20", 4.6f},
};

// Identifier by [dim * 4 + order]; cubic triangles take "tri10", so "tri9" is never chosen.
constexpr int lookup_ids[16] = {0, 0, 0, 0, 0, 1, 2, 3, 0, 4, 5, 7, 0, 8, 9, 10};

}  // namespace

// Returns a reference into the live table, so node pointers published later through
// set_basis_nodes are seen by holders of the reference.
const BasisDescriptor& basis_descriptor(int id) {
  return id >= 0 && id < basis_count ? table[id] : table[0];
}

int basis_id(int dim, int order) {
  // The range test keeps a high order from running into the next dimension: dim 1 with order 5
  // would index 9 and find "tri3". A valid case is dim 2, order 3: index 11, identifier 7,
  // "tri10".
  if (dim < 0 || dim > 3 || order < 0 || order > 3) return 0;
  return lookup_ids[dim * 4 + order];
}

const BasisDescriptor& basis_lookup(int dim, int order) { return basis_descriptor(basis_id(dim, order)); }

void set_basis_nodes(int id, const double* points, const double* altpoints) {
  // Row 0 is refused too, so "no_basis" keeps its null pointers. Only the addresses are stored;
  // the arrays must stay alive until they are replaced or withdrawn.
  if (id < 1 || id >= basis_count) return;
  table[id].points = points;
  table[id].altpoints = altpoints;
}

// Reads lambda[1] to lambda[d+1] and never lambda[0], so the array needs d + 2 elements. For d = 2
// and coordinates 0.5, -0.1, 0.6 the result is -0.1; a negative result means the point lies
// outside the element.
double tet_min_coordinate(const double* lambda, int d) {
  if (d < 1 || d > 3) return 0;
  double m = lambda[1];
  for (int k = 2; k <= d + 1; ++k) m = lambda[k] < m ? lambda[k] : m;
  return m;
}

void print_basis_entry(FILE* file, int entry) { print_basis_code(file, static_cast<int16_t>(entry)); }

void BasisDescriptor::print(FILE* file, const char* label) const {
  fprintf(file, "%s BASIS %d %s\n", label ? label : "", id, name);
  fprintf(file, "Dim=%d Ord=%d Nlin=%d Ndof=%d Nodec=%d Sidec=%d Legc=%d Cellc=%d\n", Dim, Ord,
          Nlin, Ndof, Nodec, Sidec, Legc, Cellc);
  // Row 0 has no list and prints just its heading and counts.
  if (entries)
    for (int i = 0; entries[i] != 0; ++i) {
      fprintf(file, "%d ", i);
      print_basis_entry(file, entries[i]);
      fprintf(file, "\n");
    }
  fprintf(file, "\n");
}
