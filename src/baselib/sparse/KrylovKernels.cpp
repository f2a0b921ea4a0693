// The Krylov solver's vector kernels: threaded p-norm means and the many-vector Gram-Schmidt
// passes.
#include "sparse/KrylovKernels.h"

#include <cmath>

namespace krylov_kernels {

// For p up to 8, s is a sum of powers, so the mean s / n needs its p-th root. For 1, 2, 4 and 8
// that is zero to three nested square roots, taken in extended precision and rounded once at the
// return. With p = 4 and the elements 1 and 2, s = 17, the mean is 8.5 and two roots give about
// 1.707.
double NormSum::result(int n) const {
  if (n <= 0) return 0;
  const long double mean = s / n;
  switch (p) {
    case 1:
      return static_cast<double>(mean);
    case 2:
      return static_cast<double>(std::sqrt(mean));
    case 4:
      return static_cast<double>(std::sqrt(std::sqrt(mean)));
    case 8:
      return static_cast<double>(std::sqrt(std::sqrt(std::sqrt(mean))));
    default:
      break;
  }
  // Above 8, s holds the largest magnitude and not a sum, so it is neither divided by n nor
  // rooted.
  if (p > 8) return static_cast<double>(s);
  // The remaining powers, such as 3, take the root through logarithms. An all-zero vector still
  // gives 0, since log(0) is minus infinity and its exponential is 0.
  return std::exp(std::log(static_cast<double>(s) / n) / p);
}

double norm_mean(const DVector& v, int p, int n, ServiceThreadVector* team) {
  // A count of zero or less asks for the whole vector, so the next test returns 0 only for an
  // empty one.
  n = std::min(n <= 0 ? v.length : n, v.length);
  if (n <= 0) return 0;
  NormSum parts[vector_ops::partial_slots];
  for (NormSum& part : parts) part.p = p;
  const double* x = v.data;
  auto body = [&](int first, int last, int worker) {
    // The chunk sums into a local and stores its slot once, which keeps workers from writing to
    // neighbouring slots for every element.
    NormSum sum;
    sum.p = p;
    for (int i = first; i <= last; ++i) sum.add(x[i]);
    parts[worker] = sum;
  };
  run(team, n, "SparseCG::norm", body);
  NormSum total;
  total.p = p;
  // Slots count from 1. The count must come from the same team and n as the pass, so that the
  // slots merged here are the ones its chunks filled.
  for (int k = 1, count = partial_count(team, n); k <= count; ++k) total.combine(parts[k]);
  return total.result(n);
}

UpdateSums update_pass(DVector& x, DVector& r, const DVector& p, const DVector& q, double alpha,
                       bool norms, int power, int norm_rows, ServiceThreadVector* team) {
  const int n = r.length;
  if (x.length != n || p.length != n || q.length != n) uncle("Vector lengths differ in SparseCG::update");
  double rr_part[vector_ops::partial_slots] = {};
  NormSum rn[vector_ops::partial_slots], xn[vector_ops::partial_slots];
  double* xx = x.data;
  double* rv = r.data;
  const double* pp = p.data;
  const double* qq = q.data;
  auto body = [&](int first, int last, int worker) {
    const double a = alpha;
    // Element i's square goes to accumulator (i - first) mod 4, as the dot kernel adds them;
    // the norms are formed a block later, from the block's new values still in cache, so
    // that few extended accumulators are live at once.
    long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    NormSum nr, nx;
    nr.p = nx.p = power;
    // Without norms the limit lies before the chunk, which leaves both norm loops below empty. The
    // same happens to a chunk that starts past norm_rows.
    const int rows = norms ? std::min(last, norm_rows) : first - 1;
    constexpr int block = 512;  // a multiple of 4: every block starts on accumulator 0
    for (int from = first; from <= last; from += block) {
      const int to = std::min(last, from + block - 1);
      int i = from;
      for (; i + 3 <= to; i += 4) {
        const double r0 = rv[i] - qq[i] * a, r1 = rv[i + 1] - qq[i + 1] * a;
        const double r2 = rv[i + 2] - qq[i + 2] * a, r3 = rv[i + 3] - qq[i + 3] * a;
        xx[i] = pp[i] * a + xx[i];
        xx[i + 1] = pp[i + 1] * a + xx[i + 1];
        xx[i + 2] = pp[i + 2] * a + xx[i + 2];
        xx[i + 3] = pp[i + 3] * a + xx[i + 3];
        rv[i] = r0;
        rv[i + 1] = r1;
        rv[i + 2] = r2;
        rv[i + 3] = r3;
        s0 += static_cast<long double>(r0) * r0;
        s1 += static_cast<long double>(r1) * r1;
        s2 += static_cast<long double>(r2) * r2;
        s3 += static_cast<long double>(r3) * r3;
      }
      // Only the chunk's last block can leave a tail, of at most three elements, so s3 never takes
      // one. In a chunk 1..1030 the last block starts at 1025, the unrolled loop takes 1025..1028,
      // and 1029 and 1030 go to s0 and s1.
      for (int k = 0; i <= to; ++i, ++k) {
        const double ri = rv[i] - qq[i] * a;
        xx[i] = pp[i] * a + xx[i];
        rv[i] = ri;
        const long double sq = static_cast<long double>(ri) * ri;
        if (k == 0)
          s0 += sq;
        else if (k == 1)
          s1 += sq;
        else
          s2 += sq;
      }
      // With norm_rows = 600 in a chunk 1..1000, the first block adds 1..512 and the second only
      // 513..600.
      for (int j = from, end = std::min(to, rows); j <= end; ++j) nr.add(rv[j]);
      for (int j = from, end = std::min(to, rows); j <= end; ++j) nx.add(xx[j]);
    }
    // The pairing of the four sums and the rounding to double are part of the result:
    // floating-point addition is not associative, so another grouping could change the last bits.
    rr_part[worker] = static_cast<double>((s0 + s1) + (s2 + s3));
    rn[worker] = nr;
    xn[worker] = nx;
  };
  run(team, n, "SparseCG::update", body);
  UpdateSums out;
  long double rr = 0;
  NormSum rt, xt;
  rt.p = xt.p = power;
  for (int k = 1, count = partial_count(team, n); k <= count; ++k) {
    rr += rr_part[k];
    rt.combine(rn[k]);
    xt.combine(xn[k]);
  }
  out.rr = static_cast<double>(rr);
  if (norms) {
    // The divisor is the number of elements that entered the sums. Unlike in norm_mean, a
    // norm_rows of zero or less gives 0 here and does not mean the whole vector.
    out.rnorm = rt.result(std::min(norm_rows, n));
    out.xnorm = xt.result(std::min(norm_rows, n));
  }
  return out;
}

namespace {

// The chunk's part of update_in_order: elements first..last, the norms' terms up to rows.
// For the powers with a form of their own the three sums are plain extended values, so that
// they stay in registers; for the others the NormSums add their terms.
template <int P>
UpdatePart update_chunk(double* xx, double* rv, const double* pp, const double* qq, double a,
                        int first, int last, int rows, int power) {
  UpdatePart out;
  out.rn.p = out.xn.p = power;
  long double rr = 0, sr = 0, sx = 0;
  // The chunk is split at the last row that counts for the norms, which spares the loops a test
  // per element. For elements 1001..2000 with rows = 1500, the first loop ends at 1500 and the
  // second forms only r . r; with rows below first, the first loop is empty.
  const int mid = std::min(last, rows);
  int i = first;
  for (; i <= mid; ++i) {
    const double xi = pp[i] * a + xx[i];
    const double ri = rv[i] - qq[i] * a;
    xx[i] = xi;
    rv[i] = ri;
    rr += static_cast<long double>(ri) * ri;
    if constexpr (P > 0) {
      sr += NormSum::term<P>(ri);
      sx += NormSum::term<P>(xi);
    } else {
      out.rn.add(ri);
      out.xn.add(xi);
    }
  }
  for (; i <= last; ++i) {
    const double xi = pp[i] * a + xx[i];
    const double ri = rv[i] - qq[i] * a;
    xx[i] = xi;
    rv[i] = ri;
    rr += static_cast<long double>(ri) * ri;
  }
  out.rr = rr;
  // For P = 0 the sums are already in out, because add put them there.
  if constexpr (P > 0) {
    out.rn.s = sr;
    out.xn.s = sx;
  }
  return out;
}

}  // namespace

UpdatePart update_rows(DVector& x, DVector& r, const DVector& p, const DVector& q, double alpha,
                       int power, int norm_rows, int first, int last) {
  double* xx = x.data;
  double* rv = r.data;
  const double* pp = p.data;
  const double* qq = q.data;
  // Turns the run-time power into a template argument, with 0 for the powers that have no term of
  // their own. A power given its own term needs a case here as well as in NormSum::add and
  // NormSum::result.
  switch (power) {
    case 1:
      return update_chunk<1>(xx, rv, pp, qq, alpha, first, last, norm_rows, power);
    case 2:
      return update_chunk<2>(xx, rv, pp, qq, alpha, first, last, norm_rows, power);
    case 4:
      return update_chunk<4>(xx, rv, pp, qq, alpha, first, last, norm_rows, power);
    case 8:
      return update_chunk<8>(xx, rv, pp, qq, alpha, first, last, norm_rows, power);
    default:
      return update_chunk<0>(xx, rv, pp, qq, alpha, first, last, norm_rows, power);
  }
}

// Reads parts[1] to parts[count] and never parts[0]. The chunks' r . r arrive unrounded, so the
// total can differ in its last bits from that of update_pass, which rounds each chunk first.
UpdateSums add_update_parts(const UpdatePart* parts, int count, int power, int norm_rows, int n) {
  long double rr = 0;
  NormSum rt, xt;
  rt.p = xt.p = power;
  for (int k = 1; k <= count; ++k) {
    rr += parts[k].rr;
    rt.combine(parts[k].rn);
    xt.combine(parts[k].xn);
  }
  UpdateSums out;
  out.rr = static_cast<double>(rr);
  out.rnorm = rt.result(std::min(norm_rows, n));
  out.xnorm = xt.result(std::min(norm_rows, n));
  return out;
}

UpdateSums update_in_order(DVector& x, DVector& r, const DVector& p, const DVector& q,
                           double alpha, int power, int norm_rows, ServiceThreadVector* team) {
  const int n = r.length;
  if (x.length != n || p.length != n || q.length != n) uncle("Vector lengths differ in SparseCG::update");
  UpdatePart parts[vector_ops::partial_slots];
  auto body = [&](int first, int last, int worker) {
    parts[worker] = update_rows(x, r, p, q, alpha, power, norm_rows, first, last);
  };
  run(team, n, "SparseCG::orthomin", body);
  return add_update_parts(parts, partial_count(team, n), power, norm_rows, n);
}

void multi_dot(const DVector& w, DVector* const* v, int count, int n, double* out,
               ServiceThreadVector* team) {
  // With no vectors, out is left untouched.
  if (count <= 0) return;
  // Each worker's row of parts has max_vectors places, so a larger count would write past it.
  if (count > max_vectors) uncle("Too many vectors in SparseCG::multi_dot");
  const int workers = partial_count(team, n);
  long double parts[vector_ops::partial_slots][max_vectors] = {};
  auto body = [&](int first, int last, int worker) {
    long double* part = parts[worker];
    const double* a = w.data;
    for (int k = 1; k <= count; ++k) {
      const double* b = v[k]->data;
      long double s = 0;
      for (int i = first; i <= last; ++i) s += static_cast<long double>(a[i]) * b[i];
      // The vectors and out count from 1, the places in part from 0.
      part[k - 1] = s;
    }
  };
  run(team, n, "SparseCG::multi_dot", body);
  for (int k = 1; k <= count; ++k) {
    long double s = 0;
    for (int t = 1; t <= workers; ++t) s += parts[t][k - 1];
    out[k] = static_cast<double>(s);
  }
}

void multi_subtract(DVector& w, DVector* const* v, const double* h, int count, int n,
                    ServiceThreadVector* team) {
  if (count <= 0) return;
  auto body = [&](int first, int last, int) {
    double* a = w.data;
    for (int i = first; i <= last; ++i) {
      // Each element is read once, loses all its projections in extended precision in the order of
      // k, and is rounded once when stored. Separate subtractions would round after each vector.
      // Nothing is kept per vector, so max_vectors does not limit count here.
      long double s = a[i];
      for (int k = 1; k <= count; ++k) s -= static_cast<long double>(h[k]) * v[k]->data[i];
      a[i] = static_cast<double>(s);
    }
  };
  run(team, n, "SparseCG::multi_subtract", body);
}

}  // namespace krylov_kernels
