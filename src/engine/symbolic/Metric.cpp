// The coordinate metric: geometry selection and naming, registration of coordinates and
// derivative operators, scale factors, unit-vector derivatives and the point transforms.
#include "symbolic/Metric.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "script/PDESymTable.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"
#include "text/BStringVector.h"

using namespace treeop;

namespace {
// Raised by build for a kind of 12 or more; the keyword table ends at 11.
constexpr const char* user_metric_text = "USER METRIC UNIMPLEMENTED";
constexpr double two_pi = 6.283185307179586;

// select copies family, kind and axis from the row only for kinds 7 and 8. For the other rows the
// naming methods work out kind again from the dimension and axis, so a changed row must agree with
// them.
struct KeywordRow {
  const char* keyword;
  int dimension, family, kind, axis;
};
// In the order they are compared.
constexpr KeywordRow keywords[] = {
    {"CARTESIAN1", 1, 1, 1, 0}, {"CARTESIAN2", 2, 1, 2, 0},  {"CARTESIAN3", 3, 1, 3, 0},
    {"CYLINDER1", 1, 2, 4, 1},  {"CYLINDER2", 2, 2, 5, 1},   {"XCYLINDER", 2, 2, 5, 1},
    {"XCYLINDER2", 2, 2, 5, 1}, {"YCYLINDER", 2, 2, 6, 2},   {"YCYLINDER2", 2, 2, 6, 2},
    {"CYLINDER3", 3, 2, 7, 1},  {"XCYLINDER3", 3, 2, 7, 1},  {"YCYLINDER3", 3, 2, 8, 2},
    {"SPHERE1", 1, 3, 9, 0},    {"SPHERE2", 2, 3, 10, 0},    {"SPHERE3", 3, 3, 11, 0},
};

// angle(a, b): atan2(a, b) in [0, 2*pi).
double angle(double a, double b) {
  // atan2 gives values from -pi to pi, and negative ones move up a full turn: angle(-1, 0) is
  // -pi/2 and comes back as 3*pi/2, about 4.712.
  const double t = std::atan2(a, b);
  return t < 0 ? t + two_pi : t;
}

Tree* one() { return Tree::make(1.0); }
Tree* product(Tree* a, Tree* b) { return Differentiator::node2(mulop, a, b, a); }
Tree* unop(int op, Tree* a) { return Tree::new_unop(a, op); }
}  // namespace

// Only overwrites the tree pointers and frees nothing, so a metric that holds trees must go
// through release first.
void Metric::init() {
  problem = nullptr;
  built = time_defined = 0;
  dimension = family = kind = axis = 0;
  for (Tree*& t : h) t = nullptr;
  for (auto& row : unit)
    for (Tree*& t : row) t = nullptr;
  for (uint8_t& d : direction) d = 0;
  smallest_radius = 0;
}

void Metric::release() {
  // Slots may hold the very same tree: collect the distinct ones, free each once.
  std::vector<Tree*> distinct;
  auto collect = [&](Tree*& t) {
    if (!t) return;
    bool seen = false;
    for (Tree* d : distinct) seen = seen || d == t;
    if (!seen) distinct.push_back(t);
    // Each slot is emptied as it is collected, so a second release, such as the destructor's after
    // an explicit call, finds nothing to free.
    t = nullptr;
  };
  for (Tree*& t : h) collect(t);
  for (auto& row : unit)
    for (Tree*& t : row) collect(t);
  for (Tree*& t : distinct) Free_Tree(&t);
}

// Needs problem to be set; init leaves it null, so it must be assigned before select, the naming
// methods or build run.
BStringVector& Metric::names() const { return problem->coordinate_names; }

void Metric::user_names(const BStringVector* user) {
  if (!user) return;
  // Stops at 5 because slot 6 holds the time name, which the user's list cannot change here.
  for (int k = 1; k <= user->length() && k <= 5; ++k) names()[k] = (*user)[k];
}

int Metric::select(const char* keyword, const BStringVector* user) {
  TRACE_ROUTINE("Metric::select");
  BStringVector& n = names();
  // Makes room for the time name in slot 6 and for a user list of up to five names, whatever the
  // dimension.
  n.resize(10);
  static const char* defaults[] = {"", "X", "Y", "Z", "R", "PHI", "T"};
  for (int k = 1; k <= 6; ++k) n[k].assign_text(defaults[k]);
  dimension = 2;
  for (const KeywordRow& row : keywords) {
    if (std::strcmp(keyword, row.keyword) != 0) continue;
    // Must be set before the naming methods run, since they derive kind from it.
    dimension = row.dimension;
    // These kinds keep the default names X, Y, Z and add R and PHI in slots 4 and 5, which build
    // registers as further coordinates.
    if (row.kind == 7 || row.kind == 8) {
      family = row.family;
      kind = row.kind;
      axis = row.axis;
    } else if (row.family == Cartesian) {
      name_cartesian(user);
    } else if (row.family == Cylindrical) {
      name_cylinder(row.axis, user);
    } else {
      name_sphere(user);
    }
    return dimension;
  }
  // family and kind keep their earlier values here. On a fresh metric kind is still 0, which makes
  // build fall back to CARTESIAN2.
  dimension = 0;
  return 0;
}

void Metric::name_cartesian(const BStringVector* user) {
  family = Cartesian;
  kind = dimension;
  names()[1].assign_text("X");
  names()[2].assign_text("Y");
  names()[3].assign_text("Z");
  user_names(user);
}

void Metric::name_cylinder(int a, const BStringVector* user) {
  family = Cylindrical;
  axis = a;
  BStringVector& n = names();
  if (dimension == 1) {
    kind = 4;
    n[1].assign_text("R");
    n[2].assign_text("PHI");
    n[3].assign_text("Z");
  } else {
    // The axis decides the coordinate order: kind 5 is Z, R, PHI and kind 6 is R, Z, PHI.
    // scale_factors relies on this when it takes the radius from coordinate 2 or coordinate 1.
    kind = a == 1 ? 5 : 6;
    n[1].assign_text(a == 1 ? "Z" : "R");
    n[2].assign_text(a == 1 ? "R" : "Z");
    n[3].assign_text("PHI");
  }
  user_names(user);
}

void Metric::name_sphere(const BStringVector* user) {
  family = Spherical;
  kind = dimension == 1 ? 9 : dimension == 2 ? 10 : 11;
  names()[1].assign_text("R");
  names()[2].assign_text("THETA");
  names()[3].assign_text("PHI");
  user_names(user);
}

// With names X and Y, (1, 2, 0) gives "DXY". Index 0 contributes no text, and a result longer than
// size - 1 characters is cut off by snprintf.
void Metric::operator_name(int a, int b, int c, char* out, int size) const {
  const BStringVector& n = names();
  snprintf(out, size, "D%s%s%s", a ? n[a].c_str() : "", b ? n[b].c_str() : "",
           c ? n[c].c_str() : "");
}

void Metric::build(PDESymTable& table, int n, const BStringVector* user) {
  TRACE_ROUTINE("Metric::build");
  if (!kind) select("CARTESIAN2", user);
  BStringVector& nm = names();
  char text[64];
  // Registers one derivative operator; b = 0 makes it first order. Mixed derivatives are
  // registered in both orders, so DXY and DYX both resolve.
  auto op = [&](int a, int b) {
    operator_name(a, b, 0, text, sizeof text);
    table.add_operator(text, deriv, a, b, 1, 0, 0, DifferentialOpId);
  };
  table.add_coordinate(nm[1].c_str(), 1);
  op(1, 0);
  op(1, 1);
  if (dimension > 1) {
    table.add_coordinate(nm[2].c_str(), 2);
    op(2, 0);
    op(1, 2);
    op(2, 1);
    op(2, 2);
    table.add_operator("@DL", deriv, 7, 0, 1, 0, 0, DifferentialOpId);
    table.add_operator("@DLL", deriv, 7, 7, 1, 0, 0, DifferentialOpId);
  }
  if (dimension > 2) {
    table.add_coordinate(nm[3].c_str(), 3);
    op(3, 0);
    op(1, 3);
    op(3, 1);
    op(2, 3);
    op(3, 2);
    op(3, 3);
  }
  if (kind == 7 || kind == 8) {
    // A is the coordinate along the cylinder's axis. The mixed derivatives below pair it with
    // coordinates 4 and 5.
    const int A = kind == 7 ? 1 : 2;
    table.add_coordinate(nm[4].c_str(), 4);
    table.add_coordinate(nm[5].c_str(), 5);
    op(4, 0);
    op(5, 0);
    op(4, 4);
    op(4, A);
    op(A, 4);
    op(4, 5);
    op(5, 4);
    op(A, 5);
    op(5, A);
    op(5, 5);
  }
  // Lets define_time register the time coordinate again, in the table of this build.
  time_defined = 0;
  // Only names the script did not give (b > n) are changed, and before the component operators use
  // them. In one dimension with n = 1 and the name "z", the default "Z" in slot 3 matches it and
  // becomes "C3".
  for (int b = n + 1; b <= 3; ++b)
    for (int e = 1; e < b; ++e)
      if (nm[b].compare_nocase(nm[e]) == 0) {
        snprintf(text, sizeof text, "C%d", b);
        nm[b].assign_text(text);
        break;
      }
  for (int m = 1; m <= 3; ++m) {
    snprintf(text, sizeof text, "%sCOMP", nm[m].c_str());
    table.add_operator(text, 166 + m, 0, 0, 7, 1, 0, FunctionId);
    for (int k = 1; k <= 3; ++k) {
      snprintf(text, sizeof text, "%s%sCOMP", nm[m].c_str(), nm[k].c_str());
      // The tensor codes run row by row: m = 1, k = 1 gives txxcomp and m = 3, k = 3 gives txxcomp
      // + 8.
      table.add_operator(text, txxcomp - 4 + 3 * m + k, 0, 0, 7, 1, 0, FunctionId);
    }
  }
  static const char* plain[] = {"XCOMP", "YCOMP", "ZCOMP"};
  for (int m = 0; m < 3; ++m) {
    BString key(plain[m]);
    // A name already registered keeps its meaning. With R, Z, PHI, ZCOMP is the second component
    // (168) from the loop above and must not be replaced by 169, while XCOMP and YCOMP are added
    // as 167 and 168.
    if (!table.find(key, key.hash())) table.add_operator(plain[m], 167 + m, 0, 0, 7, 1, 0, FunctionId);
  }
  op(6, 0);
  built = 1;
  if (kind >= 12) Exec_Error(user_metric_text);
  // Must come first: the unit-vector derivatives are built from copies of these factors.
  scale_factors();
  unit_vector_derivatives();
}

void Metric::scale_factors() {
  BStringVector& nm = names();
  auto coordinate = [&](int code) { return Tree::make(coordop, code, &nm[code]); };
  // One tree per distinct factor; slots share them.
  Tree* unit_tree = one();
  // H12, H13, H23 and H123 hold products of the single factors, so each case must set them
  // consistently. No case replaces H1, so the shared tree of 1 always keeps an owner.
  for (Tree*& t : h) t = unit_tree;
  switch (kind) {
    case 4: {
      Tree* r = coordinate(1);
      h[H2] = h[H12] = h[H23] = h[H123] = h[Volume] = r;
      break;
    }
    case 5: case 6: {
      Tree* r = coordinate(kind == 5 ? 2 : 1);
      h[H3] = h[H13] = h[H23] = h[H123] = r;
      // Builds a new leaf instead of using r: slots may share whole trees, but release frees by
      // root, so a node inside one slot's tree must not also be the root of another.
      h[Volume] = product(Tree::make(two_pi), coordinate(kind == 5 ? 2 : 1));
      break;
    }
    case 9: {
      Tree* r2 = unop(square, coordinate(1));
      // The whole r*r goes into H2 while H3 stays 1, so the products H23 and H123 still come out
      // as r*r.
      h[H2] = h[H12] = h[H23] = h[H123] = h[Volume] = r2;
      break;
    }
    case 10: case 11: {
      Tree* r = coordinate(1);
      Tree* rs = product(coordinate(1), unop(sinop, coordinate(2)));
      Tree* r2s = product(unop(square, coordinate(1)), unop(sinop, coordinate(2)));
      h[H2] = h[H12] = r;
      h[H3] = h[H13] = rs;
      h[H23] = h[H123] = h[Volume] = r2s;
      break;
    }
    default: break;
  }
}

// Entry [i][j] is built from the general formulas for orthogonal coordinates and then reduced. For
// kind 6 (R, Z, PHI), where only H3 = R varies, unit[1][3] becomes (0, 0, 1), unit[3][3] becomes
// (-1, 0, 0) and the rest are null vectors.
void Metric::unit_vector_derivatives() {
  TRACE_ROUTINE("Metric::unit_vector_derivatives");
  Modifier m(problem, 0, 0);
  auto D = [&](int k, int slot) {
    // Works on a copy because simplification and differentiation rework the tree, while the
    // original stays shared between slots.
    Tree* d = unop(deriv, Tree::copy_tree(h[slot]));
    d->dc1 = static_cast<uint8_t>(k);
    return d;
  };
  auto q = [&](int k, int num, int den) {  // Dk(h_num) / h_den
    Tree* n = Tree::make(divop);
    n->left = D(k, num);
    n->right = Tree::copy_tree(h[den]);
    return n;
  };
  auto neg = [](Tree* t) { return unop(negateop, t); };
  auto z = [] { return Tree::make(0.0); };
  auto vec = [](Tree* a, Tree* b, Tree* c) { return Tree::make(a, b, c); };
  Tree* raw[4][4] = {};
  raw[1][1] = vec(z(), neg(q(2, H1, H2)), neg(q(3, H1, H3)));
  raw[1][2] = vec(z(), q(1, H2, H1), z());
  raw[1][3] = vec(z(), z(), q(1, H3, H1));
  raw[2][1] = vec(q(2, H1, H2), z(), z());
  raw[2][2] = vec(neg(q(1, H2, H1)), z(), neg(q(3, H2, H3)));
  raw[2][3] = vec(z(), z(), q(2, H3, H2));
  raw[3][1] = vec(q(3, H1, H3), z(), z());
  raw[3][2] = vec(z(), q(3, H2, H3), z());
  raw[3][3] = vec(neg(q(1, H3, H1)), neg(q(2, H3, H2)), z());
  // direction[j] ends as 1 when at least one unit vector changes along coordinate j; for kind 6
  // that is only j = 3.
  for (int j = 1; j <= 3; ++j) direction[j] = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // The derivatives of the scale factors are taken here, so that an entry that is zero
      // is recognised as the null vector.
      Tree* t = Simplifier::simplify(m, raw[i][j]);
      t = Simplifier::simplify(m, Differentiator::differ_tree(m, t));
      unit[i][j] = t;
      if (t->op != nullvector) direction[j] = 1;
    }
}

void Metric::define_time(PDESymTable& table) {
  if (time_defined) return;
  BStringVector& nm = names();
  // A list too short for a time name is extended here and gets the default T.
  if (nm.length() < 6) {
    nm.resize(10);
    nm[6].assign_text("T");
  }
  table.add_coordinate(nm[6].c_str(), 6);
  if (nm[6].compare_text("T") != 0) {
    // The build registered "D" + the time name already when the name was set before it.
    char text[64];
    operator_name(6, 0, 0, text, sizeof text);
    BString key(text);
    if (!table.find(key, key.hash()))
      table.add_operator(text, deriv, 6, 0, 1, 0, 0, DifferentialOpId);
  }
  time_defined = 1;
}

// For kind 5, (1, 3, 4) becomes (1, 5, 0.927): the position along X, the distance from that axis
// and the angle from Y towards Z.
DPoint3 Metric::from_cartesian(const DPoint3& p) const {
  const double x = p.x, y = p.y, zz = p.z;
  switch (kind) {
    case 5: case 7: return {x, std::sqrt(y * y + zz * zz), angle(zz, y)};
    case 6: case 8: return {std::sqrt(x * x + zz * zz), y, angle(zz, x)};
    case 10: case 11:
      // THETA's first argument is a square root and so not negative, which keeps THETA between 0
      // and pi; PHI covers the full turn.
      return {std::sqrt(x * x + y * y + zz * zz), angle(std::sqrt(x * x + zz * zz), y), angle(zz, x)};
    default: return p;
  }
}

// Undoes from_cartesian case by case, so the two switches must change together: for kind 5, (1, 5,
// 0.927) goes back to about (1, 3, 4).
DPoint3 Metric::to_cartesian(const DPoint3& p) const {
  switch (kind) {
    case 5: case 7: return {p.x, p.y * std::cos(p.z), p.y * std::sin(p.z)};
    case 6: case 8: return {p.x * std::cos(p.z), p.y, p.x * std::sin(p.z)};
    case 10: case 11: {
      // The inverse of from_cartesian: THETA from the Y axis, PHI about it from X to Z.
      const double r = p.x, s = std::sin(p.y);
      return {r * s * std::cos(p.z), r * std::cos(p.y), r * s * std::sin(p.z)};
    }
    // The one-dimensional geometries and the Cartesian ones pass through unchanged, as in
    // from_cartesian.
    default: return p;
  }
}
