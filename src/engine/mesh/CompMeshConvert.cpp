// Moving solution values between coefficient sets of the computational mesh: renumbering for
// another basis order, filling the coefficients refinement has just created from the old
// cells, and turning per-coefficient point values into element coefficients for export.
#include <algorithm>
#include <vector>

#include "base/TraceGuard.h"
#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "mesh/LocalFitCache.h"
#include "meshgen/ProgressReport.h"

namespace {

// Tolerance of the inside test of an old element, and how far outside every old element a
// point may lie before the interpolation reports failure.
constexpr double inside_tolerance = 0.001;
constexpr double outside_limit = -0.1;

DVector* vector_at(const PVector& list, int k) { return static_cast<DVector*>(list[k]); }

// An old element whose point placement is the plain barycentric coordinates of the straight
// triangle (BasisPoint::localize without the Newton steps of a curved cell).
bool straight_triangle(const CellElement& o) { return o.ndim == 2 && o.cell > 0 && !(o.curved && o.nbulge > 0); }

// The coordinates BasisPoint::localize gives a point in a straight triangle.
void straight_coordinates(const CellElement& o, const DPoint3& p, double* lambda) {
  triangle_coords(lambda, o.pos[1], o.pos[2], o.pos[3], p);
  lambda[4] = 0;
}

}  // namespace

void CompMesh::convert_coefficients(const BasisDescriptor* old_basis, const BasisDescriptor* new_basis) {
  TRACE_ROUTINE("CompMesh::convert_coefficients");
  if (!new_basis) new_basis = basis;
  (void)old_basis;  // the copied lists carry the old slot counts
  LVector2 xnodecof, xcellcof, xsidecof, xlegcof;
  xnodecof.name = "xnodecof";
  xcellcof.name = "xcellcof";
  xsidecof.name = "xsidecof";
  xlegcof.name = "xlegcof";
  xnodecof.copy(nodecoflist);
  xcellcof.copy(cellcoflist);
  xsidecof.copy(sidecoflist);
  xlegcof.copy(legcoflist);
  std::vector<DVector> xcof(static_cast<size_t>(ucoflist.length) + 1);
  for (int k = 1; k <= ucoflist.length; ++k) {
    xcof[k].name = "xcof";
    if (const DVector* v = vector_at(ucoflist, k)) xcof[k].copy(*v);
  }
  Progress progress;  // "Convert Basis", 4 steps; the console shows nothing
  progress.update(0);
  meshdof = 0;
  auto renumber = [&](LVector2& list, const LVector2& old, const char* name, int kind, int count, int n, int capacity,
                      auto live) {
    list.Release(true);
    list.name = name;
    if (count > 0) {
      list.Resize(count, count);
      for (int s = 1; s <= count; ++s) {
        list[s].name = name;
        list[s].resize(n, std::max(n, capacity));
        for (int e = 1; e <= n; ++e) list[s][e] = 0;
      }
    }
    const int shared = std::min(count, old.length);
    for (int e = 1; e <= n; ++e) {
      if (!live(e)) continue;
      for (int s = 1; s <= count; ++s) list[s][e] = new_coeff(kind, s, e);
      for (int s = 1; s <= shared; ++s) {
        const int from = e <= old[s].length ? old[s][e] : 0, to = list[s][e];
        for (int k = 1; k <= ucoflist.length; ++k) {
          DVector* v = vector_at(ucoflist, k);
          if (v && from >= 1 && from <= xcof[k].length) (*v)[to] = xcof[k][from];
        }
      }
    }
  };
  renumber(nodecoflist, xnodecof, "nodecoflist", basis_node, new_basis->Nodec, nnodes, nodelimit,
           [&](int e) { return node_live(e); });
  progress.update(25);
  renumber(cellcoflist, xcellcof, "cellcoflist", basis_cell, new_basis->Cellc, ncells, celllimit,
           [&](int e) { return cell_live(e); });
  progress.update(50);
  renumber(sidecoflist, xsidecof, "sidecoflist", basis_side, new_basis->Sidec, nsides, sidelimit,
           [&](int e) { return side_live(e); });
  progress.update(75);
  if (nlegs > 0)
    renumber(legcoflist, xlegcof, "legcoflist", basis_leg, new_basis->Legc, nlegs, leglimit,
             [&](int e) { return leg_live(e); });
  progress.update(100);
  xnodecof.Release(true);
  xcellcof.Release(true);
  xsidecof.Release(true);
  xlegcof.Release(true);
}

int CompMesh::interpolate_split(const LVector& cells, const LVector& masks, DVector& areas, CellElementArray& old,
                                int choice) {
  TRACE_ROUTINE("CompMesh::interpolate_split");
  const int nvec = ucoflist.length, N = basis ? basis->Ndof : 0;
  vslices.resize_all(nvec, N);
  areas.name = "Alist";
  if (areas.length != cells.length) areas.resize(cells.length, cells.length);
  if (cells.length == 0) return 1;
  // An element choice beyond the array is no candidate, never a read past it.
  const int first = choice >= 1 ? choice : 1;
  const int last = choice >= 1 ? (choice <= old.count ? choice : 0) : old.count;
  const bool candidates = last >= first;
  int result = candidates ? 1 : 0;
  CellElement& e = *element;
  for (int i = 1; i <= cells.length; ++i) {
    const int cell = cells[i];
    select_coefficients(selection, i <= masks.length ? masks[i] : 0, 3);
    load_element(e, cell);
    areas[i] = e.straight_area;
    if (selection.length == 0 || !candidates) continue;
    if (!transfer_cell(e, old, first, last, selection, vslices, Write::all)) result = 0;
  }
  return result;
}

int CompMesh::transfer_cell(CellElement& e, CellElementArray& old, int first, int last, const LVector& selection,
                            DVector2& values, Write write) {
  const int nvec = ucoflist.length;
  int result = 1;
  e.gather_slices(ucoflist, ucofnum);
  for (int t = 1; t <= selection.length; ++t) {
    const int j = selection[t];
    // The fit below works at the normal node of each function, so the values are taken there.
    const double* node = Basis::node(basis->id, j);
    if (!node) continue;
    const DPoint3 p = e.map_point(node);
    // The first old element that holds the point, else the one it lies least outside.
    // Straight triangles take their coordinates directly (as the point placement computes
    // them, without its Jacobian, which the values do not need); the coordinates of every
    // candidate are kept, so the holder is not placed a second time.
    int holder = 0;
    double best = -1;
    int best_k = 0;
    double coords[5] = {}, best_coords[5] = {};
    bool direct = false, best_direct = false;
    for (int k = first; k <= last; ++k) {
      CellElement& o = old[k];
      // Inside by the element's own dimension; the nearest by the mesh's.
      double inside = 0, m = 0;
      direct = straight_triangle(o);
      if (direct) {
        straight_coordinates(o, p, coords);
        inside = tet_min_coordinate(coords, o.ndim);
        m = tet_min_coordinate(coords, dim);
      } else {
        o.point.localize(p);
        inside = o.point.min_coordinate(o.ndim);
        m = o.point.min_coordinate(dim);
      }
      if (inside + inside_tolerance > 0) {
        holder = k;
        break;
      }
      if (m > best) {
        best = m;
        best_k = k;
        best_direct = direct;
        for (int i = 0; i < 5; ++i) best_coords[i] = coords[i];
      }
    }
    if (!holder) {
      holder = best_k ? best_k : first;
      if (best_k) {
        direct = best_direct;
        for (int i = 0; i < 5; ++i) coords[i] = best_coords[i];
      } else {
        // No candidate beat -1: the first one, placed again.
        CellElement& o = old[holder];
        direct = straight_triangle(o);
        if (direct)
          straight_coordinates(o, p, coords);
        else
          o.point.localize(p);
      }
      if (best < outside_limit) result = 0;
    }
    CellElement& o = old[holder];
    if (direct) {
      // The values go to the point's own list, which then no longer matches its place.
      DVector& b = o.point.b;
      Basis::values(o.sbasis ? o.sbasis->id : 0, coords, o.point.factors, b);
      o.point.values_valid = 0;
      for (int k = 1; k <= nvec; ++k) values[k][j] = k <= o.cslices.length ? coefficient_dot(b, o.cslices[k]) : 0;
    } else {
      for (int k = 1; k <= nvec; ++k) values[k][j] = k <= o.cslices.length ? o.point.value(o.cslices[k]) : 0;
    }
  }
  // Rows of vectors without a solution keep the element's own values at the fitted nodes.
  local_fit_cache::fit_slices(e, values, selection);
  if (write == Write::none) return result;
  for (int k = 1; k <= nvec; ++k) {
    DVector* v = vector_at(ucoflist, k);
    if (!v) continue;
    const int n = k <= ucofnum.length ? ucofnum[k] : e.ncof;
    if (write == Write::fitted) {
      // The other coefficients would be written with the values just gathered.
      for (int t = 1; t <= selection.length; ++t) {
        const int c = selection[t];
        const int g = c >= 1 && c <= e.ncof ? e.ecofix[c] : 0;
        if (g >= 1 && g <= v->length) (*v)[g] = c <= n ? e.cslices[k][c] : 0;
      }
      continue;
    }
    for (int c = 1; c <= e.ncof; ++c) {
      const int g = e.ecofix[c];
      if (g >= 1 && g <= v->length) (*v)[g] = c <= n ? e.cslices[k][c] : 0;
    }
  }
  return result;
}

int CompMesh::convert_to_power_basis(CellElement& e, DVector2& output, const DVector2& input, int material,
                                     ServiceThreadVector* team) {
  TRACE_ROUTINE("CompMesh::convert_to_power_basis");
  output.resize_like(input);
  output.name = "upower";
  for (int k = 1; k <= output.length; ++k) output[k].fill(0.0);
  if (team) {
    if (team_power_basis(output, input, material, team)) return 0;
    for (int k = 1; k <= output.length; ++k) output[k].fill(0.0);
  }
  BitVector nodes, sides;
  nodes.resize(nnodes, nnodes);
  nodes.clear();
  sides.resize(nsides, nsides);
  sides.clear();
  if (dim == 3) {
    didleg.name = "didleg";
    didleg.resize(nlegs, nlegs);
    didleg.clear();
  }
  DVector nslice;
  nslice.name = "nslice";
  LVector select;
  select.name = "select";
  for (int cell = 1; cell <= ncells; ++cell) {
    if (!cell_live(cell) || (material >= 1 && cellmat[cell] != material)) continue;
    load_element(e, cell);
    int mask = mask_interior;
    for (int v = 1; v <= nvert; ++v) {
      const int n = nodix(cell, v);
      if (n < 1 || n > nnodes || nodes.test(n)) continue;
      mask |= vertex_bit(v);
      nodes.set(n);
    }
    if (dim >= 2 && validsides)
      for (int k = 1; k <= nvert; ++k) {
        const int s = sidix(cell, k);
        if (s < 1 || s > nsides || sides.test(s)) continue;
        mask |= side_bit(k);
        sides.set(s);
      }
    if (dim == 3 && validlegs)
      for (int l = 1; l <= 6; ++l) {
        const int g = legix(cell, l);
        if (g < 1 || g > nlegs || didleg.test(g)) continue;
        mask |= leg_bit(l);
        didleg.set(g);
      }
    select_coefficients(select, mask, 3);
    if (nslice.length != e.ncof) nslice.resize(e.ncof, e.ncof);
    for (int k = 1; k <= input.length; ++k) {
      const DVector& in = input[k];
      if (in.length < 2) continue;
      for (int i = 1; i <= e.ncof; ++i) {
        const int g = e.ecofix[i];
        nslice[i] = g >= 1 && g <= in.length ? in[g] : 0;
      }
      e.gather_tslice(output[k], e.ncof);
      e.fit_slice(nslice, select);
      e.scatter_slice(output[k], e.ncof);
    }
  }
  return 0;
}

int CompMesh::element_to_power_basis(CellElement& e, DVector2& output, const DVector2& input, const LVector2& tables,
                                     const LVector& counts) {
  TRACE_ROUTINE("CompMesh::element_to_power_basis");
  output.resize_like(input);
  output.name = "upower";
  for (int k = 1; k <= output.length; ++k) output[k].fill(0.0);
  DVector values;
  for (int cell = 1; cell <= ncells; ++cell) {
    if (!cell_live(cell)) continue;
    load_element(e, cell);
    if (values.length != e.ncof) values.resize(e.ncof, e.ncof);
    for (int k = 1; k <= input.length; ++k) {
      const DVector& in = input[k];
      if (in.length < 2) continue;
      for (int j = 1; j <= e.ncof; ++j) {
        const int g = j <= tables.length && cell <= tables[j].length ? tables[j][cell] : 0;
        values[j] = g >= 1 && g <= in.length ? in[g] : 0;
      }
      e.fit_all(values);
      e.scatter_slice(output[k], k <= counts.length ? counts[k] : e.ncof);
    }
  }
  return 0;
}
