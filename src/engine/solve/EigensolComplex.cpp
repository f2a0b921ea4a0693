// The complex eigenvalue driver: the real rows of the real and imaginary parts of each
// complex variable are read as one complex unknown, and each pass's reduced problem is the
// complex one of those vectors, solved by LAPACK's QZ (zggev).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

// LAPACK's complex numbers are the C++ ones here.
#define lapack_complex_double std::complex<double>
#include <lapacke.h>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/EigenSubspace.h"
#include "solve/IterationSupport.h"
#include "solve/MasterMatrix.h"
#include "solve/SolveDrivers.h"

namespace {

constexpr const char* zggev_failure_text = "ZGGEV failure";
using cplx = std::complex<double>;

// Gives null when the thread has no record or its record holds no file; print_map and
// complex_remap test for that and print nothing.
FILE* debug_file() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->debug_file : nullptr;
}

// Slot 0 of a map is a placeholder and is skipped. A line ends after 20 entries and after the last
// one.
void print_map(FILE* f, const char* title, const std::vector<int>& map) {
  if (!f) return;
  fprintf(f, "%s\n", title);
  for (size_t i = 1; i < map.size(); ++i) fprintf(f, "%6d%s", map[i], i % 20 == 0 || i + 1 == map.size() ? "\n" : "");
}

// The real and imaginary rows of one unknown may have different scales: the complex
// combinations are made of unscaled vectors. Column scales (rs) unscale a solution, row
// scales (ls) a product or right side.
void unscale(DVector& v, const DVector& scale, bool divide) {
  // Rows past the end of the shorter vector keep their values, and so do rows with a zero scale
  // when dividing.
  for (int r = 1; r <= v.length && r <= scale.length; ++r)
    if (!divide) v[r] *= scale[r];
    else if (scale[r] != 0) v[r] /= scale[r];
}

}  // namespace

namespace Eigensol {

// Numbers the complex unknowns from 1, with 0 meaning none in every map, then finds the matrix row
// behind each unknown's real and imaginary coefficients. complex_extract and complex_scatter read
// only these tables, so they must be rebuilt when the variables, the mesh or the row order change.
void complex_remap(PDEData& p, ComplexMaps& maps) {
  TRACE_ROUTINE("Eigensol::complex_remap");
  FILE* f = debug_file();
  const int nv = p.variables.count();
  maps = ComplexMaps{};
  maps.real_to_complex.assign(static_cast<size_t>(nv) + 1, 0);
  maps.imag_to_complex.assign(static_cast<size_t>(nv) + 1, 0);
  maps.complex_real.assign(1, 0);
  maps.complex_imag.assign(1, 0);
  for (int i = 1; i <= nv; ++i) {
    const VariableRecord& v = p.variables[i];
    if (f) fprintf(f, "Var %d %s ", i, v.name.c_str());
    if (v.complex) {
      if (f) fprintf(f, "Complex RePart=%d ImPart=%d\n", v.complex_base, v.imaginary_part);
      // A complex variable without a positive imaginary_part opens no unknown and is reached only
      // through the variable that names it. With variable 1 real, 2 complex with imaginary_part 3,
      // and 3 complex with imaginary_part 0, real_to_complex is 1, 2, 0, imag_to_complex is 0, 0,
      // 2 and ncomplex is 2.
      if (v.imaginary_part > 0) {
        const int c = ++maps.ncomplex;
        maps.real_to_complex[static_cast<size_t>(i)] = c;
        if (v.imaginary_part <= nv) maps.imag_to_complex[static_cast<size_t>(v.imaginary_part)] = c;
        maps.complex_real.push_back(i);
        maps.complex_imag.push_back(v.imaginary_part);
      }
    } else {
      if (f) fprintf(f, "Real\n");
      const int c = ++maps.ncomplex;
      maps.real_to_complex[static_cast<size_t>(i)] = c;
      maps.complex_real.push_back(i);
      // The 0 keeps complex_real and complex_imag the same length; no imaginary row is ever
      // entered for this unknown.
      maps.complex_imag.push_back(0);
    }
  }
  print_map(f, "Map Real var to Complex", maps.real_to_complex);
  print_map(f, "Map Imag var to Complex", maps.imag_to_complex);
  print_map(f, "Map Complex var to Real", maps.complex_real);
  print_map(f, "Map Complex var to Imag", maps.complex_imag);
  maps.meshdof = p.mesh ? p.mesh->meshdof : 0;
  if (f) fprintf(f, "Meshdof=%d, ncomplex=%d, nreal=%d\n", maps.meshdof, maps.ncomplex, 0);
  // One slot per unknown and coefficient, with all coefficients of an unknown together. A slot
  // left at 0 has no matrix row.
  const size_t size = static_cast<size_t>(maps.ncomplex) * static_cast<size_t>(maps.meshdof);
  maps.real_row.assign(size, 0);
  maps.imag_row.assign(size, 0);
  const MasterMatrix& m = *p.master;
  // The mesh rows carry the field variables; global and constraint rows have no coefficient.
  for (int r = 1; r <= m.nM; ++r) {
    const int v = m.row_variable[r], a = m.row_coefficient[r];
    // These bounds keep the map lookups and the slot index below inside their arrays.
    if (v < 1 || v > nv || a < 1 || a > maps.meshdof) continue;
    const int cr = maps.real_to_complex[static_cast<size_t>(v)], ci = maps.imag_to_complex[static_cast<size_t>(v)];
    // Unknown 2, coefficient 3 with meshdof 10 goes to slot (2 - 1) * 10 + 3 - 1 = 12.
    if (cr > 0) maps.real_row[static_cast<size_t>(cr - 1) * maps.meshdof + a - 1] = r;
    else if (ci > 0) maps.imag_row[static_cast<size_t>(ci - 1) * maps.meshdof + a - 1] = r;
  }
}

// The result is ordered by coefficient first, unlike the row tables: with ncomplex 2 and meshdof
// 10, table slot 12 (a = 2, c = 1) becomes entry 2 * 2 + 1 = 5. complex_scatter relies on the same
// order.
void complex_extract(const ComplexMaps& maps, ComplexVector& out, const DVector& x) {
  const size_t n = maps.real_row.size();
  out.assign(n, cplx(0, 0));
  for (int a = 0; a < maps.meshdof; ++a)
    for (int c = 0; c < maps.ncomplex; ++c) {
      const size_t k = static_cast<size_t>(c) * maps.meshdof + a;
      const int rr = maps.real_row[k], ri = maps.imag_row[k];
      // A part without a row, or with a row past the end of x, reads as zero.
      out[static_cast<size_t>(a) * maps.ncomplex + c] =
          cplx(rr > 0 && rr <= x.length ? x[rr] : 0, ri > 0 && ri <= x.length ? x[ri] : 0);
    }
}

// The inverse of complex_extract. Rows outside the maps, such as global and constraint rows, end
// as zero, and the imaginary part computed for a purely real variable is dropped because it has no
// row.
void complex_scatter(const ComplexMaps& maps, DVector& x, int rows, const ComplexVector& in) {
  x.resize(rows, -1);
  x.fill(0.0);
  for (int a = 0; a < maps.meshdof; ++a)
    for (int c = 0; c < maps.ncomplex; ++c) {
      const size_t k = static_cast<size_t>(c) * maps.meshdof + a;
      const cplx v = in[static_cast<size_t>(a) * maps.ncomplex + c];
      const int rr = maps.real_row[k], ri = maps.imag_row[k];
      if (rr > 0 && rr <= rows) x[rr] = v.real();
      if (ri > 0 && ri <= rows) x[ri] = v.imag();
    }
}

void complex_subspace(PDEData& p, EigenSubspace& s, const ComplexMaps& maps, ComplexMatrix& A, ComplexMatrix& B,
                      std::vector<ComplexVector>& Xc) {
  TRACE_ROUTINE("Eigensol::complex_subspace");
  const MasterMatrix& m = *p.master;
  const int q = s.q;
  Xc.assign(static_cast<size_t>(q), {});
  DVector x;
  for (int k = 0; k < q; ++k) {
    // The unscaling works on a copy, so s.X keeps its scaled values.
    x.copy(s.X[static_cast<size_t>(k)]);
    unscale(x, m.rs, false);
    complex_extract(maps, Xc[static_cast<size_t>(k)], x);
  }
  A.assign(static_cast<size_t>(q) * q, cplx(0, 0));
  B.assign(static_cast<size_t>(q) * q, cplx(0, 0));
  DVector rhs;
  ComplexVector ax, bx;
  for (int j = 1; j <= q; ++j) {
    // The product is built in s.W as work space; complex_eigexpand overwrites it once A and B are
    // made.
    DVector& tx = s.W[static_cast<size_t>(j) - 1];
    s.product(p, j, tx, rhs);
    unscale(tx, m.ls, true);
    unscale(rhs, m.ls, true);
    complex_extract(maps, ax, tx);
    complex_extract(maps, bx, rhs);
    for (int k = 1; k <= q; ++k) {
      const ComplexVector& xk = Xc[static_cast<size_t>(k) - 1];
      cplx sa(0, 0), sb(0, 0);
      for (size_t i = 0; i < xk.size(); ++i) {
        // Plain products without conjugation: entries i and i contribute -1, not 1. The
        // normalisation in subeigs uses the same form.
        sa += xk[i] * ax[i];
        sb += xk[i] * bx[i];
      }
      A[static_cast<size_t>(k - 1) * q + (j - 1)] = sa;
      B[static_cast<size_t>(k - 1) * q + (j - 1)] = sb;
    }
  }
}

void subeigs(EigenSubspace& s, ComplexMatrix& Z, const ComplexMatrix& A, const ComplexMatrix& B) {
  TRACE_ROUTINE("Eigensol::subeigs");
  const int q = s.q;
  // LAPACK overwrites its input matrices, so it gets copies; B itself is needed again for the
  // normalisation.
  std::vector<cplx> a(A), b(B), alpha(static_cast<size_t>(q)), beta(static_cast<size_t>(q)),
      V(static_cast<size_t>(q) * q), vl(1);
  // No left vectors are asked for, so vl is a single dummy element. The right vectors come back as
  // the columns of V.
  const lapack_int info = LAPACKE_zggev(LAPACK_ROW_MAJOR, 'N', 'V', q, a.data(), q, b.data(), q, alpha.data(),
                                        beta.data(), vl.data(), 1, V.data(), q);
  if (info != 0) Exec_Error(zggev_failure_text);
  std::vector<cplx> values(static_cast<size_t>(q));
  for (int k = 0; k < q; ++k) {
    const cplx al = alpha[static_cast<size_t>(k)], be = beta[static_cast<size_t>(k)];
    // With a zero beta there is no finite quotient, and alpha itself is kept instead of dividing
    // by zero.
    values[static_cast<size_t>(k)] = be != cplx(0, 0) ? al / be : al;
    // Each vector normalised so that z^T B z = 1 (no conjugation, as the projection).
    cplx n(0, 0);
    for (int i = 0; i < q; ++i)
      for (int j = 0; j < q; ++j)
        n += V[static_cast<size_t>(i) * q + k] * B[static_cast<size_t>(i) * q + j] * V[static_cast<size_t>(j) * q + k];
    // The root is complex because n may be negative or complex: n = -4 gives 2i, and dividing z by
    // it turns z^T B z into 1.
    const cplx root = std::sqrt(n);
    // Without conjugation n can vanish for a nonzero vector, as for (1, i) with B the identity;
    // such a vector stays unscaled.
    if (std::abs(root) > 0)
      for (int i = 0; i < q; ++i) V[static_cast<size_t>(i) * q + k] /= root;
  }
  // order holds zero-based positions in values; the same position picks the column of V below, so
  // each value keeps its vector.
  const std::vector<int> order = eigen_order::by_modulus(values);
  s.re.assign(static_cast<size_t>(q), 0);
  s.im.assign(static_cast<size_t>(q), 0);
  s.emag.assign(static_cast<size_t>(q), 0);
  // Entries stay 'R' even where s.im is nonzero, since each complex vector fills one column of Z;
  // real_subeigs marks its two-column pairs 'P' and 'M'.
  s.etype.assign(static_cast<size_t>(q), 'R');
  Z.assign(static_cast<size_t>(q) * q, cplx(0, 0));
  for (int k = 0; k < q; ++k) {
    const int from = order[static_cast<size_t>(k)];
    const cplx v = values[static_cast<size_t>(from)];
    s.re[static_cast<size_t>(k)] = v.real();
    s.im[static_cast<size_t>(k)] = v.imag();
    s.emag[static_cast<size_t>(k)] = std::abs(v);
    for (int r = 0; r < q; ++r) Z[static_cast<size_t>(r) * q + k] = V[static_cast<size_t>(r) * q + from];
  }
}

// Forms vector j as the sum over k of Z(k, j) Xc(k), then splits it into real rows in s.W. Xc must
// still be the set from which A and B were projected.
void complex_eigexpand(PDEData& p, EigenSubspace& s, const ComplexMaps& maps, const ComplexMatrix& Z,
                       const std::vector<ComplexVector>& Xc) {
  TRACE_ROUTINE("Eigensol::complex_eigexpand");
  const int q = s.q;
  const int rows = p.master->nT;
  const size_t n = Xc.empty() ? 0 : Xc[0].size();
  ComplexVector y;
  for (int j = 0; j < q; ++j) {
    y.assign(n, cplx(0, 0));
    for (int k = 0; k < q; ++k) {
      const cplx z = Z[static_cast<size_t>(k) * q + j];
      const ComplexVector& x = Xc[static_cast<size_t>(k)];
      for (size_t i = 0; i < n; ++i) y[i] += z * x[i];
    }
    complex_scatter(maps, s.W[static_cast<size_t>(j)], rows, y);
  }
  // These vectors are already unscaled because Xc was, whereas real_eigexpand passes combinations
  // of s.X and leaves the last argument at its default.
  for (int j = 1; j <= q; ++j) s.distribute(p, j, s.W[static_cast<size_t>(j) - 1], false);
}

int complex_eigen(PDEData* p) {
  if (!p) uncle("The eigenvalue driver without a problem");
  ComplexMaps maps;
  ComplexMatrix A, B, Z;
  std::vector<ComplexVector> Xc;
  return eigen_pass::drive(
      *p, true, [&](EigenSubspace&) { complex_remap(*p, maps); },
      [&](EigenSubspace& s) {
        // The order is fixed: the projection fills A, B and Xc, subeigs turns A and B into Z, and
        // the expansion needs both Z and Xc.
        complex_subspace(*p, s, maps, A, B, Xc);
        subeigs(s, Z, A, B);
        complex_eigexpand(*p, s, maps, Z, Xc);
      });
}

}  // namespace Eigensol
