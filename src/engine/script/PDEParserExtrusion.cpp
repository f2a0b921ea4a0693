// The surfaces and layers of a layered domain: the EXTRUSION and ROTATION headers, the
// surface and layer lists in script order, and the extra surfaces a revolution needs where
// one angular step is too large for a single layer.
#include <cmath>
#include <string>

#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "domain/Periodic.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

namespace {

constexpr const char not_3d_text[] = "Illegal in 2D Geometry";
constexpr const char angle_too_large_text[] =
    "Angle too large.\nProvide angle in radians or use a RADIANS conversion.";
constexpr double two_pi = 6.283185307179586;
constexpr double pi = two_pi / 2;

// The leaf's refname points into coordinate_names and holds no copy, so the list must keep that
// entry in place while the leaf is in use.
Tree* coordinate(PDEData& p, int code, const TextLoc& where) {
  Tree* leaf = Tree::make(static_cast<int>(treeop::coordop), static_cast<int32_t>(code));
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

}  // namespace

// Starts the layer build from nothing: any surfaces, layers, angles and per-layer rows already
// held are dropped before surfaces are added. A nonzero flag also makes a periodic map in z,
// passing 1.0 for a positive flag and -1.0 for a negative one.
void PDEParserData::extrux(int flag, const TextLoc& where) {
  build_coords();
  PDEData& p = *problem;
  if (p.dimension != 3) Parse_Error(where, not_3d_text);
  Domain& d = domain();
  d.sheetfuns.resize(0);
  d.sheetnames.release();
  d.sheetlocs.release();
  d.layernames.release();
  d.axiangle.clear();
  d.dimension = 3;
  p.layer_count = 0;
  DomainSpec& s = spec();
  for (auto* rows : {&s.layervoid, &s.layeralign, &s.layermerge}) rows->clear();
  if (flag != 0) {
    Tree* z = binary(treeop::subop, coordinate(p, ZCoord, where), Tree::make(where, 0.0), where);
    const int map = new_periodic(coordinate(p, XCoord, where), coordinate(p, YCoord, where), z,
                                 where, flag > 0 ? 1.0 : -1.0);
    d.maps[map].flag = 1;
    d.zperiodic = map;
  }
}

int PDEParserData::addlayer(const BString& name) {
  Domain& d = domain();
  const int count = d.layernames.push(name);
  problem->layer_count = count;
  return count;
}

// Returns the 1-based number of the new surface. If the last surface got no layer after it, an
// unnamed one is put in first: with one surface and no layers, the second surface makes layer 1. A
// layer already added there is kept.
int PDEParserData::addsheet(Tree* f, const BString& name, const TextLoc& where) {
  Domain& d = domain();
  // A layer exists below every surface but the first.
  if (d.layernames.length() < d.sheetnames.length()) addlayer(BString());
  d.sheetnames.push(name);
  d.sheetlocs.push(where);
  d.sheetfuns.push(f);
  if (modifier->find_op(f, treeop::stageval) || modifier->find_op(f, treeop::stageparam))
    problem->STAGEGRID = 1;
  d.has_sheets = 1;
  return d.sheetnames.length();
}

int PDEParserData::axiangle(Tree* f, Tree* a, const BString& name, const TextLoc& where) {
  PDEData& p = *problem;
  Domain& d = domain();
  f = Simplifier::simplify(*modifier, f);
  a = Simplifier::simplify(*modifier, a);
  const double b = constize(a, where, true);
  // A full turn is 6.2832, and the limit of about 6.2895 leaves room for rounded constants. Both
  // trees are freed before the error because neither has been given to the domain yet.
  if (b > 1.001 * two_pi) {
    Free_Tree(&f);
    Free_Tree(&a);
    Parse_Error(where, angle_too_large_text);
  }
  const double q = d.axiangle.empty() ? 0 : d.axiangle.back();
  const double step = b - q;
  // A step below pi is not split. A step of exactly pi gives trunc(3.1416 / 2.8274) = 1 extra
  // surface at the halfway angle; a full turn from 0 gives trunc(2.22) = 2, at 2.094 and 4.189,
  // leaving three equal steps.
  if (step >= pi) {
    // Intermediate surfaces at equal steps from the previous angle; each takes its recorded
    // angle as its function too, so that the surface lies where the list says.
    const int n = static_cast<int>(std::trunc(step / (0.9 * pi)));
    for (int i = 1; i <= n; ++i) {
      const double angle = q + step * i / (n + 1);
      d.axiangle.push_back(angle);
      Tree* g = binary(treeop::subop, coordinate(p, ZCoord, where), Tree::make(where, angle), where);
      char fake[] = "fake0";
      fake[4] = static_cast<char>('0' + i);
      addsheet(g, BString(fake), where);
      const int layers = d.layernames.length();
      // The layer above the extra surface repeats the name of the one below it, so the pieces of a
      // split layer share one name.
      addlayer(layers > 0 ? d.layernames[layers] : BString());
    }
  }
  Free_Tree(&a);
  d.axiangle.push_back(b);
  const int surface = addsheet(f, name, where);
  // An angle within 0.1 percent of a full turn, such as 6.28, counts as closing the revolution.
  if (b > 0.999 * two_pi) p.closing_surface = surface;
  return surface;
}

// The surface is written as z minus the given expression, which is zero on the surface. For a
// rotation the angle is copied before take_tree hands the item's tree over. Without a rotation
// axis *angle is left untouched, so the caller sets it beforehand.
Tree* PDEParserData::surface_function(ParseValue& item, Tree** angle) {
  if (rotation_axis) {
    set_angle_units(item, RADIANS, DEGREES);
    if (angle) *angle = Tree::copy_tree(item.tree);
  }
  return binary(treeop::subop, coordinate(*problem, ZCoord, item.location), item.take_tree(),
                item.location);
}

void PDEParserData::extrusion_surface(const BString& name, ParseValue& item) {
  Tree* angle = nullptr;
  Tree* f = surface_function(item, &angle);
  if (rotation_axis)
    axiangle(f, angle, name, item.location);
  else
    addsheet(f, name, item.location);
}

void PDEParserData::add_extrusion_surface(const BString& name, ParseValue& item) {
  extrusion_surface(name, item);
  addlayer(name);
}

void PDEParserData::end_extrusion() {
  Domain& d = domain();
  DomainSpec& s = spec();
  const int surfaces = d.sheetnames.length();
  s.size_rows(surfaces);
  for (auto* rows : {&s.layervoid, &s.layeralign, &s.layermerge}) {
    if (static_cast<int>(rows->size()) < surfaces + 1) rows->resize(static_cast<size_t>(surfaces) + 1);
    for (auto& row : *rows) row.clear();
  }
  d.axial = static_cast<uint8_t>(rotation_axis);
  if (rotation_axis) d.curved = 1;
}
