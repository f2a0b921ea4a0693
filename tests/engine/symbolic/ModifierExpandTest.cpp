// Parameter, function and argument expansion: definitions, staged and optimiser-marked
// parameters, call frames and their limits, array, matrix and variable-array elements, global
// items of unexpanded calls, tabulated-function slots, constants and shared nodes.
#include <gtest/gtest.h>

#include <string>

#include "problem/IDRecord.h"
#include "support/Raised.h"
#include "support/SymbolicFixture.h"

using namespace treeop;
using namespace tb;

namespace {

// Function and argument number share one index, function * 16 + k, so k has to stay below 16 or it
// would run into the next function. Argument 1 of function 2047 gives 2047 * 16 + 1 = 32753, the
// index that the tabulation test below expects.
Tree* farg(int function, int k) { return Tree::make(fargop, function * 16 + k, name("a")); }

// A Function Call of function h with the arguments chained in order.
Tree* call(int h, std::initializer_list<Tree*> arguments) {
  Tree* node = Tree::make(treeop::function, h, name("f"));
  // slot holds the address of the pointer to fill next: first the call's left, then the right of
  // the link just added. The arguments {x, y} so become left = link(x), whose right = link(y), in
  // the order given.
  Tree** slot = &node->left;
  for (Tree* a : arguments) {
    Tree* link = Tree::make(argchain);
    link->left = a;
    *slot = link;
    slot = &link->right;
  }
  return node;
}

struct Expand : ::testing::Test {
  SymbolicFixture f;
  // The argument is handed over: copy_params takes the tree and only what it returns is owned and
  // freed here. Pass a freshly built tree, or a copy when the original is still needed.
  std::string expanded(Tree* tree) {
    Owned result(f.m.copy_params(tree));
    return infix(result.t);
  }
  std::string text(Tree* tree) { return infix(Owned(tree).t); }
  // The error that expanding the tree raises; the tree stays whole and is freed here.
  std::string error_of(Tree* tree) {
    Owned owned(tree);
    // The assignment happens only when copy_params returns, so after an error owned.t still points
    // at the tree passed in, and that one is freed.
    return raised([&] { owned.t = f.m.copy_params(owned.t); });
  }
  // The definition may be null: a body that refers to its own arguments needs the function's index
  // first, so such tests define the name, then give the body through params.define.
  int function(const char* n, Tree* definition) {
    return f.define(n, definition, FunctionParameterId);
  }
};

TEST_F(Expand, ParametersExpandRecursivelyAndKeepWhatHasNoDefinition) {
  const int b = f.define("b", add(num(3), coord(1)));
  const int a = f.define("a", mul(f.ref(b), num(2)));
  const int q = f.define("q", nullptr);
  EXPECT_EQ(expanded(add(f.ref(a), var("u"))),
            text(add(mul(add(num(3), coord(1)), num(2)), var("u"))));
  // q is declared without a definition, so there is nothing to put in its place and the parameter
  // leaf stays, index included.
  Owned kept(f.m.copy_params(mul(f.ref(q), num(2))));
  EXPECT_EQ(kept->left->op, param);
  EXPECT_EQ(kept->left->index, q);
  // With mark_used on, the flag has to reach b too, which is met only inside the definition of a.
  f.m.mark_used = 1;
  EXPECT_EQ(expanded(f.ref(a)), text(mul(add(num(3), coord(1)), num(2))));
  EXPECT_EQ(f.formulas.params.entry(a)->used, 1);
  EXPECT_EQ(f.formulas.params.entry(b)->used, 1);
}

TEST_F(Expand, StagedAndOptimiserMarkedParameters) {
  const int s1 = f.define("s", num(10), StagedParameterId);
  f.define("s", num(20), StagedParameterId);
  f.define("s", num(30), StagedParameterId);
  f.problem.stage = 3;
  // The reference carries the index of the first definition, 10, yet the problem's stage 3 selects
  // the third one, 30.
  Tree* staged = Tree::make(stageparam, s1, name("s"));
  EXPECT_EQ(expanded(staged), text(num(30)));
  const int o = f.define("o", num(5));
  // o has a definition, 5, but the optimizer mark keeps the leaf a parameter instead of letting
  // the constant be written into the tree.
  f.formulas.params.entry(o)->optimizer = 1;
  Owned kept(f.m.copy_params(f.ref(o)));
  EXPECT_EQ(kept->op, param);
}

TEST_F(Expand, ExpansionKeepsTheValue) {
  const int k = f.define("k", add(mul(num(2), coord(1)), var("u")));
  const int c = f.define("c", dvd(f.ref(k), add(num(1), mul(coord(2), coord(2)))));
  f.evaluator.coords[1] = 0.7;
  f.evaluator.coords[2] = -1.3;
  f.evaluator.variables[1] = 2.5;
  Owned original(mul(f.ref(c), sub(f.ref(k), coord(2))));
  const double before = f.evaluator.eval(original.t);
  // A copy is expanded because copy_params takes its argument over, while original keeps its own
  // tree. The value before expansion is read from the unexpanded references, so both routes
  // through the nested definitions of c and k have to agree.
  Owned result(f.m.copy_params(Tree::copy_tree(original.t)));
  EXPECT_EQ(f.m.find_op(result.t, param), nullptr);
  EXPECT_DOUBLE_EQ(f.evaluator.eval(result.t), before);
}

TEST_F(Expand, UserFunctionsOpenFramesAndCloseThem) {
  const int fn = function("f", nullptr);
  f.formulas.params.define(fn, 0, 0, mul(farg(fn, 1), farg(fn, 2)));
  const int g = function("g", nullptr);
  f.formulas.params.define(g, 0, 0, add(farg(g, 1), num(1)));
  f.m.expand_functions = 1;
  EXPECT_EQ(expanded(call(fn, {coord(1), coord(2)})), text(mul(coord(1), coord(2))));
  // The inner call is itself an argument: g(x) gives x+1 in its own frame, and that result stands
  // for argument 1 of the outer body, giving (x+1)*y. The outer frame's arguments must survive the
  // inner one.
  EXPECT_EQ(expanded(call(fn, {call(g, {coord(1)}), coord(2)})),
            text(mul(add(coord(1), num(1)), coord(2))));
  EXPECT_EQ(f.m.nesting, 0);
  // An argument beyond those given stays a Function arg leaf.
  const int h = function("h", nullptr);
  // The body asks for arguments 1 and 3 but the call gives two, so the first is filled in and the
  // third keeps its packed index h * 16 + 3.
  f.formulas.params.define(h, 0, 0, mul(farg(h, 1), farg(h, 3)));
  Owned kept(f.m.copy_params(call(h, {coord(1), coord(2)})));
  EXPECT_EQ(kept->left->op, coordop);
  EXPECT_EQ(kept->right->op, fargop);
  EXPECT_EQ(kept->right->index, h * 16 + 3);
}

TEST_F(Expand, FrameAndArgumentLimitsAndMissingDefinitions) {
  const int n = function("n", nullptr);
  f.formulas.params.define(n, 0, 0, farg(n, 1));
  f.m.expand_functions = 1;
  auto nested = [&](int depth) {
    Tree* t = coord(1);
    for (int i = 0; i < depth; ++i) t = call(n, {t});
    return t;
  };
  // The body of n is just its argument, so ten nested calls collapse to x. Ten open frames are the
  // limit; the eleventh raises the error.
  EXPECT_EQ(expanded(nested(10)), "x");
  EXPECT_EQ(error_of(nested(11)), "Error: Too many nested Functions\n");
  // The failed expansion stopped in the middle of its calls, so init puts the modifier back to its
  // starting state. It also clears expand_functions, which therefore has to be set again.
  f.m.init(&f.problem, 0, 0);
  f.m.expand_functions = 1;
  const int w = function("w", nullptr);
  f.formulas.params.define(w, 0, 0, farg(w, 1));
  // Eleven arguments are refused although the body of w reads just the first: the limit applies to
  // what the call passes, not to what the definition uses.
  Tree* many = call(w, {num(1), num(2), num(3), num(4), num(5), num(6), num(7), num(8), num(9),
                        num(10), num(11)});
  EXPECT_EQ(error_of(many), "Error: Too many Function arguments\n");
  const int empty = function("e", nullptr);
  EXPECT_EQ(error_of(call(empty, {num(1)})),
            "Error: Missing FUNCOP definition\n");
}

TEST_F(Expand, RecursiveDefinitionIsAnErrorNotAHang) {
  const int a = f.define("a", nullptr);
  const int b = f.define("b", add(f.ref(a), num(1)));
  // a is declared empty first so that b can refer to it; this line closes the loop a -> b -> a.
  // The error names a, the parameter where the expansion began.
  f.formulas.params.define(a, 0, 0, mul(f.ref(b), num(2)));
  EXPECT_EQ(error_of(f.ref(a)), "Error: Recursive Definition of a\n");
}

TEST_F(Expand, ArrayElementsInAndOutOfRange) {
  const int arr = f.define("A", nullptr, ArrayNameId);
  ParamDef* e = f.formulas.params.entry(arr);
  e->elements.create(3);
  for (int i = 1; i <= 3; ++i) e->elements.set(i, num(i));
  struct Case {
    double index;
    const char* result;  // "" when the indexer stays
  };
  // Elements count from 1 to 3. Index 2 is replaced by its element, while 4 is past the end, 0
  // lies before the start and 1.5 is not whole; these three leave the indexer in place without an
  // error.
  const Case cases[] = {{2, " 2"}, {4, ""}, {0, ""}, {1.5, ""}};
  for (const Case& c : cases) {
    Tree* t = Tree::make(arrayix, arr, name("A"));
    t->left = num(c.index);
    Owned r(f.m.copy_params(t));
    if (*c.result) {
      EXPECT_EQ(infix(r.t), c.result) << c.index;
    } else {
      EXPECT_EQ(r->op, arrayix) << c.index;
    }
  }
  // Per compartment: compartment 2 takes its own elements, compartment 5 has none.
  e->elements_by_region.create(2);
  e->elements_by_region[2].create(1);
  e->elements_by_region[2].set(1, num(7));
  // Compartment 5 lies beyond the two regions of the table. The indexer stays even though the
  // general elements above do have an element 1, so there is no fallback to them.
  for (int comp : {2, 5}) {
    f.m.compartment = comp;
    Tree* t = Tree::make(arrayix, arr, name("A"));
    t->left = num(1);
    Owned r(f.m.copy_params(t));
    if (comp == 2) {
      EXPECT_EQ(infix(r.t), " 7");
    } else {
      EXPECT_EQ(r->op, arrayix);
    }
  }
}

TEST_F(Expand, MatrixElementOfACompartment) {
  const int mat = f.define("M", nullptr, MatrixNameId);
  ParamDef* e = f.formulas.params.entry(mat);
  e->matrix_by_region.create(3);
  e->matrix_by_region[3].create(2);
  e->matrix_by_region[3][2].create(2);
  e->matrix_by_region[3][2].set(1, var("u"));
  f.m.compartment = 3;
  auto element = [&](double i, double j) {
    Tree* t = bin(matrixix, num(i), num(j));
    t->index = mat;
    return t;
  };
  EXPECT_EQ(expanded(element(2, 1)), "u");
  // Row 2 of region 3 has two columns, so column 3 is out of range and the matrix indexer stays as
  // it is.
  Owned out(f.m.copy_params(element(2, 3)));
  EXPECT_EQ(out->op, matrixix);
}

TEST_F(Expand, ArrayOfVariablesNamesTheElement) {
  SymTable* scope = f.problem.scopes.nest();
  auto* t2 = new IDRecord(BString("T_2"), BString("T_2").hash());
  t2->kind = VariableId;
  t2->index = 4;
  scope->insert(t2);
  auto indexer = [&](Tree* index) {
    Tree* t = Tree::make(varrayix, 0, name("T"));
    t->left = index;
    return t;
  };
  // The index 1+1 is first reduced to the constant 2, then joined to the array's name as T_2 and
  // looked up in the scope. The result is a plain variable leaf with the record's index 4 and no
  // index subtree left under it.
  Owned r(f.m.copy_params(indexer(add(num(1), num(1)))));
  EXPECT_EQ(r->op, varble);
  EXPECT_EQ(r->index, 4);
  EXPECT_STREQ(r->refname->c_str(), "T_2");
  EXPECT_EQ(r->left, nullptr);
  EXPECT_EQ(error_of(indexer(var("u"))),
            "category 100: Line 0 Col 0: A Constant value is required");
  EXPECT_EQ(error_of(indexer(num(3))),
            "Error: Undeclared array element T_3\n");
}

TEST_F(Expand, UnexpandedCallGathersExactlyItsGlobalItems) {
  // Item 3's own expression needs item 1; item 2 is not used.
  f.fits.add(var("u"));
  f.fits.add(var("u"));
  f.fits.add(mul(Tree::make(SAVE, 1), num(2)));
  const int p = f.define("p", Tree::make(fitfun, 3));
  const int fn = function("f", nullptr);
  f.formulas.params.define(fn, 0, 0, add(mul(farg(fn, 1), f.ref(p)), Tree::make(volint, 3)));
  // expand_functions is off, so the call itself stays and its body is just searched. Item 3 is met
  // twice, through p and through the volume integral, but is listed once; item 1 follows it
  // because item 3's expression needs it.
  Owned c(f.m.copy_params(call(fn, {coord(1)})));
  EXPECT_EQ(c->op, treeop::function);
  ASSERT_EQ(f.m.global_items.length, 2);
  EXPECT_EQ(f.m.global_items[1], 3);
  EXPECT_EQ(f.m.global_items[2], 1);
}

TEST_F(Expand, TabulatedArgumentsAndTheirSubstitution) {
  // p = 2*x tabulated over x: p's expansion holds the table's first argument slot for x.
  const int p = f.define("p", mul(num(2), coord(1)));
  IDRecord x;
  x.kind = CoordinateId;
  x.index = 1;
  IDRecord* records[] = {&x};
  Owned table(f.m.intercept_params(add(f.ref(p), coord(2)), records, 1));
  EXPECT_EQ(f.m.intercepts, 0);
  ASSERT_EQ(table->left->right->op, fargop);
  EXPECT_EQ(table->left->right->index, 32753);
  Owned three(num(3)), half(num(0.5));
  // The slot takes the value 3 and 2*3 is folded to 6. The replacement trees remain owned by the
  // test, and half serves again in the calls below, so they must not be taken into the result.
  Owned filled(f.m.arg_substitute(Tree::copy_tree(table.t), three.t, half.t));
  EXPECT_EQ(infix(filled.t), text(add(num(6), coord(2))));
  // Slots 1 and 2 of the table function; another function's slot becomes empty.
  Owned both(f.m.arg_substitute(add(mul(farg(2047, 1), coord(1)), farg(2047, 2)), half.t,
                                Owned(num(2)).t));
  EXPECT_EQ(infix(both.t), text(add(mul(num(0.5), coord(1)), num(2))));
  // The slot belongs to function 5, not 2047, so it is emptied, and the sum x + nothing comes back
  // as x.
  Owned other(f.m.arg_substitute(add(coord(1), farg(5, 1)), half.t, half.t));
  EXPECT_EQ(infix(other.t), "x");
  Owned slot(farg(2047, 3));
  EXPECT_EQ(raised([&] { slot.t = f.m.arg_substitute(slot.t, half.t, half.t); }),
            "Error: Illegal argument index\n");
}

TEST_F(Expand, ConstizeNeedsAConstant) {
  Tree* t = mul(num(2), add(num(1), num(0.5)));
  // 2*(1+0.5) gives 3. constize only reads the tree, which is why the test still frees it
  // afterwards.
  EXPECT_DOUBLE_EQ(f.m.constize(t, TextLoc()), 3.0);
  Free_Tree(&t);
  Tree* v = add(var("u"), num(1));
  EXPECT_EQ(raised([&] { f.m.constize(v, TextLoc()); }),
            "category 100: Line 0 Col 0: A Constant value is required");
  Free_Tree(&v);
}

TEST_F(Expand, CrosslinkedFindsSharedNodesOnly) {
  Owned a(add(mul(var("u"), num(2)), coord(1)));
  Owned copy(Tree::copy_tree(a.t));
  std::string log;
  // Both flags start at the opposite of the expected answer, so neither check can pass if the
  // lambda stops before setting them.
  bool self = false, copied = true;
  EXPECT_EQ(raised([&] {
    self = f.m.crosslinked(a.t, a.t);
    copied = f.m.crosslinked(a.t, copy.t);
  }, &log), "");
  EXPECT_TRUE(self);
  EXPECT_FALSE(copied);
  EXPECT_NE(log.find("\n\n=================\nCROSS-LINKED treeS "), std::string::npos) << log;
  EXPECT_NE(log.find("T1"), std::string::npos);
  EXPECT_NE(log.find("T2"), std::string::npos);
  // A deep chain: one shared leaf at the bottom is found (linear, not exponential, in depth).
  Tree* shared = var("u");
  Tree* left = shared;
  Tree* right = coord(1);
  for (int i = 0; i < 200; ++i) {
    left = add(left, num(i));
    right = add(right, num(i));
  }
  Tree* bottom = right;
  while (bottom->left->op == addop) bottom = bottom->left;
  // bottom is now the lowest sum on the right side. Its own leaf is freed before the shared one
  // takes its place, since nothing else points to it.
  Free_Tree(&bottom->left);
  bottom->left = shared;
  bool deep = false;
  EXPECT_EQ(raised([&] { deep = f.m.crosslinked(left, right); }), "");
  EXPECT_TRUE(deep);
  // The shared leaf has two parents here. It is unhooked from the right chain so that it is freed
  // once, together with the left chain.
  bottom->left = nullptr;
  Free_Tree(&left);
  Free_Tree(&right);
  EXPECT_FALSE(f.m.crosslinked(nullptr, a.t));
}

}  // namespace
