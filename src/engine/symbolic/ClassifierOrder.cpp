// The time and space orders of differentiation of every node.
#include <algorithm>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "symbolic/Classifier.h"
#include "symbolic/ClassifierFrames.h"
#include "symbolic/Modifier.h"

using namespace treeop;

namespace {

int time_tags(const Tree* t) {
  return (t->dc1 == TimeCoord) + (t->dc2 == TimeCoord) + (t->dc3 == TimeCoord);
}
// A tag of 0 or one above 5 does not count, so the tags 1, 1, 0 give a leaf space order 2.
bool space(int code) { return code >= 1 && code <= 5; }
int space_tags(const Tree* t) { return space(t->dc1) + space(t->dc2) + space(t->dc3); }

// One walk serves both orders: time_ picks the field that is read and written, and the rules that
// differ test it. A child's order has to be stored before its parent merges.
class Order {
public:
  Order(Modifier& m, bool time) : m_(m), time_(time) {}

  uint8_t& field(Tree* t) const { return time_ ? t->Torder : t->Xorder; }
  int get(const Tree* t) const { return t ? (time_ ? t->Torder : t->Xorder) : 0; }
  // Clamps before narrowing to the byte field, since a bare cast would wrap 256 to 0; the return
  // value is the unclamped order.
  int set(Tree* t, int order) const {
    field(t) = static_cast<uint8_t>(std::clamp(order, 0, 255));
    return order;
  }
  // The maximum over child 1, child 2 when the node has two or more, child 3 when three.
  int merge(Tree* t) const {
    // Reads the orders stored in the children and does not descend, so the caller classifies them
    // first; a null child counts as 0.
    int order = get(t->left);
    if (t->nleaf >= 2) order = std::max(order, get(t->right));
    if (t->nleaf == 3) order = std::max(order, get(t->extra));
    return set(t, order);
  }

  int classify(Tree* node) {
    if (!node) return 0;
    switch (node->group) {
      case leafops: return set(node, leaf(node));
      case unops: return set(node, classify(node->left));
      case binops:
        classify(node->left);
        classify(node->right);
        return merge(node);
      case integrops: Classifier::illegal(node);
      case derivops: return set(node, derivative(node));
      case complexops:
        switch (node->op) {
          case complex0: return set(node, 0);
          case complexval: case cexpop2: case clog2: case cabs2: case csqrtop2:
            classify(node->left);
            classify(node->right);
            return merge(node);
          case cargop2: return get(node);
          default: return set(node, classify(node->left));
        }
      case vectorops:
        if (node->op == nullvector || node->op == unormop) return set(node, 0);
        if (!time_ && node->nleaf == 1) return set(node, classify(node->left));
        for (int k = 1; k <= node->nleaf; ++k) classify(node->child(k));
        return merge(node);
      case weirdops: return special(node);
      default: Classifier::illegal(node);
    }
  }

private:
  int leaf(Tree* node) {
    if (time_) {
      switch (node->op) {
        case varble: case globalvar: return time_tags(node);
        case vardot: case globaldot: case Rlambda: case Ilambda: case Lambda: return 1;
        default: return 0;
      }
    }
    switch (node->op) {
      case varble: case vardot: case globalvar: case globaldot: case varrayref: case garrayref:
      case param: case stageparam:
        return space_tags(node);
      case jump: return 1;
      // In this walk the frames hold the space orders that call_rule got for the arguments, so the
      // leaf takes the order of the argument it stands for.
      case fargop: return Classifier::argument_class(m_, node);
      default: return 0;
    }
  }

  int derivative(Tree* node) {
    const int inner = classify(node->left);
    if (time_) return inner + (node->dc1 == TimeCoord ? 1 : 0);
    Tree* operand = node->left;
    // The space rule depends on whether the operand contains the variables, so a missing RHS class
    // is computed here first; an operand still without one cannot be given an order.
    if (operand && operand->rhsclass == NoRHSclass) Classifier::classify_rhs(m_, operand);
    if (!operand || operand->rhsclass == NoRHSclass)
      Parse_Error(node, "UNCLASSIFIABLE EXPRESSION");
    // Differentiating an operand of another class adds nothing: the order counts derivatives of
    // the unknowns, not of coordinates or constants.
    if (operand->rhsclass != Varex) return inner;
    // Counts the tags that are not time: dc1 = 1, dc2 = 1, dc3 = 0 over an untagged variable gives
    // 0 + 2 = 2. A zero in dc2 or dc3 means no further differentiation.
    int own = node->dc1 != TimeCoord ? 1 : 0;
    if (node->dc2 && node->dc2 != TimeCoord) ++own;
    if (node->dc3 && node->dc3 != TimeCoord) ++own;
    return inner + own;
  }

  int special(Tree* node) {
    switch (node->op) {
      case ifthen: case swageif: case rampif: case floorop: case ceilop:
        if (!time_) classify(node->extra);
        classify(node->left);
        classify(node->right);
        if (time_) classify(node->extra);
        return merge(node);
      case fuzzop: return set(node, classify(node->left));
      case fuzzdif:
        classify(node->left);
        classify(node->right);
        // The third child is left out here, unlike in merge.
        return set(node, std::max(get(node->left), get(node->right)));
      case sumop:
        if (time_) {
          for (int k = 1; k <= 3; ++k) classify(node->child(k));
          return merge(node);
        }
        // The space order is that of the third child alone; the first two are not walked and keep
        // the Xorder they had.
        return set(node, classify(node->extra));
      case function:
        // The lambda re-enters this same object, so arguments and body are walked in the same
        // mode.
        return set(node, Classifier::call_rule(m_, node, [this](Tree* t) { return classify(t); }));
      case evalop: case bxposop: case byposop: case bzposop: return set(node, 0);
      case pointval: case nodexyz: case cylspec:
        if (time_) return set(node, 0);
        Classifier::illegal(node);
      default: Classifier::illegal(node);
    }
  }

  Modifier& m_;
  const bool time_;
};

}  // namespace

namespace Classifier {

int classify_torder(Modifier& m, Tree* tree) {
  TRACE_ROUTINE_AT(m.owner, "Classifier::classify_torder");
  return Order(m, true).classify(tree);
}

int classify_xorder(Modifier& m, Tree* tree) {
  TRACE_ROUTINE_AT(m.owner, "Classifier::classify_xorder");
  return Order(m, false).classify(tree);
}

// Refreshes one node from the orders its children already carry, without descending, so the
// children have to be classified beforehand.
int merge_torder(Tree* node) {
  int order = node->left ? node->left->Torder : 0;
  if (node->nleaf >= 2 && node->right) order = std::max<int>(order, node->right->Torder);
  if (node->nleaf == 3 && node->extra) order = std::max<int>(order, node->extra->Torder);
  node->Torder = static_cast<uint8_t>(order);
  return order;
}

int merge_xorder(Tree* node) {
  int order = node->left ? node->left->Xorder : 0;
  if (node->nleaf >= 2 && node->right) order = std::max<int>(order, node->right->Xorder);
  if (node->nleaf == 3 && node->extra) order = std::max<int>(order, node->extra->Xorder);
  node->Xorder = static_cast<uint8_t>(order);
  return order;
}

}  // namespace Classifier
