// Boundary paths: constant points, START, LINE and SPLINE chains, LIST paths, the ARC forms,
// implicit CURVE segments cut by their turning, FILLET and BEVEL, LABEL and ENDLABEL, NODE
// POINT, and the PERIODIC clauses with their MAP entries in front of a segment.
#include "script/PDEPathActions.h"

#include <cmath>
#include <numbers>

#include "domain/DomainRecords.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"
#include "symbolic/HeldTree.h"
#include "symbolic/Modifier.h"

namespace {

using PDEParserActions::Routine;

constexpr const char not_2d_text[] = "Region definitions must be 2d!\n(in projection plane)";
constexpr const char retrace_text[] = "1D Layout should not retrace to start.";
constexpr const char bad_arc_text[] = "BAD ARC SPECIFICATION";
constexpr const char same_point_curve_text[] =
    "Starting and ending a curve at the same point is ambiguous.";
constexpr const char coordinate_required_text[] = "Coordinate name required";
constexpr const char fixed_point_text[] = "FIXED POINT has been renamed NODE POINT";
constexpr const char duplicate_map_text[] = "Duplicate Periodic Map";
constexpr int spline_symbol = 188;
// A continued arc may not sweep further than this (radians).
constexpr double continued_arc_limit = 3.14;
constexpr double max_arc_pieces = 10000;
// Direction flags of implicit curves.
constexpr int curve_flag = 32, adapt_curve_flag = 16;

// The three constant coordinates of a point tree (a point form or a named point's copy)
// into out; the tree is freed, also when a coordinate is not a constant.
void eval_point(PDEParserData& d, Tree* point, const TextLoc& where, double* out) {
  const HeldTree held(point);
  for (int k = 0; k < 3; ++k) {
    Tree* c = point ? Tree::copy_tree(point->child(k + 1)) : nullptr;
    out[k] = c ? d.stageize(c, where) : 0;
  }
}

// <const.point> : <point>: the item's point becomes constants.
void const_point(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  eval_point(d, a.take_tree(), a.location, a.point);
}

// Bare point forms (CENTER only): x / x, y / x, y, z.
template <int Count>
void bare_point(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  Tree* c[3] = {a.take_tree(), Count > 1 ? d.values[base + 1].take_tree() : nullptr,
                Count > 2 ? d.values[base + 2].take_tree() : nullptr};
  for (Tree*& t : c)
    if (!t) t = Tree::make(static_cast<int>(treeop::realzero), a.location);
  a.tree = PDEParserData::point_coord(c[0], c[1], c[2], a.location);
  a.dims = Count;
}

Domain& dom(PDEParserData& d) { return d.domain(); }
EdgeList& edges(PDEParserData& d) { return *d.domain().edges; }

// The far end of a signed edge.
int far_end(PDEParserData& d, int e) {
  const Edge& edge = edges(d)[std::abs(e)];
  return e > 0 ? edge.end : edge.start;
}

// ---- START, TO, CLOSE.

void start_at(PDEParserData& d, ParseValue& point, const TextLoc& where) {
  if (point.point[2] != 0) Parse_Error(where, not_2d_text);
  Domain& dm = dom(d);
  d.loop = dm.loops->new_loop();
  d.loop_start_joint = d.joint = d.path_joint(point.point, where);
  d.layer = d.surface = d.bc_context = 0;
  d.path_name = BString();
  if (d.feature_region && d.region != 0) {
    d.path_name = (*dm.regions)[d.region].name;
    (*dm.loops)[d.loop].name = d.path_name;
  }
  // The path BCs never carry over from one path to the next.
  for (int v = 1; v <= d.problem->variables.count(); ++v) d.setbc(v, 0, where);
}

void start_plain(PDEParserData& d, int base, int) {
  start_at(d, d.values[base + 1], d.values[base].location);
}

void start_named(PDEParserData& d, int base, int) {
  start_at(d, d.values[base + 2], d.values[base].location);
  const BString& name = d.values[base + 1].text;
  d.path_name = name;
  (*dom(d).loops)[d.loop].name = name;
}

// TO point: the target joint in the item's integer.
void to_point(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  ParseValue& p = d.values[base + 1];
  a.integer = d.path_joint(p.point, p.location);
}

void to_close(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  if (d.problem->dimension == 1) Parse_Error(a.location, retrace_text);
  a.integer = d.loop_start_joint;
}

// ---- LINE and SPLINE.

// LINE, SPLINE, ARC: the waiting point BCs go to the current joint.
void segment_keyword(PDEParserData& d, int base, int) {
  const ParseValue& a = d.values[base];
  d.apply_pointbcs(d.joint);
  d.spline_mode = a.symbol == spline_symbol;
}

void line_step(PDEParserData& d, const ParseValue& to, bool first) {
  const int target = to.integer;
  if (target == d.joint || target == 0) return;
  Domain& dm = dom(d);
  int e;
  if (d.spline_mode) {
    if (first || d.spline_joints.length == 0) {
      d.spline_joints.resize(0, 0);
      d.spline_edges.resize(0, 0);
      d.spline_joints.push(d.joint);
    }
    d.spline_joints.push(target);
    e = dm.edges->new_edge(d.joint, target, d.path_name);
    d.spline_edges.push(e);
    dm.curved = 1;
  } else {
    e = dm.edges->make_line_edge(d.joint, target, dm.tolerances, d.path_name);
  }
  d.log_seg(e, to.location);
  d.joint = target;
}

void line_first(PDEParserData& d, int base, int) { line_step(d, d.values[base + 1], true); }
void line_next(PDEParserData& d, int base, int) { line_step(d, d.values[base + 1], false); }
void line_end(PDEParserData& d, int, int) { d.end_spline(); }

void line_arrays(PDEParserData& d, int base, int) {
  d.bdryarray(d.values[base + 3], d.values[base + 5], d.spline_mode);
}
void line_matrix(PDEParserData& d, int base, int) {
  d.bdrymatrix(d.values[base + 3], d.spline_mode);
}

// ---- ARC. The head item carries the centre in point, the tilt in real, the last edge in
// integer.

void arc_made(PDEParserData& d, ParseValue& head, int e, const TextLoc& where) {
  if (e == 0) Parse_Error(where, bad_arc_text);
  dom(d).curved = 1;
  d.log_seg(e, where);
  d.joint = far_end(d, e);
  head.integer = e;
}

void arc_angle(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  const TextLoc where = d.values[base + 1].location;
  double a = d.stageize(d.values[base + 2]);
  if (a == 0) return;
  if (d.arc_degrees) a *= std::numbers::pi / 180;
  const double limit = std::numbers::pi * d.problem->settings.ARCBREAK;
  // The smallest count whose pieces sweep no more than the limit; an angle that would need
  // more than max_arc_pieces (or no positive limit) is refused rather than cut endlessly.
  if (!(limit > 0) || !(std::fabs(a) / limit <= max_arc_pieces)) Parse_Error(where, bad_arc_text);
  int pieces = 1;
  while (std::fabs(a) / pieces > limit) ++pieces;
  Domain& dm = dom(d);
  const DPoint3 centre{head.point[0], head.point[1], 0};
  for (int k = 0; k < pieces; ++k) {
    const int e = dm.edges->make_arc_edge(d.joint, 0, 0, 3, centre, 0, a / pieces, dm.tolerances,
                                          where, d.path_name);
    arc_made(d, head, e, where);
  }
}

void arc_centre_to(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  const ParseValue& to = d.values[base + 1];
  if (to.integer == d.joint) return;
  Domain& dm = dom(d);
  const int e = dm.edges->make_arc_edge(d.joint, to.integer, 0, 1,
                                        DPoint3{head.point[0], head.point[1], 0}, 0, head.real,
                                        dm.tolerances, to.location, d.path_name);
  arc_made(d, head, e, to.location);
}

void arc_radius_to(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  const ParseValue& to = d.values[base + 1];
  Domain& dm = dom(d);
  const int e = dm.edges->make_arc_edge(d.joint, to.integer, 0, 2, DPoint3{}, head.real, 0,
                                        dm.tolerances, to.location, d.path_name);
  // A continuation turns about the centre of this arc without tilt.
  head.real = 0;
  arc_made(d, head, e, to.location);
}

// Each further TO: about the centre of the edge just made, with the head's tilt.
void arc_continue_to(PDEParserData& d, ParseValue& head, const ParseValue& to) {
  if (to.integer == d.joint) return;
  Domain& dm = dom(d);
  if (head.integer == 0) Parse_Error(to.location, bad_arc_text);
  const DPoint3 centre = edges(d)[std::abs(head.integer)].arc.centre;
  const int e = dm.edges->make_arc_edge(d.joint, to.integer, 0, 1, centre, 0, head.real,
                                        dm.tolerances, to.location, d.path_name);
  if (e == 0 || std::fabs(edges(d)[std::abs(e)].arc.sweep) > continued_arc_limit)
    Parse_Error(to.location, bad_arc_text);
  arc_made(d, head, e, to.location);
}

void arc_three(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  const ParseValue& p1 = d.values[base + 1];
  const ParseValue& p2 = d.values[base + 2];
  Domain& dm = dom(d);
  head.real = 0;
  const int e = dm.edges->make_arc_edge(d.joint, p1.integer, p2.integer, 0, DPoint3{}, 0, 0,
                                        dm.tolerances, p1.location, d.path_name);
  arc_made(d, head, e, p1.location);
  arc_continue_to(d, head, p2);
}

void arc_next(PDEParserData& d, int base, int) {
  arc_continue_to(d, d.values[base], d.values[base + 1]);
}

// ARC ( RADIUS = r ): the radius in real.
void arc_radius_head(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  head.real = d.values[base + 2].real;
  head.integer = 0;
}

// ARC ( CENTER ... [ROTATE = t] ): centre and tilt.
template <int TiltOffset>
void arc_centre_head(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  const ParseValue& centre = d.values[base + 2];
  head.point[0] = centre.point[0];
  head.point[1] = centre.point[1];
  head.point[2] = 0;
  head.real = TiltOffset > 0 ? d.values[base + TiltOffset].real : 0;
  head.integer = 0;
}

// RADIUS = r, ROTATE = t: the constant value in real.
void simplex_value(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  a.real = d.stageize(d.values[base + 1]);
}

// CENTER [=] x, y / CENTER [=] name: the centre's constants.
template <int Offset>
void centre_bare(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  ParseValue& p = d.values[base + Offset];
  eval_point(d, p.take_tree(), p.location, a.point);
}

template <int Offset>
void centre_named(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  const ParseValue& p = d.values[base + Offset];
  const IDRecord* r = p.record;
  Tree* point = r ? Tree::copy_tree(d.formulas().params.get_definition(r->index, 0, 0)) : nullptr;
  eval_point(d, point, p.location, a.point);
}

// ---- CURVE.

void curve_equation(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  Tree* lhs = d.values[base + 2].take_tree();
  Tree* rhs = d.values[base + 3].take_tree();
  Tree* f = Tree::make(static_cast<int>(treeop::subop), a.location);
  f->left = lhs;
  f->right = rhs;
  a.tree = f;
  a.integer = curve_flag;
}

void adapt_curve(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  a.tree = d.values[base + 3].take_tree();
  a.integer = adapt_curve_flag;
}

void by_clause(PDEParserData& d, int base, int) {
  d.values[base].integer = d.values[base + 2].integer;
}

template <int Sign>
void by_flag(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  const ParseValue& name = d.values[base + 1];
  const IDRecord* r = name.record;
  if (!r || r->kind != CoordinateId || (r->index != 1 && r->index != 2))
    Parse_Error(name.location, coordinate_required_text);
  const int first = r->index == 1 ? 1 : 4;
  a.integer = Sign > 0 ? first : first * 2;
}

// One implicit edge from the current joint to the target, cut into pieces of equal turning
// when the trace turns by a right angle or more.
void curve_to(PDEParserData& d, ParseValue& head, const ParseValue& to) {
  const int target = to.integer;
  if (target == d.joint) Parse_Error(to.location, same_point_curve_text);
  Domain& dm = dom(d);
  EdgeList& list = *dm.edges;
  const int e = list.make_implicit_edge(d.joint, target, Tree::copy_tree(head.tree), head.integer,
                                        dm.tolerances, d.path_name);
  if (e == 0) Parse_Error(to.location, same_point_curve_text);
  dm.curved = 1;
  Edge& edge = list[std::abs(e)];
  const RKtrace& trace = edge.implicit.trace;
  const double c = trace.turning.length > 0 ? trace.turning[trace.turning.length] : 0;
  const int pieces = static_cast<int>(2 * c / std::numbers::pi + 1);
  if (e > 0 && pieces > 1) {
    int from = d.joint;
    int i = 1;
    for (int f = 1; f < pieces; ++f) {
      const double goal = c * f / pieces;
      while (i < trace.turning.length && trace.turning[i] < goal) ++i;
      const DPoint2& q = trace.points[i];
      const int cut = dm.joints->add_joint(DPoint3{q.x, q.y, 0}, d.rotation_axis);
      (*dm.joints)[cut].where = to.location;
      const int piece = list.segment_implicit_edge(from, cut, e);
      d.log_seg(piece, to.location);
      from = cut;
    }
    Edge& rest = list[e];
    rest.start = from;
    rest.length = list.remake_icurve(rest.implicit, from, target);
    rest.bound_box();
  }
  d.log_seg(e, to.location);
  d.joint = target;
}

void curve_first(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  head.integer |= d.values[base + 1].integer;
  curve_to(d, head, d.values[base + 2]);
}

void curve_next(PDEParserData& d, int base, int) { curve_to(d, d.values[base], d.values[base + 1]); }

// ---- FILLET, BEVEL.

template <int Flag>
void fillet(PDEParserData& d, int base, int) {
  const TextLoc where = d.values[base].location;
  d.bevlet(Flag, where, d.stageize(d.values[base + 1]));
}

// ---- LABEL, ENDLABEL, NODE POINT, the end of a segment and of a path.

void label(PDEParserData& d, int base, int) {
  d.start_loopalias(d.values[base + 2].text, d.values[base + 2].location);
}
void end_label(PDEParserData& d, int base, int) {
  d.end_loopalias(d.values[base + 2].text, d.values[base + 2].location);
}

void node_point(PDEParserData& d, int base, int) {
  const ParseValue& p = d.values[base + 2];
  const int j = d.path_joint(p.point, p.location);
  Joint& joint = (*dom(d).joints)[j];
  joint.flags |= p.dims == 3 ? joint_fixpoint3 : joint_fixpoint;
  d.loop_start_joint = j;
  d.joint = j;
  d.loop = 0;
}

void fixed_point(PDEParserData& d, int base, int) {
  Parse_Error(d.values[base].location, fixed_point_text);
}

void node_point_bcs(PDEParserData& d, int, int) { d.apply_pointbcs(d.loop_start_joint); }

// A LAYER, SURFACE or PERIODIC qualifier lasts one segment.
void segment_done(PDEParserData& d, int, int) {
  d.layer = d.surface = d.periodic_map = d.bc_context = 0;
}

void path_done(PDEParserData& d, int, int) { d.end_path(); }

// ---- PERIODIC and MAP.

template <int Sign>
void periodic_flag(PDEParserData& d, int base, int) {
  d.values[base].real = Sign;
}

template <int Count>
void periodic_clause(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  Tree* x = d.values[base + 2].take_tree();
  Tree* y = Count > 1 ? d.values[base + 3].take_tree() : nullptr;
  Tree* z = Count > 2 ? d.values[base + 4].take_tree() : nullptr;
  d.new_periodic(x, y, z, a.location, a.real);
}

// POINT PERIODIC (x'): a map of the current joint alone.
void point_periodic(PDEParserData& d, int base, int) {
  ParseValue& flag = d.values[base + 1];
  const int m = d.new_periodic(d.values[base + 3].take_tree(), nullptr, nullptr, flag.location, flag.real);
  Domain& dm = dom(d);
  Periodic& map = dm.maps[m];
  map.pointmap = 1;
  map.jointpairs.insert(d.joint, 0);
  if (d.joint != 0) (*dm.joints)[d.joint].add_image(m);
  d.periodic_map = 0;
}

Periodic& current_map(PDEParserData& d) {
  return dom(d).maps[d.periodic_map];
}

void mapping(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base + 2];
  const int v = d.forcevar(name);
  if (d.periodic_map <= 0) return;
  Periodic& map = current_map(d);
  if (static_cast<int>(map.mapped.size()) <= v) map.mapped.resize(static_cast<size_t>(v) + 1, 0);
  if (map.mapped[static_cast<size_t>(v)]) Parse_Error(name.location, duplicate_map_text);
  map.mapped[static_cast<size_t>(v)] = 1;
  d.periodic_item = v;
}

// Sets the image of the MAP variable: pair and coefficient.
void set_map_entry(PDEParserData& d, int pair, double coefficient) {
  const int v = d.periodic_item;
  if (d.periodic_map <= 0 || v <= 0) return;
  Periodic& map = current_map(d);
  if (v > map.coefmap.length) return;
  map.coefmap[v] = static_cast<uint16_t>(pair);
  map.perwate[v] = coefficient;
}

void map_name(PDEParserData& d, int base, int) {
  const ParseValue& a = d.values[base];
  const IDRecord* r = a.record;
  const int v = d.periodic_item;
  if (r && r->kind == VariableId) {
    set_map_entry(d, r->index, 1);
  } else if (r && r->kind == ParameterId) {
    Tree* t = Tree::copy_tree(d.formulas().params.get_definition(r->index, 0, 0));
    if (!t) Parse_Error(a.location, Modifier::constant_required_text);
    set_map_entry(d, v, d.constize(t, a.location, false));
  } else {
    Parse_Error(a.location, Modifier::constant_required_text);
  }
}

// A number is the coefficient of the variable itself.
void map_number(PDEParserData& d, int base, int) {
  set_map_entry(d, d.periodic_item, d.values[base].real);
}

void map_negated(PDEParserData& d, int, int) {
  const int v = d.periodic_item;
  if (d.periodic_map <= 0 || v <= 0) return;
  Periodic& map = current_map(d);
  if (v <= map.perwate.length) map.perwate[v] = -map.perwate[v];
}

constexpr std::pair<int, Routine> table[] = {
    {193, &path_done},       {213, &segment_done},      {214, &label},
    {215, &end_label},       {216, &node_point_bcs},    {217, &node_point},
    {218, &fixed_point},     {219, &start_plain},       {220, &start_named},
    {236, &point_periodic},  {241, &line_end},          {242, &line_first},
    {243, &line_next},       {244, &line_arrays},       {245, &line_matrix},
    {246, &arc_angle},       {247, &arc_centre_to},     {248, &arc_radius_to},
    {249, &arc_three},       {250, &arc_next},          {251, &curve_first},
    {252, &curve_next},      {253, &curve_equation},    {254, &adapt_curve},
    {255, &by_clause},       {256, &by_flag<1>},        {257, &by_flag<-1>},
    {258, &segment_keyword}, {259, &periodic_clause<1>}, {260, &periodic_clause<2>},
    {261, &periodic_clause<3>}, {262, &mapping},        {263, &map_name},
    {264, &map_number},      {265, &map_negated},       {266, &periodic_flag<1>},
    {267, &periodic_flag<-1>}, {268, &fillet<32>},      {269, &fillet<64>},
    {270, &simplex_value},   {271, &simplex_value},     {272, &arc_radius_head},
    {273, &arc_centre_head<0>}, {274, &arc_centre_head<3>}, {275, &arc_centre_head<4>},
    {276, &centre_bare<1>},  {277, &centre_bare<2>},    {278, &centre_named<1>},
    {279, &centre_named<2>}, {285, &const_point},       {286, &bare_point<3>},
    {287, &bare_point<2>},   {288, &bare_point<1>},     {289, &to_point},
    {290, &to_close},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEPathActions::routines() { return table; }
