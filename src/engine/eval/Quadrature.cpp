// The tabulated integration rules and the global rule table.
#include "eval/Quadrature.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"

namespace {

// Shared by the Gauss, triangle and tetrahedron rules, so an unsupported point count gives the
// same message in each family.
constexpr const char* illegal_selector = "Illegal Quadrature selector";

// The arrays have room for the largest rule, 9 points. Shorter rules leave zeros behind their n
// entries, so loops must stop at n, not at 9.
struct GaussRule {
  int n;
  double s[9];
  double w[9];
};

// Gauss-Legendre nodes and weights moved from [-1, 1] to [0, 1], nodes ascending.
constexpr GaussRule gauss_rules[] = {
    {2, {0.21132486540518713, 0.78867513459481287}, {0.5, 0.5}},
    {3, {0.1127016653792583, 0.5, 0.8872983346207417},
     {0.27777777777777762, 0.44444444444444442, 0.27777777777777762}},
    {4, {0.069431844202973714, 0.33000947820757187, 0.66999052179242813, 0.93056815579702623},
     {0.17392742256872687, 0.32607257743127305, 0.32607257743127305, 0.17392742256872687}},
    {5, {0.046910077030668018, 0.23076534494715845, 0.5, 0.7692346550528415, 0.95308992296933193},
     {0.1184634425280945, 0.23931433524968324, 0.28444444444444444, 0.23931433524968324,
      0.1184634425280945}},
    {7,
     {0.025446043828620757, 0.12923440720030277, 0.29707742431130141, 0.5, 0.70292257568869854,
      0.87076559279969723, 0.97455395617137919},
     {0.064742483084434838, 0.13985269574463835, 0.19091502525255952, 0.2089795918367347,
      0.19091502525255952, 0.13985269574463835, 0.064742483084434838}},
    {9,
     {0.015919880246186957, 0.08198444633668206, 0.19331428364970477, 0.33787328829809554, 0.5,
      0.66212671170190451, 0.80668571635029518, 0.91801555366331788, 0.98408011975381304},
     {0.040637194180787317, 0.09032408034742874, 0.13030534820146772, 0.15617353852000126,
      0.16511967750062989, 0.15617353852000126, 0.13030534820146772, 0.09032408034742874,
      0.040637194180787317}},
};

// Triangle and tetrahedron points as (a, b[, c]) with their weights; the last coordinate is
// 1 minus the others.
struct Row {
  // Triangle rows leave c at 0 and fill_rows ignores it; tetrahedron rows use all three
  // coordinates.
  double a, b, c, w;
};

constexpr double third = 1.0 / 3.0;
constexpr Row tri3[] = {{1.0 / 6, 1.0 / 6, 0, third}, {2.0 / 3, 1.0 / 6, 0, third}, {1.0 / 6, 2.0 / 3, 0, third}};
// The centroid weight is negative, yet the weights still sum to 1: -27/48 + 3 * 25/48 = 48/48.
// Code using this rule must not assume positive weights.
constexpr Row tri4[] = {{third, third, 0, -27.0 / 48},
                        {0.6, 0.2, 0, 25.0 / 48},
                        {0.2, 0.6, 0, 25.0 / 48},
                        {0.2, 0.2, 0, 25.0 / 48}};
// Two orbits of three points plus the centroid. In each orbit the coordinates sum to 1, as in 2 *
// r7p + r7q, and the weights give 3 * r7w1 + 3 * r7w2 + 0.225 = 1 up to rounding.
constexpr double r7p = 0.1012865073235, r7q = 0.7974269853531, r7w1 = 0.1259391805448;
constexpr double r7r = 0.4701420641051, r7t = 0.0597158717898, r7w2 = 0.1323941527885;
constexpr Row tri7[] = {{r7p, r7p, 0, r7w1}, {r7q, r7p, 0, r7w1}, {r7p, r7q, 0, r7w1}, {r7r, r7t, 0, r7w2},
                        {r7r, r7r, 0, r7w2}, {r7t, r7r, 0, r7w2}, {third, third, 0, 0.225}};
constexpr double c13p = 0.0651301029022, c13q = 0.8697397941956, c13w1 = 0.0533472356088;
// These three values are distinct and sum to 1, so their orbit has six points, one for each
// ordering; the other two orbits have three each. With the centroid that makes 3 + 6 + 3 + 1 = 13.
constexpr double c13r = 0.3128654960049, c13t = 0.0486903154253, c13u = 0.6384441885698,
                 c13w2 = 0.0771137608903;
constexpr double c13v = 0.260345966079, c13x = 0.4793080678419, c13w3 = 0.1756152574332;
constexpr Row tri13[] = {{c13p, c13p, 0, c13w1}, {c13q, c13p, 0, c13w1}, {c13p, c13q, 0, c13w1},
                         {c13r, c13t, 0, c13w2}, {c13u, c13r, 0, c13w2}, {c13t, c13u, 0, c13w2},
                         {c13u, c13t, 0, c13w2}, {c13r, c13u, 0, c13w2}, {c13t, c13r, 0, c13w2},
                         {c13v, c13v, 0, c13w3}, {c13x, c13v, 0, c13w3}, {c13v, c13x, 0, c13w3},
                         {third, third, 0, -0.1495700444677}};
// The centroid weight is negative here too: -0.8 + 4 * 0.45 = 1. The last row has its large
// coordinate, 1/2, in the derived fourth place.
constexpr Row tet5[] = {{0.25, 0.25, 0.25, -0.8},
                        {0.5, 1.0 / 6, 1.0 / 6, 0.45},
                        {1.0 / 6, 0.5, 1.0 / 6, 0.45},
                        {1.0 / 6, 1.0 / 6, 0.5, 0.45},
                        {1.0 / 6, 1.0 / 6, 1.0 / 6, 0.45}};

// The 15-point tetrahedron rule, exact to degree 5, at full precision.
void tet15(Row out[15]) {
  const double s15 = std::sqrt(15.0);
  const double p = (7 - s15) / 34, q = 1 - 3 * p, wp = (2665 + 14 * s15) / 37800;
  const double r = (7 + s15) / 34, t = 1 - 3 * r, wr = (2665 - 14 * s15) / 37800;
  // Since e + f = 1/2, a point with two e and two f sums to 1. The six rows are the six ways to
  // place them; for (e, e, f) the derived fourth coordinate is f.
  const double e = (10 - 2 * s15) / 40, f = (10 + 2 * s15) / 40, we = 10.0 / 189;
  const Row rows[15] = {{0.25, 0.25, 0.25, 16.0 / 135},
                        {p, p, p, wp}, {q, p, p, wp}, {p, q, p, wp}, {p, p, q, wp},
                        {r, r, r, wr}, {t, r, r, wr}, {r, t, r, wr}, {r, r, t, wr},
                        {e, e, f, we}, {e, f, e, we}, {e, f, f, we},
                        {f, e, e, we}, {f, e, f, we}, {f, f, e, we}};
  std::copy(rows, rows + 15, out);
}

// The whole table in one block, built once at start-up and kept to the end of the process.
std::unique_ptr<Quadrature[][quadrature_table_size]> table_block;

}  // namespace

// Points into table_block without owning it. Its type is a pointer to rows of 11 rules, so
// QuadratureTable[0][k] indexes it like a two-dimensional array.
Quadrature (*QuadratureTable)[quadrature_table_size] = nullptr;

// Growing discards the old rows instead of copying them, so callers must refill the points
// afterwards. When the storage is large enough, the rows stay as they were and only the count
// changes.
void PointArray::resize(int n, int wanted) {
  const int cap = std::max(n, wanted);
  if (cap > capacity) {
    // The extra row makes index n valid, because rows are numbered from 1 and row 0 is left
    // unused.
    auto* fresh = new double[static_cast<size_t>(cap) + 1][5]();
    delete[] rows;
    rows = fresh;
    capacity = cap;
  }
  count = n;
}

// Resets the pointer and both counts, so a second call, or the destructor after an explicit call,
// deletes nothing.
void PointArray::free() {
  if (capacity > 0) delete[] rows;
  rows = nullptr;
  capacity = count = 0;
}

Quadrature::Quadrature(int sel, int n) {
  // Selector 0 with n = 0 leaves the object as the empty rule, and a negative selector is ignored,
  // as in select.
  if (sel > 0 || (sel == 0 && n != 0)) build(sel, n);
}

void Quadrature::select(int sel, int n) {
  // The current point count is read from weights.length, so a repeated request for the same rule
  // costs only this comparison.
  if (sel >= 0 && (sel != selector || n != weights.length)) build(sel, n);
}

void Quadrature::build(int sel, int n) {
  TRACE_ROUTINE("Quadrature::build");
  selector = sel;
  // Storage is sized before the family routine runs, since those routines write straight into rows
  // 1..n and weights 1..n.
  points.resize(n, 0);
  weights.resize(n, 0);
  switch (sel) {
    case point_family: point_rule(); break;
    case gauss_family: gauss_rule(n); break;
    case triangle_family: triangle_rule(n); break;
    case tetra_family: tetra_rule(n); break;
    default: break;
  }
}

void Quadrature::point_rule() {
  // A request for 0 points leaves the rule empty. Any larger n is cut down to one point with
  // weight 1, which fits in the storage build has just sized.
  if (points.count == 0) return;
  points.count = 1;
  weights.resize(1, 0);
  std::fill(points[1], points[1] + 5, 0.0);
  points[1][1] = 1;
  weights[1] = 1;
}

// Only the tabulated counts 2, 3, 4, 5, 7 and 9 are found; n = 6, for instance, runs through the
// loop and reaches the error.
void Quadrature::gauss_rule(int n) {
  for (const GaussRule& g : gauss_rules)
    if (g.n == n) {
      for (int i = 1; i <= n; ++i) {
        double* row = points[i];
        std::fill(row, row + 5, 0.0);
        row[1] = g.s[i - 1];
        // The two barycentric coordinates of a segment sum to 1: the first node of the 2-point
        // rule, 0.2113, is paired with 0.7887.
        row[2] = 1 - g.s[i - 1];
        weights[i] = g.w[i - 1];
      }
      return;
    }
  Exec_Error(illegal_selector);
}

namespace {
// Expands the compact table rows into full barycentric rows, where dim 2 means three coordinates
// and dim 3 means four. For the tri3 row (2/3, 1/6) the third coordinate becomes 1 - 2/3 - 1/6 =
// 1/6.
void fill_rows(Quadrature& q, const Row* rows, int n, int dim) {
  for (int i = 1; i <= n; ++i) {
    double* row = q.points[i];
    const Row& r = rows[i - 1];
    // Clears column 0, and column 4 for triangles, because reused storage may still hold an
    // earlier rule's values.
    std::fill(row, row + 5, 0.0);
    row[1] = r.a;
    row[2] = r.b;
    if (dim == 2) {
      row[3] = 1 - r.a - r.b;
    } else {
      row[3] = r.c;
      row[4] = 1 - r.a - r.b - r.c;
    }
    q.weights[i] = r.w;
  }
}
}  // namespace

void Quadrature::triangle_rule(int n) {
  switch (n) {
    case 3: return fill_rows(*this, tri3, 3, 2);
    case 4: return fill_rows(*this, tri4, 4, 2);
    case 7: return fill_rows(*this, tri7, 7, 2);
    case 13: return fill_rows(*this, tri13, 13, 2);
    default: Exec_Error(illegal_selector);
  }
}

void Quadrature::tetra_rule(int n) {
  if (n == 5) return fill_rows(*this, tet5, 5, 3);
  if (n == 15) {
    // The 15-point rows are computed on each build and live only on the stack; fill_rows copies
    // them out before they go.
    Row rows[15];
    tet15(rows);
    return fill_rows(*this, rows, 15, 3);
  }
  Exec_Error(illegal_selector);
}

void Quadrature::print(FILE* file) const {
  // Stops at the shorter of the two lengths, so neither array is read past its end. For the point
  // family only the weight is printed.
  for (int i = 1; i <= points.count && i <= weights.length; ++i) {
    const double* r = points[i];
    switch (selector) {
      case gauss_family: fprintf(file, "QUADAC[%d]=(%g,%g)", i, r[1], r[2]); break;
      case triangle_family: fprintf(file, "QUADAC[%d]=(%g,%g,%g)", i, r[1], r[2], r[3]); break;
      case tetra_family: fprintf(file, "QUADAC[%d]=(%g,%g,%g,%g)", i, r[1], r[2], r[3], r[4]); break;
      default: break;
    }
    fprintf(file, " W=%g\n", weights[i]);
  }
}

void Quadrature::build_table() {
  TRACE_ROUTINE("Quadrature::build_table");
  // Once per process; a later call (a measure asked for before start-up built it) waits for it.
  static std::once_flag once;
  // Concurrent callers wait until the first has finished. If fill_table throws, the flag stays
  // unset and a later call tries again.
  std::call_once(once, fill_table);
}

void Quadrature::fill_table() {
  // The block owns its records; a throwing construction unwinds the ones already built.
  table_block.reset(new Quadrature[quadrature_table_size][quadrature_table_size]);
  QuadratureTable = table_block.get();
  // Selector and point count of the preset rule of each geometry basis kind 1..10.
  constexpr int presets[quadrature_table_size][2] = {{0, 0}, {1, 2}, {1, 3}, {1, 5}, {2, 3}, {2, 4},
                                                     {2, 4}, {2, 4}, {3, 5}, {3, 5}, {3, 5}};
  // Only row 0, columns 1..10, is preset; the other entries remain empty rules. Kind 4, for
  // example, gets {2, 3}, the 3-point triangle rule, and kinds 8 to 10 share the 5-point
  // tetrahedron rule.
  for (int k = 1; k < quadrature_table_size; ++k) QuadratureTable[0][k].select(presets[k][0], presets[k][1]);
}

// The delete stands here because Quadrature is a complete type in this place, which its destructor
// call needs.
void QuadratureRelease::operator()(Quadrature* rule) const { delete rule; }

void select_rule(std::unique_ptr<Quadrature, QuadratureRelease>& slot, int selector, int n) {
  // A new rule starts as selector 0 with no points, so the select that follows builds any real
  // rule. Later calls reuse the object and its storage.
  if (!slot) slot.reset(new Quadrature());
  slot->select(selector, n);
}
