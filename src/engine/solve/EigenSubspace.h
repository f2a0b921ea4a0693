// The working state of the subspace iteration for eigenvalues: the scaled sweep solutions X,
// the products and rotated vectors W, the eigenvalues of the last pass and their classes.
// The real and complex drivers share the pass loop; each supplies its own projection,
// reduced problem and expansion.
#pragma once

#include <complex>
#include <functional>
#include <vector>

#include "sparse/SparseCholesky.h"
#include "vector/DVector.h"

class Evaluator;
class MasterMatrix;
class PDEData;

struct EigenSubspace {
  int q = 0;      // subspace size
  int modes = 0;  // modes wanted (the first members)
  std::vector<DVector> X, W;  // member j at index j - 1, each as long as the matrix
  std::vector<double> re, im, emag;  // the last pass's eigenvalues by member (index j - 1)
  std::vector<char> etype;           // 'R' real, 'P' positive, 'M' negative imaginary part
  std::vector<int> solve_counts;     // linear iterations of the last sweep
  // The first member whose solve in the last sweep stopped short of its tolerance (at its
  // iteration limit, or terminated), 0 when none did, and that solve's status.
  int short_member = 0, short_status = 0;

  // The factor of the grid's matrix, made once per grid when the matrix is fixed (not
  // NONLINEAR), symmetric and no ITERATE limit asks for the iterative solver: each sweep's q
  // solves are then one block solve with it.
  SparseCholesky direct;
  // The right sides of the last projection by member (set i's, as the assembly makes them).
  std::vector<DVector> R;
  // The right sides of the next sweep, made by the expansion from R: a linear right side
  // (not NONLINEAR) of a rotated subspace is the rotation of the right sides. `next_valid`
  // when the expansion made them; `linear` while the check of member 1's assembled right side
  // against its rotated one holds (once it fails the grid assembles every right side).
  std::vector<DVector> next;
  bool next_valid = false, linear = true;
  // The right side's matrix, found by assembling right sides of indicator vectors of columns
  // that share no row (a colouring of the pattern of the matrix and its cut boundary blocks),
// unreduced and unscaled, in that pattern:
  // row r holds the entries Bx[Bp[r - 1] .. Bp[r] - 1] at columns Bc (1-based). The
  // projections then multiply instead of assembling; `probed` while member 1's assembled right
  // side, checked every pass, agrees with the product.
  std::vector<long> Bp;
  std::vector<int> Bc;
  std::vector<double> Bx;
  bool probed = false;
  // After a factored sweep W(j) holds member j's right side, which is T X(j) to rounding.
  bool products_known = false;
  int probe_colours = 0;
  // Whether this pass's projection checks member 1's product against the assembly.
  bool check_product = true;

  // Sizes the vectors of a new grid and, when the matrix is fixed, tries the factor.
  void start_grid(PDEData& problem, bool nonlinear);
  // Finds the right side's matrix when the matrix is factored and fewer colours than
  // `budget` right sides suffice; set 1 is used for the probes and put back.
  void probe(PDEData& problem, int budget);
  // The master's right side of the unscaled vector x by the probed matrix, reduced and scaled
  // as the assembly's; false when the reduction fails.
  bool probed_rhs(MasterMatrix& master, const DVector& x) const;
  // The unreduced right sides of all members' unscaled X at once (one pass over the probed
  // matrix), interleaved in `block_rhs`; then member i's into the master's right side,
  // reduced and scaled as the assembly's (false when the reduction fails).
  void probed_block(const MasterMatrix& master);
  bool probed_column(MasterMatrix& master, int i) const;
  std::vector<double> block_rhs;
  // Member 1's right side assembled against the probed one, after the last pass: true when
  // they agree (or nothing was probed); otherwise the probe, and the rotated right sides,
  // are given up and the passes must go on assembling.
  bool confirm(PDEData& problem);
  // One sweep: every member solved against the right side its set makes; X(j) the scaled
  // solution, the set replaced by the unscaled one. A failed or non-finite solve ends the run.
  void sweep(PDEData& problem, Evaluator& evaluator, bool nonlinear);
  // The products T X(i) and the right side of set i (kept as R(i)), for the projections.
  void product(PDEData& problem, int i, DVector& tx, DVector& rhs);
  // Member j's vector w (in the matrix's scaled rows when `scaled`), unscaled, renormalised
  // when RENORMALIZE asks, into solution set j; returns the renormalising factor (1 without).
  double distribute(PDEData& problem, int j, DVector& w, bool scaled = true);
};

namespace eigen_order {
// The permutation that orders the eigenvalues by ascending modulus: equal moduli (to 1e-9
// relative) are grouped, ordered by real part, and each conjugate pair is put together with
// its positive imaginary part first.
std::vector<int> by_modulus(const std::vector<std::complex<double>>& values);
}  // namespace eigen_order

namespace eigen_pass {
// The pass loop, the per-mode errors and the regrid loop of both drivers; `pass` projects,
// solves the reduced problem and expands (the complex driver also makes its maps per grid in
// `grid_start`). Returns the solved state.
int drive(PDEData& problem, bool complex_driver, const std::function<void(EigenSubspace&)>& grid_start,
          const std::function<void(EigenSubspace&)>& pass);
// The texts of the run.
inline constexpr const char* pass_text = " Pass %d Lambda Err=%g ";
inline constexpr const char* solved_text = "SOLVED EIGU[%d]\n";
inline constexpr const char* short_solve_text =
    "The eigenvalue passes ended with the linear solve of vector %d stopped short (%s) on grid %d: "
    "its eigenvalues are not converged. Raise ITERATE or refine the mesh";
inline constexpr const char* subspace_too_small_text =
    "The subspace of %d eigenvectors cannot hold the %d modes asked for: SUBSPACE must be at least MODES";
inline constexpr const char* subspace_too_large_text =
    "The subspace of %d eigenvectors needs at least as many unknowns, but the mesh gives %d";
}  // namespace eigen_pass

class DMatrix;

// The complex maps between the real matrix rows and the complex unknowns.
struct ComplexMaps {
  std::vector<int> real_to_complex, imag_to_complex;   // by variable number (index 0 unused)
  std::vector<int> complex_real, complex_imag;         // by complex unknown (index 0 unused)
  int ncomplex = 0, meshdof = 0;
  // Row of the real and of the imaginary part of (unknown c, coefficient a), 0 when absent;
  // stored at (c - 1) * meshdof + a - 1.
  std::vector<int> real_row, imag_row;
};
using ComplexVector = std::vector<std::complex<double>>;
using ComplexMatrix = std::vector<std::complex<double>>;  // row-major q x q

namespace Eigensol {
void real_subspace(PDEData& problem, EigenSubspace& s, DMatrix& A, DMatrix& B);
// The reduced real problem, sorted; "RGG failure" ends the run when QZ does not converge.
void real_subeigs(EigenSubspace& s, DMatrix& Z, const DMatrix& A, const DMatrix& B);
void real_eigexpand(PDEData& problem, EigenSubspace& s, const DMatrix& Z);
void complex_remap(PDEData& problem, ComplexMaps& maps);
void complex_extract(const ComplexMaps& maps, ComplexVector& out, const DVector& x);
void complex_scatter(const ComplexMaps& maps, DVector& x, int rows, const ComplexVector& in);
void complex_subspace(PDEData& problem, EigenSubspace& s, const ComplexMaps& maps, ComplexMatrix& A, ComplexMatrix& B,
                      std::vector<ComplexVector>& Xc);
// The reduced complex problem, sorted; "ZGGEV failure" ends the run when LAPACK fails.
void subeigs(EigenSubspace& s, ComplexMatrix& Z, const ComplexMatrix& A, const ComplexMatrix& B);
void complex_eigexpand(PDEData& problem, EigenSubspace& s, const ComplexMaps& maps, const ComplexMatrix& Z,
                       const std::vector<ComplexVector>& Xc);
}  // namespace Eigensol
