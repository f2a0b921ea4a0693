// The order selection and the stage's integration rules.
#include "job/Control.h"

#include <gtest/gtest.h>

#include <memory>

#include "eval/Quadrature.h"
#include "problem/PDEData.h"

// A variable without a request takes the working order; a request of its own overrides it. Here u
// gets 2 and v gets 1, and the result is the higher of the two.
TEST(ControlOrderTest, EffectiveOrdersCountsAndBases) {
  auto p = std::make_unique<PDEData>();
  p->dimension = 2;
  p->working_order = 1;
  EXPECT_EQ(Control::order_selection(p.get()), 1);  // no variables: the working order
  p->variables.add(BString("u"), 1);
  p->variables.add(BString("v"), 1);
  p->variables[2].order_qualifier = 1;
  p->working_order = 2;
  EXPECT_EQ(Control::order_selection(p.get()), 2);
  EXPECT_EQ(p->vorder[1], 2);
  EXPECT_EQ(p->vorder[2], 1);
  // A quadratic triangle has six coefficients, a linear one three.
  EXPECT_EQ(p->vcofnum[1], 6);
  EXPECT_EQ(p->vcofnum[2], 3);
  EXPECT_EQ(p->vbasisid[1], 5);
  EXPECT_EQ(p->vbasisid[2], 4);
  // Set because v stays below the working order.
  EXPECT_EQ(p->order_reduced, 1);
  EXPECT_EQ(p->variables[1].basis_order, 2);
  EXPECT_EQ(p->variables[2].basis_order, 1);
  // A cubic request above the working order: the result is the request, the basis is capped.
  p->variables[2].order_qualifier = 3;
  p->dimension = 3;
  EXPECT_EQ(Control::order_selection(p.get()), 3);
  EXPECT_EQ(p->vbasisid[2], 10);
  // The request for 3 still shows in the result, but the basis stops at the working order of 2.
  EXPECT_EQ(p->variables[2].basis_order, 2);
  // The quadratic-cap mark holds a variable at order 2 under a cubic working order.
  p->working_order = 3;
  p->variables[1].quadratic_cap = 1;
  EXPECT_EQ(Control::order_selection(p.get()), 3);
  EXPECT_EQ(p->vorder[1], 3) << "the counts follow the order before the caps";
  EXPECT_EQ(p->variables[1].basis_order, 2);
  EXPECT_EQ(p->variables[2].basis_order, 3);
  EXPECT_EQ(p->order_reduced, 1);
  p->variables[1].quadratic_cap = 0;
  EXPECT_EQ(Control::order_selection(p.get()), 3);
  EXPECT_EQ(p->variables[1].basis_order, 3);
  // The mark is worked out again in each call: with the cap gone both variables reach order 3 and
  // it returns to 0.
  EXPECT_EQ(p->order_reduced, 0);
}

// The rules follow both settings: a 3D problem of order 2 gets 15 points in the cell and 7 on a
// side, a 2D one of order 3 gets 13 and 4.
TEST(ControlOrderTest, RulesByDimensionAndOrder) {
  auto p = std::make_unique<PDEData>();
  p->dimension = 3;
  p->working_order = 2;
  Control::set_quadratures(p.get());
  ASSERT_TRUE(p->cell_rule && p->side_rule && p->leg_rule);
  EXPECT_EQ(p->cell_rule->size(), 15);
  // The selector is the dimension of what is integrated over: 3 for a solid cell, 2 for its faces,
  // and 1 for the edges of a 2D cell.
  EXPECT_EQ(p->cell_rule->selector, 3);
  EXPECT_EQ(p->side_rule->size(), 7);
  EXPECT_EQ(p->side_rule->selector, 2);
  EXPECT_EQ(p->leg_rule->size(), 3);
  p->dimension = 2;
  p->working_order = 3;
  Control::set_quadratures(p.get());
  EXPECT_EQ(p->cell_rule->size(), 13);
  EXPECT_EQ(p->side_rule->size(), 4);
  EXPECT_EQ(p->side_rule->selector, 1);
  // Order 0 has no rules, and the call must drop those of the previous order instead of leaving
  // them in place.
  p->working_order = 0;
  Control::set_quadratures(p.get());
  EXPECT_FALSE(p->cell_rule);
  EXPECT_FALSE(p->side_rule);
}
