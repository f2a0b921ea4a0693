// Array and matrix expansion element by element: sums and scalar multiples, a matrix times an
// array, transposes of square and non-square tables, negation, regional rows, the mismatch
// errors, and a definition expanded twice staying intact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Raised.h"
#include "support/SymbolicFixture.h"

using namespace treeop;
using namespace tb;

namespace {

struct Elements : ::testing::Test {
  SymbolicFixture f;
  // An array parameter with Real Value elements.
  int array(const char* n, std::vector<double> values) {
    const int p = f.define(n, nullptr, ArrayNameId);
    treeVECTOR& e = f.formulas.params.entry(p)->elements;
    e.create(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) e.set(static_cast<int>(i) + 1, num(values[i]));
    return p;
  }
  // Fills rows with elements named by their position ("m11", ...) or given leaves.
  static void fill(treeVECTOR2& rows, int I, int J, const char* prefix) {
    rows.create(I);
    for (int i = 1; i <= I; ++i) {
      rows[i].create(J);
      for (int j = 1; j <= J; ++j) {
        std::string n = prefix + std::to_string(i) + std::to_string(j);
        rows[i].set(j, var(n.c_str()));
      }
    }
  }
  int matrix(const char* n, int I, int J) {
    const int p = f.define(n, nullptr, MatrixNameId);
    fill(f.formulas.params.entry(p)->matrix, I, J, "m");
    return p;
  }
  Tree* aref(int p) { return Tree::make(arrayref, p, name("A")); }
  Tree* mref(int p) { return Tree::make(matrixref, p, name("M")); }
  std::string text(Tree* t) { return infix(Owned(t).t); }
};

TEST_F(Elements, ArraySumWithAScalarMultiple) {
  const int a = array("A", {1, 2, 3});
  const int b = array("B", {4, 5, 6});
  Owned tree(add(aref(a), mul(num(2), aref(b))));
  treeVECTOR out;
  EXPECT_EQ(f.m.expand_array(out, tree.t), Tree::Array);
  ASSERT_EQ(out.length, 3);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(infix(out[i]), text(add(num(i), mul(num(2), num(i + 3)))));
  // The tree is left whole: a second expansion gives the same elements.
  treeVECTOR again;
  f.m.expand_array(again, tree.t);
  EXPECT_EQ(infix(again[2]), infix(out[2]));
  // Elementwise unary operators and a mismatch.
  treeVECTOR negated;
  Owned minus(un(negateop, aref(a)));
  f.m.expand_array(negated, minus.t);
  EXPECT_EQ(infix(negated[3]), text(un(negateop, num(3))));
  const int c = array("C", {1, 2});
  Owned bad(add(aref(a), aref(c)));
  treeVECTOR junk;
  EXPECT_EQ(raised([&] { f.m.expand_array(junk, bad.t); }), "Error: ARRAY Length Mismatch\n");
  treeVECTOR none;
  EXPECT_EQ(f.m.expand_array(none, nullptr), Tree::Unknown);
}

TEST_F(Elements, MatrixTimesArray) {
  const int m = matrix("M", 2, 3);
  const int v = array("V", {1, 2, 3});
  Owned product(bin(mulmulop, mref(m), aref(v)));
  treeVECTOR out;
  EXPECT_EQ(f.m.expand_array(out, product.t), Tree::Array);
  ASSERT_EQ(out.length, 2);
  // M(i,3)*v(3) + (M(i,2)*v(2) + M(i,1)*v(1))
  EXPECT_EQ(infix(out[2]),
            text(add(mul(var("m23"), num(3)),
                     add(mul(var("m22"), num(2)), mul(var("m21"), num(1))))));
  const int w = array("W", {1, 2});
  Owned bad(bin(mulmulop, mref(m), aref(w)));
  treeVECTOR junk;
  EXPECT_EQ(raised([&] { f.m.expand_array(junk, bad.t); }),
            "Error: MATRIX/ARRAY Length Mismatch\n");
}

TEST_F(Elements, TransposeNegateAndOperators) {
  const int m = matrix("M", 2, 2);
  Owned t(un(transposop, mref(m)));
  treeVECTOR2 rows;
  EXPECT_EQ(f.m.expand_matrix(rows, t.t), Tree::Matrix);
  EXPECT_EQ(infix(rows[1][2]), text(var("m21")));
  EXPECT_EQ(infix(rows[2][1]), text(var("m12")));
  EXPECT_EQ(infix(rows[1][1]), text(var("m11")));
  // A 2 x 3 table transposes to 3 x 2.
  const int r = matrix("R", 2, 3);
  Owned rt(un(transposop, mref(r)));
  treeVECTOR2 wide;
  f.m.expand_matrix(wide, rt.t);
  ASSERT_EQ(wide.length, 3);
  ASSERT_EQ(wide[3].length, 2);
  EXPECT_EQ(infix(wide[3][2]), text(var("m23")));
  Owned neg(un(negateop, mref(m)));
  treeVECTOR2 n;
  f.m.expand_matrix(n, neg.t);
  EXPECT_EQ(infix(n[2][1]), text(un(negateop, var("m21"))));
  Owned half(dvd(mref(m), num(2)));
  treeVECTOR2 h;
  f.m.expand_matrix(h, half.t);
  EXPECT_EQ(infix(h[1][2]), text(dvd(var("m12"), num(2))));
  Owned bad(dvd(num(2), mref(m)));
  treeVECTOR2 junk;
  EXPECT_EQ(raised([&] { f.m.expand_matrix(junk, bad.t); }),
            "Error: Operator cannot be expanded by Element\n");
  Owned shapes(add(mref(m), mref(r)));
  EXPECT_EQ(raised([&] { f.m.expand_matrix(junk, shapes.t); }), "Error: MATRIX Length Mismatch\n");
}

TEST_F(Elements, RegionalMatrixScaledForTwoRegionsKeepsItsDefinition) {
  const int m = matrix("M", 1, 2);
  ParamDef* e = f.formulas.params.entry(m);
  e->regional = 1;
  e->matrix_by_region.create(3);
  fill(e->matrix_by_region[3], 1, 2, "r");
  // 2*M as a parameter's own definition, expanded once per region (ASan: nothing freed twice).
  Owned definition(mul(add(num(1), num(1)), mref(m)));
  for (int comp : {3, 0, 3}) {
    f.m.compartment = comp;
    treeVECTOR2 rows;
    f.m.expand_matrix(rows, definition.t);
    EXPECT_EQ(infix(rows[1][2]),
              text(mul(add(num(1), num(1)), var(comp == 3 ? "r12" : "m12"))));
  }
  EXPECT_EQ(definition->left->op, addop);
}

}  // namespace
