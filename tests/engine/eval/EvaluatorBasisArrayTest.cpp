// Basis arrays: single entries without basis functions, arithmetic of arrays and singles with
// the division test, unary operators, the IF discontinuity prompt, smoothed switches, vector
// operations, unweighted integrals with half-weight boundaries, and the mismatch reports.
#include "problem/Evaluator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "eval/BasisPointArray.h"
#include "problem/FitList.h"
#include "support/DialogRecord.h"
#include "support/IntegrationBench.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

Tree* basis(int dc1 = 0) { return tagged(leaf(treeop::febasis), dc1); }
Tree* indexed(Tree* t, int index) {
  t->index = index;
  return t;
}

// A bench on the unit triangle with the point at (0.2, 0.3) and u = 1 + x.
struct ArrayBench : IntegrationBench {
  DVector r;
  ArrayBench() : IntegrationBench(2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) {
    DVector c(3);
    c[1] = 1, c[2] = 2, c[3] = 1;
    set_coefficients(c);
    const double at[5] = {0, 0.5, 0.2, 0.3, 0};
    ev.point->set_reference(at);
  }
  const DVector& of(Tree* t) {
    Owned o(t);
    ev.eval_ba(r, t);
    return r;
  }
};

}  // namespace

TEST(EvaluatorBasisArrayTest, SinglesArraysAndDivision) {
  ArrayBench b;
  // No basis function: one entry, the scalar value.
  EXPECT_EQ(b.of(mul(var("u"), num(2))).length, 1);
  EXPECT_NEAR(b.r[1], 2 * 1.2, 1e-15);
  // b_j at lambda (0.5, 0.2, 0.3); single with array and array with single.
  b.of(add(num(1), basis()));
  ASSERT_EQ(b.r.length, 3);
  EXPECT_NEAR(b.r[2], 1.2, 1e-15);
  b.of(sub(basis(), num(1)));
  EXPECT_NEAR(b.r[3], -0.7, 1e-15);
  b.of(sub(num(1), basis()));
  EXPECT_NEAR(b.r[3], 0.7, 1e-15);
  b.of(mul(basis(1), var("u")));
  EXPECT_NEAR(b.r[1], -1.2, 1e-15);
  // Array by array: a zero numerator entry gives 0 even over a zero denominator.
  // db/dy over db/dx: (-1/-1, 0/1, 1/0).
  std::string log;
  ArrayBench c;
  EXPECT_EQ(raised([&] { c.of(dvd(basis(2), basis(1))); }, &log), "Error: DIVIDE BY ZERO\n");
  EXPECT_NE(log.find("DIVIDE 1 / 0 : 1e-300\n"), std::string::npos) << log;
  b.of(dvd(basis(1), add(basis(2), num(2))));  // (-1/1, 1/2, 0/3)
  EXPECT_EQ(b.r[1], -1);
  EXPECT_EQ(b.r[2], 0.5);
  EXPECT_EQ(b.r[3], 0);
  b.of(dvd(basis(2), basis(2)));  // (1, 0/0, 1)
  EXPECT_EQ(b.r[2], 0);
  // Unary operators of single entries as in the scalar evaluator; of arrays only - and passive.
  EXPECT_NEAR(b.of(un(treeop::sqrt, num(4)))[1], 2, 1e-15);
  EXPECT_NEAR(b.of(un(treeop::negateop, basis()))[1], -0.5, 1e-15);
  EXPECT_EQ(raised([&] { c.of(un(treeop::sqrt, basis())); }), "Error: Illegal Unary Operator in Basis Array\n");
}

TEST(EvaluatorBasisArrayTest, MarkedIfPromptsOncePerRun) {
  ArrayBench b;
  asked_questions().clear();
  scripted_answers().clear();
  // Equal arrays pass silently and keep the mark.
  Owned same(indexed(tri(treeop::ifthen, basis(), add(basis(), num(0)), num(1)), 1));
  b.ev.eval_ba(b.r, same.t);
  EXPECT_EQ(same.t->index, 1);
  EXPECT_TRUE(asked_questions().empty());
  // Unequal arrays prompt once; the flag of the problem suppresses later checks.
  Owned differ(indexed(tri(treeop::ifthen, basis(), basis(1), num(0)), 1));
  std::string log;
  EXPECT_EQ(raised([&] { b.ev.eval_ba(b.r, differ.t); }, &log), "");
  EXPECT_NE(log.find(" THEN value: "), std::string::npos);
  EXPECT_NEAR(b.r[1], -1, 1e-15);  // the ELSE branch for a zero condition
  ASSERT_EQ(asked_questions().size(), 1u);
  EXPECT_EQ(asked_questions()[0].rfind("WARNING: A discontinuity has been detected", 0), 0u);
  EXPECT_NE(asked_questions()[0].find(" THEN value:   0.5  0.2  0.3\n ELSE value:   -1  1  0\n"),
            std::string::npos)
      << asked_questions()[0];
  EXPECT_EQ(differ.t->index, 0);
  EXPECT_EQ(b.slot->discontinuity_reported, 1);
  Owned other(indexed(tri(treeop::ifthen, basis(), basis(2), num(1)), 1));
  b.ev.eval_ba(b.r, other.t);
  EXPECT_EQ(asked_questions().size(), 1u);
  EXPECT_EQ(other.t->index, 1);
}

TEST(EvaluatorBasisArrayTest, SmoothedSwitches) {
  ArrayBench b;
  const double beta = 1 / Evaluator::fuzz_scale();
  EXPECT_NEAR(b.of(un(treeop::fuzzop, num(0.2)))[1], 0.2, 1e-15);
  EXPECT_EQ(b.of(un(treeop::fuzzop, num(20)))[1], 0.5);
  EXPECT_NEAR(b.of(indexed(un(treeop::fuzzop, num(0.2)), 1))[1], beta * std::atan(0.2 / beta), 1e-15);
  // SWAGE blends the two arrays by the condition.
  b.of(tri(treeop::swageif, basis(), num(1), num(0.25)));
  EXPECT_NEAR(b.r[1], 1 * 0.75 + 0.5 * 0.25, 1e-15);
  b.of(tri(treeop::swageif, basis(), num(1), num(-2)));
  EXPECT_NEAR(b.r[2], 0.2, 1e-15);
}

TEST(EvaluatorBasisArrayTest, VectorOperationsIn2D) {
  ArrayBench b;
  Owned v(Tree::make(basis(1), basis(2), num(0)));
  v.t->valclass = Tree::Vector;
  // vdot of plain vectors is one entry.
  Tree* dot = bin(treeop::vdot, Tree::copy_tree(v.t), Tree::copy_tree(v.t));
  EXPECT_EQ(b.of(dot).length, 1);
  // |grad b_j|^2 entrywise.
  b.of(un(treeop::vecleng2, Tree::copy_tree(v.t)));
  ASSERT_EQ(b.r.length, 3);
  EXPECT_NEAR(b.r[1], 2, 1e-15);
  EXPECT_NEAR(b.r[2], 1, 1e-15);
  b.of(un(treeop::vycomp, Tree::copy_tree(v.t)));
  EXPECT_NEAR(b.r[3], 1, 1e-15);
  EXPECT_EQ(raised([&] { b.of(un(treeop::vecleng, num(1))); }), "Error: A Vector Value is required.\n");
}

TEST(EvaluatorBasisArrayTest, SizeMismatchIsLoggedAndRaised) {
  ArrayBench b;
  DVector2& arrays = b.ev.store->ba_vectors;
  arrays.Resize(1, 8);
  arrays[1].resize(2, 0);
  std::string log;
  EXPECT_EQ(raised([&] { b.of(add(basis(), leaf(treeop::subref, 1))); }, &log), "Error: Vector Size Mismatch.\n");
  EXPECT_NE(log.find("VECTOR MISMATCH LEFT=3, RIGHT=2\n"), std::string::npos) << log;
  EXPECT_NE(log.find("SIZE MISMATCH"), std::string::npos);
  // Common subexpressions: an array is stored and read back; a single goes to the values.
  b.of(indexed(un(treeop::subdef, basis()), 2));
  EXPECT_NEAR(b.of(leaf(treeop::subref, 2))[3], 0.3, 1e-15);
  b.of(indexed(un(treeop::subdef, num(7)), 2));
  EXPECT_EQ(b.of(leaf(treeop::subref, 2)).length, 1);
  EXPECT_EQ(b.r[1], 7);
}

TEST(EvaluatorBasisArrayTest, BoundaryIntegralsCountHalfOnHalfWeightSides) {
  ArrayBench b;
  b.ev.surface_weights();
  FitList fits;
  b.slot->fits = &fits;
  const int k = fits.add(nullptr);
  FitItem& item = *fits.item(k);
  item.region_set.resize(4, 4);
  item.region_set.set(b.ev.cell->region);
  item.boundary_set.resize(8, 8);
  item.half_weight_set.resize(8, 8);
  b.one.mesh.build_side_lists(false);
  b.one.mesh.set_side_bdid(1, 3, 5);
  b.one.mesh.set_side_bdid(1, 1, 6);
  ArrayBench& e = b;
  Owned form(indexed(un(treeop::bintegral, basis()), k));
  DVector r;
  // Not selected: nothing.
  e.ev.eval_ba(r, form.t);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(r[i], 0);
  // Side 3 (length 1, vertices 1 and 2) selected: the line integrals of b_j, 1/2, 1/2, 0.
  item.boundary_set.set(5);
  e.ev.eval_ba(r, form.t);
  EXPECT_NEAR(r[1], 0.5, 1e-15);
  EXPECT_NEAR(r[3], 0, 1e-15);
  item.half_weight_set.set(5);
  e.ev.eval_ba(r, form.t);
  EXPECT_NEAR(r[2], 0.25, 1e-15);
  EXPECT_EQ(e.ev.point, &e.ev.cell->point);
  b.slot->fits = nullptr;
}
