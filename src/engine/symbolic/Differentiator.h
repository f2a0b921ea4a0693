// The symbolic differentiator: the derivative of an expression tree with respect to a space
// coordinate (codes 1-5), time (6) or a dependent variable (-v). Jacobians of equations and
// their time terms are built with it. Derivatives that are not trees of other operators
// (variables, basis functions, fits, tables) are recorded in the leaves as derivative tags.
// Every operation consumes the tree it is given and returns the new root.
#pragma once

#include <cstdint>

class Modifier;
class Tree;
struct TreeLoc;

namespace Differentiator {
// The derivative by code a, simplified.
Tree* differentiate(Modifier& m, Tree* tree, int a);
// Expands every Derivative node of the tree by its tags; null gives null.
Tree* differ_tree(Modifier& m, Tree* tree);
// Records code a in the node's tags ("TOO MANY DERIVATIVES" beyond three coordinates or
// one variable).
void tag_deriv(Tree* node, int a);

// ---- Leaves, tables, fit items and the cylinder coordinates.
Tree* differ_leafop(Modifier& m, Tree* leaf, int a);
Tree* differ_table(Modifier& m, Tree* leaf, int a);
Tree* differ_table_arg(Modifier& m, int reference, int a, const TreeLoc& where);
Tree* differ_fit(Modifier& m, Tree* leaf, int item, int a);
Tree* differ_radius(Modifier& m, int a);
Tree* differ_angle(Modifier& m, int a);
// New vectors of the first derivatives (d/dX, d/dY, d/dZ) of a function, and of the second
// derivatives (f_xx, f_xy, f_yy) from a gradient vector; neither consumes its argument.
Tree* gradient3(Modifier& m, const Tree* function);
Tree* gradient3_vector(Modifier& m, const Tree* gradient);

// ---- Operators and the rules that need their own construction.
Tree* differ_unop(Modifier& m, Tree* node, int a);
Tree* differ_binop(Modifier& m, Tree* node, int a);
Tree* differ_sqrt(Modifier& m, Tree* node, int a);
Tree* differ_vlength(Modifier& m, Tree* node, int a);
Tree* differ_tan(Modifier& m, Tree* node, int a, int replacement);
Tree* differ_asin(Modifier& m, Tree* node, int a);
Tree* differ_ln(Modifier& m, Tree* node, int a);
Tree* differ_erf(Modifier& m, Tree* node, int a);
Tree* differ_cexp(Modifier& m, Tree* node, int a);
Tree* differ_bes(Modifier& m, Tree* node, int a);
Tree* differ_intpower(Modifier& m, Tree* node, int a);
Tree* differ_power(Modifier& m, Tree* node, int a);
Tree* differ_switch(Modifier& m, Tree* node, int a);
Tree* differ_fuzz(Modifier& m, Tree* node, int a);

// Shared by the rule files: the error of an operator without a rule, and node makers that
// carry the source range of `at`.
[[noreturn]] void cannot(const Tree* node);
Tree* node1(int op, Tree* operand, const Tree* at);
Tree* node2(int op, Tree* left, Tree* right, const Tree* at);
Tree* constant(Tree* node, double x);
// Child k taken out of its slot (the node keeps its other children).
Tree* detach(Tree* node, int k);
}  // namespace Differentiator
