// Test helper: an evaluator of sums, products, numbers and the coordinates of its evaluation
// point, for writers that sample expressions at mesh points (exports, transfer files).
#pragma once

#include "eval/BasisPoint.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/Evaluator.h"

struct CoordinateEvaluator : Evaluator {
  double eval(const Tree* t) override {
    if (!t) return 0;
    switch (t->op) {
      case treeop::realval: return t->val;
      case treeop::coordop: return t->index == 1 ? point->point.x : t->index == 2 ? point->point.y : point->point.z;
      case treeop::addop: return eval(t->left) + eval(t->right);
      case treeop::mulop: return eval(t->left) * eval(t->right);
      default: return 0;
    }
  }
};
