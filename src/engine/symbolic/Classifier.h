// The expression classifier: labels every node of a tree with its right-hand-side class
// (how it depends on the unknowns), its value class, and its orders of time and space
// differentiation. Each classification classifies the children first and returns the
// class of the root; all run on a rewriting context, whose compartment and stage choose
// parameter definitions and whose frames classify the bodies of user functions.
#pragma once

#include "expr/Tree.h"

class Modifier;

namespace Classifier {
int classify_rhs(Modifier& m, Tree* tree);
int classify_value(Modifier& m, Tree* tree, int default_class);
int classify_torder(Modifier& m, Tree* tree);
int classify_xorder(Modifier& m, Tree* tree);

// Merges the children's RHS classes into the node.
int classmerge_rhs(Tree* node);
int merge_torder(Tree* node);
int merge_xorder(Tree* node);
// RHS class of one data-table argument code.
int tableclass(Modifier& m, int code);
int vcompclass(Modifier& m, Tree* node);
int tcompclass(Modifier& m, Tree* node);
// Whether the expression is a field quantity worth writing per node (rhsclass set).
bool is_field_value(Modifier& m, Tree* tree);

// The merge tables [class so far][class of the next child].
int general_merge(int so_far, int next);
int product_merge(int so_far, int next);
}  // namespace Classifier
