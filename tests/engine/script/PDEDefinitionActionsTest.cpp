// DEFINITIONS through whole scripts: the records and parameter entries they make, the
// command line's definitions, chained, string, ON/OFF and staged definitions, user functions
// and the messages of broken definitions.
#include "script/PDEDefinitionActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/PDEData.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "support/ScriptRun.h"
#include "symbolic/Formulas.h"
#include "text/symtab.h"

namespace {

class Definitions : public ScriptRun {
public:
  explicit Definitions(const char* body, std::vector<const char*> params = {}) {
    // Command-line definitions are placed in the problem before run, since the parser has to know
    // them when it meets the same name in the script. The whole text and the bare name go into two
    // parallel lists.
    for (const char* p : params) {
      BString text;
      text.assign_text(p);
      problem.param_texts.push_back(text);
      std::string name(p);
      BString n;
      // For "k=5" this takes "k". A text without "=" would be taken whole, because substr accepts
      // npos as its length. Upper case then matches the way the script's names are stored.
      n.assign_text(name.substr(0, name.find('=')).c_str());
      n.to_upper();
      problem.param_names.push_back(n);
    }
    run(std::string("DEFINITIONS\n") + body + "\nBOUNDARIES END");
  }
  const Tree* definition(int number) {
    return problem.formulas->params.get_definition(number, 0, 0);
  }
  // The name must have a record, because the pointer is used unchecked. A zero may be stored as a
  // node kind of its own, so it is answered before the check for a plain number.
  double value(const char* name) {
    const Tree* t = definition(record(name)->index);
    if (t->op == treeop::realzero) return 0;  // the simplifier's zero
    EXPECT_EQ(t->op, treeop::realval) << name;
    return t->val;
  }
};

TEST(PDEDefinitionActions, ValuesOfDefinitions) {
  // One body covers the forms a value can take: a folded expression, a chain that gives both names
  // the value, ON and OFF as 1 and 0, and strings. The string t must be joined from s while
  // parsing, as its node already holds "<text>".
  Definitions d("k = 2*(3+4)\n a = b = 3\n on1 = ON off1 = OFF\n s = 'text'\n t = ('<' + s + '>')\n");
  ASSERT_EQ(d.message, "");
  EXPECT_EQ(d.value("K"), 14.0);
  EXPECT_EQ(d.value("A"), 3.0);
  EXPECT_EQ(d.value("B"), 3.0);
  EXPECT_EQ(d.value("ON1"), 1.0);
  EXPECT_EQ(d.value("OFF1"), 0.0);
  const Tree* s = d.definition(d.record("S")->index);
  ASSERT_EQ(s->op, treeop::treestring);
  EXPECT_STREQ(s->refname->c_str(), "text");
  EXPECT_EQ(d.problem.formulas->params.entry(d.record("S")->index)->valclass, Tree::String);
  EXPECT_EQ(d.record("K")->kind, ParameterId);
  const Tree* t = d.definition(d.record("T")->index);
  EXPECT_STREQ(t->refname->c_str(), "<text>");
}

TEST(PDEDefinitionActions, CommandLineDefinitionsWin) {
  // With k=5 given outside, both script definitions of k are passed over, so even the repeated one
  // brings no error.
  Definitions d("k = 2\nk = 3\n", {"k=5"});
  ASSERT_EQ(d.message, "");
  EXPECT_EQ(d.value("K"), 5.0);
  Definitions twice("k = 2\nk = 3\n");
  EXPECT_EQ(twice.message, "category 100: Line 3 Col 1: Name has already been defined");
}

TEST(PDEDefinitionActions, DeclarationThenValue) {
  // A bare name declares k without a value. The later "k = 4" completes it and is not a duplicate,
  // even with another definition in between.
  Definitions d("k\n m = 1\n k = 4\n");
  ASSERT_EQ(d.message, "");
  EXPECT_EQ(d.value("K"), 4.0);
  EXPECT_TRUE(d.problem.undefined_parameters.empty());
  Definitions open("k\n");
  ASSERT_EQ(open.message, "");
  // A name that never gets its value is no parse error. Its number stays in undefined_parameters
  // and its definition is an undef node.
  EXPECT_EQ(open.problem.undefined_parameters, std::vector<int>{open.record("K")->index});
  EXPECT_EQ(open.definition(open.record("K")->index)->op, treeop::undef);
}

TEST(PDEDefinitionActions, UserFunctionArgumentsAreNumberedByFunction) {
  // The second argument has the name of an existing parameter on purpose: inside the body k must
  // mean the argument, and after it the parameter again.
  Definitions d("k = 1\n f(a, k) = a + k\n g(b) = b*2\n");
  ASSERT_EQ(d.message, "");
  IDRecord* f = d.record("F");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, FunctionParameterId);
  EXPECT_EQ(f->size, 2);
  EXPECT_EQ(f->arg_mask, 2);
  const Tree* body = d.problem.formulas->params.get_definition(f->index, 0, 0);
  ASSERT_EQ(body->op, treeop::addop);
  EXPECT_EQ(body->left->op, treeop::fargop);
  // An argument's number is the function's index times 16 plus its position from 1. If f had index
  // 2, a would be 33 and k 34. Functions thus never share argument numbers as long as positions
  // stay below 16, and an eleventh argument is already refused.
  EXPECT_EQ(body->left->index, f->index * 16 + 1);
  EXPECT_EQ(body->right->op, treeop::fargop);  // k in the body is the argument
  EXPECT_EQ(body->right->index, f->index * 16 + 2);
  EXPECT_STREQ(body->right->refname->c_str(), "K");
  ASSERT_EQ(d.problem.user_functions.size(), 2u);
  EXPECT_EQ(d.problem.user_functions[0].arguments.size(), 2u);
  EXPECT_STREQ(d.problem.user_functions[0].arguments[1].c_str(), "K");
  EXPECT_EQ(d.record("A"), nullptr);  // the arguments' scope is closed
  EXPECT_EQ(d.record("K")->kind, ParameterId);
  const Tree* g = d.problem.formulas->params.get_definition(d.record("G")->index, 0, 0);
  // g has one argument, and its number is built from g's own index, so it differs from those of f.
  EXPECT_EQ(g->left->index, d.record("G")->index * 16 + 1);
}

TEST(PDEDefinitionActions, StagedListsCountBothWays) {
  // The value before BY starts the progression and the end value is included. In "0, 0.5 BY 0.25
  // TO 1" the 0 stands alone and 0.5 starts the steps, giving 0, 0.5, 0.75, 1. A negative step
  // counts down.
  const struct {
    const char* text;
    std::vector<double> values;
  } cases[] = {
      {"q = STAGED(1 BY 1 TO 3)", {1, 2, 3}},
      {"q = STAGED(3 BY -1 TO 1)", {3, 2, 1}},
      {"q = STAGED(0, 0.5 BY 0.25 TO 1)", {0, 0.5, 0.75, 1}},
      {"q = STAGED(4, 5)", {4, 5}},
  };
  for (const auto& c : cases) {
    Definitions d(c.text);
    ASSERT_EQ(d.message, "") << c.text;
    IDRecord* q = d.record("Q");
    EXPECT_EQ(q->kind, StagedParameterId);
    std::vector<double> got;
    // The stage values lie at consecutive parameter numbers from q's index. The loop reads one
    // more than expected, so a surplus value would show up in the comparison.
    for (int k = 0; k < static_cast<int>(c.values.size()) + 1; ++k) {
      // Parameter numbers run from 1 to count, so an entry past count does not exist and must not
      // be read.
      if (q->index + k > d.problem.formulas->params.count) break;
      got.push_back(d.definition(q->index + k)->val);
    }
    EXPECT_EQ(got, c.values) << c.text;
    // With a single staged list in the script, the fewest stage values are the length of that
    // list.
    EXPECT_EQ(d.problem.fewest_stage_values, static_cast<int>(c.values.size()));
  }
}

TEST(PDEDefinitionActions, PointDefinitionsAndChains) {
  // The chain must give a and b a point each, and 1+1 shows that a coordinate may be an
  // expression.
  Definitions d("a = b = POINT(1, 2) m = MOVABLE POINT(0, 1+1)");
  ASSERT_EQ(d.message, "");
  for (const char* name : {"A", "B", "M"}) {
    IDRecord* r = d.record(name);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_EQ(r->kind, ParameterId) << name;
    EXPECT_EQ(r->size, 2) << name;
    const Tree* t = d.definition(r->index);
    ASSERT_EQ(t->op, treeop::pointval) << name;
    EXPECT_EQ(t->valclass, Tree::Point) << name;
    EXPECT_EQ(d.problem.formulas->params.entry(r->index)->valclass, Tree::Point) << name;
    // A point carries its third coordinate in extra. It is zero when just two are given in the
    // plane.
    EXPECT_EQ(t->extra->op, treeop::realzero) << name;
  }
  EXPECT_EQ(d.definition(d.record("A")->index)->right->val, 2);
  // MOVABLE marks the parameter entry, not the point's tree, and a plain POINT must leave the mark
  // at 0.
  EXPECT_EQ(d.problem.formulas->params.entry(d.record("M")->index)->movable, 1);
  EXPECT_EQ(d.problem.formulas->params.entry(d.record("A")->index)->movable, 0);
}

TEST(PDEDefinitionActions, BrokenDefinitionsGiveTheirMessage) {
  // "a = b" fails because b has no value, unlike the chain "a = b = 3". The eleven-argument case
  // fails at a11 (column 34), so ten are accepted. The list up to 1e9 is refused at BY (column 14)
  // for passing the limit of 100000 values, and a one-coordinate point at its parenthesis (column
  // 10), the default geometry being the plane.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"a = b", "Line 2 Col 5: Undefined Name: B\n"},
      {"SIN = 3", "Line 2 Col 1: Attempting to redefine a built-in function name."},
      {"k = 1 k", "Line 2 Col 7: Name has already been defined"},
      {"k = 1 k = 'b'", "Line 2 Col 7: Name has already been defined"},
      {"f(a, a) = a", "Line 2 Col 6: Name has already been defined"},
      // A coordinate cannot name an argument: the body would read the coordinate.
      {"f(x) = x", "Line 2 Col 3: Name has already been defined"},
      {"p = POINT(1)", "Line 2 Col 10: Geometry is not 1D"},
      {"p = 1 p = POINT(2, 3)", "Line 2 Col 7: Name has already been defined"},
      {"f(a1,a2,a3,a4,a5,a6,a7,a8,a9,a10,a11) = 1",
       "Line 2 Col 34: Too many Function arguments"},
      {"q = STAGED(1 BY 1 TO 1e9)",
       "Line 2 Col 14: A STAGED list may hold at most 100000 values"},
      {"q = STAGED(1 BY v TO 3)", "Line 2 Col 17: Undefined Name: V\n"},
      // Refused by the classifier after the action took the tree: nothing may leak.
      {"a = 1 b = a**2",
       "Line 2 Col 12: Version 6 and later allow only ^ as the exponentiation operator."},
      {"f(a) = a**2",
       "Line 2 Col 9: Version 6 and later allow only ^ as the exponentiation operator."},
  };
  for (const auto& c : cases) {
    Definitions d(c.text);
    EXPECT_EQ(d.message, std::string("category 100: ") + c.message) << c.text;
  }
}

}  // namespace
