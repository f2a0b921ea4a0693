// Binding, loading, geometry, measures, slices and local fits of the cell element.
#include "eval/CellElement.h"

#include <cmath>
#include <cstring>

#include "base/TraceGuard.h"
#include "eval/Quadrature.h"
#include "geometry/DPoint.h"
#include "mesh/CoreMesh.h"
#include "problem/FrontEnd.h"

namespace {

// A vector that already has the right length is left alone, old values included, so callers that
// need zeros must write them.
template <class V>
void size_to(V& v, int n) {
  if (v.length != n) v.resize(n, 0);
}

}  // namespace

// The embedded point refers back to its owner. This holds because elements cannot be copied and
// CellElementArray keeps them behind pointers, so their addresses stay fixed.
CellElement::CellElement() { point.element = this; }

// Bases come first because the counts follow from them, and the list sizes follow from the counts.
// Everything that belongs to a single cell is reset, so a cell must be loaded before geometry is
// asked for.
void CellElement::attach_mesh(const CoreMesh& m) {
  mesh = &m;
  sbasis = m.basis ? m.basis : &basis_descriptor(0);
  // Without a geometry basis of its own, the mesh uses its solution basis for the geometry too.
  egbasis = m.gbasis ? m.gbasis : sbasis;
  lbasis = m.lbasis ? m.lbasis : &basis_descriptor(0);
  ncof = sbasis->Ndof;
  ndim = sbasis->Dim ? sbasis->Dim : m.dim;
  size_to(ecofix, ncof);
  nbulge = 0;
  curved = egbasis->Ord > 1;
  // A curved triangle has one bulge for each of its 3 sides, a curved tetrahedron one for each of
  // its 6 edges.
  if (curved) nbulge = ndim == 2 ? 3 : ndim == 3 ? 6 : 0;
  size_to(bulge, nbulge);
  xdof = egbasis->Ndof;
  const int nv = ndim + 1;
  size_to(enodix, nv);
  size_to(esidix, nv);
  size_to(elegix, ndim == 3 ? 6 : 0);
  size_to(enabor, nv);
  size_to(pos, nv);
  for (DVector* s : {&xslice, &yslice, &zslice}) size_to(*s, xdof);
  cell = region = 0;
  straight_area = curved_area = 0;
  point.attach(*this);
  bound = 1;
  // Gathered slices are recognised by the address of their source alone, so a new binding has to
  // forget them.
  cslices_source = tslice_source = nullptr;
  centre_valid = 0;
  axial = m.cylaxis == 1 ? 'x' : m.cylaxis == 2 ? 'y' : 0;
}

void CellElement::load_geometry() {
  // The curved flag can differ from cell to cell, so the geometry basis and xdof are chosen again
  // at each load.
  const BasisDescriptor& g = curved ? *egbasis : *lbasis;
  xdof = g.Ndof;
  for (DVector* s : {&xslice, &yslice, &zslice}) size_to(*s, xdof);
  const int nv = ndim + 1;
  for (int i = 1; i <= nv; ++i) {
    const int n = enodix[i];
    if (n <= 0 || !mesh || n > mesh->nnodes) continue;
    pos[i] = mesh->pos[n];
    xslice[i] = pos[i].x;
    yslice[i] = pos[i].y;
    zslice[i] = pos[i].z;
  }
  // Bulge coefficients start at zero, so a side or edge without a bulge adds nothing and old
  // values cannot leak in from the previous cell.
  for (int i = nv + 1; i <= xdof; ++i) xslice[i] = yslice[i] = zslice[i] = 0;
  if (curved && mesh && mesh->bulge.length > 0) {
    // Bulges belong to sides in two dimensions and to edges in three. They follow the vertices in
    // the slices: entries 4 to 6 for a triangle, 5 to 10 for a tetrahedron.
    const LVector& owners = ndim == 2 ? esidix : elegix;
    for (int i = 1; i <= nbulge && i <= owners.length && nv + i <= xdof; ++i) {
      const int s = owners[i];
      if (s <= 0 || s > mesh->bulge.length) continue;
      bulge[i] = mesh->bulge[s];
      xslice[nv + i] = bulge[i].x;
      yslice[nv + i] = bulge[i].y;
      zslice[nv + i] = bulge[i].z;
    }
  }
  // The centre and the gathered slices belong to the previous cell. The source vectors may be the
  // same objects, so without this reset use_set, use_slices and use_tslice would keep the old
  // cell's coefficients.
  centre_valid = 0;
  cslices_source = tslice_source = nullptr;
}

// Sums the geometry coefficients weighted by the basis values at c. It overwrites geometry_values
// on each call and needs the slices filled by load_geometry.
DPoint3 CellElement::map_point(const double* c) {
  const BasisDescriptor& g = curved && nbulge > 0 ? *egbasis : *lbasis;
  Basis::values(g.id, c, orientation, geometry_values);
  DPoint3 p;
  const int n = geometry_values.length < xslice.length ? geometry_values.length : xslice.length;
  for (int i = 1; i <= n; ++i) {
    const double w = geometry_values[i];
    p.x += w * xslice[i];
    p.y += w * yslice[i];
    p.z += w * zslice[i];
  }
  return p;
}

// Computed on first request and kept until load_geometry or attach_mesh clears the flag.
const DPoint3& CellElement::center() {
  if (!centre_valid) {
    centre = map_point(Basis::centroids[ndim >= 1 && ndim <= 3 ? ndim : 1].c);
    centre_valid = 1;
  }
  return centre;
}

// Uses the corner positions only and ignores bulges. The result is a length, an area or a volume
// according to ndim, and is also kept in straight_area.
double CellElement::straight_measure() {
  const DPoint3 &a = pos[1], &b = pos[2];
  switch (ndim) {
    case 1: straight_area = DPoint::distance(a, b); break;
    case 2: {
      const DPoint3 &c = pos[3];
      const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
      const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
      const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
      // Half the length of the cross product of two edges, so the area is never negative and the
      // triangle may lie in any plane.
      straight_area = 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
      break;
    }
    case 3: {
      const DPoint3 &c = pos[3], &d = pos[4];
      const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
      const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
      const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
      // A signed volume: corners at the origin and at 1 on the x, y and z axes give 1/6, and
      // swapping two corners gives -1/6.
      straight_area = (ux * (vy * wz - vz * wy) - uy * (vx * wz - vz * wx) + uz * (vx * wy - vy * wx)) / 6;
      break;
    }
    default: straight_area = 0;
  }
  return straight_area;
}

// The geometry basis id selects a closed formula or numeric integration. A missing basis counts as
// id 0 and ends in the error branch.
double CellElement::cell_area(int space_dim) {
  TRACE_ROUTINE("CellElement::cell_area");
  const int kind = egbasis ? egbasis->id : 0;
  double m = 0;
  switch (kind) {
    case 1:
    case 2: m = DPoint::distance(pos[1], pos[2]); break;
    case 4:
      if ((ndim > space_dim ? ndim : space_dim) == 2) {
        const DPoint3 &a = pos[1], &b = pos[2], &c = pos[3];
        // In the plane the area carries the orientation: (0,0), (1,0), (0,1) gives 0.5 and the
        // reverse order -0.5.
        m = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
      } else {
        m = DPoint::area3(pos[1], pos[2], pos[3]);
      }
      break;
    case 8: return straight_measure();
    case 5: case 6: case 7: case 9: case 10: {
      // The quadrature table is built on first use.
      if (!QuadratureTable) Quadrature::build_table();
      const Quadrature& q = QuadratureTable[0][kind];
      for (int i = 1; i <= q.points.count && i <= q.weights.length; ++i) {
        // Moving the point updates the measure read on the next line. The embedded point is left
        // at the last quadrature position, so callers must set it again before relying on it.
        point.set_reference(q.points[i]);
        m += q.weights[i] * point.measure;
      }
      break;
    }
    default: {
      char text[80];
      snprintf(text, sizeof text, "CELL_AREA: BAD egbasis=%p", static_cast<const void*>(egbasis));
      Exec_Error(text);
    }
  }
  curved_area = m;
  return m;
}

// Local entry i comes from v[ecofix[i]], or is 0 when that index lies outside v. With ecofix {7,
// 2, 9} and a v of 8 entries the slice is v[7], v[2], 0.
void CellElement::coef_slice(DVector& out, const DVector& v) const {
  size_to(out, ncof);
  for (int i = 1; i <= ncof; ++i) {
    const int g = ecofix[i];
    out[i] = g >= 1 && g <= v.length ? v[g] : 0;
  }
}

void CellElement::coord_slice(DVector& out, const DPoint3Vector& points, int axis) const {
  size_to(out, ncof);
  for (int i = 1; i <= ncof; ++i) {
    const int g = ecofix[i];
    out[i] = g >= 1 && g <= points.length ? (axis == 1 ? points[g].x : points[g].y) : 0;
  }
}

void CellElement::zero_slices(DVector2& out, int n) const {
  out.resize_all(n, ncof);
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= ncof; ++i) out[k][i] = 0;
}

void CellElement::copy_slices(DVector2& out, const DVector2& set) const {
  out.resize_all(set.length, ncof);
  for (int k = 1; k <= set.length; ++k) coef_slice(out[k], set[k]);
}

void CellElement::gather_set(const DVector2& set, const LVector& counts) {
  cslices.resize_all(set.length, ncof);
  for (int k = 1; k <= set.length; ++k) {
    const DVector& v = set[k];
    const int n = k <= counts.length ? counts[k] : ncof;
    for (int i = 1; i <= ncof; ++i) {
      const int g = ecofix[i];
      cslices[k][i] = v.length > 1 && i <= n && g >= 1 && g <= v.length ? v[g] : 0;
    }
  }
  cslices_source = &set;
}

// Compares only the address of the set. Values changed inside the same set are not noticed while
// the cell stays loaded; call gather_set to read them again.
void CellElement::use_set(const DVector2& set, const LVector& counts) {
  if (cslices_source != &set) gather_set(set, counts);
}

void CellElement::gather_slice_ptrs(DVector2& out, const PVector& list) const {
  out.resize_all(list.length, ncof);
  for (int k = 1; k <= list.length; ++k) {
    const DVector* v = static_cast<const DVector*>(list[k]);
    if (v)
      coef_slice(out[k], *v);
    else
      for (int i = 1; i <= ncof; ++i) out[k][i] = 0;
  }
}

void CellElement::gather_slices(const PVector& list, const LVector& counts) {
  // The slice set only grows here, so slices beyond the list may remain from earlier use.
  if (cslices.length < list.length) cslices.Resize(list.length, 0);
  for (int k = 1; k <= list.length; ++k) {
    DVector& s = cslices[k];
    if (s.length != ncof) s.resize(ncof, 0);
    const DVector* v = static_cast<const DVector*>(list[k]);
    const int n = k <= counts.length ? counts[k] : ncof;
    for (int i = 1; i <= n && i <= ncof; ++i) {
      const int g = ecofix[i];
      s[i] = v && g >= 1 && g <= v->length ? (*v)[g] : 0;
    }
  }
  cslices_source = &list;
}

void CellElement::use_slices(const PVector& list, const LVector& counts) {
  if (cslices_source != &list) gather_slices(list, counts);
}

// The reverse of gathering: it assigns and does not add, so where two local entries share a global
// index the later one wins. Coefficients that the cell does not list are untouched.
void CellElement::scatter_slices(DVector2& set, const LVector& counts) const {
  for (int k = 1; k <= set.length && k <= cslices.length; ++k) {
    DVector& v = set[k];
    const int n = k <= counts.length ? counts[k] : ncof;
    for (int i = 1; i <= ncof; ++i) {
      const int g = ecofix[i];
      if (g >= 1 && g <= v.length) v[g] = i <= n && i <= cslices[k].length ? cslices[k][i] : 0;
    }
  }
}

void CellElement::gather_tslice(const DVector& v, int n) {
  size_to(tslice, ncof);
  for (int i = 1; i <= ncof; ++i) {
    const int g = ecofix[i];
    tslice[i] = i <= n && g >= 1 && g <= v.length ? v[g] : 0;
  }
  tslice_source = &v;
}

// The limit n is not part of the test, so a call with the same vector and another n keeps the
// slice already gathered.
void CellElement::use_tslice(const DVector& v, int n) {
  if (tslice_source != &v) gather_tslice(v, n);
}

void CellElement::scatter_slice(DVector& v, int n) const {
  for (int i = 1; i <= ncof; ++i) {
    const int g = ecofix[i];
    if (g >= 1 && g <= v.length) v[g] = i <= n && i <= tslice.length ? tslice[i] : 0;
  }
}

// Must run after fit_matrix is filled and before LUSolve, which needs the pivots set here.
void CellElement::factor_fit() {
  if (fit_matrix.LUDecompose(solution, pivots) == 0) {
    char text[96];
    snprintf(text, sizeof text, "Singular local fit matrix in cell %d", cell);
    Exec_Error(text);
  }
}

// Solves for the coefficients whose function takes the given value at each node. Row k of the
// matrix holds all basis functions at node k. Missing values count as 0, and the returned tslice
// is as long as values.
DVector& CellElement::fit_all(const DVector& values) {
  TRACE_ROUTINE("CellElement::fit_all");
  const int n = ncof;
  size_to(tslice, values.length);
  for (int i = 1; i <= tslice.length; ++i) tslice[i] = 0;
  if (fit_matrix.I != n || fit_matrix.J != n) fit_matrix.Resize(n, n, 0);
  const int kind = sbasis->id;
  for (int k = 1; k <= n; ++k) {
    // A basis with its own point table stores five numbers per node, with node 1 at offset 5.
    const double* node = sbasis->points ? sbasis->points + 5 * k : Basis::node(kind, k);
    for (int l = 1; l <= n; ++l) fit_matrix(k, l) = Basis::function_value(node, orientation, kind, l);
  }
  factor_fit();
  size_to(rhs, n);
  for (int k = 1; k <= n; ++k) rhs[k] = k <= values.length ? values[k] : 0;
  fit_matrix.LUSolve(solution, rhs, pivots);
  for (int k = 1; k <= n && k <= tslice.length; ++k) tslice[k] = solution[k];
  return tslice;
}

void CellElement::fit_rows(const LVector& fitted) {
  const int m = fitted.length, kind = sbasis->id;
  // Rows cover all ncof functions because solve_fit also needs the ones that are kept. The square
  // matrix takes only the fitted columns: for fitted {2, 5}, entry (1, 2) is function 5 at the
  // node of function 2.
  basis_rows.resize_all(m, ncof);
  if (fit_matrix.I != m || fit_matrix.J != m) fit_matrix.Resize(m, m, 0);
  for (int k = 1; k <= m; ++k) {
    const double* node = Basis::node(kind, fitted[k]);
    // A null node gives a zero row, which makes the matrix singular, so factor_fit raises the
    // error.
    for (int i = 1; i <= ncof; ++i) basis_rows[k][i] = node ? Basis::function_value(node, orientation, kind, i) : 0;
    for (int l = 1; l <= m; ++l) {
      const int f = fitted[l];
      fit_matrix(k, l) = f >= 1 && f <= ncof ? basis_rows[k][f] : 0;
    }
  }
  factor_fit();
  size_to(rhs, m);
}

namespace {
// Solves the factored fit for one slice: the listed coefficients from the nodal values, the
// others kept. The fitted entries must be 0 on entry.
void solve_fit(CellElement& e, DVector& slice, const DVector& values, const LVector& fitted) {
  const int m = fitted.length;
  for (int k = 1; k <= m; ++k) {
    double known = 0;
    // Sums what the kept coefficients already contribute at this node, so the fit supplies only
    // the rest: a target of 5 with 2 known leaves 3. A fitted entry that was not zero would be
    // counted as known.
    for (int i = 1; i <= e.ncof && i <= slice.length; ++i) known += e.basis_rows[k][i] * slice[i];
    e.rhs[k] = (fitted[k] >= 1 && fitted[k] <= values.length ? values[fitted[k]] : 0) - known;
  }
  e.fit_matrix.LUSolve(e.solution, e.rhs, e.pivots);
  for (int l = 1; l <= m; ++l)
    if (fitted[l] >= 1 && fitted[l] <= slice.length) slice[fitted[l]] = e.solution[l];
}

void clear_fitted(DVector& slice, const LVector& fitted) {
  for (int k = 1; k <= fitted.length; ++k)
    if (fitted[k] >= 1 && fitted[k] <= slice.length) slice[fitted[k]] = 0;
}
}  // namespace

void CellElement::fit_slice(const DVector& values, const LVector& fitted) {
  TRACE_ROUTINE("CellElement::fit_slice");
  if (fitted.length == 0) return;
  size_to(tslice, values.length);
  // Clearing must precede solve_fit, which relies on zeros in the fitted entries.
  clear_fitted(tslice, fitted);
  fit_rows(fitted);
  solve_fit(*this, tslice, values, fitted);
}

void CellElement::fit_slices(const DVector2& values, const LVector& fitted) {
  TRACE_ROUTINE("CellElement::fit_slices");
  if (fitted.length == 0) return;
  cslices.resize_like(values);
  for (int k = 1; k <= cslices.length; ++k) clear_fitted(cslices[k], fitted);
  // The matrix depends on the basis and the fitted list, not on the values, so one factorisation
  // serves every variable.
  fit_rows(fitted);
  for (int k = 1; k <= values.length; ++k) solve_fit(*this, cslices[k], values[k], fitted);
}

void CellElement::print(FILE* file, const char* title, bool with_slices) const {
  fprintf(file, "%s ELEMENT %s CELL %d REGION %d NCOF=%d XDOF=%d NDIM=%d CURVED=%d SAREA=%g AXIAL=%c\n",
          title ? title : "", sbasis ? sbasis->name : "", cell, region, ncof, xdof, ndim, curved,
          straight_area, axial ? axial : '0');
  for (int i = 1; i <= ndim + 1 && i <= pos.length; ++i)
    fprintf(file, "[%d] Node %d (%g,%g,%g)\n", i, enodix[i], pos[i].x, pos[i].y, pos[i].z);
  if (curved)
    for (int i = 1; i <= nbulge && i <= bulge.length; ++i)
      fprintf(file, "[%d] %s %d bulge(%g,%g,%g)\n", i, ndim == 2 ? "Side" : "Leg",
              ndim == 2 ? esidix[i] : elegix[i], bulge[i].x, bulge[i].y, bulge[i].z);
  auto list = [&](const char* label, const LVector& v) {
    fputs(label, file);
    for (int i = 1; i <= v.length; ++i) {
      // Breaks the line after every 20 numbers and indents by the width of the label, so the
      // columns stay aligned.
      if (i > 1 && (i - 1) % 20 == 0) fprintf(file, "\n%*s", static_cast<int>(std::strlen(label)), "");
      fprintf(file, "%7d", v[i]);
    }
    fputc('\n', file);
  };
  list("NAB", enabor);
  list("NOD", enodix);
  list("SID", esidix);
  list("LEG", elegix);
  list("COF", ecofix);
  if (with_slices) {
    fprintf(file, "CSLICES\n");
    for (int k = 1; k <= cslices.length; ++k) {
      const DVector& s = cslices[k];
      for (int i = 1; i <= s.length; ++i) fprintf(file, "%.12g%c", s[i], i % 10 == 0 || i == s.length ? '\n' : ' ');
    }
  }
}

// Capacity never shrinks here. A call with n = 3 and capacity 8 builds elements 1 to 8 and sets
// count to 3; a later n = 5 only changes count. Existing elements keep their addresses and
// contents when the vector grows.
void CellElementArray::resize(int n, int cap) {
  const int want = n > cap ? n : cap;
  if (want > capacity) {
    elements.resize(static_cast<size_t>(want) + 1);
    for (int i = capacity + 1; i <= want; ++i) elements[i] = std::make_unique<CellElement>();
    capacity = want;
  }
  count = n;
}

// Destroys the elements, so references to them end here. Slot 0 is put back to keep the array
// 1-based.
void CellElementArray::release() {
  elements.clear();
  elements.resize(1);
  count = capacity = 0;
}
