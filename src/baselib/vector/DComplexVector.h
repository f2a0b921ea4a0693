// DComplexVector: the 1-based vector of complex doubles, for the results of complex
// matrix-vector products and the trial vectors, eigenvalues and norms of the complex
// eigenvalue solver.
#pragma once

#include "math/DComplex.h"
#include "vector/LVector.h"
#include "vector/VectorArithmetic.h"
#include "vector/VectorHeader.h"

struct DComplexVectorTraits : VectorTraitsBase<DComplex> {
  VECTOR_FAMILY_TEXTS(DComplexVector, "DComplexVectorREF")
  VECTOR_ARITHMETIC_TEXTS(DComplexVector)
  using Arith = ComplexArithmetic;
  // "(%s,%s)": the real and imaginary parts by the significant-digit formatter (width =
  // digits), with no separator between consecutive values.
  static void print_value(FILE* file, const DComplex& x, int digits);
};

// The arithmetic set comes from ArithmeticVector with ComplexArithmetic: complex arithmetic
// without conjugation (dot and selfdot are plain sums of products and squares), sums in
// double with the real and imaginary parts added separately, in index order serially and in
// worker order over the workers' partials when threaded. The norm-returning twosum and
// zaxpy (norm1, norm2, a, b, w) give Complex_root_abs of the unconjugated sums of squares of
// the result and of the increment, as real parts with imaginary part 0: for real data the
// Euclidean norms, but for complex data they can vanish for a nonzero vector (for [1, i] the
// sum of squares is 0). Convergence tests must use the conjugated forms modulus_norm,
// hermitian_dot and zaxpy_modulus below.
//
// The family has no search or removal by value, no hexadecimal print and no square root.
class DComplexVector : public ArithmeticVector<DComplexVector, VectorHeader<DComplexVectorTraits>> {
public:
  using ArithmeticVector::ArithmeticVector;
  using ArithmeticVector::load;
  using ArithmeticVector::push;

  // ---- Element operations.

  // Elements 1..length = re + i im.
  void fill(double re, double im);
  // Appends re + i im (growing a full vector to limit*5/4+8); returns the new length.
  int push(double re, double im);
  // Two to five pushes in argument order; the last push's result.
  int push(double re1, double im1, double re2, double im2);
  int push(double re1, double im1, double re2, double im2, double re3, double im3);
  int push(double re1, double im1, double re2, double im2, double re3, double im3, double re4,
           double im4);
  int push(double re1, double im1, double re2, double im2, double re3, double im3, double re4,
           double im4, double re5, double im5);
  // Pushes v's elements in order; the last push's result, or v's length (0) when v is empty.
  int append(const DComplexVector& v);
  // The last element, removed; 0 + 0i when empty.
  DComplex pop();
  // The first element, the others moved down one place; 0 + 0i when empty.
  DComplex pop_front();
  // values: a plain 0-based array of n (real, imaginary) pairs; resizes when the length
  // differs from n.
  void load(const double* pairs, int n);

  // There is no complex square root: always raises "DComplexVector::vsqrt" and changes
  // nothing.
  [[noreturn]] void vsqrt(const DComplexVector& v, ServiceThreadVector* workers = nullptr);

  // ---- Ordering by modulus (two values are identical when both parts are equal).

  // For each element in index order: min becomes it when |element| <= |min| (or the moduli
  // are unordered), max when |element| >= |max| (or unordered); ties go to the later
  // element. min and max are in-out and not reset.
  void minmax(DComplex& min, DComplex& max) const;
  // Exchange sort ascending by modulus; equal moduli are never swapped with each other.
  void sort();
  // The same sort, every swap applied to the companion at the same two indices.
  void sort_with(DComplexVector& companion);
  // Fills index with the permutation listing the elements in ascending modulus (the heap sort
  // of the scalar families, with its order of equal keys). Two different values of equal
  // modulus are neither smaller nor larger; identical values are ordered by the modulus of
  // tie1, then of tie2.
  void sort_index(LVector& index) const;
  void sort_index(LVector& index, const DComplexVector& tie1) const;
  void sort_index(LVector& index, const DComplexVector& tie1, const DComplexVector& tie2) const;

  // ---- True (conjugated) norms and inner product, for convergence tests.

  // sqrt(sum of |x_i|^2) over elements 1..n (n = 0: this length); never 0 for a nonzero
  // vector. Threaded: double partials per worker added in worker order.
  double modulus_norm(int n, ServiceThreadVector* workers = nullptr) const;
  // The Hermitian inner product: sum of conj(this_i) * v_i over elements 1..n.
  DComplex hermitian_dot(const DComplexVector& v, int n,
                         ServiceThreadVector* workers = nullptr) const;
  // this = a + w*b as zaxpy (a, b, w, workers), with norm_z = sqrt(sum |x_i|^2) of the result
  // and norm_xb = sqrt(sum |w*b_i|^2) of the increment. Without a team (or with one thread)
  // the serial twosum rules apply: "Length Error %d:%d in DComplexVector::zaxpy_modulus" for
  // operands of unequal length, and the result sized to b; threaded, it runs over this
  // length.
  DComplexVector& zaxpy_modulus(double& norm_z, double& norm_xb, const DComplexVector& a,
                                const DComplexVector& b, DComplex w,
                                ServiceThreadVector* workers = nullptr);
  // Range forms: the sums of squared moduli (of the result and of the increments) and of
  // conj(a_i) * b_i over first..last.
  static void zaxpy_modulus(DComplexVector& out, double& norm_z_sum, double& norm_xb_sum,
                            const DComplexVector& a, const DComplexVector& b, int first, int last,
                            DComplex w);
  double modulus_sum(int first, int last) const;
  static DComplex hermitian_dot(const DComplexVector& a, const DComplexVector& b, int first,
                                int last);

  // No hexadecimal print in this family.
  void print_hex_labelled(FILE*, const char*, int, int) const = delete;
};

extern template class ArithmeticVector<DComplexVector, VectorHeader<DComplexVectorTraits>>;
