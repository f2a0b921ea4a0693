// DComplexVector: element and list operations, the refused square root, the orderings by
// modulus, the conjugated norms, the value print and the complex instance of the arithmetic
// template.
#include "vector/DComplexVector.h"

#include "base/BString.h"
#include "vector/VectorArithmetic.inl"

// Emits the complex instance of the shared arithmetic template, which the header declares extern
// so that other units link to this one, and adds what complex values need beyond it. Elements live
// in data[1..length]. The plain sorts move the values, while the index sorts leave them in place
// and order a vector of element numbers. The norms and products work in two layers: range forms
// return raw sums over first..last, and the forms taking workers either make one serial call or
// give each worker a range, add the partials and take any square root last.
template class ArithmeticVector<DComplexVector, VectorHeader<DComplexVectorTraits>>;

// ---- Element operations.

void DComplexVector::fill(double re, double im) {
  for (int i = 1; i <= length; ++i) data[i] = {re, im};
}

int DComplexVector::push(double re, double im) { return push(DComplex{re, im}); }

int DComplexVector::push(double re1, double im1, double re2, double im2) {
  push(re1, im1);
  return push(re2, im2);
}

int DComplexVector::push(double re1, double im1, double re2, double im2, double re3, double im3) {
  push(re1, im1, re2, im2);
  return push(re3, im3);
}

int DComplexVector::push(double re1, double im1, double re2, double im2, double re3, double im3,
                         double re4, double im4) {
  push(re1, im1, re2, im2, re3, im3);
  return push(re4, im4);
}

int DComplexVector::push(double re1, double im1, double re2, double im2, double re3, double im3,
                         double re4, double im4, double re5, double im5) {
  push(re1, im1, re2, im2, re3, im3, re4, im4);
  return push(re5, im5);
}

int DComplexVector::append(const DComplexVector& v) {
  const int n = v.length;
  int result = n;
  for (int i = 1; i <= n; ++i) result = push(v.data[i]);
  return result;
}

DComplex DComplexVector::pop() {
  if (length <= 0) return {};
  // The element is read at the old length before the decrement; the storage stays for later
  // pushes.
  return data[length--];
}

DComplex DComplexVector::pop_front() {
  if (length <= 0) return {};
  const DComplex x = data[1];
  // The ranges overlap, which std::copy allows here because the destination starts below the
  // source. With length 1 the source range is empty and only the length changes.
  std::copy(data + 2, data + length + 1, data + 1);
  --length;
  return x;
}

void DComplexVector::load(const double* pairs, int n) {
  if (length != n) resize(n, -1);
  // The source is 0-based and interleaved while data starts at 1: element 1 takes pairs[0] and
  // pairs[1], element 3 takes pairs[4] and pairs[5].
  for (int i = 1; i <= n; ++i) data[i] = {pairs[2 * i - 2], pairs[2 * i - 1]};
}

void DComplexVector::vsqrt(const DComplexVector&, ServiceThreadVector*) {
  trap("DComplexVector::vsqrt");
}

// ---- Ordering by modulus.

void DComplexVector::minmax(DComplex& min, DComplex& max) const {
  for (int i = 1; i <= length; ++i) {
    const double m = modulus(data[i]);
    // The negated comparisons let ties and unordered moduli through. Starting with min = max = 3,
    // the elements 3, -3, 1 end with min = 1 and max = -3, since -3 ties with 3 and comes later.
    // The caller must seed both values with something meaningful, such as the first element.
    if (!(m > modulus(min))) min = data[i];
    if (!(m < modulus(max))) max = data[i];
  }
}

namespace {

// A companion or tie vector must reach as far as the vector it follows.
void check_follower(const DComplexVector& follower, int n) {
  // The storage limit is compared, not the length, so a follower with fewer elements in use but
  // enough room passes.
  if (follower.limit() < n)
    index_error(n, follower.limit(), DComplexVectorTraits::family, follower.name);
}

// The exchange sort by modulus, applying each swap to companion when given.
void exchange_sort(DComplexVector& v, DComplexVector* companion) {
  const int n = v.length;
  // After pass i, place i holds the smallest modulus of places i..n, so v[i] has to be read again
  // after each swap. The sort is not stable: 2, -2, 1 becomes 1, -2, 2, because exchanging 2 with
  // 1 carries 2 past -2. The work grows with the square of the length.
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (modulus(v[i]) > modulus(v[j])) {
        std::swap(v[i], v[j]);
        if (companion) std::swap((*companion)[i], (*companion)[j]);
      }
}

// Heap index sort of v by less (LVector's steps and order of equal keys).
template <class Less>
void index_sort(const DComplexVector& v, LVector& index, Less less) {
  const int n = v.length;
  // The index is sized before the empty check, so an empty vector also leaves an index of length 0
  // behind.
  if (index.length != n || index.limit() < n) index.resize(n, n);
  if (n <= 0) return;
  // The heap sort permutes whatever numbers it finds here, so it must start from 1..n; less then
  // receives element numbers of v, not positions in index.
  for (int i = 1; i <= n; ++i) index[i] = i;
  LVector::heap_sort_index(index.data, n, less);
}

// p before q by the modulus of key; identical keys (both parts equal) defer to next.
template <class Next>
bool modulus_less(const DComplexVector& key, int32_t p, int32_t q, Next next) {
  const double mp = modulus(key[p]);
  const double mq = modulus(key[q]);
  if (mp < mq) return true;
  // Equal moduli alone do not reach the tie rule: 3 and 3i give false both ways, while 3 and 3 go
  // on to next. A larger modulus also ends here with false, as its value cannot equal the other.
  return key[p] == key[q] && next();
}

}  // namespace

void DComplexVector::sort() { exchange_sort(*this, nullptr); }

void DComplexVector::sort_with(DComplexVector& companion) {
  check_follower(companion, length);
  exchange_sort(*this, &companion);
}

void DComplexVector::sort_index(LVector& index) const {
  index_sort(*this, index, [this](int32_t p, int32_t q) {
    return modulus_less(*this, p, q, [] { return false; });
  });
}

void DComplexVector::sort_index(LVector& index, const DComplexVector& tie1) const {
  check_follower(tie1, length);
  index_sort(*this, index, [this, &tie1](int32_t p, int32_t q) {
    return modulus_less(*this, p, q, [&] { return modulus(tie1[p]) < modulus(tie1[q]); });
  });
}

void DComplexVector::sort_index(LVector& index, const DComplexVector& tie1,
                                const DComplexVector& tie2) const {
  check_follower(tie1, length);
  check_follower(tie2, length);
  index_sort(*this, index, [this, &tie1, &tie2](int32_t p, int32_t q) {
    return modulus_less(*this, p, q, [&] {
      // tie2 decides only when the elements are identical in this vector and in tie1 as well.
      return modulus_less(tie1, p, q, [&] { return modulus(tie2[p]) < modulus(tie2[q]); });
    });
  });
}

// ---- Conjugated norms.

double DComplexVector::modulus_sum(int first, int last) const {
  if (!in_range(first, last, {this})) return 0;
  const DComplex* x = data;
  return vector_ops::accumulate<1, double>(first, last,
                                           [x](int i) { return modulus_squared(x[i]); });
}

DComplex DComplexVector::hermitian_dot(const DComplexVector& a, const DComplexVector& b, int first,
                                       int last) {
  if (!in_range(first, last, {&a, &b})) return {};
  const DComplex* x = a.data;
  const DComplex* y = b.data;
  return vector_ops::accumulate<1, DComplex>(first, last,
                                             [x, y](int i) { return conj_times(x[i], y[i]); });
}

void DComplexVector::zaxpy_modulus(DComplexVector& out, double& norm_z_sum, double& norm_xb_sum,
                                   const DComplexVector& a, const DComplexVector& b, int first,
                                   int last, DComplex w) {
  // Both sums are cleared before the range test, so a refused range reports 0 rather than what the
  // caller's variables held.
  norm_z_sum = 0;
  norm_xb_sum = 0;
  if (!in_range(first, last, {&out, &a, &b})) return;
  for (int i = first; i <= last; ++i) {
    const DComplex d = w * b.data[i];
    const DComplex z = d + a.data[i];
    // Both operands of element i have been read by now, so out may be the same vector as a or b.
    out.data[i] = z;
    norm_z_sum += modulus_squared(z);
    norm_xb_sum += modulus_squared(d);
  }
}

double DComplexVector::modulus_norm(int n, ServiceThreadVector* workers) const {
  if (n == 0) n = length;
  check_operand(*this, n);
  if (!vector_ops::threaded(workers)) return std::sqrt(modulus_sum(1, n));
  // Slots start at zero because the total runs over the whole team, including any worker that
  // received no range.
  DComplex partial[vector_ops::partial_slots] = {};
  vector_ops::run_ranges(workers, n, "DComplexVector::modulus_norm",
                         [&](int first, int last, int w) {
                           partial[w] = {modulus_sum(first, last), 0};
                         });
  // The partials are sums of squares, carried in the real parts, and the root has to wait until
  // they are added: partials 9 and 16 give 5, whereas adding their roots would give 7.
  return std::sqrt(vector_ops::add_partials(partial, vector_ops::team_size(workers)).re);
}

DComplex DComplexVector::hermitian_dot(const DComplexVector& v, int n,
                                       ServiceThreadVector* workers) const {
  if (n == 0) n = length;
  check_operands(n, {this, &v});
  if (!vector_ops::threaded(workers)) return hermitian_dot(*this, v, 1, n);
  DComplex partial[vector_ops::partial_slots] = {};
  vector_ops::run_ranges(workers, n, "DComplexVector::hermitian_dot",
                         [&](int first, int last, int w) {
                           // The conjugate falls on this vector's elements, so exchanging the
                           // operands conjugates the result: i with 1 gives -i, 1 with i gives i.
                           partial[w] = hermitian_dot(*this, v, first, last);
                         });
  return vector_ops::add_partials(partial, vector_ops::team_size(workers));
}

DComplexVector& DComplexVector::zaxpy_modulus(double& norm_z, double& norm_xb,
                                              const DComplexVector& a, const DComplexVector& b,
                                              DComplex w, ServiceThreadVector* workers) {
  double sz = 0;
  double sxb = 0;
  if (!vector_ops::threaded(workers)) {
    // The lengths are compared before the result is sized, so a mismatch raises with this vector
    // unchanged.
    check_lengths({&a, &b}, "DComplexVector::zaxpy_modulus");
    size_like(a, b);
    zaxpy_modulus(*this, sz, sxb, a, b, 1, length, w);
  } else {
    // Here the current length sets the range and nothing is resized, so the caller must have sized
    // the result beforehand.
    check_operands(length, {&a, &b});
    DComplex pz[vector_ops::partial_slots] = {};
    DComplex pxb[vector_ops::partial_slots] = {};
    vector_ops::run_ranges(workers, length, "DComplexVector::zaxpy_modulus",
                           [&](int first, int last, int k) {
                             // The range form sums straight into the real parts of slot k, so no
                             // two workers write to the same sum.
                             zaxpy_modulus(*this, pz[k].re, pxb[k].re, a, b, first, last, w);
                           });
    const int team = vector_ops::team_size(workers);
    sz = vector_ops::add_partials(pz, team).re;
    sxb = vector_ops::add_partials(pxb, team).re;
  }
  norm_z = std::sqrt(sz);
  norm_xb = std::sqrt(sxb);
  return *this;
}

// ---- Print.

void DComplexVectorTraits::print_value(FILE* file, const DComplex& x, int digits) {
  BString re;
  BString im;
  format_significant(re, digits, false, false, x.re);
  format_significant(im, digits, false, false, x.im);
  fprintf(file, "(%s,%s)", re.c_str(), im.c_str());
}
