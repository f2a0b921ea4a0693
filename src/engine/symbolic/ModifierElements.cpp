// Array and matrix expansion of the rewriting context: an array- or matrix-valued tree (sums,
// scalar multiples, elementwise functions, a matrix times an array, a transpose) written out
// element by element, so that locking stores one tree per element. The given tree is never
// consumed: it is usually a parameter's own definition, expanded again for every region.
#include <algorithm>
#include <utility>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "symbolic/Classifier.h"
#include "symbolic/ClassifierFrames.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"

using namespace treeop;

namespace {
const char* const array_mismatch = "ARRAY Length Mismatch";
const char* const matrix_array_mismatch = "MATRIX/ARRAY Length Mismatch";
const char* const matrix_mismatch = "MATRIX Length Mismatch";
const char* const not_by_element = "Operator cannot be expanded by Element";

// A range test that depends on the four operators being numbered in a row; expand_matrix ends the
// same range at mulop to leave out division.
bool arithmetic(int op) { return op >= addop && op <= divop; }

using Differentiator::node2;

// A node copy of a unary node over e.
Tree* over(const Tree* unary, Tree* e) {
  Tree* node = Tree::copy_node(unary);
  node->left = e;
  return node;
}

// The class of each operand, not its operator, selects the branch in the binary cases below.
int value_class(Modifier& m, Tree* t) { return Classifier::classify_value(m, t, Tree::Scalar); }
}  // namespace

// Descends to the array parameters at the leaves, fills out with their elements and applies each
// operator to every element on the way back up. Only the class is returned; a null tree gives
// Unknown and leaves out untouched.
int Modifier::expand_array(treeVECTOR& out, const Tree* tree) {
  if (!tree) return Tree::Unknown;
  TRACE_ROUTINE_AT(owner, "Modifier::expand_array");
  Tree* node = const_cast<Tree*>(tree);  // classified, never changed in shape
  switch (node->group) {
    case unops:
      expand_array(out, node->left);
      // Each element gets its own copy of the operator node, so {a, b} under a negation becomes
      // {-a, -b}.
      for (int i = 1; i <= out.length; ++i) out[i] = over(node, out[i]);
      return Tree::Array;
    case binops: {
      const int first = value_class(*this, node->left);
      const int second = value_class(*this, node->right);
      if (first == Tree::Array && second == Tree::Array && arithmetic(node->op)) {
        expand_array(out, node->left);
        treeVECTOR b;
        expand_array(b, node->right);
        // Checked before any elements are combined, because the loop below indexes b by the length
        // of out.
        if (b.length != out.length) Parse_Error(node, array_mismatch);
        for (int i = 1; i <= out.length; ++i) {
          out[i] = node2(node->op, out[i], b[i], node);
          // The element now belongs to the new node, so b must let go of it before b is destroyed.
          b[i] = nullptr;
        }
        return Tree::Array;
      }
      // {a, b} / s becomes {a / s, b / s}. The scalar is copied for each element because the
      // original stays in the given tree.
      if (first == Tree::Array && second == Tree::Scalar && arithmetic(node->op)) {
        expand_array(out, node->left);
        for (int i = 1; i <= out.length; ++i)
          out[i] = node2(node->op, out[i], Tree::copy_tree(node->right), node);
        return Tree::Array;
      }
      // The operand order is kept, which matters for minus and divide: s - {a, b} becomes {s - a,
      // s - b}.
      if (first == Tree::Scalar && second == Tree::Array && arithmetic(node->op)) {
        expand_array(out, node->right);
        for (int i = 1; i <= out.length; ++i) {
          Tree* e = Tree::copy_node(node);
          e->left = Tree::copy_tree(node->left);
          e->right = out[i];
          out[i] = e;
        }
        return Tree::Array;
      }
      if (first == Tree::Matrix && second == Tree::Array && node->op == mulmulop) {
        treeVECTOR2 M;
        expand_matrix(M, node->left);
        treeVECTOR a;
        expand_array(a, node->right);
        if (M.length < 1) Parse_Error(node, matrix_array_mismatch);
        // Every row is checked, so a table with rows of unequal length is refused too.
        for (int i = 1; i <= M.length; ++i)
          if (M[i].length != a.length) Parse_Error(node, matrix_array_mismatch);
        // The result has one element per matrix row, not per array element: a 2 by 3 matrix times
        // an array of 3 gives 2 elements.
        out.release(true);
        out.create(M.length);
        for (int i = 1; i <= M.length; ++i) {
          // M(i, n)*a(n) + (... + (M(i, 2)*a(2) + M(i, 1)*a(1)))
          Tree* sum = nullptr;
          for (int n = 1; n <= a.length; ++n) {
            // A matrix element is used once and moves into the product; an array element is needed
            // again for every row and is copied.
            Tree* product = node2(mulop, M[i][n], Tree::copy_tree(a[n]), node);
            M[i][n] = nullptr;
            sum = sum ? node2(addop, product, sum, node) : product;
          }
          // With an empty array and empty rows there are no products to add, and the element
          // becomes the constant 0.
          out[i] = sum ? sum : Tree::make(0.0);
        }
        return Tree::Array;
      }
      // Reached by pairs with no rule above, such as an array times a matrix. The call has to
      // raise its error, since control would otherwise run on into the leaf case.
      Tree::illegal_operator(node, analyzer);
    }
    case leafops: {
      if (node->op != arrayref) Tree::illegal_operator(node, analyzer);
      const ParamDef* entry = Classifier::params(*this).entry(node->index);
      if (!entry) Tree::illegal_operator(node, analyzer);
      // Compartment 0, or one beyond the regional table, uses the general elements: with tables
      // for 2 regions, compartment 3 reads entry->elements.
      if (entry->regional && compartment != 0 && compartment <= entry->elements_by_region.length)
        out.copy(entry->elements_by_region[compartment]);
      else
        out.copy(entry->elements);
      return Tree::Array;
    }
    default: Tree::illegal_operator(node, analyzer);
  }
}

// Works like expand_array, from the leaves upward, with out[i][j] as row i and column j. Vectors
// and arrays have no branch here, so a matrix times an array has to go through expand_array.
int Modifier::expand_matrix(treeVECTOR2& out, const Tree* tree) {
  if (!tree) return Tree::Unknown;
  TRACE_ROUTINE_AT(owner, "Modifier::expand_matrix");
  Tree* node = const_cast<Tree*>(tree);
  switch (node->group) {
    case unops:
      expand_matrix(out, node->left);
      if (node->op == transposop) {
        // Into a table of the transposed shape: a non-square table cannot swap in place.
        int columns = 0;
        // Takes the longest row as the column count. A 2 by 3 table gives 3 rows of 2, and
        // out[1][3] moves to t[3][1].
        for (int i = 1; i <= out.length; ++i) columns = std::max(columns, out[i].length);
        treeVECTOR2 t;
        t.create(columns);
        for (int j = 1; j <= columns; ++j) {
          t[j].create(out.length);
          for (int i = 1; i <= out.length; ++i)
            if (j <= out[i].length) {
              t[j][i] = out[i][j];
              // Clearing the old slot leaves each element with one owner when out takes over the
              // new table.
              out[i][j] = nullptr;
            }
        }
        out.take(t);
      } else {
        for (int i = 1; i <= out.length; ++i)
          for (int j = 1; j <= out[i].length; ++j) out[i][j] = over(node, out[i][j]);
      }
      return Tree::Matrix;
    case binops: {
      const int first = value_class(*this, node->left);
      const int second = value_class(*this, node->right);
      // Complex operands count as scalars here, while expand_array accepts only Tree::Scalar.
      const bool scalar1 = first == Tree::Scalar || first == Tree::Complex;
      const bool scalar2 = second == Tree::Scalar || second == Tree::Complex;
      if (first == Tree::Matrix && second == Tree::Matrix) {
        // Matrices combine position by position, so mulop multiplies element (1, 1) by element (1,
        // 1) and is not the row-by-column product.
        if (!arithmetic(node->op)) Parse_Error(node, not_by_element);
        expand_matrix(out, node->left);
        treeVECTOR2 b;
        expand_matrix(b, node->right);
        if (b.length != out.length) Parse_Error(node, matrix_mismatch);
        // Row lengths are compared for the whole table before the first element moves, so the
        // loops below never index past a row of b.
        for (int i = 1; i <= out.length; ++i)
          if (b[i].length != out[i].length) Parse_Error(node, matrix_mismatch);
        for (int i = 1; i <= out.length; ++i)
          for (int j = 1; j <= out[i].length; ++j) {
            out[i][j] = node2(node->op, out[i][j], b[i][j], node);
            b[i][j] = nullptr;
          }
        return Tree::Matrix;
      }
      if (scalar1 && second == Tree::Matrix) {
        // A scalar can be added to, reduced by or multiplied with a matrix, but not divided by
        // one; with the matrix first, division is allowed.
        if (node->op < addop || node->op > mulop) Parse_Error(node, not_by_element);
        expand_matrix(out, node->right);
        // The first operand is copied into every element and left with the tree's owner.
        for (int i = 1; i <= out.length; ++i)
          for (int j = 1; j <= out[i].length; ++j)
            out[i][j] = node2(node->op, Tree::copy_tree(node->left), out[i][j], node);
        return Tree::Matrix;
      }
      if (first == Tree::Matrix && scalar2) {
        if (!arithmetic(node->op)) Parse_Error(node, not_by_element);
        expand_matrix(out, node->left);
        for (int i = 1; i <= out.length; ++i)
          for (int j = 1; j <= out[i].length; ++j)
            out[i][j] = node2(node->op, out[i][j], Tree::copy_tree(node->right), node);
        return Tree::Matrix;
      }
      Tree::illegal_operator(node, analyzer);
    }
    case leafops: {
      if (node->op != matrixref) Tree::illegal_operator(node, analyzer);
      const ParamDef* entry = Classifier::params(*this).entry(node->index);
      if (!entry) Tree::illegal_operator(node, analyzer);
      // The same fallback as for arrays: the region's own matrix when there is one for this
      // compartment, otherwise the general one.
      if (entry->regional && compartment != 0 && compartment <= entry->matrix_by_region.length)
        out.copy(entry->matrix_by_region[compartment]);
      else
        out.copy(entry->matrix);
      return Tree::Matrix;
    }
    // Only unary, binary and leaf nodes can be written out by element.
    default: Tree::illegal_operator(node, analyzer);
  }
}
