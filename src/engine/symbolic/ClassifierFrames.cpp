// Call frames and the recursion guard of the classifications.
#include "symbolic/ClassifierFrames.h"

#include <algorithm>
#include <string>

#include "problem/FrontEnd.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"

using namespace treeop;

namespace Classifier {

Parameter& params(Modifier& m) {
  if (!m.problem || !m.problem->formulas) Exec_Error("UNDEFINED PARAM");
  return m.problem->formulas->params;
}

void illegal(const Tree* node) { Tree::illegal_operator(node, "Expression Classifier"); }

int classify_body(Modifier& m, Tree* body, int p, bool function,
                  const std::function<int(Tree*)>& classify) {
  // The sign keeps parameters and user functions apart in the one list: number 7 is 7 as a
  // parameter and -7 as a function.
  const int key = function ? -p : p;
  auto& active = m.classifying;
  if (std::find(active.begin(), active.end(), key) != active.end()) {
    const ParamDef* d = params(m).entry(p);
    std::string text = std::string("Recursive definition of ") + (d ? d->name() : "") + "\n";
    Parse_Error(body, text.c_str());
  }
  active.push_back(key);
  // The destructor also runs when classify leaves by an exception, so no key stays behind to make
  // a later use look recursive.
  struct Pop {
    std::vector<int>& a;
    ~Pop() { a.pop_back(); }
  } pop{active};
  return classify(body);
}

int call_rule(Modifier& m, Tree* call, const std::function<int(Tree*)>& classify) {
  const int level = m.fstack.length + 1;
  m.fstack.push(call->index);
  if (m.arg_classes.length < level) m.arg_classes.Resize(level, 0);
  m.arg_classes.length = level;
  // The slot may still hold the classes of an earlier call at this depth; they are dropped so that
  // the pushes below number the arguments from 1.
  m.arg_classes[level].length = 0;
  struct Close {
    Modifier& m;
    int level;
    ~Close() {
      m.fstack.length = level - 1;
      m.arg_classes.length = level - 1;
    }
  } close{m, level};
  // An argchain node holds one argument on the left and the rest on the right; a link of another
  // kind is itself the last argument, and a realzero link ends the list.
  for (Tree* link = call->left; link && link->op != realzero;) {
    Tree* argument = link->op == argchain ? link->left : link;
    const int c = classify(argument);
    m.arg_classes[level].push(static_cast<uint8_t>(c));
    link = link->op == argchain && link->nleaf >= 2 ? link->right : nullptr;
  }
  Tree* body = params(m).compartment_definition(call->index, m.compartment);
  return classify_body(m, body, call->index, true, classify);
}

int argument_class(Modifier& m, const Tree* leaf) {
  // The leaf packs function and argument into one number: index 50 is function 3 (50 >> 4),
  // argument 2 (50 & 15).
  const int function = leaf->index >> 4;
  const int argument = leaf->index & 15;
  for (int level = m.fstack.length; level >= 1; --level) {
    if (m.fstack.data[level] != function) continue;
    const BVector& frame = m.arg_classes[level];
    return argument >= 1 && argument <= frame.length ? frame.data[argument] : 0;
  }
  return 0;
}

}  // namespace Classifier
