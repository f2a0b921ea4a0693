// EXTRUSION, ROTATION and SURFACE actions. The surfaces are stored as functions that vanish on
// them (the third coordinate minus the height); the height forms build their trees from
// constant points, so a surface is known completely once its statement is read.
#include "script/PDEExtrusionActions.h"

#include <cmath>

#include "base/BString.h"
#include "domain/Domain.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "geometry/DGeom.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"

namespace {

using PDEParserActions::Routine;

constexpr const char need_rotation_text[] = "XCYLINDER3 or YCYLINDER3 require ROTATION";
constexpr const char rotation_only_text[] = "Rotation allowed only in XCYLINDER3 or YCYLINDER3";
constexpr const char bad_plane_text[] =
    "PLANE Declaration is Invalid.\nPlane is vertical or points are co-linear.";
constexpr const char sphere_radius_text[] = "SPHERE declaration is Invalid.\nRadius is zero.";
constexpr const char cylinder_radius_text[] = "CYLINDER declaration is Invalid.\nRadius is zero.";
constexpr const char vertical_axis_text[] = "CYLINDER declaration is Invalid.\nAxis is vertical.";

// ---- Headers.

void extrusion_name(PDEParserData& d, int base, int) {
  d.build_coords();
  if (d.rotation_axis) Parse_Error(d.values[base].location, need_rotation_text);
}

void rotation_name(PDEParserData& d, int base, int) {
  d.build_coords();
  if (!d.rotation_axis) Parse_Error(d.values[base].location, rotation_only_text);
}

// [PERIODIC | ANTIPERIODIC] header: Flag 0, +1 or -1; the header name is item Offset.
template <int Flag, int Offset>
void header(PDEParserData& d, int base, int) {
  d.extrux(Flag, d.values[base + Offset].location);
}

// The header with its MAP clauses is complete.
void header_end(PDEParserData& d, int, int) { d.periodic_map = 0; }

// ---- Surfaces and layers.

// name = e1: the first surface of the short form.
void first_surface(PDEParserData& d, int base, int) {
  d.add_extrusion_surface(BString(), d.values[base + 3]);
}

// , e: a surface with an unnamed layer above it.
void next_surface(PDEParserData& d, int base, int) {
  d.add_extrusion_surface(BString(), d.values[base + 1]);
}

// 'name' e: a surface and the layer above it, both named.
void named_surface(PDEParserData& d, int base, int) {
  const BString name(d.values[base + 1].text);
  d.add_extrusion_surface(name, d.values[base + 2]);
}

void layer(PDEParserData& d, int base, int) {
  ParseValue& text = d.values[base + 1];
  const BString name(text.text);
  d.uniquename(name, text.location);
  d.addlayer(name);
}

// SURFACE coordinate = e.
void surface(PDEParserData& d, int base, int) { d.extrusion_surface(BString(), d.values[base + 3]); }

// SURFACE 'name' coordinate = e.
void named_sheet(PDEParserData& d, int base, int) {
  ParseValue& text = d.values[base + 1];
  const BString name(text.text);
  d.uniquename(name, text.location);
  d.extrusion_surface(name, d.values[base + 4]);
}

// A SURFACE section of its own: the 2D domain lies on that surface, meshed on it.
void lone_surface(PDEParserData& d, int, int) {
  PDEData& p = *d.problem;
  p.surface_domain = 1;
  p.settings.CURVEGRID = 1;
  p.settings.CURVEALL = 1;
}

void end_section(PDEParserData& d, int, int) { d.end_extrusion(); }

// ---- Height forms.

Tree* real(double v, const TextLoc& where) { return Tree::make(where, v); }

Tree* coordinate(PDEParserData& d, int code, const TextLoc& where) {
  Tree* leaf = Tree::make(static_cast<int>(treeop::coordop), static_cast<int32_t>(code));
  PDEData& p = *d.problem;
  if (p.coordinate_names.length() >= code) leaf->refname = &p.coordinate_names[code];
  leaf->where.set(where);
  return leaf;
}

Tree* binary(int op, Tree* left, Tree* right, const TextLoc& where) {
  Tree* node = Tree::make(op, where);
  node->left = left;
  node->right = right;
  return node;
}

DPoint3 point_of(const ParseValue& item) { return {item.point[0], item.point[1], item.point[2]}; }

// The result of a height form: the tree on the keyword's item, spanning the whole form.
void result(PDEParserData& d, int base, int last, Tree* tree) {
  ParseValue& head = d.values[base];
  head.set_end(d.values[base + last]);
  tree->where.set(head.location);
  head.tree = tree;
}

// PLANE (p1, p2, p3): z = D0/Nz - (Nx/Nz) x - (Ny/Nz) y.
void plane(PDEParserData& d, int base, int) {
  const TextLoc& where = d.values[base].location;
  DPlane plane;
  plane.set(point_of(d.values[base + 2]), point_of(d.values[base + 4]), point_of(d.values[base + 6]));
  // A normal within rounding of the horizontal is a vertical plane.
  if (!plane.valid || std::fabs(plane.N.z) < 1e-12) Parse_Error(where, bad_plane_text);
  const double nz = plane.N.z;
  Tree* t = binary(treeop::addop,
                   binary(treeop::addop, real(plane.D0 / nz, where),
                          binary(treeop::mulop, real(-plane.N.x / nz, where), coordinate(d, XCoord, where), where),
                          where),
                   binary(treeop::mulop, real(-plane.N.y / nz, where), coordinate(d, YCoord, where), where), where);
  result(d, base, 7, t);
}

// SPHERE (p, r): the upper half, pz + sqrt(max(r^2 - ((x - px)^2 + (y - py)^2), 0)).
void sphere(PDEParserData& d, int base, int) {
  const TextLoc& where = d.values[base].location;
  const DPoint3 c = point_of(d.values[base + 2]);
  ParseValue& radius = d.values[base + 3];
  const TextLoc at = radius.location;
  const double r = d.stageize(radius);
  if (r == 0) Parse_Error(at, sphere_radius_text);
  d.domain().curved = 1;
  auto offset = [&](int code, double centre) {
    Tree* s = Tree::make(static_cast<int>(treeop::square), where);
    s->left = binary(treeop::subop, coordinate(d, code, where), real(centre, where), where);
    return s;
  };
  Tree* distance = binary(treeop::addop, offset(XCoord, c.x), offset(YCoord, c.y), where);
  Tree* inside = binary(treeop::maxop, binary(treeop::subop, real(r * r, where), distance, where),
                        real(0, where), where);
  Tree* root = Tree::make(static_cast<int>(treeop::sqrt), where);
  root->left = inside;
  result(d, base, 4, binary(treeop::addop, real(c.z, where), root, where));
}

// CYLINDER (p1, p2, r): a cylspec node of the axis point, the unit horizontal axis direction
// and (r, rise per horizontal length, sign(r) * length / horizontal length).
void cylinder(PDEParserData& d, int base, int) {
  const TextLoc& where = d.values[base].location;
  const DPoint3 p1 = point_of(d.values[base + 2]), p2 = point_of(d.values[base + 4]);
  ParseValue& radius = d.values[base + 5];
  const TextLoc at = radius.location;
  const double r = d.stageize(radius);
  if (r == 0) Parse_Error(at, cylinder_radius_text);
  const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double h = std::sqrt(dx * dx + dy * dy);
  // A vertical axis has no height function over the plane.
  if (!(h > 1e-12 * (length > 0 ? length : 1))) Parse_Error(where, vertical_axis_text);
  d.domain().curved = 1;
  const double sign = r > 0 ? 1 : -1;
  Tree* node = Tree::make(static_cast<int>(treeop::cylspec), where);
  node->left = Tree::make(p1, where);
  node->right = Tree::make(DPoint3{dx / h, dy / h, 0}, where);
  node->extra = Tree::make(DPoint3{r, dz / h, sign * length / h}, where);
  result(d, base, 6, node);
}

constexpr std::pair<int, Routine> table[] = {
    {17, &end_section},       {172, &lone_surface},   {173, &first_surface},
    {174, &next_surface},     {175, &named_surface},  {176, &header_end},
    {177, &header<0, 0>},     {178, &header<1, 1>},   {179, &header<-1, 1>},
    {180, &extrusion_name},   {181, &rotation_name},  {182, &layer},
    {183, &surface},          {184, &named_sheet},    {185, &plane},
    {186, &sphere},           {187, &cylinder},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEExtrusionActions::routines() { return table; }
