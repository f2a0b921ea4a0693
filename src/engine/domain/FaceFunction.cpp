// The implicit surface function of a 3D face standing on a boundary edge, and its revolved
// form; the 3D build projects points onto faces through these trees.
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"
#include "vector/PVector.h"

namespace {

constexpr const char* illegal_boundary_shape = "Illegal Boundary Shape";

Tree* real_leaf(double v) { return Tree::make(v); }
// The new node takes a and b as they are, without copying, so a subtree needed in two places must
// be copied by the caller.
Tree* binary(int op, Tree* a, Tree* b) {
  Tree* n = Tree::make(op);
  n->left = a;
  n->right = b;
  return n;
}

// The face's function and gradient simplified and classified, and its curved flag.
void settle(Face& face, Modifier& m) {
  // Each tree is simplified before it is classified, so the classes belong to the tree that is
  // kept. The curved flag comes last because it reads the finished gradient.
  face.function = Simplifier::simplify(m, face.function);
  Classifier::classify_value(m, face.function, Tree::Scalar);
  face.gradient = Simplifier::simplify(m, face.gradient);
  Classifier::classify_value(m, face.gradient, Tree::Vector);
  face.curved = Classifier::classify_rhs(m, face.gradient) == 2 ? 1 : 0;
}

}  // namespace

// Replaces the trees by ones chosen from the edge type. Each accepted case sets both function and
// gradient, which settle relies on; other types raise an error after the old trees are gone.
void Face::edge_function(const Edge& edge, Modifier& m) {
  TRACE_ROUTINE("Face::edge_function");
  using namespace treeop;
  Free_Tree(&function);
  Free_Tree(&gradient);
  switch (edge.type) {
    case line_edge:
      // nx X + ny Y + c: the signed distance from the line.
      function = binary(addop,
                        binary(addop, binary(mulop, real_leaf(edge.line[0]), Tree::CoordTag(1)),
                               binary(mulop, real_leaf(edge.line[1]), Tree::CoordTag(2))),
                        real_leaf(edge.line[2]));
      gradient = Differentiator::gradient3(m, function);
      break;
    case arc_edge: case erc_edge: {
      // (ry / 2rx)(X - cx)^2 + (rx / 2ry)(Y - cy)^2 - rx ry / 2, negated for a clockwise arc.
      const Arc& a = edge.arc;
      // For rx = 4 and ry = 2 the factors are 0.25 and 1 and the constant is 4, so the function is
      // 0 at 4 from the centre along X and at 2 along Y.
      const double rx = a.radii.x, ry = a.radii.y;
      // The second factor is a copy, since one subtree under both branches would be freed twice
      // with the tree.
      auto square = [](Tree* t) { return binary(mulop, t, Tree::copy_tree(t)); };
      Tree* dx = binary(subop, Tree::CoordTag(1), real_leaf(a.centre.x));
      Tree* dy = binary(subop, Tree::CoordTag(2), real_leaf(a.centre.y));
      function = binary(subop,
                        binary(addop, binary(mulop, real_leaf(ry / (2 * rx)), square(dx)),
                               binary(mulop, real_leaf(rx / (2 * ry)), square(dy))),
                        real_leaf(rx * ry / 2));
      // The sign is turned before the gradient is taken, so the gradient turns with it and points
      // inward for a negative sweep.
      if (a.sweep < 0) {
        Tree* n = Tree::make(negateop);
        n->left = function;
        function = n;
      }
      gradient = Differentiator::gradient3(m, function);
      break;
    }
    case cubic_edge:
      // These nodes carry the edge's number and none of its coefficients, so they depend on that
      // number staying valid.
      function = Tree::make(cubicf, edge.number);
      gradient = Tree::make(cubicg, edge.number);
      break;
    case implicit_edge: {
      const ImplicitTrees* t = edge.implicit.trees.get();
      if (!t) Exec_Error(illegal_boundary_shape);
      // Pieces of one curve share these trees, while the face simplifies and later frees its own,
      // hence the copies. The third gradient component is 0 because F depends on x and y alone.
      function = Tree::copy_tree(t->simplified);
      gradient = Tree::make(Tree::copy_tree(t->Fx), Tree::copy_tree(t->Fy), real_leaf(0));
      break;
    }
    default:
      Exec_Error(illegal_boundary_shape);
  }
  settle(*this, m);
}

// Needs a function already built, as by edge_function. The old gradient is dropped because it
// belongs to the function before the change of coordinate.
void Face::axiface_function(int form, Modifier& m) {
  TRACE_ROUTINE("Face::axiface_function");
  using namespace treeop;
  Tree* radial = Tree::CoordTag(4);
  // With form 1, 0.6 X + 0.8 Y - 5 becomes 0.6 X + 0.8 R - 5, where R is coordinate 4.
  m.replace_opix(function, coordop, form == 1 ? 2 : 1, radial);
  Free_Tree(&radial);
  Free_Tree(&gradient);
  function = Simplifier::simplify(m, function);
  Classifier::classify_value(m, function, Tree::Scalar);
  gradient = Differentiator::gradient3(m, function);
  gradient = Simplifier::simplify(m, gradient);
  Classifier::classify_value(m, gradient, Tree::Vector);
  // Set again because revolving can bend a flat face: Y - 2 is a plane, but R - 2 is a cylinder.
  curved = Classifier::classify_rhs(m, gradient) == 2 ? 1 : 0;
  PVector table;
  // The common-subtree steps come last and touch the gradient alone, after the simplifying that
  // still rewrites it.
  Tree::replace_common(gradient, gradient);
  Tree::link_common(gradient, table);
  table.release();
}
