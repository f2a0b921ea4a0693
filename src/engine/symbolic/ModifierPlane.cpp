// Planar surface functions of the layered 3D domain: the implicit function of an extrusion
// surface (a coordinate equal to a value, or a plane through the cylinder axis at an angle)
// with its gradient, and the constant normal of a planar surface function.
#include <cmath>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Metric.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace {
const char* const planar_face = "Planar face required";
const char* const planar_surface = "Planar Surface Required";
constexpr double degree = 0.017453292519943295;  // pi / 180
constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;
constexpr int xcylinder3 = 7;  // metric kind of the 3D cylinder about the x axis

// Both operands become children of the new node, so freeing the difference frees them too.
Tree* difference(Tree* a, Tree* b) {
  Tree* node = Tree::make(subop);
  node->left = a;
  node->right = b;
  return node;
}
}  // namespace

// Takes ownership of definition, which is rewritten or replaced: the caller must go on with
// function, not with the pointer it passed. A null definition gives a null function and gradient.
int Modifier::plane_function(Tree*& function, Tree*& gradient, Tree* definition) {
  TRACE_ROUTINE_AT(owner, "Modifier::plane_function");
  function = definition;
  gradient = nullptr;
  if (!function) return 0;
  // A bare coordinate becomes coordinate - 0, so that the code below finds the value at the right
  // of a difference.
  if (function->op == coordop) {
    function = difference(function, Tree::make(0.0));
    function->where = definition->where;
  }
  // Copied now, because the branches below free the tree before they last need its source range.
  const TreeLoc value_range = function->right ? function->right->where : function->where;
  Tree* side = function->op == subop ? function->left : nullptr;
  if (problem && problem->cylinder_axis && side && side->op == coordop) {
    if (side->index == RCoord) {
      TextLoc at = value_range.text_loc();
      Free_Tree(&function);
      Parse_Error(at, planar_face);
    }
    if (side->index == PhiCoord) {
      const bool degrees = function->right && (function->right->bitflags & DEGREES);
      double angle = 0;
      try {
        angle = constize(function->right, value_range.text_loc());
      } catch (...) {
        Free_Tree(&function);
        throw;
      }
      if (degrees) angle *= degree;
      const bool about_x = problem->metric ? problem->metric->kind == xcylinder3
                                           : problem->cylinder_axis == 'x';
      Tree* A = coordinate_leaf(about_x ? YCoord : XCoord);
      Tree* Z = coordinate_leaf(ZCoord);
      // g counts the angle in steps of 45 degrees and picks the form whose tangent stays within 1,
      // away from the pole at 90. At 30 degrees g is 0.67 and the plane is Z - 0.577*A; at 60
      // degrees g is 1.33 and it is A - 0.577*Z.
      const double g = std::fabs(angle) * 4 / pi;
      Free_Tree(&function);
      if (g < 1 || (g >= 3 && g < 5) || g >= 7)  // Z - A*tan(angle)
        function = difference(Z, Tree::make(mulop));
      else  // A - Z*tan(pi/2 - angle)
        function = difference(A, Tree::make(mulop));
      Tree* product = function->right;
      const bool z_side = function->left == Z;
      product->left = z_side ? A : Z;
      product->right = Tree::make(std::tan(z_side ? angle : half_pi - angle));
    }
  }
  // Both settings steer copy_params and stay on this Modifier afterwards. Expansion precedes the
  // gradient so that coordinates hidden in definitions are differentiated.
  compartment = 0;
  expand_functions = 1;
  function = Simplifier::simplify(*this, copy_params(function));
  if (function) function->where = value_range;
  gradient = Differentiator::gradient3(*this, function);
  return 0;
}

// The gradient serves as the normal and is not scaled to unit length: x + 2*y gives (1, 2, 0). A
// coordinate left in it, as in 2*x from x*x, means the direction varies, so the surface is
// refused.
Tree* Modifier::plane_normal(const Tree* function) {
  TRACE_ROUTINE_AT(owner, "Modifier::plane_normal");
  Tree* normal = Tree::make(vector);
  for (int k = 1; k <= 3; ++k)
    normal->child(k) = Differentiator::differentiate(*this, Tree::copy_tree(function), k);
  if (find_op(normal, coordop)) {
    Free_Tree(&normal);
    Parse_Error(function, planar_surface);
  }
  return normal;
}
