// QZ stages for the real generalized eigenproblem: the arithmetic of the EISPACK routines in
// their order, with the jumps of the published code turned into loops and a small state
// machine for the deflation and shift logic of the iteration.
#include "dense/RGG.h"

#include <cmath>

#include "base/RTException.h"
#include "base/TraceGuard.h"

namespace {

// Unit round-off of double precision, 2^-52.
constexpr double machine_eps = 2.220446049250313e-16;
// The ad hoc shift taken on the tenth iteration spent on one eigenvalue.
constexpr double adhoc_a1 = 0.0, adhoc_a2 = 1.0, adhoc_a3 = 1.1605;

// The two-element reflector of the published routines: from (a1, a2) scaled by
// s = |a1| + |a2| (caller ensures s > 0), x' = x + t v1 and y' = y + t v2 with t = x + u y.
struct Reflector2 {
  double u, v1, v2;
  Reflector2(double a1, double a2, double s) {
    const double u1 = a1 / s;
    double u2 = a2 / s;
    const double r = std::copysign(std::sqrt(u1 * u1 + u2 * u2), u1);
    v1 = -(u1 + r) / r;
    v2 = -u2 / r;
    u2 = v2 / v1;
    u = u2;
  }
  void apply(double& x, double& y) const {
    const double t = x + u * y;
    x += t * v1;
    y += t * v2;
  }
};

// The three-element reflector: t = x + u2 y + u3 w.
struct Reflector3 {
  double u2, u3, v1, v2, v3;
  Reflector3(double a1, double a2, double a3, double s) {
    const double u1 = a1 / s;
    const double w2 = a2 / s;
    const double w3 = a3 / s;
    const double r = std::copysign(std::sqrt(u1 * u1 + w2 * w2 + w3 * w3), u1);
    v1 = -(u1 + r) / r;
    v2 = -w2 / r;
    v3 = -w3 / r;
    u2 = v2 / v1;
    u3 = v3 / v1;
  }
  void apply(double& x, double& y, double& w) const {
    const double t = x + u2 * y + u3 * w;
    x += t * v1;
    y += t * v2;
    w += t * v3;
  }
};

}  // namespace

void qzhes(DMatrix& a, DMatrix& b, bool matz, DMatrix& z) {
  const int n = a.I;
  if (matz) {
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) z(i, j) = 0.0;
      z(j, j) = 1.0;
    }
  }
  if (n <= 1) return;
  // Reduce B to upper triangular form by Householder reflections from the left.
  const int nm1 = n - 1;
  for (int l = 1; l <= nm1; ++l) {
    const int l1 = l + 1;
    double s = 0.0;
    for (int i = l1; i <= n; ++i) s += std::fabs(b(i, l));
    if (s == 0.0) continue;
    s += std::fabs(b(l, l));
    double r = 0.0;
    for (int i = l; i <= n; ++i) {
      b(i, l) /= s;
      r += b(i, l) * b(i, l);
    }
    r = std::copysign(std::sqrt(r), b(l, l));
    b(l, l) += r;
    const double rho = r * b(l, l);
    for (int j = l1; j <= n; ++j) {
      double t = 0.0;
      for (int i = l; i <= n; ++i) t += b(i, l) * b(i, j);
      t = -t / rho;
      for (int i = l; i <= n; ++i) b(i, j) += t * b(i, l);
    }
    for (int j = 1; j <= n; ++j) {
      double t = 0.0;
      for (int i = l; i <= n; ++i) t += b(i, l) * a(i, j);
      t = -t / rho;
      for (int i = l; i <= n; ++i) a(i, j) += t * b(i, l);
    }
    b(l, l) = -s * r;
    for (int i = l1; i <= n; ++i) b(i, l) = 0.0;
  }
  // Reduce A to upper Hessenberg form while keeping B triangular.
  if (n == 2) return;
  for (int k = 1; k <= n - 2; ++k) {
    for (int l = n - 1; l >= k + 1; --l) {
      const int l1 = l + 1;
      // Zero A(l+1, k) from the left.
      double s = std::fabs(a(l, k)) + std::fabs(a(l1, k));
      if (s == 0.0) continue;
      const Reflector2 left(a(l, k), a(l1, k), s);
      for (int j = k; j <= n; ++j) left.apply(a(l, j), a(l1, j));
      a(l1, k) = 0.0;
      for (int j = l; j <= n; ++j) left.apply(b(l, j), b(l1, j));
      // Zero B(l+1, l) from the right.
      s = std::fabs(b(l1, l1)) + std::fabs(b(l1, l));
      if (s == 0.0) continue;
      const Reflector2 right(b(l1, l1), b(l1, l), s);
      for (int i = 1; i <= l1; ++i) right.apply(b(i, l1), b(i, l));
      b(l1, l) = 0.0;
      for (int i = 1; i <= n; ++i) right.apply(a(i, l1), a(i, l));
      if (matz)
        for (int i = 1; i <= n; ++i) right.apply(z(i, l1), z(i, l));
    }
  }
}

void qzit(DMatrix& a, DMatrix& b, bool matz, DMatrix& z, int32_t& ierr) {
  const int n = a.I;
  ierr = 0;
  // Norms of the Hessenberg A and triangular B, row by row.
  double anorm = 0.0, bnorm = 0.0;
  for (int i = 1; i <= n; ++i) {
    double ani = i != 1 ? std::fabs(a(i, i - 1)) : 0.0;
    double bni = 0.0;
    for (int j = i; j <= n; ++j) {
      ani += std::fabs(a(i, j));
      bni += std::fabs(b(i, j));
    }
    if (ani > anorm) anorm = ani;
    if (bni > bnorm) bnorm = bni;
  }
  if (anorm == 0.0) anorm = 1.0;
  if (bnorm == 0.0) bnorm = 1.0;
  const double epsa = machine_eps * anorm;
  const double epsb = machine_eps * bnorm;

  int lor1 = 1;
  int enorn = n;
  int en = n;
  int itn = 30 * n;

  // Labels of the published routine that the deflation and shift logic moves between.
  enum class At { zero_subdiagonal, new_top, test_b, shift };

  while (en > 2) {
    if (!matz) enorn = en;
    int its = 0;
    const int na = en - 1;
    const int enm2 = na - 1;
    bool next_block = false;
    while (!next_block) {
      // One pass: look for a negligible subdiagonal element of A from the bottom.
      int ish = 2;
      int l = en, lm1 = en - 1;
      At at = At::new_top;
      for (int ll = 1; ll <= en; ++ll) {
        lm1 = en - ll;
        l = lm1 + 1;
        if (l == 1) {
          at = At::new_top;
          break;
        }
        if (std::fabs(a(l, lm1)) <= epsa) {
          at = At::zero_subdiagonal;
          break;
        }
      }
      int ld = l;
      int l1 = l + 1;
      double a11 = 0, a21 = 0, sh = 0;
      double a1 = 0, a2 = 0, a3 = 0;
      bool failed = false;
      bool step_ready = false;
      while (!step_ready && !next_block && !failed) {
        switch (at) {
          case At::zero_subdiagonal:
            a(l, lm1) = 0.0;
            if (l >= na) {  // a 1 x 1 or 2 x 2 block is isolated at the bottom
              en = lm1;
              next_block = true;
              break;
            }
            at = At::new_top;
            break;
          case At::new_top:
            ld = l;
            at = At::test_b;
            break;
          case At::test_b: {
            l1 = l + 1;
            const double b11 = b(l, l);
            if (std::fabs(b11) <= epsb) {
              // Negligible top of B: a rotation from the left moves the zero down.
              b(l, l) = 0.0;
              const double s = std::fabs(a(l, l)) + std::fabs(a(l1, l));
              const Reflector2 q(a(l, l), a(l1, l), s);
              for (int j = l; j <= enorn; ++j) {
                q.apply(a(l, j), a(l1, j));
                q.apply(b(l, j), b(l1, j));
              }
              if (l != 1) a(l, lm1) = -a(l, lm1);
              lm1 = l;
              l = l1;
              at = At::zero_subdiagonal;
              break;
            }
            a11 = a(l, l) / b11;
            a21 = a(l1, l) / b11;
            if (ish == 1) {
              at = At::shift;
              break;
            }
            if (itn == 0) {
              failed = true;
              break;
            }
            if (its == 10) {
              a1 = adhoc_a1;
              a2 = adhoc_a2;
              a3 = adhoc_a3;
              step_ready = true;
              break;
            }
            // Type of shift from the bottom 2 x 2 pencil.
            double b22 = b(l1, l1);
            if (std::fabs(b22) < epsb) b22 = epsb;
            double b33 = b(na, na);
            if (std::fabs(b33) < epsb) b33 = epsb;
            double b44 = b(en, en);
            if (std::fabs(b44) < epsb) b44 = epsb;
            const double a33 = a(na, na) / b33;
            const double a34 = a(na, en) / b44;
            const double a43 = a(en, na) / b33;
            const double a44 = a(en, en) / b44;
            const double b34 = b(na, en) / b44;
            const double t = 0.5 * (a43 * b34 - a33 - a44);
            double r = t * t + a34 * a43 - a33 * a44;
            if (r < 0.0) {
              // Double shift: the zeroth column of the shifted pencil.
              const double a12 = a(l, l1) / b22;
              const double a22 = a(l1, l1) / b22;
              const double b12 = b(l, l1) / b22;
              a1 = ((a33 - a11) * (a44 - a11) - a34 * a43 + a43 * b34 * a11) / a21 + a12 -
                   a11 * b12;
              a2 = (a22 - a11) - a21 * b12 - (a33 - a11) - (a44 - a11) + a43 * b34;
              a3 = a(l1 + 1, l1) / b22;
              step_ready = true;
              break;
            }
            // Single shift: the root of the bottom pencil nearer a44.
            ish = 1;
            r = std::sqrt(r);
            sh = -t + r;
            const double s = -t - r;
            if (std::fabs(s - a44) < std::fabs(sh - a44)) sh = s;
            // Look for two consecutive small subdiagonal elements of A.
            bool restart = false;
            for (int ll = ld; ll <= enm2; ++ll) {
              l = enm2 + ld - ll;
              if (l == ld) break;
              lm1 = l - 1;
              l1 = l + 1;
              double tt = a(l, l);
              if (std::fabs(b(l, l)) > epsb) tt -= sh * b(l, l);
              if (std::fabs(a(l, lm1)) <= std::fabs(tt / a(l1, l)) * epsa) {
                restart = true;
                break;
              }
            }
            at = restart ? At::test_b : At::shift;
            break;
          }
          case At::shift:
            a1 = a11 - sh;
            a2 = a21;
            if (l != ld) a(l, lm1) = -a(l, lm1);
            step_ready = true;
            break;
        }
      }
      if (failed) {
        ierr = en;
        if (n > 1) b(n, 1) = epsb;
        return;
      }
      if (next_block) break;

      // One QZ step over rows and columns l .. en.
      ++its;
      --itn;
      if (!matz) lor1 = ld;
      for (int k = l; k <= na; ++k) {
        const bool notlas = k != na && ish == 2;
        const int k1 = k + 1;
        const int k2 = k + 2;
        const int km1 = std::max(k - 1, l);
        const int ll = std::min(en, k1 + ish);
        if (!notlas) {
          // Zero A(k+1, k-1).
          if (k != l) {
            a1 = a(k, km1);
            a2 = a(k1, km1);
          }
          const double s = std::fabs(a1) + std::fabs(a2);
          if (s == 0.0) break;  // start the pass again
          const Reflector2 q(a1, a2, s);
          for (int j = km1; j <= enorn; ++j) {
            q.apply(a(k, j), a(k1, j));
            q.apply(b(k, j), b(k1, j));
          }
          if (k != l) a(k1, km1) = 0.0;
        } else {
          // Zero A(k+1, k-1) and A(k+2, k-1).
          if (k != l) {
            a1 = a(k, km1);
            a2 = a(k1, km1);
            a3 = a(k2, km1);
          }
          double s = std::fabs(a1) + std::fabs(a2) + std::fabs(a3);
          if (s == 0.0) continue;
          const Reflector3 q(a1, a2, a3, s);
          for (int j = km1; j <= enorn; ++j) {
            q.apply(a(k, j), a(k1, j), a(k2, j));
            q.apply(b(k, j), b(k1, j), b(k2, j));
          }
          if (k != l) {
            a(k1, km1) = 0.0;
            a(k2, km1) = 0.0;
          }
          // Zero B(k+2, k+1) and B(k+2, k).
          s = std::fabs(b(k2, k2)) + std::fabs(b(k2, k1)) + std::fabs(b(k2, k));
          if (s != 0.0) {
            const Reflector3 zr(b(k2, k2), b(k2, k1), b(k2, k), s);
            for (int i = lor1; i <= ll; ++i) {
              zr.apply(a(i, k2), a(i, k1), a(i, k));
              zr.apply(b(i, k2), b(i, k1), b(i, k));
            }
            b(k2, k) = 0.0;
            b(k2, k1) = 0.0;
            if (matz)
              for (int i = 1; i <= n; ++i) zr.apply(z(i, k2), z(i, k1), z(i, k));
          }
        }
        // Zero B(k+1, k).
        const double s = std::fabs(b(k1, k1)) + std::fabs(b(k1, k));
        if (s == 0.0) continue;
        const Reflector2 zr(b(k1, k1), b(k1, k), s);
        for (int i = lor1; i <= ll; ++i) {
          zr.apply(a(i, k1), a(i, k));
          zr.apply(b(i, k1), b(i, k));
        }
        b(k1, k) = 0.0;
        if (matz)
          for (int i = 1; i <= n; ++i) zr.apply(z(i, k1), z(i, k));
      }
    }
  }
  // Saved for the eigenvalue and eigenvector stages.
  if (n > 1) b(n, 1) = epsb;
}

void qzval(DMatrix& a, DMatrix& b, DVector& alfr, DVector& alfi, DVector& beta, bool matz,
           DMatrix& z) {
  const int n = a.I;
  if (n < 1) return;
  const double epsb = b(n, 1);
  int isw = 1;
  for (int en = n; en >= 1; --en) {
    const int na = en - 1;
    if (isw == 2) {
      isw = 3 - isw;
      continue;
    }
    if (en == 1 || a(en, na) == 0.0) {
      // 1 x 1 block: one real root.
      alfr[en] = a(en, en);
      if (b(en, en) < 0.0) alfr[en] = -alfr[en];
      beta[en] = std::fabs(b(en, en));
      alfi[en] = 0.0;
      continue;
    }
    // 2 x 2 block.
    double an = 0, bn = 0, e = 0;
    double a11 = 0, a12 = 0, a21 = 0, a22 = 0, b11 = 0, b12 = 0, b22 = 0;
    double a1 = 0, a2 = 0, c = 0, d = 0;
    bool complex_pair = false;
    bool rotate_q = true;
    if (std::fabs(b(na, na)) <= epsb) {
      a1 = a(na, na);
      a2 = a(en, na);
    } else {
      if (std::fabs(b(en, en)) <= epsb) {
        a1 = a(en, en);
        a2 = a(en, na);
        bn = 0.0;
      } else {
        an = std::fabs(a(na, na)) + std::fabs(a(na, en)) + std::fabs(a(en, na)) +
             std::fabs(a(en, en));
        bn = std::fabs(b(na, na)) + std::fabs(b(na, en)) + std::fabs(b(en, en));
        a11 = a(na, na) / an;
        a12 = a(na, en) / an;
        a21 = a(en, na) / an;
        a22 = a(en, en) / an;
        b11 = b(na, na) / bn;
        b12 = b(na, en) / bn;
        b22 = b(en, en) / bn;
        e = a11 / b11;
        const double ei = a22 / b22;
        const double s = a21 / (b11 * b22);
        double t = (a22 - e * b22) / b22;
        if (std::fabs(e) > std::fabs(ei)) {
          e = ei;
          t = (a11 - e * b11) / b11;
        }
        c = 0.5 * (t - s * b12);
        d = c * c + s * (a12 - e * b12);
        if (d < 0.0) {
          complex_pair = true;
        } else {
          // Two real roots: zero both A(en, na) and B(en, na).
          e += c + std::copysign(std::sqrt(d), c);
          a11 -= e * b11;
          a12 -= e * b12;
          a22 -= e * b22;
          if (std::fabs(a11) + std::fabs(a12) < std::fabs(a21) + std::fabs(a22)) {
            a1 = a22;
            a2 = a21;
          } else {
            a1 = a12;
            a2 = a11;
          }
        }
      }
      if (!complex_pair) {
        // Choose and apply the real Z rotation (a2 is the non-zero subdiagonal or dominates).
        const double s = std::fabs(a1) + std::fabs(a2);
        const Reflector2 zr(a1, a2, s);
        for (int i = 1; i <= en; ++i) {
          zr.apply(a(i, en), a(i, na));
          zr.apply(b(i, en), b(i, na));
        }
        if (matz)
          for (int i = 1; i <= n; ++i) zr.apply(z(i, en), z(i, na));
        if (bn == 0.0) {
          rotate_q = false;
        } else if (an < std::fabs(e) * bn) {
          a1 = a(na, na);
          a2 = a(en, na);
        } else {
          a1 = b(na, na);
          a2 = b(en, na);
        }
      }
    }
    if (!complex_pair) {
      // Choose and apply the real Q rotation.
      const double s = std::fabs(a1) + std::fabs(a2);
      if (rotate_q && s != 0.0) {
        const Reflector2 q(a1, a2, s);
        for (int j = na; j <= n; ++j) {
          q.apply(a(na, j), a(en, j));
          q.apply(b(na, j), b(en, j));
        }
      }
      a(en, na) = 0.0;
      b(en, na) = 0.0;
      alfr[na] = a(na, na);
      alfr[en] = a(en, en);
      if (b(na, na) < 0.0) alfr[na] = -alfr[na];
      if (b(en, en) < 0.0) alfr[en] = -alfr[en];
      beta[na] = std::fabs(b(na, na));
      beta[en] = std::fabs(b(en, en));
      alfi[en] = 0.0;
      alfi[na] = 0.0;
      isw = 3 - isw;
      continue;
    }
    // Two complex roots.
    e += c;
    const double ei = std::sqrt(-d);
    const double a11r = a11 - e * b11;
    const double a11i = ei * b11;
    const double a12r = a12 - e * b12;
    const double a12i = ei * b12;
    const double a22r = a22 - e * b22;
    const double a22i = ei * b22;
    double a1i, a2i;
    if (std::fabs(a11r) + std::fabs(a11i) + std::fabs(a12r) + std::fabs(a12i) <
        std::fabs(a21) + std::fabs(a22r) + std::fabs(a22i)) {
      a1 = a22r;
      a1i = a22i;
      a2 = -a21;
      a2i = 0.0;
    } else {
      a1 = a12r;
      a1i = a12i;
      a2 = -a11r;
      a2i = -a11i;
    }
    // Choose the complex Z.
    double cz = std::sqrt(a1 * a1 + a1i * a1i);
    double szr, szi;
    if (cz == 0.0) {
      szr = 1.0;
      szi = 0.0;
    } else {
      szr = (a1 * a2 + a1i * a2i) / cz;
      szi = (a1 * a2i - a1i * a2) / cz;
      const double r = std::sqrt(cz * cz + szr * szr + szi * szi);
      cz /= r;
      szr /= r;
      szi /= r;
    }
    if (an < (std::fabs(e) + ei) * bn) {
      a1 = cz * a11 + szr * a12;
      a1i = szi * a12;
      a2 = cz * a21 + szr * a22;
      a2i = szi * a22;
    } else {
      a1 = cz * b11 + szr * b12;
      a1i = szi * b12;
      a2 = szr * b22;
      a2i = szi * b22;
    }
    // Choose the complex Q.
    double cq = std::sqrt(a1 * a1 + a1i * a1i);
    double sqr, sqi;
    if (cq == 0.0) {
      sqr = 1.0;
      sqi = 0.0;
    } else {
      sqr = (a1 * a2 + a1i * a2i) / cq;
      sqi = (a1 * a2i - a1i * a2) / cq;
      const double r = std::sqrt(cq * cq + sqr * sqr + sqi * sqi);
      cq /= r;
      sqr /= r;
      sqi /= r;
    }
    // Diagonal elements that the transformations would give.
    const double ssr = sqr * szr + sqi * szi;
    const double ssi = sqr * szi - sqi * szr;
    for (int pass = 1; pass <= 2; ++pass) {
      double tr, ti, dr, di;
      if (pass == 1) {
        tr = cq * cz * a11 + cq * szr * a12 + sqr * cz * a21 + ssr * a22;
        ti = cq * szi * a12 - sqi * cz * a21 + ssi * a22;
        dr = cq * cz * b11 + cq * szr * b12 + ssr * b22;
        di = cq * szi * b12 + ssi * b22;
      } else {
        tr = ssr * a11 - sqr * cz * a12 - cq * szr * a21 + cq * cz * a22;
        ti = -ssi * a11 - sqi * cz * a12 + cq * szi * a21;
        dr = ssr * b11 - sqr * cz * b12 + cq * cz * b22;
        di = -ssi * b11 - sqi * cz * b12;
      }
      const double t = ti * dr - tr * di;
      const int j = t < 0.0 ? en : na;
      const double r = std::sqrt(dr * dr + di * di);
      beta[j] = bn * r;
      alfr[j] = an * (tr * dr + ti * di) / r;
      alfi[j] = an * t / r;
    }
    isw = 3 - isw;
  }
  // The rotations may have cleared it; the vector stage reads epsb there.
  if (n > 1) b(n, 1) = epsb;
}

namespace {

// (t1, t2) = (tr, ti) / (dr, di), scaled by the larger part of the divisor.
void complex_divide(double tr, double ti, double dr, double di, double& t1, double& t2) {
  if (std::fabs(di) > std::fabs(dr)) {
    const double rr = dr / di;
    const double d = dr * rr + di;
    t1 = (tr * rr + ti) / d;
    t2 = (ti * rr - tr) / d;
  } else {
    const double rr = di / dr;
    const double d = dr + di * rr;
    t1 = (tr + ti * rr) / d;
    t2 = (ti - tr * rr) / d;
  }
}

}  // namespace

void qzvec(DMatrix& a, DMatrix& b, const DVector& alfr, const DVector& alfi,
           const DVector& beta, DMatrix& z) {
  const int n = a.I;
  if (n < 1) return;
  const double epsb = b(n, 1);
  int isw = 1;
  // Back substitution: the vectors of the quasi-triangular pencil overwrite the upper
  // triangle of B, column by column from the last.
  for (int en = n; en >= 1; --en) {
    const int na = en - 1;
    if (isw == 2) {
      isw = 3 - isw;
      continue;
    }
    if (alfi[en] == 0.0) {
      // Real vector.
      int m = en;
      b(en, en) = 1.0;
      if (na == 0) continue;
      const double alfm = alfr[m];
      const double betm = beta[m];
      double zz = 0, s = 0;
      for (int i = en - 1; i >= 1; --i) {
        const double w = betm * a(i, i) - alfm * b(i, i);
        double r = 0.0;
        for (int j = m; j <= en; ++j) r += (betm * a(i, j) - alfm * b(i, j)) * b(j, en);
        if (i != 1 && isw != 2 && betm * a(i, i - 1) != 0.0) {
          // Lower row of a 2 x 2 block: kept for the row above.
          zz = w;
          s = r;
          isw = 3 - isw;
          continue;
        }
        m = i;
        if (isw != 2) {
          // Real 1 x 1 block.
          const double t = w == 0.0 ? epsb : w;
          b(i, en) = -r / t;
          continue;
        }
        // Real 2 x 2 block.
        const double x = betm * a(i, i + 1) - alfm * b(i, i + 1);
        const double y = betm * a(i + 1, i);
        const double q = w * zz - x * y;
        const double t = (x * s - zz * r) / q;
        b(i, en) = t;
        if (std::fabs(x) > std::fabs(zz))
          b(i + 1, en) = (-r - w * t) / x;
        else
          b(i + 1, en) = (-s - y * t) / zz;
        isw = 3 - isw;
      }
      continue;
    }
    // Complex vector of the pair (na, en); the last component is chosen imaginary so that
    // the eigenvector matrix is triangular.
    int m = na;
    const double almr = alfr[m];
    const double almi = alfi[m];
    const double betm = beta[m];
    {
      const double y = betm * a(en, na);
      b(na, na) = -almi * b(en, en) / y;
      b(na, en) = (almr * b(en, en) - betm * a(en, en)) / y;
      b(en, na) = 0.0;
      b(en, en) = 1.0;
    }
    const int enm2 = na - 1;
    double zz = 0, z1 = 0, r = 0, s = 0;
    for (int i = enm2; i >= 1; --i) {
      const double w = betm * a(i, i) - almr * b(i, i);
      const double w1 = -almi * b(i, i);
      double ra = 0.0, sa = 0.0;
      for (int j = m; j <= en; ++j) {
        const double x = betm * a(i, j) - almr * b(i, j);
        const double x1 = -almi * b(i, j);
        ra += x * b(j, na) - x1 * b(j, en);
        sa += x * b(j, en) + x1 * b(j, na);
      }
      if (i != 1 && isw != 2 && betm * a(i, i - 1) != 0.0) {
        zz = w;
        z1 = w1;
        r = ra;
        s = sa;
        isw = 2;
        continue;
      }
      m = i;
      double t1, t2;
      if (isw != 2) {
        // Complex 1 x 1 block.
        complex_divide(-ra, -sa, w, w1, t1, t2);
      } else {
        // Complex 2 x 2 block.
        const double x = betm * a(i, i + 1) - almr * b(i, i + 1);
        const double x1 = -almi * b(i, i + 1);
        const double y = betm * a(i + 1, i);
        const double tr = y * ra - w * r + w1 * s;
        const double ti = y * sa - w * s - w1 * r;
        double dr = w * zz - w1 * z1 - x * y;
        const double di = w * z1 + w1 * zz - x1 * y;
        if (dr == 0.0 && di == 0.0) dr = epsb;
        complex_divide(tr, ti, dr, di, t1, t2);
        b(i + 1, na) = t1;
        b(i + 1, en) = t2;
        isw = 1;
        if (std::fabs(y) > std::fabs(w) + std::fabs(w1)) {
          t1 = (-r - zz * b(i + 1, na) + z1 * b(i + 1, en)) / y;
          t2 = (-s - zz * b(i + 1, en) - z1 * b(i + 1, na)) / y;
        } else {
          const double tr2 = -ra - x * b(i + 1, na) + x1 * b(i + 1, en);
          const double ti2 = -sa - x * b(i + 1, en) - x1 * b(i + 1, na);
          complex_divide(tr2, ti2, w, w1, t1, t2);
        }
      }
      b(i, na) = t1;
      b(i, en) = t2;
    }
    isw = 3 - isw;
  }
  // Transform to the original coordinates: Z times the triangular vectors, last column first.
  for (int j = n; j >= 1; --j) {
    for (int i = 1; i <= n; ++i) {
      double zz = 0.0;
      for (int k = 1; k <= j; ++k) zz += z(i, k) * b(k, j);
      z(i, j) = zz;
    }
  }
  // Normalise so that the largest component modulus of each vector is 1.
  for (int j = 1; j <= n; ++j) {
    double d = 0.0;
    if (isw == 2) {
      for (int i = 1; i <= n; ++i) {
        double r = std::fabs(z(i, j - 1)) + std::fabs(z(i, j));
        if (r != 0.0) {
          const double p = z(i, j - 1) / r, q = z(i, j) / r;
          r *= std::sqrt(p * p + q * q);
        }
        if (r > d) d = r;
      }
      for (int i = 1; i <= n; ++i) {
        z(i, j - 1) /= d;
        z(i, j) /= d;
      }
    } else if (alfi[j] == 0.0) {
      for (int i = 1; i <= n; ++i)
        if (std::fabs(z(i, j)) > d) d = std::fabs(z(i, j));
      for (int i = 1; i <= n; ++i) z(i, j) /= d;
      continue;
    }
    isw = 3 - isw;
  }
}

void rgg(DMatrix& A, DMatrix& B, DVector& alfr, DVector& alfi, DVector& beta, bool want_vectors,
         DMatrix& Z, int32_t& ierr) {
  TRACE_ROUTINE("rgg");
  const int n = A.I;
  if (A.J != n) trap("A: Size Mismatch");
  if (B.I != n || B.J != n) trap("B: Size Mismatch");
  for (DVector* v : {&alfr, &alfi, &beta})
    if (v->length != n || v->limit() < n) v->resize(n, n);
  if (Z.I != n || Z.J != n) Z.Resize(n, n, 0);
  ierr = 0;
  qzhes(A, B, want_vectors, Z);
  qzit(A, B, want_vectors, Z, ierr);
  qzval(A, B, alfr, alfi, beta, want_vectors, Z);
  if (want_vectors && ierr == 0) qzvec(A, B, alfr, alfi, beta, Z);
}
