// Periodic transforms (each mapping expression as an affine map and its inverse), image
// joints, equal mesh sizes on master and image edges, the joints that take part in the
// boundary, and the flags and lists of JUMP (contact) boundaries.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "geometry/DPoint.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"

namespace {

// Each periodic mapping expression is sampled at a few points and stored as a matrix with its
// inverse, which the image search and the size matching then apply, so get_periodic_transforms has
// to run before them. Size matching also needs the edge pairs. The jump passes read the
// boundary-condition sets on the records, so those sets must be final by then. In 3D the faces are
// marked before the edges, because an edge takes its flag from its faces too.
constexpr const char* singular_map =
    "Periodic Boundary Transformation is Singular\nTransformations must be invertible";
constexpr const char* not_affine =
    "Periodic Boundary Transformation is not Affine\nTransformations must be linear";
constexpr const char* outside = "Fixed Point is Outside Domain!";
constexpr const char* exterior_jump = "JUMP condition on exterior boundary";
// The maps are evaluated at points, so they cannot be read without the job's evaluator.
constexpr const char* no_evaluator = "Periodic maps need the problem's evaluator";

// The first three columns hold the linear part and the fourth the shift.
DPoint3 apply(const DTransform& t, const DPoint3& p) {
  return {t.m[0][0] * p.x + t.m[0][1] * p.y + t.m[0][2] * p.z + t.m[0][3],
          t.m[1][0] * p.x + t.m[1][1] * p.y + t.m[1][2] * p.z + t.m[1][3],
          t.m[2][0] * p.x + t.m[2][1] * p.y + t.m[2][2] * p.z + t.m[2][3]};
}

// The mapping expression's components at p (missing ones 0).
void map_at(const Tree* map, Evaluator* ev, const DPoint3& p, double out[3]) {
  // The point is placed before any component is evaluated, so all components are read at the same
  // p.
  ev->place_point(p);
  const Tree* parts[3] = {map, nullptr, nullptr};
  if (map && map->op == treeop::vector) {
    parts[0] = map->left;
    parts[1] = map->right;
    parts[2] = map->extra;
  }
  for (int k = 0; k < 3; ++k) out[k] = parts[k] ? ev->eval(parts[k]) : 0;
}

int components(const Tree* map) {
  // An expression that is not a vector, or is null, counts as a single component.
  if (!map || map->op != treeop::vector) return 1;
  return map->extra ? 3 : map->right ? 2 : 1;
}

// Whether the feature's BC set has a contact (JUMP) entry for some variable.
bool carries_jump(const BCTable& table, int set, int nvars) {
  if (set <= 0) return false;
  const NVector& row = table.set(set);
  for (int v = 1; v <= nvars && v <= row.length; ++v)
    if (row[v] != 0 && table.entry(row[v]).kind == bc_contact) return true;
  return false;
}

}  // namespace

void Domain::get_periodic_transforms(int d, Evaluator* ev) {
  TRACE_ROUTINE("Domain::get_periodic_transforms");
  if (map_count() > 0 && !ev) Exec_Error(no_evaluator);
  Modifier m(problem);
  for (Periodic& map : maps) {
    map.pmap = m.copy_params(map.pmap);
    if (map.pmap) Classifier::classify_value(m, map.pmap, Tree::Vector);
    // Entries that the sampling does not overwrite, such as the z row and column in 2D, keep their
    // identity values and leave that coordinate unchanged.
    map.warp_to.identity();
    double f0[3], f[3];
    map_at(map.pmap, ev, {0, 0, 0}, f0);
    const DPoint3 unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The z column is sampled only for a three-component map in 3D. A two-component map there
    // keeps the identity column, so z passes through unchanged.
    const int columns = d == 3 && components(map.pmap) == 3 ? 3 : 2;
    for (int c = 0; c < columns; ++c) {
      map_at(map.pmap, ev, unit[c], f);
      // Subtracting the origin's image leaves the linear part. For the map (x + 4, y), the origin
      // gives (4, 0) and (1, 0) gives (5, 0), so the first column is (1, 0) and the shift is (4,
      // 0).
      for (int r = 0; r < d; ++r) map.warp_to.m[r][c] = f[r] - f0[r];
    }
    for (int r = 0; r < d; ++r) map.warp_to.m[r][3] = f0[r];
    if (DTransform::invert(map.warp_from, map.warp_to) == 0) Parse_Error(map.pmap, singular_map);
    // The map is taken as affine from the points above; a fourth, general point must agree,
    // or the transform would silently be the secant of a curved map.
    const DPoint3 probe{0.5, 0.25, d == 3 ? 0.125 : 0.0};
    map_at(map.pmap, ev, probe, f);
    const DPoint3 a = apply(map.warp_to, probe);
    const double want[3] = {a.x, a.y, a.z};
    double scale = 1;
    // Starting from 1 makes the tolerance absolute for small maps and relative for large ones: a
    // shift of 1000 allows a difference of about 1e-6.
    for (int r = 0; r < d; ++r) scale = std::max({scale, std::fabs(f0[r]), std::fabs(want[r])});
    // Only components the expression supplies are compared. A two-component map in 3D evaluates z
    // as 0 while the transform gives 0.125 at the probe, which would wrongly count as not affine.
    const int given = std::min(d, components(map.pmap));
    for (int r = 0; r < given; ++r)
      if (std::fabs(f[r] - want[r]) > 1e-9 * scale) Parse_Error(map.pmap, not_affine);
  }
}

int Domain::periodic_joint(int joint, int m, DPoint3& image) const {
  const Periodic* map = this->map(m);
  if (!map) return 0;
  // Set before the search, so the caller has the mapped point even when the result is 0; with no
  // such map it is left untouched.
  image = apply(map->warp_to, (*joints)[joint].position);
  for (int j = 1; j <= joints->count; ++j) {
    const DPoint3& p = (*joints)[j].position;
    if (DPoint::distance(p, image) < tolerances.fuzz)
      return j;
  }
  return 0;
}

void Domain::mix_periodics() {
  if (!edges) return;
  for (const Periodic& map : maps) {
    if (map.flag != 0) continue;
    for (int i = 1; i <= map.edgepairs.count; ++i) {
      const int mi = std::abs(map.edgepairs.key(i)), si = std::abs(map.edgepairs.value(i));
      if (mi < 1 || mi > edges->count || si < 1 || si > edges->count) continue;
      Edge& master = (*edges)[mi];
      Edge& image = (*edges)[si];
      if (!master.alive()) continue;
      // The master is lowered first, and the image is then compared with the lowered master
      // through the inverse map. Where the master has 0.4 and the image reports 0.2, the master's
      // entry becomes 0.2. Sizes are never raised.
      for (int k = 1; k <= master.feature_S.length; ++k)
        master.feature_S[k] =
            std::min(master.feature_S[k], image.spacing_at(apply(map.warp_to, master.feature_points[k])));
      for (int l = 1; l <= image.feature_S.length; ++l)
        image.feature_S[l] =
            std::min(image.feature_S[l], master.spacing_at(apply(map.warp_from, image.feature_points[l])));
    }
  }
}

void Domain::qualify_joints() {
  TRACE_ROUTINE("Domain::qualify_joints");
  for (int j = 1; j <= joints->count; ++j) {
    Joint& joint = (*joints)[j];
    // The state is worked out afresh, so a joint whose edges have all died since the last call
    // drops out.
    joint.alive = 0;
    for (int i = 1; i <= joint.edges.length; ++i) {
      const int e = std::abs(joint.edges[i]);
      if (e < 1 || e > edges->count) continue;
      const Edge& edge = (*edges)[e];
      // Being in the joint's list is not enough; the edge must be live and really end at this
      // joint.
      if (edge.alive() && (edge.start == j || edge.end == j)) joint.alive = 1;
    }
    // A fixed point counts without any edge, but it must lie in some region.
    if (joint.flags & joint_fixpoint) {
      if (find_region(joint.position) == 0) Parse_Error(joint.where, outside, Domain::review_text);
      joint.alive = 1;
    }
  }
}

void Domain::map_jumps1(const BCTable& table, int nvars) {
  for (int j = 1; j <= joints->count; ++j) {
    Joint& joint = (*joints)[j];
    // Cleared first, so a joint whose set no longer has a contact entry loses the flag on a
    // repeated call.
    joint.flags &= ~static_cast<uint32_t>(joint_jump);
    if (!carries_jump(table, joint.bcset, nvars)) continue;
    // A jump needs a region on both sides, so the first two regions of the joint must exist and be
    // nonzero.
    if (joint.regions.length < 2 || joint.regions[1] == 0 || joint.regions[2] == 0)
      Parse_Error(joint.where, exterior_jump);
    joint.flags |= joint_jump;
    if (jumpjoints.find(j) == 0) jumpjoints.push(j);
  }
}

void Domain::map_jumps2(const BCTable& table, int nvars) {
  for (int n = 1; n <= edges->count; ++n) {
    Edge& e = (*edges)[n];
    e.flags &= ~static_cast<uint32_t>(edge_jump);
    if (carries_jump(table, e.bcset, nvars)) {
      // The two-sided test applies in 2D only, where the left and right regions are the edge's two
      // sides.
      if (dimension == 2 && (e.left_region == 0 || e.right_region == 0))
        Parse_Error(e.where, exterior_jump);
      e.flags |= edge_jump;
      if (jumpedges.find(n) == 0) jumpedges.push(n);
    }
    if (faces)
      for (int i = 1; i <= e.faces.length; ++i) {
        const int f = std::abs(e.faces[i]);
        // An edge on a jump face gets the flag but is not added to jumpedges, which takes only
        // edges whose own set has a contact entry.
        if (f >= 1 && f <= faces->count && (*faces)[f].jump) e.flags |= edge_jump;
      }
  }
}

void Domain::map_jumps3(const BCTable& table, int nvars) {
  if (faces)
    for (int n = 1; n <= faces->count; ++n) {
      Face& f = (*faces)[n];
      f.jump = 0;
      if (!carries_jump(table, f.bcset, nvars)) continue;
      f.jump = 1;
      if (jumpfaces.find(n) == 0) jumpfaces.push(n);
    }
  // Must come after the face loop, because it reads the jump marks set there.
  map_jumps2(table, nvars);
}
