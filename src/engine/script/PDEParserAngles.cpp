// Angle units of trigonometric arguments and of the unit conversions: a tree marked DEGREES
// is scaled into radians (and the reverse) once; the marks say which unit a tree is in.
#include "script/PDEParserData.h"

#include <cmath>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "symbolic/Modifier.h"

namespace {

constexpr double degree = 0.017453292519943295;

// The given tree becomes the left child of the product, so the caller must go on with the returned
// node.
Tree* scaled(Tree* tree, double factor, const TextLoc& where) {
  Tree* node = Tree::make(static_cast<int>(treeop::mulop), where);
  node->left = tree;
  node->right = Tree::make(where, factor);
  return node;
}

}  // namespace

// The item gets back the tree in the target unit. A tree with neither mark is first taken to be in
// the assumed unit.
void PDEParserData::set_angle_units(ParseValue& item, int target, int assumed) {
  static const double to_degrees = 180 / std::acos(-1.0);
  Tree* tree = modifier->copy_params(item.tree);
  item.tree = tree;
  if (!tree) return;
  int marks = Tree::propagate_flags(tree);
  if (!(marks & (DEGREES | RADIANS))) {
    tree->bitflags |= static_cast<uint8_t>(assumed);
    marks |= assumed;
  }
  // The new mark replaces the old one, so a second call with the same target finds it and does not
  // scale again. A tree for 90 marked DEGREES becomes 90 * 0.01745..., about 1.5708, marked
  // RADIANS.
  if (target == RADIANS && !(marks & RADIANS)) {
    tree = scaled(tree, degree, item.location);
    tree->bitflags = static_cast<uint8_t>((tree->bitflags | RADIANS) & ~DEGREES);
  } else if (target == DEGREES && !(marks & DEGREES)) {
    tree = scaled(tree, to_degrees, item.location);
    tree->bitflags = static_cast<uint8_t>((tree->bitflags | DEGREES) & ~RADIANS);
  }
  item.tree = tree;
}

// Puts a time derivative under the gradient inside the equation's divergence, changing the tree in
// place. Nothing happens unless the gradient's argument is the bare variable asked for.
void PDEParserData::time_gradient(Tree* equation, int variable) {
  Tree* divergence = modifier->find_op(equation, treeop::vdiv);
  Tree* gradient = divergence ? modifier->find_op(divergence, treeop::grad) : nullptr;
  if (!gradient || !gradient->left) return;
  Tree* argument = gradient->left;
  if (argument->op != treeop::varble || argument->index != variable) return;
  Tree* time = Tree::new_unop(argument, treeop::deriv);
  time->index = treeop::deriv;
  time->dc1 = TimeCoord;
  time->where = argument->where;
  gradient->left = time;
}
