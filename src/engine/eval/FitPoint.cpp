// Items read at a point: VAL (the value of the operand at a script point, with its derivative
// values and basis arrays for the Jacobian) and the X/Y/Z boundary positions (where a line
// through a point along an axis meets the selected boundary).
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/FitSums.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

using namespace treeop;

namespace {
constexpr const char* point_expected_text = "Coordinate Point Expected";
constexpr const char* outside_text = "Evaluation point(%g,%g,%g) is outside domain";
constexpr const char* curved_text = "%cBOUNDARY may be inexact in curved cells.\nCell curvature is ignored.";
// A point this far outside its nearest cell (smallest barycentric coordinate) still takes it.
constexpr double nearest_limit = -0.1;
constexpr int most_further_trees = 6;
}  // namespace

// The coordinates are expressions too, so they are evaluated first, before any cell is loaded; the
// operand and its derivative trees follow in the cell found there. Without a mesh, or when
// find_cell answers 0, the result is 0 and point_cell and the partial values stay untouched.
double Fit::evalat(FitItem& item, PDEData& p, Evaluator& ev) {
  TRACE_ROUTINE("Fit::evalat");
  const Tree* at = item.second;
  // The lines below read through at, so they count on Parse_Error not returning.
  if (!at || at->op != pointval) {
    if (at) Parse_Error(at, point_expected_text);
    Parse_Error(item.location, point_expected_text);
  }
  CompMesh* m = p.mesh;
  if (!m) return 0;
  ev.set_mesh(*m);
  ev.cell->cell = 0;
  ev.point = &ev.cell->point;
  DPoint3 where{0, 0, 0};
  where.x = ev.eval_root(at->left);
  if (p.dimension >= 2) where.y = ev.eval_root(at->right);
  if (p.dimension == 3) where.z = ev.eval_root(at->extra);
  ev.place_point(where);
  m->finder.build_finder(*m, "validate_fits");
  int c = m->finder.find_cell(*m, *ev.point, where, true, 0, 0.01);
  if (c == 0) return 0;
  // A negative answer names a nearby cell to fall back on: -17 means cell 17. The point is
  // localized in it, and a smallest coordinate of -0.05 is accepted while -0.2 is an error.
  if (c < 0) {
    c = -c;
    m->load_element(*ev.cell, c);
    ev.point = &ev.cell->point;
    ev.point->localize(where);
    if (ev.point->min_coordinate(p.dimension) < nearest_limit) {
      char text[160];
      std::snprintf(text, sizeof text, outside_text, where.x, where.y, where.z);
      if (item.tree) Parse_Error(item.tree, text);
      Parse_Error(item.location, text);
    }
  } else {
    m->load_element(*ev.cell, c);
    ev.point = &ev.cell->point;
  }
  item.point_cell = c;
  const int region = ev.cell->region;
  const double value = ev.eval_root_p3(FitSums::region_tree(item, region), where);
  if (item.has_jacobian && region >= 1 && region <= item.fitjterms.length) {
    const treeVECTOR& d = item.fitjterms[region];
    DVector2& partial = item.values->partial_values;
    const int nv = p.var_global_count;
    if (partial.length != nv) partial.Resize(nv, 0);
    for (int j = 1; j <= nv; ++j) {
      // Each entry starts as a single zero, so a variable without a derivative tree yields 0 and
      // not a value from an earlier evaluation.
      partial[j].resize(1, 0);
      partial[j][1] = 0;
      const Tree* t = j <= d.length ? d[j] : nullptr;
      if (!t) continue;
      // Numbers past variable_count are global variables, whose derivative is one scalar; for the
      // others eval_ba fills the entry, with the tree as the evaluator's context during that call
      // only.
      if (j > p.variable_count) {
        partial[j][1] = ev.eval_root(t);
      } else {
        const Tree* keep = ev.context;
        ev.context = t;
        ev.eval_ba(partial[j], t);
        ev.context = keep;
      }
    }
  }
  if (region >= 1 && region <= item.fitdterms.length) {
    const treeVECTOR& f = item.fitdterms[region];
    DVector& second = item.values->second_partials;
    // An item with 8 further trees in this region gets the first 6 evaluated.
    const int n = f.length < most_further_trees ? f.length : most_further_trees;
    if (second.length < n) second.resize(n, 0);
    for (int k = 1; k <= n; ++k) second[k] = f[k] ? ev.eval_root(f[k]) : 0;
  }
  return value;
}

// Walks the cells in order and stops at the first selected side or face that the line meets, so
// with several crossings the lowest cell number wins. A result of 0 can also mean no mesh, no
// crossing or a Z request in 2D.
double Fit::boundary_position(FitItem& item, const DPoint3& at) {
  TRACE_ROUTINE("Fit::boundary_position");
  PDEData* p = item.owner;
  const CompMesh* m = p ? p->mesh : nullptr;
  if (!m) return 0;
  const int axis = item.op == bxposop ? 0 : item.op == byposop ? 1 : 2;
  const char letter = static_cast<char>('X' + axis);
  auto coordinate = [](const DPoint3& q, int k) { return k == 0 ? q.x : k == 1 ? q.y : q.z; };
  double value = 0;
  // Ends both loops once nonzero: the side's number, or -1 for a crossing found while the mesh's
  // side numbers are not valid.
  int found_side = 0;
  if (m->dim == 2) {
    if (axis == 2) return 0;
    const int other = 1 - axis;
    const double t = coordinate(at, other);
    for (int c = 1; c <= m->ncells && !found_side; ++c) {
      if (!m->cell_live(c) || !item.region_set.test(m->cellreg[c])) continue;
      for (int k = 1; k <= 3 && !found_side; ++k) {
        if (!item.boundary_set.test(m->side_bdid(c, k))) continue;
        // Side k lies opposite node k: k = 1 takes nodes 2 and 3, k = 2 nodes 3 and 1, k = 3 nodes
        // 1 and 2.
        const DPoint3& a = m->pos[m->nodix(c, k % 3 + 1)];
        const DPoint3& b = m->pos[m->nodix(c, (k + 1) % 3 + 1)];
        const double ta = coordinate(a, other), tb = coordinate(b, other);
        if (t < std::fmin(ta, tb) || t > std::fmax(ta, tb)) continue;
        const double xa = coordinate(a, axis), xb = coordinate(b, axis);
        // For X with a = (0,0), b = (2,4) and t = 1 this gives 0 + 1 * 2 / 4 = 0.5. When ta equals
        // tb the side runs along the line, and taking end a avoids dividing by zero.
        value = ta == tb ? xa : xa + (t - ta) * (xb - xa) / (tb - ta);
        found_side = m->validsides ? m->sidix(c, k) : -1;
      }
    }
  } else if (m->dim == 3) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (int c = 1; c <= m->ncells && !found_side; ++c) {
      if (!m->cell_live(c) || !item.region_set.test(m->cellreg[c])) continue;
      for (int k = 1; k <= 4 && !found_side; ++k) {
        if (!item.face_set.test(m->side_bdid(c, k))) continue;
        DPoint3 q[3], flat[3];
        for (int i = 0, n = 0; i < 4; ++i) {
          if (i + 1 == k) continue;
          q[n] = m->pos[m->nodix(c, i + 1)];
          flat[n] = DPoint3{coordinate(q[n], u), coordinate(q[n], v), 0};
          ++n;
        }
        double lambda[4] = {0, 0, 0, 0};
        const DPoint3 point{coordinate(at, u), coordinate(at, v), 0};
        // The face is flattened along the axis, so its barycentric weights also interpolate the
        // axis coordinate below. The small margin keeps rounding from rejecting a point that lies
        // on an edge.
        if (triangle_min_coordinate(lambda, flat[0], flat[1], flat[2], point) <= -0.001) continue;
        value = lambda[1] * coordinate(q[0], axis) + lambda[2] * coordinate(q[1], axis) +
                lambda[3] * coordinate(q[2], axis);
        found_side = m->validsides ? m->sidix(c, k) : -1;
      }
      if (c % 256 == 0) p->test_interrupt(0);
    }
  }
  // Warns at most once per item, and only when the side's number is known, since bulge is indexed
  // by it.
  if (found_side > 0 && item.warning_count == 0 && found_side <= m->bulge.length) {
    const DPoint3& d = m->bulge[found_side];
    if (d.x != 0 || d.y != 0 || d.z != 0) {
      char text[128];
      std::snprintf(text, sizeof text, curved_text, letter);
      ++item.warning_count;
      Dialog::pause_quit(nullptr, "Warning", text);
    }
  }
  return value;
}
