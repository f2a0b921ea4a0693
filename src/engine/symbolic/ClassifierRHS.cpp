// The right-hand-side classification: how an expression depends on the unknowns, from
// constant through coordinates and variables to the eigenvalue.
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/Table.h"
#include "problem/Transfer.h"
#include "symbolic/Classifier.h"
#include "symbolic/ClassifierFrames.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"

using namespace treeop;

namespace {

// [class so far][class of the next child], classes 0-4.
constexpr uint8_t general_table[5][5] = {
    {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}, {0, 2, 2, 3, 4}, {0, 3, 3, 3, 3}, {0, 4, 4, 3, 4}};
// Differs from general_table just where classes 3 and 4 meet: the general merge gives 3, the
// product 4. In both tables a class 0 on either side gives 0, so one unclassified child leaves the
// parent unclassified.
constexpr uint8_t product_table[5][5] = {
    {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}, {0, 2, 2, 3, 4}, {0, 3, 3, 3, 4}, {0, 4, 4, 4, 4}};

int clamp_class(int c) { return c < 0 || c > 4 ? 0 : c; }
// Raises a constant to Coordex and leaves stronger classes, and no class, as they are.
int lifted(int c) { return Classifier::product_merge(c, Coordex); }

int set(Tree* node, int c) {
  node->rhsclass = static_cast<uint8_t>(c);
  return c;
}

// Walks a tree bottom up and stores a class in the nodes it visits. It holds nothing but the
// context, so vcompclass and tcompclass can start another one on the same Modifier in mid-walk and
// share its frames and recursion guard.
class RHS {
public:
  explicit RHS(Modifier& m) : m_(m) {}

  int operator()(Tree* node) { return classify(node); }

  int classify(Tree* node) {
    if (!node) return NoRHSclass;
    switch (node->group) {
      case leafops: return set(node, leaf(node));
      case unops: return set(node, unary(node));
      case binops:
        // Taken before the general binary rule, because the two children are the row and column
        // numbers and their classes must not be merged into that of the element.
        if (node->op == matrixix) return set(node, indexed(node));
        classify(node->left);
        classify(node->right);
        return Classifier::classmerge_rhs(node);
      case integrops: return set(node, lifted(classify(node->left)));
      case derivops: return set(node, classify(node->left));
      case complexops:
        switch (node->op) {
          case complex0: return set(node, Constex);
          case complexval: case cexpop2: case clog2: case cabs2: case csqrtop2:
            classify(node->left);
            classify(node->right);
            return Classifier::classmerge_rhs(node);
          case cargop2: return node->rhsclass;
          default: return set(node, classify(node->left));
        }
      case vectorops:
        switch (node->op) {
          case nullvector: return set(node, Constex);
          case unormop: return set(node, Coordex);
          case vxcomp: case vycomp: case vzcomp: return Classifier::vcompclass(m_, node);
          case txxcomp: case txycomp: case txzcomp: case tyxcomp: case tyycomp: case tyzcomp:
          case tzxcomp: case tzycomp: case tzzcomp:
            return Classifier::tcompclass(m_, node);
          default:
            classify(node->left);
            if (node->nleaf >= 2) classify(node->right);
            if (node->nleaf == 3) classify(node->extra);
            return Classifier::classmerge_rhs(node);
        }
      case weirdops: return special(node);
      default: Classifier::illegal(node);
    }
  }

private:
  Parameter& params() { return Classifier::params(m_); }

  // The class of a definition tree, classifying it first when it has none yet.
  int definition_class(Tree* def, int p, bool function) {
    if (!def) return NoRHSclass;
    // A definition is walked at its first use and its stored class is read afterwards. While a
    // body is being walked its root has no class yet, so a self-reference gets here, enters
    // classify_body again and is caught there.
    if (def->rhsclass == NoRHSclass)
      Classifier::classify_body(m_, def, p, function, [this](Tree* t) { return classify(t); });
    return def->rhsclass;
  }

  int item_class(const Tree* node, int component) {
    Tree* item = FitList::item_tree(m_.problem ? m_.problem->fits : nullptr, node->index,
                                    m_.compartment, component);
    if (!item) return NoRHSclass;
    // A class already stored on the item is reused. The lift makes a constant item Coordex, so its
    // value is not taken for a plain constant.
    return lifted(item->rhsclass ? item->rhsclass : classify(item));
  }

  // The stored class of the tree an array or matrix symbol holds.
  int symbol_class(int p) {
    // The symbol's own tree comes first, then the global definition. The class is read as stored,
    // without a walk, so a tree not yet classified gives no class.
    const ParamDef* d = params().entry(p);
    if (d && d->symbol && d->symbol->tree) return d->symbol->tree->rhsclass;
    return d && d->global ? d->global->rhsclass : int{NoRHSclass};
  }

  int leaf(Tree* node) {
    switch (node->op) {
      case undef: return NoRHSclass;
      case realzero: case realval: case stageval: case treestring: case tablentry: case sumvar:
        return Constex;
      case coordop: case mode: case febasis: case deltat: case dotwate: case scalesize:
      case cellsize: case celldx2: case celldy2: case celldz2: case unormx: case unormy:
      case unormz: case timerror: case Edgedistop:
        return Coordex;
      case varble: case vardot: case oldvarble: case varpower: case globalvar: case globaldot:
      case jump: case varrayref: case garrayref: case errorval:
        return Varex;
      case Rlambda: case Ilambda: case Lambda:
        return Lamdex;
      case arrayref: case matrixref: return symbol_class(node->index);
      case param: case stageparam:
        return definition_class(params().compartment_definition(node->index, m_.compartment),
                                node->index, false);
      case fargop: return Classifier::argument_class(m_, node);
      case voljac: return m_.problem && m_.problem->MOVING ? Varex : Coordex;
      case tableval: {
        const Table* t = params().table(node->index);
        // Varex decides and cannot be lowered again: the argument codes 2, 50 and 0 class as
        // Coordex, Varex and Constex, so the table is Varex.
        int best = Constex;
        for (int k = 0; t && k < 3; ++k) {
          const int c = Classifier::tableclass(m_, t->args[k]);
          if (c == Varex) best = Varex;
          else if (c == Coordex && best != Varex) best = Coordex;
        }
        return best;
      }
      case xferval: {
        const Transfer* x = m_.problem ? m_.problem->transfers.at(node->index) : nullptr;
        return x && x->varies(node->idat) ? Coordex : Constex;
      }
      case valop: return item_class(node, node->du1);
      case fitfun: case SAVE: case LUMP: case globalmin: case globalmax: case gminspot:
      case gmaxspot: case timemin: case timemax: case tminspot: case tmaxspot: case volint:
      case surfint: case bdryint: case timeint: case jelem:
        return item_class(node, 0);
      default:
        Classifier::illegal(node);
    }
  }

  // An index expression's element number: 1 when it read an unbound function argument.
  int element_number(Tree* index) {
    Evaluator* evaluator = m_.problem ? m_.problem->evaluator : nullptr;
    if (!evaluator || !index) return 1;
    // A SUM's index has a value only while its SUM is evaluated: the element is not known
    // here, as for an unbound function argument.
    if (m_.find_op(index, sumvar)) return 1;
    // Cleared first, so that the flag read after the call tells about this evaluation alone.
    evaluator->unbound_argument = false;
    evaluator->compartment = m_.compartment;
    const int k = static_cast<int>(evaluator->eval(index));
    return evaluator->unbound_argument ? 1 : k;
  }

  int indexed(Tree* node) {
    // The class is that of the one element picked, not of the whole array or matrix. Element
    // numbers start at 1; a number out of range or an empty element falls back to the class stored
    // for the symbol. The index trees are evaluated here, not classified.
    const ParamDef* d = params().entry(node->index);
    if (node->op == arrayix) {
      const int k = element_number(node->left);
      if (d && k >= 1 && k <= d->elements.length && d->elements[k])
        return classify(d->elements[k]);
      return symbol_class(node->index);
    }
    const int row = element_number(node->left);
    const int column = element_number(node->right);
    if (d && row >= 1 && row <= d->matrix.length && column >= 1 &&
        column <= d->matrix[row].length && d->matrix[row][column])
      return classify(d->matrix[row][column]);
    return symbol_class(node->index);
  }

  int unary(Tree* node) {
    switch (node->op) {
      case varrayix: case garrayix: return Varex;
      case arrayix: return indexed(node);
      default: return classify(node->left);
    }
  }

  int special(Tree* node) {
    switch (node->op) {
      case ifthen: case swageif: case rampif: case floorop: case ceilop: case sumop:
        classify(node->extra);
        classify(node->left);
        classify(node->right);
        return Classifier::classmerge_rhs(node);
      case fuzzop: return set(node, classify(node->left));
      case fuzzdif:
        classify(node->left);
        classify(node->right);
        return Classifier::classmerge_rhs(node);
      case pointval: case cylspec: {
        bool constant = true;
        // The loop ends at the first child that is not Constex and leaves the later ones unwalked;
        // a null child has no class and so counts as not constant.
        for (int k = 1; k <= 3 && constant; ++k) constant = classify(node->child(k)) == Constex;
        return set(node, constant && node->op == pointval ? Constex : Coordex);
      }
      case movepoint: case nodexyz: case cubicf: case cubicg: return set(node, Coordex);
      case function:
        return set(node, Classifier::call_rule(m_, node, [this](Tree* t) { return classify(t); }));
      case evalop: case subdef: return set(node, classify(node->left));
      case subref: {
        Tree* def = node->left;
        return set(node, def ? (def->rhsclass ? int{def->rhsclass} : classify(def)) : int{NoRHSclass});
      }
      case bxposop: case byposop: case bzposop: return set(node, Constex);
      default: Classifier::illegal(node);
    }
  }

  Modifier& m_;
};

}  // namespace

namespace Classifier {

int general_merge(int so_far, int next) { return general_table[clamp_class(so_far)][clamp_class(next)]; }
int product_merge(int so_far, int next) { return product_table[clamp_class(so_far)][clamp_class(next)]; }

int classmerge_rhs(Tree* node) {
  int c = node->left ? node->left->rhsclass : node->rhsclass;
  // Just mulop uses the product table: left 3 and right 4 give 4 under mulop and 3 under another
  // operator. A third child is merged by the general table in either case.
  if (node->nleaf >= 2 && node->right)
    c = node->op == mulop ? product_merge(c, node->right->rhsclass)
                          : general_merge(c, node->right->rhsclass);
  if (node->nleaf == 3 && node->extra) c = general_merge(c, node->extra->rhsclass);
  node->rhsclass = static_cast<uint8_t>(c);
  return c;
}

// Codes up to 0 are constant, 1 to 3 coordinates, 4 to 100 variables, and those above 100
// parameters, so 105 is parameter 5. The parameter's class is read as stored: its definition has
// to be classified beforehand, or the result is no class.
int tableclass(Modifier& m, int code) {
  if (code <= 0) return Constex;
  if (code <= 3) return Coordex;
  if (code <= 100) return Varex;
  Tree* def = params(m).compartment_definition(code - 100, m.compartment);
  return def ? def->rhsclass : int{NoRHSclass};
}

int vcompclass(Modifier& m, Tree* node) {
  RHS rhs(m);
  Tree* operand = node->left;
  // For the Y or Z component of an explicit vector just that child is walked, so a variable in
  // another component does not make this one Varex.
  if (operand && operand->op == vector && (node->op == vycomp || node->op == vzcomp)) {
    const int k = node->op == vycomp ? 2 : 3;
    if (k > operand->nleaf || !operand->child(k))
      Parse_Error(operand, k == 2 ? "Illegal Y-Component" : "Illegal Z-Component");
    const int c = rhs.classify(operand->child(k));
    operand->rhsclass = static_cast<uint8_t>(c);
    return set(node, c);
  }
  return set(node, rhs.classify(operand));
}

int tcompclass(Modifier& m, Tree* node) {
  RHS rhs(m);
  Tree* operand = node->left;
  int c = rhs.classify(operand);
  if (operand && operand->op == tensor) {
    // Relies on the nine component operators being numbered consecutively from txxcomp: tyzcomp
    // gives k = 5, so child 5 / 3 + 1 = 2 of the tensor and child 5 % 3 + 1 = 3 of that row.
    const int k = node->op - txxcomp;  // 0..8: row k / 3, column k % 3
    Tree* row = k / 3 + 1 <= operand->nleaf ? operand->child(k / 3 + 1) : nullptr;
    Tree* component = row && k % 3 + 1 <= row->nleaf ? row->child(k % 3 + 1) : nullptr;
    // The whole operand was classified above, so the component has its class by now; when the
    // component is missing, the class of the whole operand stands.
    if (component) c = component->rhsclass;
  }
  return set(node, c);
}

int classify_rhs(Modifier& m, Tree* tree) {
  TRACE_ROUTINE_AT(m.owner, "Classifier::classify_rhs");
  return RHS(m).classify(tree);
}

bool is_field_value(Modifier& m, Tree* tree) {
  if (!tree || tree->op == valop || tree->op == evalop) return false;
  // Works from the stored class, so the tree has to be classified first. A constant qualifies just
  // when find_regional_param reports one in it; globalvar and globaldot are left out although
  // their class is Varex.
  switch (tree->rhsclass) {
    case Constex: return m.find_regional_param(tree);
    case Lamdex: return false;
    default: return tree->op != globalvar && tree->op != globaldot;
  }
}

}  // namespace Classifier
