// Joint matching, copying, periodic images and the joint print.
#include "domain/Joint.h"

#include <cmath>

#include "base/TraceGuard.h"
#include "domain/BoundaryPrint.h"
#include "domain/Domain.h"
#include "domain/Tolerances.h"
#include "symbolic/Metric.h"

// Each axis is tested by itself with its limit included, so the match region is a box. With
// tolerances of 0.5, an offset of (0.5, 0.5, 0) matches although its length is about 0.71.
bool Joint::near_point(const DPoint3& p, const DPoint3& tol) const {
  return std::fabs(position.x - p.x) <= tol.x && std::fabs(position.y - p.y) <= tol.y &&
         std::fabs(position.z - p.z) <= tol.z;
}

// Position is worked out from given, which stays unchanged, so a repeated call does not map an
// already mapped point.
void Joint::to_cartesian(const Metric& metric) {
  if (axis) position = metric.to_cartesian(given);
}

void Joint::add_image(int map) {
  if (!add_map_slot(images, 3, map)) Parse_Error(where, too_many_images);
}

// A new joint is its own base, and given equals position until a caller changes one of them.
int JointList::add_joint(const DPoint3& point, char ax) {
  const int n = add();
  Joint& j = (*this)[n];
  j.axis = ax;
  j.position = j.given = point;
  j.base = n;
  return n;
}

// The first match in number order wins, even if a later joint lies nearer. Numbers start at 1,
// which leaves 0 free to mean no match.
int JointList::find_joint(const DPoint3& point, const DPoint3& tol) const {
  for (int i = 1; i <= count; ++i)
    if ((*this)[i].near_point(point, tol)) return i;
  return 0;
}

int JointList::find_or_add(const DPoint3& point, Tolerances& tol, char ax) {
  TRACE_ROUTINE("JointList::find_or_add");
  // A feature-pass count of 0 (FEATURE_INDUCTION 0) also turns joint merging off.
  if (domain && domain->featurepasses > 0) {
    const int found = find_joint(point, DPoint3{tol.jointx, tol.jointy, tol.jointz});
    if (found) return found;
  }
  // The bounds grow before fit_to_size runs, so the refitted tolerances take the new point into
  // account. The search above still used the tolerances from before it.
  tol.bounds.include3(point.x, point.y, point.z);
  const int n = add_joint(point, ax);
  tol.fit_to_size();
  return n;
}

int JointList::copy_joint(int source) { return copy_joint((*this)[source]); }

// add_joint makes the copy its own base with given equal to position, so both are overwritten from
// the source: copying joint 4 with base 4 as joint 9 leaves base 4. Edge, face and region lists
// are not copied, nor are sheets, spaces, feature_size, spacing and angle.
int JointList::copy_joint(const Joint& s) {
  const int n = add_joint(s.position, s.axis);
  Joint& j = (*this)[n];
  j.given = s.given;
  j.bcset = s.bcset;
  j.base = s.base;
  j.flags = s.flags;
  for (int k = 0; k < 3; ++k) j.images[k] = s.images[k];
  j.pimage = s.pimage;
  j.pimage_map = s.pimage_map;
  j.alive = s.alive;
  j.where = s.where;
  return n;
}

void Joint::print_joint(FILE* file, const Domain& d) const {
  using boundary_print::real;
  // One fprintf reads three formatted numbers together, so each needs its own buffer.
  char a[40], b[40], c[40];
  fprintf(file, "%dD Joint%5d", d.dimension, number);
  fprintf(file, " (%s,%s,%s)", d.coordinate_name(1), d.coordinate_name(2), d.coordinate_name(3));
  fprintf(file, "=(%s,%s,%s)", real(position.x, a, 40), real(position.y, b, 40),
          real(position.z, c, 40));
  if (axis) {
    // The names follow the frame of given: an 'x' axis keeps the first coordinate name and any
    // other axis keeps the second, with names 4 and 5 filling the rest.
    if (axis == 'x')
      fprintf(file, " (%s,%s,%s)", d.coordinate_name(1), d.coordinate_name(4),
              d.coordinate_name(5));
    else
      fprintf(file, " (%s,%s,%s)", d.coordinate_name(4), d.coordinate_name(2),
              d.coordinate_name(5));
    fprintf(file, "=(%s,%s,%s)", real(given.x, a, 40), real(given.y, b, 40),
            real(given.z, c, 40));
  }
  fprintf(file, " base=%d", base);
  // A dead joint's line ends after its base, without flags, maps or neighbour lists.
  if (!alive) {
    fprintf(file, "  DEAD\n");
    return;
  }
  fprintf(file, " BCSET=%d", bcset);
  for (int m : images) {
    const Periodic* map = d.map(m);
    // A slot without a map is passed over and does not end the loop, so later slots still print.
    if (!map) continue;
    fprintf(file, " pmaster=%d(%d)", map->partner_joint(number), m);
    map->print_map(file, d.variables());
  }
  if (pimage > 0) fprintf(file, " pimage=%d(%d)", pimage, pimage_map);
  static constexpr struct { uint32_t bit; const char* word; } words[] = {
      {joint_fillet, " fillet"}, {joint_bevel, " bevel"}, {joint_fixpoint, " fixpoint"},
      {joint_fixpoint3, " fixpoint3"}, {joint_spline, " spline"}};
  // Flags combine, so a value of 5, which is 1 + 4, prints " fillet fixpoint". joint_jump has no
  // word in the table and adds nothing to the line.
  for (const auto& w : words)
    if (flags & w.bit) fprintf(file, "%s", w.word);
  fprintf(file, "\n%14s", "");
  boundary_print::list(file, "Edges=(", edges);
  boundary_print::list(file, " Faces=(", faces);
  boundary_print::list(file, " Regions=(", regions);
  fprintf(file, "\n");
}
