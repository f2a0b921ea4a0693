// The feature build: every joint's feature size from the domain's extent, proximity of other
// boundary parts, adjacent edge lengths, curvature and spacing controls; every live edge's
// feature table (points along it with the wanted size); then grading passes that let sizes
// grow only at the GROW2D rate away from small features.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "geometry/DPoint.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// Stands for "no limit": a size still equal to it was never set. Its square, about 1e74, still
// fits a double, which the square root of two edge lengths in build_features relies on.
constexpr double none = static_cast<double>(1e37f);
constexpr const char* joint_near_boundary = "A Boundary Joint is too close to a Boundary";
constexpr const char* near_miss =
    "A near-miss boundary proximity at (%g, %g)\nDemands extremely dense meshing\nand may cause "
    "mesh generation failure.\n\nYou can use the MERGEDIST selector to control\nthe merging of "
    "nearby points.";
constexpr const char* control_too_small = "Mesh Control Size is too small!";
constexpr const char* ngrid_too_small = "NGRID must be at least 1";
// Most points an edge's feature table may reach, both at its first division and by densification.
constexpr int max_table = 2000;

// Edge types whose radius changes along the curve and is asked for point by point; a plain arc
// uses its one stored radius instead.
bool curved_by_radius(int type) {
  return type == erc_edge || type == cubic_edge || type == implicit_edge;
}

}  // namespace

void Domain::warn(const char* text) const {
  if (problem)
    problem->pause_quit(text, 0);
  else
    Dialog::pause_quit(nullptr, "", text);
}

// The smallest size asked for at p by the controls of the edge, the whole domain and the region,
// or 1e300 when none applies. An edge or region of 0 leaves out that group. The evaluator is moved
// to p first, before the control expressions run. Needs maxfeature, which sets the smallest size
// accepted.
double Domain::user_feature(const DPoint3& p, int region, int edge, Evaluator* ev) const {
  if (ev) ev->place_point(p);
  // With maxfeature 0.5, a control that yields less than 5e-7 is reported at its place in the
  // script; that includes zero and negative expression results.
  const double lo = 1e-6 * maxfeature;
  double size = 1e300;
  if (!problem) return size;
  const auto& controls = problem->mesh_controls;
  auto apply = [&](int c) {
    // Control numbers count from 1; one outside the list is ignored.
    if (c < 1 || c > static_cast<int>(controls.size())) return;
    const PDEData::MeshControl& k = controls[c - 1];
    // A constant of 0 means no constant was given, so the expression is used; with neither, the
    // control sets no limit.
    const double v = k.value != 0 ? k.value : k.expression ? k.expression(p.x, p.y, p.z) : 1e300;
    if (v < lo) Parse_Error(k.where, control_too_small);
    size = std::min(size, v);
  };
  if (edge > 0 && edges && edge <= edges->count) {
    const NVector& s = (*edges)[edge].spaces;
    for (int i = 1; i <= s.length; ++i) apply(s[i]);
  }
  if (meshspacing > 0) apply(meshspacing);
  if (regions && region >= 1 && region <= regions->count) {
    const NVector& s = (*regions)[region].spaces;
    for (int i = 1; i <= s.length; ++i) apply(s[i]);
  }
  return size;
}

// Each line, arc and feature joint allows its own size plus grade times the distance to it, and
// the smallest wins, capped at maxfeature. A spacing of 0.01 at distance 2 with grade 0.25 allows
// 0.51. Other edge types are passed over.
double Domain::space_feature(const DPoint3& p, double grade) const {
  double size = maxfeature;
  for (int n = 1; n <= edges->count; ++n) {
    const Edge& e = (*edges)[n];
    if (!e.alive() || (e.type != line_edge && e.type != arc_edge && e.type != erc_edge)) continue;
    DPoint3 q;
    const double d = e.distance(p, q, tolerances.fuzz);
    // distance() has set q to the point on the edge that the spacing is read at, so it must be
    // called first.
    size = std::min(size, d * grade + e.spacing_at(q));
  }
  for (int i = 1; i <= featurejoints.length; ++i) {
    const Joint& j = (*joints)[featurejoints[i]];
    size = std::min(size, DPoint::distance(p, j.position) * grade + j.feature_size);
  }
  return size;
}

// Joins the sizes found from the boundary with the user's controls at p. Edge 0 keeps single
// edges' controls out.
double Domain::gspace_feature(const DPoint3& p, int region, Evaluator* ev, double grade) const {
  return std::min(space_feature(p, grade), user_feature(p, region, 0, ev));
}

// Lowers size, never raises it, by what the other live edges allow at p. A positive owner is an
// edge number and a negative one a joint number, so one routine serves both kinds of grading step.
double Domain::bdry_feature(const DPoint3& p, int owner, double size, double grade) const {
  int a = 0, b = 0;
  if (owner > 0) {
    a = (*edges)[owner].start;
    b = (*edges)[owner].end;
  } else {
    // For a joint both ends are the joint itself, and no edge number equals the negative owner, so
    // no edge is left out.
    a = b = -owner;
  }
  for (int n = 1; n <= edges->count; ++n) {
    if (n == owner) continue;
    const Edge& e = (*edges)[n];
    if (!e.alive()) continue;
    // An edge whose box lies farther than size / grade cannot lower the size (c >= d grade);
    // boxes hold lines and arcs whole (not a spline's bulge).
    if (e.type == line_edge || e.type == arc_edge || e.type == erc_edge) {
      // The gap to the box along x, 0 when p lies within its span: a box from 0 to 1 and p.x = 3
      // give 2.
      const double bx = std::max({e.box[0] - p.x, 0.0, p.x - e.box[3]});
      const double by = std::max({e.box[1] - p.y, 0.0, p.y - e.box[4]});
      if (!(size > std::sqrt(bx * bx + by * by) * grade)) continue;
    }
    DPoint3 q;
    const double d = e.distance(p, q, tolerances.fuzz);
    if (!(size > d * grade)) continue;
    double c = e.spacing_at(q) + d * grade;
    // Only edges that share no joint with the owner are held to distance times aspect. Near a
    // shared joint the distance falls to 0, and the size would be driven to 0 with it. With d = 2,
    // spacing 0.1, grade 0.25 and aspect 0.25, c falls from 0.6 to 0.5.
    if (e.start != a && e.start != b && e.end != a && e.end != b) c = std::min(c, d * aspect);
    size = std::min(size, c);
  }
  return size;
}

// Distance from p to the nearest place where the segment from p to probe meets another live edge,
// or none (1e37) when it meets nothing. Edges that meet this edge at a joint are left out, as they
// would be hit right at that joint.
double Domain::near_edge(int edge, const DPoint3& p, const DPoint3& probe, double tolerance) const {
  const Edge& self = (*edges)[edge];
  const LVector& skip_a = (*joints)[self.start].edges;
  const LVector& skip_b = (*joints)[self.end].edges;
  double best = none;
  for (int n = 1; n <= edges->count; ++n) {
    // Joints list their edges with a sign, so both signs are looked up.
    if (n == edge || skip_a.find(n) > 0 || skip_b.find(n) > 0 || skip_a.find(-n) > 0 ||
        skip_b.find(-n) > 0)
      continue;
    const Edge& e = (*edges)[n];
    if (!e.alive()) continue;
    // The crossing points land in the edge list's shared work array, which must be read before
    // another call reuses it.
    const int k = e.cross_segment(edges->work, {p.x, p.y}, {probe.x, probe.y}, tolerance);
    for (int i = 1; i <= k; ++i)
      best = std::min(best, std::hypot(edges->work[i].x - p.x, edges->work[i].y - p.y));
  }
  return best;
}

// Sets a size at each joint, has resolve_features build the edge tables from these, then grades
// joints and tables against each other and applies the floor last. The order matters: the tables
// start from the end joints' sizes, and grading needs the tables. The result is always 0.
int Domain::build_features(int ngrid, Evaluator* ev, int sheet) {
  TRACE_ROUTINE("Domain::build_features");
  // A grid density below 1 (a huge NGRID reads as 0) would divide the largest size by 0.
  if (ngrid < 1) Parse_Error(selectors.NGRID_where, ngrid_too_small);
  // GRIDARC is in degrees. Radius times K is the arc length under that angle: 30 degrees on radius
  // 2 gives about 1.05.
  const double K = selectors.GRIDARC * std::numbers::pi / 180;
  // End joints take at most a quarter turn, while resolve_features uses the angle uncapped.
  const double Kc = std::min(K, std::numbers::pi / 2);
  // A negative selector leaves featurepasses as it was.
  if (selectors.FEATURE_INDUCTION >= 0) featurepasses = selectors.FEATURE_INDUCTION;
  aspect = selectors.ASPECT;
  // Starts at the shortest segment length and can only fall during the build; resolve_features
  // later refuses to split table pieces shorter than half of it.
  minfeature = tolerances.shortseg;
  // The largest size wanted anywhere: an extent of 10 with ngrid 20 gives 0.5.
  maxfeature = tolerances.bounds.largest / ngrid;
  JointList& J = *joints;
  EdgeList& E = *edges;
  // The size a joint takes from nearby boundary parts: aspect times the distance to the
  // nearest candidate whose direction from the joint leads into a region. The candidates are
  // tried nearest first, which gives the smallest such size with few region searches (the
  // result is that of lowering the size candidate by candidate in list order).
  struct Candidate {
    double d;
    DPoint3 q;
  };
  // Shared by both joint loops and sorted in place by the lambda, so it must be cleared for each
  // joint.
  std::vector<Candidate> near;
  auto nearest_inside = [&](const Joint& joint, double C) {
    std::sort(near.begin(), near.end(), [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
    // The test point lies 1% of the way to the candidate: from (0, 0) towards (1, 0) it is (0.01,
    // 0). A candidate seen only through the outside, as across a notch, is thus passed over. With
    // no candidate left, C stays unchanged.
    for (const Candidate& c : near)
      if (find_region(0.99 * joint.position.x + 0.01 * c.q.x, 0.99 * joint.position.y + 0.01 * c.q.y) != 0)
        return std::min(C, c.d * aspect);
    return C;
  };
  // Joints near foreign edges.
  for (int j = 1; j <= J.count; ++j) {
    Joint& joint = J[j];
    double C = maxfeature;
    near.clear();
    if (dimension != 1) {
      for (int n = 1; n <= E.count; ++n) {
        const Edge& e = E[n];
        if (!e.alive() || e.start == j || e.end == j) continue;
        DPoint3 q;
        const double d = e.distance(joint.position, q, tolerances.fuzz);
        // A foreign edge within the joint tolerance only raises a warning; the edge still counts
        // as a candidate.
        if (joint.near_point(q, {tolerances.jointx, tolerances.jointy, tolerances.jointz})) {
          char text[200];
          snprintf(text, sizeof text, "%s(%g, %g, %g) Dist=%g", joint_near_boundary, joint.position.x,
                   joint.position.y, joint.position.z, d);
          warn(text);
        }
        // Candidates that could not lower C are dropped here, which saves region searches.
        if (C > d * aspect) near.push_back({d, q});
      }
      C = nearest_inside(joint, C);
    }
    joint.feature_size = C;
    minfeature = std::min(minfeature, C);
  }
  // Joints near other joints.
  for (int j = 1; j <= J.count; ++j) {
    Joint& joint = J[j];
    // Starts from the size found against edges, so other joints can only lower it.
    const double G = joint.feature_size;
    near.clear();
    for (int k = 1; k <= J.count; ++k) {
      if (k == j || !J[k].alive) continue;
      const double d = DPoint::distance(joint.position, J[k].position);
      if (G > d * aspect) near.push_back({d, J[k].position});
    }
    joint.feature_size = nearest_inside(joint, G);
    minfeature = std::min(minfeature, joint.feature_size);
  }
  // Periodic partners take the smaller size.
  for (int j = 1; j <= J.count; ++j) {
    Joint& joint = J[j];
    // Joint numbers count from 1, so a pimage below 1 means no partner.
    if (!joint.alive || joint.pimage < 1 || joint.pimage > J.count) continue;
    const double s = std::min(joint.feature_size, J[joint.pimage].feature_size);
    joint.feature_size = J[joint.pimage].feature_size = s;
  }
  // Adjacent edge lengths.
  for (int j = 1; j <= J.count; ++j) {
    Joint& joint = J[j];
    if (!joint.alive) continue;
    // a and b become the two shortest live edges at the joint, and h half the length of the last
    // one seen.
    double a = none, b = none, h = none;
    int live = 0;
    for (int i = 1; i <= joint.edges.length; ++i) {
      const Edge& e = E[std::abs(joint.edges[i])];
      if (!e.alive()) continue;
      ++live;
      h = e.length / 2;
      if (e.length < a) {
        b = a;
        a = e.length;
      } else if (e.length < b) {
        b = e.length;
      }
    }
    // Half the length is a limit only where a single live edge ends; with more edges the shortest
    // two decide.
    if (live != 1) h = none;
    // Lengths 1 and 4 allow sqrt(4) = 2 and also 1 * aspect. With no live edge the limits come
    // from none, far above normal sizes.
    joint.feature_size = std::min({joint.feature_size, h, std::sqrt(a * b), std::min(a, b) * aspect});
  }
  // Edge ends: length, spacing controls and curvature.
  for (int n = 1; n <= E.count; ++n) {
    Edge& e = E[n];
    if (!e.alive()) continue;
    Joint& js = J[e.start];
    Joint& je = J[e.end];
    double I = js.feature_size, Jz = je.feature_size;
    // A zero length would force both end sizes to 0, so it sets no limit.
    if (e.length != 0) {
      I = std::min(I, aspect * e.length);
      Jz = std::min(Jz, aspect * e.length);
    }
    // The edge's own controls are read in this loop too, so an edge with an empty region list
    // applies no controls here.
    for (int i = 1; i <= e.regions.length; ++i) {
      I = std::min(I, user_feature(js.position, e.regions[i], n, ev));
      Jz = std::min(Jz, user_feature(je.position, e.regions[i], n, ev));
    }
    double c = none, c2 = none;
    if (e.type == arc_edge) {
      c = c2 = std::fabs(e.arc.radii.x) * Kc;
    } else if (curved_by_radius(e.type)) {
      c = e.radius_at(js.position) * Kc;
      c2 = e.radius_at(je.position) * Kc;
    } else if (e.type == arc3_edge) {
      c = c2 = std::fabs(e.arc.radii.z) * Kc;
    }
    // c and c2 stay at none on an edge without curvature, and then the end sizes themselves count
    // towards minfeature.
    if (c < none || c2 < none) {
      I = std::min(I, c);
      Jz = std::min(Jz, c2);
      minfeature = std::min({minfeature, c, c2});
    } else {
      minfeature = std::min({minfeature, I, Jz});
    }
    js.feature_size = I;
    je.feature_size = Jz;
  }
  resolve_features(ev, sheet);
  mix_periodics();
  // Grading passes.
  const double grow = problem ? problem->GROW2D : 0.25;
  // Sizes are lowered in place, so later joints and edges in the same pass already see the smaller
  // ones. Passes end early once one lowers nothing.
  for (int pass = 1; pass <= featurepasses; ++pass) {
    int changed = 0;
    for (int k = 1; k <= J.count; ++k) {
      Joint& joint = J[k];
      // The minus sign tells bdry_feature that k is a joint.
      const double G = bdry_feature(joint.position, -k, joint.feature_size, grow);
      if (joint.feature_size > G) {
        joint.feature_size = G;
        ++changed;
      }
    }
    for (int k = 1; k <= E.count; ++k) {
      Edge& e = E[k];
      if (!e.alive()) continue;
      for (int l = 1; l <= e.feature_S.length; ++l) {
        const double G = bdry_feature(e.feature_points[l], k, e.feature_S[l], grow);
        if (e.feature_S[l] > G) {
          e.feature_S[l] = G;
          ++changed;
        }
      }
      if (problem) problem->tick();
    }
    mix_periodics();
    if (changed == 0) break;
  }
  // Floors.
  const double floor = selectors.MIN_FEATURE;
  // Comes after grading, so the raised sizes are not spread to their neighbours.
  for (int j = 1; j <= J.count; ++j) J[j].feature_size = std::max(J[j].feature_size, floor);
  for (int n = 1; n <= E.count; ++n) {
    Edge& e = E[n];
    if (!e.alive()) continue;
    for (int l = 1; l <= e.feature_S.length; ++l) e.feature_S[l] = std::max(e.feature_S[l], floor);
  }
  return 0;
}

// Builds each live edge's table of distance, size and point. It starts from even spacing, works
// out the sizes, splits pieces that are too coarse and repeats until a round splits nothing. Needs
// final joint sizes, maxfeature and minfeature.
void Domain::resolve_features(Evaluator* ev, int) {
  TRACE_ROUTINE("Domain::resolve_features");
  const double K = selectors.GRIDARC * std::numbers::pi / 180;
  const double grow = problem ? problem->GROW2D : 0.25;
  JointList& J = *joints;
  EdgeList& E = *edges;
  for (int n = 1; n <= E.count; ++n) {
    Edge& e = E[n];
    double F = maxfeature;
    if (e.type == arc_edge) F = std::min(F, std::fabs(e.arc.radii.x) * K);
    if (!e.alive()) continue;
    // The surface region comes first, else the larger of the two side numbers, so an edge with a
    // region on just one side gets that one.
    const int R = e.surface_region > 0 ? e.surface_region : std::max(e.left_region, e.right_region);
    if (R == 0) {
      // An edge with no region beside it is switched off for good, so the loops that test alive()
      // skip it from here on.
      e.flags &= ~edge_alive;
      continue;
    }
    const double L = e.length;
    // Gives 16 points unless a foreign joint is nearer than L / 15. With L = 1 and a joint at
    // 1/32, the table starts with 33 points.
    double step = L / 15;
    for (int j = 1; j <= J.count; ++j) {
      if (j == e.start || j == e.end) continue;
      DPoint3 q;
      const double d = e.distance(J[j].position, q, tolerances.fuzz);
      if (d < step) {
        step = d;
        if (d < 1e-4 * L) {
          char text[400];
          snprintf(text, sizeof text, near_miss, q.x, q.y);
          warn(text);
        }
      }
    }
    // The quotient is capped before the cast, because a double too large for int has no defined
    // result. A joint right on the edge makes step 0 and asks for the full table.
    int count = step > 0 ? static_cast<int>(std::min(L / step, 1e9)) + 1 : max_table;
    // At least 16 points also keeps count - 1 above 0 in the next division.
    count = std::clamp(count, 16, max_table);
    const double dl = L / (count - 1);
    std::vector<double> D(count), S(count);
    std::vector<DPoint3> P(count);
    for (int i = 0; i < count - 1; ++i) D[i] = i * dl;
    // Stops just short of the end: L = 15 with 16 points puts the last one at 14.999 rather than
    // 15.
    D[count - 1] = L - 0.001 * dl;
    const double S0 = J[e.start].feature_size, S1 = J[e.end].feature_size;
    // Each round works out all sizes afresh, so the halving at corners does not build up from
    // round to round. It ends at the latest when the table is full, as nothing can be inserted
    // then.
    for (;;) {
      const int m = static_cast<int>(D.size());
      // Sizes at the table points.
      for (int i = 0; i < m; ++i) {
        const double s = D[i];
        DPoint3 p = e.point_at_length(s);
        // Heights are kept relative to the sheet's value at that x and y.
        p.z -= sheet_value(R, p.x, p.y);
        P[i] = p;
        // Sizes grow from both ends: S0 = 0.1 and grow = 0.25 allow 0.6 at s = 2.
        double size = std::min({F, S0 + s * grow, S1 + (L - s) * grow});
        if (curved_by_radius(e.type)) size = std::min(size, e.radius_at(p) * K);
        for (int r = 1; r <= e.regions.length; ++r) size = std::min(size, user_feature(p, e.regions[r], n, ev));
        for (int j = 1; j <= J.count; ++j)
          if (J[j].flags & joint_fixpoint) size = std::min(size, DPoint::distance(J[j].position, p));
        S[i] = size;
      }
      // Sharp corners of the table's polyline halve the size there.
      for (int i = 1; i + 1 < m; ++i) {
        const double ax = P[i].x - P[i - 1].x, ay = P[i].y - P[i - 1].y;
        const double bx = P[i + 1].x - P[i].x, by = P[i + 1].y - P[i].y;
        // The dot product falls below half the product of the lengths when the line turns by more
        // than 60 degrees. A right angle gives 0 and is halved; the two end points are not tested.
        if (ax * bx + ay * by < 0.5 * std::hypot(ax, ay) * std::hypot(bx, by)) S[i] /= 2;
      }
      // Densification where the table is coarse against the local size.
      std::vector<double> D2, S2;
      std::vector<DPoint3> P2;
      bool inserted = false;
      int total = m;
      const int region = e.regions.length > 0 ? e.regions[1] : 0;
      for (int i = 0; i < m; ++i) {
        D2.push_back(D[i]);
        S2.push_back(S[i]);
        P2.push_back(P[i]);
        // Goes on instead of leaving the loop, so the remaining points are still copied when the
        // table is full.
        if (i + 1 >= m || total >= max_table) continue;
        const double cx = P[i + 1].x - P[i].x, cy = P[i + 1].y - P[i].y;
        if (!(std::hypot(cx, cy) > 0.5 * minfeature)) continue;
        const DPoint3 mid{(P[i].x + P[i + 1].x) / 2, (P[i].y + P[i + 1].y) / 2, 0};
        const double f = threed_feature(mid, cx, cy, region, ev);
        // A piece may span at most a tenth of the local size. A gap of 1 between sizes 4 and 6
        // with f = 1 gives 0.2 and is split; its halves give 0.1 and pass if the sizes hold.
        if ((D[i + 1] - D[i]) / (0.5 * (S[i] + S[i + 1]) * f) > 0.1) {
          D2.push_back((D[i] + D[i + 1]) / 2);
          // Only a placeholder, like the point below: an insertion forces another round, which
          // works out both again from the distance.
          S2.push_back((S[i] + S[i + 1]) / 2);
          P2.push_back({(P[i].x + P[i + 1].x) / 2, (P[i].y + P[i + 1].y) / 2,
                        (P[i].z + P[i + 1].z) / 2});
          ++total;
          inserted = true;
        }
      }
      D.swap(D2);
      S.swap(S2);
      P.swap(P2);
      if (!inserted) break;
    }
    const int m = static_cast<int>(D.size());
    e.feature_D.resize(m, -1);
    e.feature_S.resize(m, -1);
    e.feature_points.resize(m, -1);
    for (int i = 0; i < m; ++i) {
      // The edge's lists count from 1, the vectors from 0.
      e.feature_D[i + 1] = D[i];
      e.feature_S[i + 1] = S[i];
      e.feature_points[i + 1] = P[i];
    }
  }
}

// Thins each edge's table where the sizes run smoothly, repeating until a round drops nothing. The
// three lists must be equally long, as resolve_features leaves them. The first and last entries
// always stay.
void Domain::shrink_features() {
  for (int n = 1; n <= edges->count; ++n) {
    Edge& e = (*edges)[n];
    for (bool removed = true; removed;) {
      removed = false;
      // Index of the last entry kept. It never passes l, so writing there cannot spoil an entry
      // not yet read.
      int n_keep = 1;
      // Entries are kept or dropped in place; an entry between two kept neighbours whose
      // sizes bracket it, closer together than half the smaller size, is dropped.
      const int count = e.feature_S.length;
      for (int l = 2; l <= count; ++l) {
        const bool last = l == count;
        if (!last) {
          const double a = e.feature_S[l + 1], b = e.feature_S[n_keep], c = e.feature_S[l];
          // Sizes 1, 1.1, 1.2 at distances 0, 0.2, 0.4 drop the middle one, since 0.5 > 0.4. A
          // size that is a local low or high lies outside its neighbours' range and stays.
          if (std::min(a, b) <= c && c <= std::max(a, b) &&
              0.5 * std::min(a, b) > e.feature_D[l + 1] - e.feature_D[n_keep]) {
            removed = true;
            continue;
          }
        }
        ++n_keep;
        e.feature_S[n_keep] = e.feature_S[l];
        e.feature_D[n_keep] = e.feature_D[l];
        e.feature_points[n_keep] = e.feature_points[l];
      }
      // An empty table would otherwise be resized to one entry, as n_keep starts at 1.
      if (count > 0) {
        e.feature_S.resize(n_keep, -1);
        e.feature_D.resize(n_keep, -1);
        e.feature_points.resize(n_keep, -1);
      }
    }
  }
}
