// The rewriting context: every symbolic rewrite of a problem's expressions (segregation by
// class, classification, simplification, expansion, searches) runs on one of these records.
// It carries the owning problem, the compartment and stage that choose parameter
// definitions, the switches of parameter expansion, the user-function call frames, the
// interception lists of tabulated functions and the simplifier's changed flag. One thread.
#pragma once

#include <cstdint>
#include <vector>

#include "base/ThreadRecord.h"
#include "problem/PDEData.h"
#include "vector/BVector2.h"
#include "vector/NVector.h"

class IDRecord;
class Tree;
class treeVECTOR;
class treeVECTOR2;
class Table;
class TextLoc;

class Modifier {
public:
  static constexpr int max_frames = 10;
  static constexpr int max_arguments = 10;

  // The name the rewrites give in their illegal-operator errors.
  static constexpr const char* analyzer = "Expression Analyzer";
  // Counts one level of the context's depth for the life of a call.
  struct DepthCount {
    int& depth;
    explicit DepthCount(int& d) : depth(d) { ++depth; }
    ~DepthCount() { --depth; }
  };

  Modifier(PDEData* problem, int compartment = 0, int stage = 0);
  ~Modifier();
  Modifier(const Modifier&) = delete;
  Modifier& operator=(const Modifier&) = delete;

  // Binds the problem and resets everything but the global-item set.
  void init(PDEData* problem, int compartment, int stage);

  // ---- Segregation by class: each returns the tree with a segregation node (200-203) at
  // its root when it has terms of both kinds; consumes and reuses the given nodes.
  Tree* segregate_rhs(Tree* tree);
  Tree* segregate_torder(Tree* tree);
  Tree* segregate_xorder(Tree* tree);
  Tree* segregate_rhs_addop(Tree* sum);
  Tree* segregate_torder_addop(Tree* sum);
  Tree* segregate_xorder_addop(Tree* sum);
  // (child 1 + child 2) + child 3 of an order node.
  Tree* collapse_order(Tree* node);
  // Appends the terms of a sum to the three slots of a 203 accumulator by the coordinate of
  // their first derivative of the variable.
  void segregate_coord(Tree* term, Tree* accumulator, int variable, bool negated);

  // ---- Constant evaluation, the one rule for every place that asks for a constant: numbers,
  // built-in constants such as PI, definitions of constants and chains of them, arithmetic and
  // functions of constants are constant; anything that depends on the coordinates, the time or
  // the solution is not. The value comes from the problem's evaluator.
  static constexpr const char* constant_required_text = "A Constant value is required";
  static constexpr const char* no_evaluator_text = "Constant values need the problem's evaluator";
  // True with the value when the tree is a constant scalar, evaluated in the context's
  // compartment; the tree is simplified in place and the caller's pointer follows it.
  bool constant_value(Tree*& tree, double& value);
  // The value of an expression that must be constant (constant_required_text at the range
  // otherwise); the tree is simplified in place and the caller's pointer follows it.
  double constize(Tree*& tree, const TextLoc& where);

  // ---- Vector operators of explicit vectors and tensors, expanded by the metric; each
  // returns the expanded tree, or the node itself when it expands nothing.
  Tree* dervec(Tree* node);
  Tree* expand_vdiv(Tree* node);
  Tree* expand_grad(Tree* node);
  Tree* expand_vcurl(Tree* node);
  Tree* del2vec(Tree* node);
  // Every vector operator of the tree expanded. The caller's root node is kept: it holds the
  // result, and when an error is raised half-way it still holds a whole tree, so a held tree
  // goes in as it is (T.t = C.expand_vecops(T.t)) and is freed with its scope.
  Tree* expand_vecops(Tree* node);
  // The expansion of expand_vecops in the slot that holds a subtree: each step leaves the
  // slot holding a whole tree, also when a later step raises an error.
  void expand_slot(Tree*& node);
  // Rejects vectors whose components are not scalars ("a vector must have scalar components").
  void check_vectors(const Tree* tree);
  // The derivative by coordinate k of an explicit vector (consumed).
  Tree* dervec_shell(Tree* node, int k);

  // ---- Parameter and function expansion: the tree with every reference replaced by its
  // definition for the compartment (consumed; replaced nodes are freed).
  Tree* copy_params(Tree* tree);
  // Adds to set every global item the tree needs, directly or through definitions and the
  // items' own expressions.
  void find_fits(NVector& set, Tree* tree);
  // Records which parameter, variable or coordinate stands for argument 1..n (at most 3) of
  // a tabulated function and returns the tree expanded with those as the table's argument
  // slots; the interception ends when it returns.
  Tree* intercept_params(Tree* tree, IDRecord* const* records, int n);
  // Fills the argument slots of a tabulated function with copies of the two values; slots of
  // other functions become empty; every node above is simplified.
  Tree* arg_substitute(Tree* tree, const Tree* value1, const Tree* value2);
  // Whether the two trees share a node (logged with both trees when they do).
  bool crosslinked(const Tree* a, const Tree* b);

  // A Coordinate leaf of code, named by the problem's coordinate names (else the thread's).
  Tree* coordinate_leaf(int code) const;

  // ---- Element-by-element expansion of array- and matrix-valued trees (not consumed); each
  // returns the class produced (Tree::Array, Tree::Matrix; Tree::Unknown for null).
  int expand_array(treeVECTOR& elements, const Tree* tree);
  int expand_matrix(treeVECTOR2& rows, const Tree* tree);
  // The implicit function of an extrusion surface (definition consumed) and its gradient.
  int plane_function(Tree*& function, Tree*& gradient, Tree* definition);
  // The constant normal vector of a planar surface function ("Planar Surface Required").
  Tree* plane_normal(const Tree* function);

  // ---- Weak forms. The accumulators: G an Integral (138) of weighting 3 growing in child 1,
  // P a Segregate Coord node (203) holding the flux along coordinate k in child k, U (may be
  // null) an Integral of weighting 2. The part tree is consumed.
  void galerkinize(Tree* tree, Tree* G, Tree* P, Tree* U, bool first_order);
  void galerkint(Tree* node, Tree* G, Tree* P, Tree* U, int sign, bool first_order);
  void by_parts(Tree* term, Tree* G, Tree* P, Tree* U, int sign);
  void add_to_tparts(Tree* P, Tree* term, int op, int k);
  void add_to_tgalerkin(Tree* G, Tree* product, int op, int k);
  void add_to_tupwind(Tree* U, const Tree* term, int op);
  // The sum over the dimension of op[index, dc1 k](P1 child k + P2 child k), of copies.
  Tree* combine_xyz(const Tree* P1, const Tree* P2, int op, int index);
  // Derivatives outermost and first in every product, leaf tags as Derivative nodes, equal
  // derivatives of a sum merged.
  Tree* pullup(Tree* tree);
  // A Derivative distributed over sums and products (the product rule).
  Tree* pushdown(Tree* tree);
  // Upwind integrals become 0, summed integrals plain ones; simplified.
  Tree* strip_upwind(Tree* tree);
  // -(Integral a) becomes Integral(-a), also for boundary integrals.
  Tree* negate_into_integral(Tree* node);

  // ---- Searches (the tree is not changed).
  Tree* find_op(Tree* tree, int op);
  Table* find_table(Tree* tree);
  Tree* find_opix(Tree* tree, int op, int index);
  int find_opix(Tree* tree);
  bool find_regional_param(Tree* tree);
  Tree* find_gflux(Tree* tree);

  // ---- Targeted rewrites.
  bool replace_opix(Tree* tree, int op, int index, const Tree* replacement);
  Tree* substitute(Tree* tree, int op_a, int op_b);
  Tree* substitute(Tree* tree, int op_a, int op_b, int index, const BString* name);
  Tree* substitute(Tree* tree, int op_a, int index_a, int op_b, int index_b, const BString* name);
  Tree* substitute(Tree* tree, int op_a, double value);
  Tree* copy_substitute(const Tree* tree, int op_a, double value);
  Tree* floatdt(Tree* tree, int variable, const Tree* replacement);
  // motion: per coordinate 1..count the variable that carries it (0 = fixed); names: the
  // problem's variable names by number.
  Tree* motion_convert(Tree* tree, const int* motion, int count, const BString* const* names);
  Tree* dimensionalize(Tree* tree, int dimension);
  Tree* real_branch(Tree* tree);
  Tree* imag_branch(Tree* tree);
  Tree* complex_branch(Tree* tree);

  // ---- The record.
  int fnum[max_frames + 1] = {};                       // call frames: function numbers
  int nargs[max_frames + 1] = {};                      // call frames: argument counts
  Tree* args[max_frames + 1][max_arguments + 1] = {};  // borrowed arguments
  ThreadIndex owner = 0;
  uint8_t changed = 0;
  uint8_t mark_used = 0;
  uint8_t expand_functions = 0;
  int compartment = 0;
  int stage = 0;
  int depth = 0;
  int nesting = 0;
  BVector2 arg_classes;  // per open classifier frame, the classes of its arguments
  NVector fstack;        // function numbers of the open classifier frames
  int intercepts = 0;
  int icept_params[4] = {};
  int icept_vars[4] = {};
  int icept_coords[4] = {};
  NVector global_items;
  PDEData* problem = nullptr;
  // Parameter and user-function definitions being classified (functions negated), so that a
  // recursive definition met while classifying is reported instead of descending forever.
  std::vector<int> classifying;
  // Parameters whose definitions are being expanded, innermost last.
  std::vector<int> expanding;

private:
  Tree* expanded_copy(const Tree* definition, Tree* node, bool whole);
  Tree* expand_leaf(Tree* node);
  Tree* expand_special(Tree* node);
  Tree* expand_call(Tree* node);
  Tree* expand_variable_element(Tree* node);
  Tree* expand_array_element(Tree* node);
  Tree* expand_matrix_element(Tree* node);
  Tree* pullup_binary(Tree* node);
};
