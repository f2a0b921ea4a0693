// Basis functions as scaled products of at most three linear factors in the barycentric
// coordinates, so values and all reference derivatives follow from the product rule exactly.
#include "eval/Basis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"

namespace {

constexpr const char* table_mismatch = "Basis Table mismatch";

// A factor is lambda[a] - lambda[b] (b = 0: lambda[a] alone).
struct Factor {
  int a, b;
};
// coef * (orient ? s[orient] : 1) * product of the factors.
struct Term {
  double coef;
  int orient;
  int nf;
  Factor f[3];
};

constexpr double C = basis_C;
#define V(k) {1, 0, 1, {{k, 0}}}
#define Q(a, b) {4, 0, 2, {{a, 0}, {b, 0}}}
#define ODD(k, a, b, x, y) {1, k, 3, {{a, 0}, {b, 0}, {x, y}}}
#define BUB(a, b, c) {27, 0, 3, {{a, 0}, {b, 0}, {c, 0}}}

constexpr Term line_terms[] = {V(1), V(2), Q(1, 2), {C, 0, 3, {{1, 0}, {2, 0}, {2, 1}}}};
constexpr Term tri_terms[] = {V(1), V(2), V(3), Q(2, 3), Q(1, 3), Q(1, 2),
                              ODD(1, 2, 3, 3, 2), ODD(2, 1, 3, 1, 3), ODD(3, 1, 2, 2, 1), BUB(1, 2, 3)};
constexpr Term tet_terms[] = {V(1), V(2), V(3), V(4), Q(2, 3), Q(1, 3), Q(1, 2), Q(1, 4), Q(2, 4), Q(3, 4),
                              ODD(1, 2, 3, 3, 2), ODD(2, 1, 3, 1, 3), ODD(3, 1, 2, 2, 1),
                              ODD(4, 1, 4, 1, 4), ODD(5, 2, 4, 2, 4), ODD(6, 3, 4, 3, 4),
                              BUB(2, 3, 4), BUB(1, 3, 4), BUB(1, 2, 4), BUB(1, 2, 3)};
#undef V
#undef Q
#undef ODD
#undef BUB

// Terms of a kind in basis-function order: a kind's functions are a prefix of its family's
// list, except tri9 and tri10, which share the triangle list (tri10 adds the bubble).
const Term* terms_of(int kind) {
  switch (kind) {
    case 1: case 2: case 3: return line_terms;
    case 4: case 5: case 6: case 7: return tri_terms;
    case 8: case 9: case 10: return tet_terms;
    default: return nullptr;
  }
}

[[noreturn]] void illegal_kind(int kind) {
  char text[64];
  snprintf(text, sizeof text, "ILLEGAL BASIS ID=%d", kind);
  Exec_Error(text);
}

const BasisDescriptor& checked(int kind) {
  if (kind < 0 || kind >= basis_count) illegal_kind(kind);
  return basis_descriptor(kind);
}

// Factor values and reference gradients at a point of dimension d.
struct Evaluated {
  double v[3];
  double g[3][4];  // g[i][m], m = 1..d
};

double lam(const double* l, int k) { return l[k]; }

double grad_of(int k, int m, int d) { return k == d + 1 ? -1.0 : (k == m ? 1.0 : 0.0); }

void evaluate(const Term& t, const double* l, int d, Evaluated& e) {
  for (int i = 0; i < t.nf; ++i) {
    const Factor& f = t.f[i];
    e.v[i] = lam(l, f.a) - (f.b ? lam(l, f.b) : 0.0);
    for (int m = 1; m <= d; ++m) e.g[i][m] = grad_of(f.a, m, d) - (f.b ? grad_of(f.b, m, d) : 0.0);
  }
}

double scale(const Term& t, const double* s) { return t.coef * (t.orient ? (s ? s[t.orient] : C) : 1.0); }

// Sum over ordered choices of distinct factors (one per axis) of the axis gradients times the
// product of the remaining factors: the exact derivative of the product along the axes.
double product_derivative(const Evaluated& e, int nf, const int* axes, int naxes) {
  if (naxes > nf) return 0;
  double sum = 0;
  int pick[3];
  auto rest = [&](int depth) {
    double p = 1;
    for (int i = 0; i < nf; ++i) {
      bool used = false;
      for (int k = 0; k < depth; ++k) used |= pick[k] == i;
      if (!used) p *= e.v[i];
    }
    return p;
  };
  // Depth-first over distinct picks.
  for (int i = 0; i < nf; ++i) {
    pick[0] = i;
    const double g0 = e.g[i][axes[0]];
    if (naxes == 1) {
      sum += g0 * rest(1);
      continue;
    }
    if (g0 == 0) continue;
    for (int j = 0; j < nf; ++j) {
      if (j == i) continue;
      pick[1] = j;
      const double g1 = g0 * e.g[j][axes[1]];
      if (naxes == 2) {
        sum += g1 * rest(2);
        continue;
      }
      if (g1 == 0) continue;
      for (int k = 0; k < nf; ++k) {
        if (k == i || k == j) continue;
        pick[2] = k;
        sum += g1 * e.g[k][axes[2]];
      }
    }
  }
  return sum;
}

// Slot tables: the axes of each second and third slot.
constexpr int second_axes[basis_second_slots][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
constexpr int third_axes[basis_third_slots][3] = {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 2, 2}, {1, 2, 3},
                                                  {1, 3, 3}, {2, 2, 2}, {2, 2, 3}, {2, 3, 3}, {3, 3, 3}};

bool slot_in_dim(const int* axes, int n, int d) {
  for (int i = 0; i < n; ++i)
    if (axes[i] > d) return false;
  return true;
}

// Node storage: per kind Ndof+1 rows of five reals (row 0 and column 0 zero), as the mesh reads.
std::unique_ptr<double[][5]> nodes[basis_count], reversed[basis_count];

constexpr double t1 = 1.0 / 3.0, t2 = 2.0 / 3.0;

void set_row(double* row, double a, double b, double c, double d) {
  row[0] = 0;
  row[1] = a;
  row[2] = b;
  row[3] = c;
  row[4] = d;
}

// The node of a degree-2 function sits at the midpoint of the factors' two coordinates; a
// degree-3 bubble at the centroid of its three; an odd function at 1/3 and 2/3 along its
// entity (reversed: mirrored).
void fill_nodes(int kind, const BasisDescriptor& bd) {
  const Term* t = terms_of(kind);
  const int n = bd.Ndof;
  nodes[kind].reset(new double[n + 1][5]());
  reversed[kind].reset(new double[n + 1][5]());
  for (int i = 1; i <= n; ++i) {
    double* row = nodes[kind][i];
    double* rev = reversed[kind][i];
    const Term& term = t[i - 1];
    set_row(row, 0, 0, 0, 0);
    if (term.nf == 1) {
      row[term.f[0].a] = 1;
    } else if (term.nf == 2) {
      row[term.f[0].a] = row[term.f[1].a] = 0.5;
    } else if (term.orient == 0 && term.coef == 27) {
      row[term.f[0].a] = row[term.f[1].a] = row[term.f[2].a] = t1;
    } else {
      // Odd cubic (and line4's interior cubic): the node is where the difference factor's
      // first coordinate is 2/3 and its second 1/3.
      row[term.f[2].a] = t2;
      row[term.f[2].b] = t1;
    }
    for (int k = 0; k < 5; ++k) rev[k] = row[k];
    if (term.nf == 3 && term.orient) std::swap(rev[term.f[2].a], rev[term.f[2].b]);
  }
}

}  // namespace

ReferencePoint Basis::vertex_points[5];
ReferencePoint Basis::side_midpoints[4];
ReferencePoint Basis::leg_midpoints[7];
ReferencePoint Basis::face_centres[5];
ReferencePoint Basis::centroids[4];

int second_slot(int m, int n) {
  if (m > n) std::swap(m, n);
  for (int k = 0; k < basis_second_slots; ++k)
    if (second_axes[k][0] == m && second_axes[k][1] == n) return k;
  return -1;
}

int third_slot(int m, int n, int o) {
  if (m > n) std::swap(m, n);
  if (n > o) std::swap(n, o);
  if (m > n) std::swap(m, n);
  for (int k = 0; k < basis_third_slots; ++k)
    if (third_axes[k][0] == m && third_axes[k][1] == n && third_axes[k][2] == o) return k;
  return -1;
}

void Basis::check_kinds(const BasisDescriptor* rows) {
  for (int k = 1; k < basis_count; ++k)
    if (rows[k].id != k) Exec_Error(table_mismatch);
}

void Basis::init_tables() {
  TRACE_ROUTINE("Basis::init_tables");
  check_kinds(&basis_descriptor(0));
  for (int k = 1; k < basis_count; ++k) {
    fill_nodes(k, basis_descriptor(k));
    set_basis_nodes(k, &nodes[k][0][0], &reversed[k][0][0]);
  }
  for (int k = 1; k <= 4; ++k) {
    set_row(vertex_points[k].c, 0, 0, 0, 0);
    vertex_points[k].c[k] = 1;
    set_row(face_centres[k].c, t1, t1, t1, t1);
    face_centres[k].c[k] = 0;
  }
  set_row(side_midpoints[1].c, 0, 0.5, 0.5, 0);
  set_row(side_midpoints[2].c, 0.5, 0, 0.5, 0);
  set_row(side_midpoints[3].c, 0.5, 0.5, 0, 0);
  constexpr int legs[7][2] = {{0, 0}, {2, 3}, {1, 3}, {1, 2}, {1, 4}, {2, 4}, {3, 4}};
  for (int l = 1; l <= 6; ++l) {
    set_row(leg_midpoints[l].c, 0, 0, 0, 0);
    leg_midpoints[l].c[legs[l][0]] = leg_midpoints[l].c[legs[l][1]] = 0.5;
  }
  set_row(centroids[1].c, 0.5, 0.5, 0, 0);
  set_row(centroids[2].c, t1, t1, t1, 0);
  set_row(centroids[3].c, 0.25, 0.25, 0.25, 0.25);
}

void Basis::free_tables() {
  TRACE_ROUTINE("Basis::free_tables");
  check_kinds(&basis_descriptor(0));
  for (int k = 1; k < basis_count; ++k) {
    set_basis_nodes(k, nullptr, nullptr);
    nodes[k].reset();
    reversed[k].reset();
  }
}

const double* Basis::node(int kind, int i, bool rev) {
  if (kind < 1 || kind >= basis_count || i < 1 || i > basis_descriptor(kind).Ndof) return nullptr;
  const auto& store = rev ? reversed[kind] : nodes[kind];
  return store ? store[i] : nullptr;
}

double Basis::function_value(const double* l, const double* s, int kind, int i) {
  const BasisDescriptor& bd = checked(kind);
  if (i < 1 || i > bd.Ndof) return 0;
  const Term& t = terms_of(kind)[i - 1];
  double v = scale(t, s);
  for (int k = 0; k < t.nf; ++k) v *= l[t.f[k].a] - (t.f[k].b ? l[t.f[k].b] : 0.0);
  return v;
}

void Basis::values(int kind, const double* l, const double* s, DVector& b) {
  const BasisDescriptor& bd = checked(kind);
  if (b.length != bd.Ndof) b.resize(bd.Ndof, 0);
  for (int i = 1; i <= bd.Ndof; ++i) b[i] = function_value(l, s, kind, i);
}

void Basis::first(int kind, const double* l, const double* s, DMatrix& bp) {
  const BasisDescriptor& bd = checked(kind);
  const int d = bd.Dim, n = bd.Ndof;
  if (bp.I != d || bp.J != n) bp.Resize(d, n, 0);
  const Term* t = terms_of(kind);
  Evaluated e;
  for (int i = 1; i <= n; ++i) {
    evaluate(t[i - 1], l, d, e);
    const double c = scale(t[i - 1], s);
    for (int m = 1; m <= d; ++m) bp(m, i) = c * product_derivative(e, t[i - 1].nf, &m, 1);
  }
}

namespace {
// The highest orientation factor that a kind's functions read (0: none).
int highest_orientation(int kind) {
  const Term* t = terms_of(kind);
  int high = 0;
  for (int i = 0; t && i < basis_descriptor(kind).Ndof; ++i) high = std::max(high, t[i].orient);
  return high;
}

bool same_inputs(const BasisInputs& last, int kind, const double* l, const double* s) {
  if (last.kind != kind || std::memcmp(last.lambda, l + 1, sizeof last.lambda) != 0) return false;
  if (last.oriented == 0) return true;
  if (!s) return last.no_factors;
  return !last.no_factors && std::memcmp(last.factors, s + 1, sizeof(double) * last.oriented) == 0;
}
}  // namespace

void Basis::values_and_first(int kind, const double* l, const double* s, DVector& b, DMatrix& bp,
                             BasisInputs& last) {
  const BasisDescriptor& bd = checked(kind);
  if (same_inputs(last, kind, l, s) && b.length == bd.Ndof && bp.I == bd.Dim && bp.J == bd.Ndof) return;
  last.forget();
  values(kind, l, s, b);
  first(kind, l, s, bp);
  last.kind = kind;
  std::memcpy(last.lambda, l + 1, sizeof last.lambda);
  last.oriented = highest_orientation(kind);
  last.no_factors = s == nullptr;
  if (s && last.oriented > 0) std::memcpy(last.factors, s + 1, sizeof(double) * last.oriented);
}

namespace {
// The derivatives of one order (2 or 3) into the slots of the kind's dimension.
template <int Order, int Slots>
void higher(int kind, const double* l, const double* s, DVector* out[Slots], const int (&axes)[Slots][Order]) {
  const BasisDescriptor& bd = checked(kind);
  const int d = bd.Dim, n = bd.Ndof;
  const Term* t = terms_of(kind);
  Evaluated e;
  for (int k = 0; k < Slots; ++k) {
    if (!slot_in_dim(axes[k], Order, d) || !out[k]) continue;
    DVector& o = *out[k];
    if (o.length != n) o.resize(n, 0);
    for (int i = 1; i <= n; ++i) {
      evaluate(t[i - 1], l, d, e);
      o[i] = scale(t[i - 1], s) * product_derivative(e, t[i - 1].nf, axes[k], Order);
    }
  }
}
}  // namespace

void Basis::second(int kind, const double* l, const double* s, DVector* out[basis_second_slots]) {
  higher<2, basis_second_slots>(kind, l, s, out, second_axes);
}

void Basis::third(int kind, const double* l, const double* s, DVector* out[basis_third_slots]) {
  higher<3, basis_third_slots>(kind, l, s, out, third_axes);
}
