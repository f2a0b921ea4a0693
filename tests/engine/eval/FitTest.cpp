// Item validation: volume integrals over a mesh with their partial values, validation that
// skips no-validate and valid items and builds the finder under its tag, dependencies first,
// invalidation by level, by the time-dependent mark and by changed variables, the dependency
// closure and the time-integral check.
#include "eval/Fit.h"

#include <gtest/gtest.h>

#include <memory>

#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "eval/Quadrature.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"
#include "support/IntegrationBench.h"
#include "support/MeshFixtures.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

// A unit square of 4 x 4 cells in region 1 and an item list.
struct FitBench {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  CompMesh mesh{slot.get()};
  FitList fits;
  Evaluator ev;
  FitBench() {
    Basis::init_tables();
    Quadrature::build_table();
    fill_square(mesh, 4);
    slot->mesh = &mesh;
    slot->fits = &fits;
    slot->variable_count = slot->var_global_count = 1;
    select_rules(*slot, 2, 1);
    ev.bind(&slot);
  }
  ~FitBench() {
    slot->fits = nullptr;
    slot->mesh = nullptr;
  }
  FitItem& item(int op, Tree* tree) {
    FitItem& f = *fits.item(fits.add(tree));
    f.op = op;
    f.region_set.resize(2, 2);
    f.region_set.set(1);
    return f;
  }
};

}  // namespace

TEST(FitTest, VolumeIntegralWithItsPartials) {
  FitBench b;
  // The integrand x + 2y (the mesh's loader gives no coefficient numbers yet, so the field is
  // written by its coordinates), and a derivative tree 3x whose integral is the partial value.
  FitItem& f = b.item(treeop::volint, add(coord(1), mul(num(2), coord(2))));
  f.fitjterms.push();
  f.fitjterms[1].push(mul(num(3), coord(1)));
  Fit::validate_fits(*b.slot, {1}, b.ev, false);
  EXPECT_EQ(f.valid, 1);
  EXPECT_NEAR(f.value, 0.5 + 1.0, 1e-12);  // the integral of x + 2y over the unit square
  ASSERT_EQ(f.values->partial_values.length, 1);
  EXPECT_NEAR(f.values->partial_values[1][1], 1.5, 1e-12);
  EXPECT_EQ(b.ev.point, &b.ev.cell->point);
  EXPECT_EQ(f.owner, b.slot.get());
  EXPECT_STREQ(b.mesh.finder.name.c_str(), "validate_fits");
  // Valid: not computed again until invalidated.
  f.value = 99;
  Fit::validate_fits(*b.slot, {1}, b.ev, false);
  EXPECT_EQ(f.value, 99);
  f.level = 3;
  Fit::invalidate_fits(*b.slot, 3, false);
  Fit::validate_fits(*b.slot, {1}, b.ev, false);
  EXPECT_NEAR(f.value, 1.5, 1e-12);
  // A region outside the set gives 0.
  f.region_set.clear(1);
  f.valid = 0;
  Fit::validate_fits(*b.slot, {1}, b.ev, false);
  EXPECT_EQ(f.value, 0);
}

TEST(FitTest, ValidationSkipsMarkedItemsAndValidatesDependenciesFirst) {
  FitBench b;
  FitItem& inner = b.item(treeop::volint, num(2));
  FitItem& outer = b.item(treeop::timeint, num(1));
  FitItem& skipped = b.item(treeop::volint, num(3));
  skipped.function_argument = 1;
  outer.item_dependencies.push(2);  // its own number is left out
  outer.item_dependencies.push(1);
  Fit::validate_fits(*b.slot, {2, 3}, b.ev, false);
  EXPECT_EQ(outer.valid, 1);
  EXPECT_EQ(inner.valid, 1);
  EXPECT_NEAR(inner.value, 2, 1e-12);
  EXPECT_EQ(skipped.valid, 0);
  // An operator that is no item is an internal error.
  FitItem& bad = b.item(treeop::addop, num(1));
  EXPECT_EQ(raised([&] { Fit::validate_fit(bad, *b.slot, b.ev); }), "Error: Illegal FIT operator\n");
}

TEST(FitTest, InvalidationByLevelMarkAndChangedVariables) {
  FitBench b;
  FitItem& constant = b.item(treeop::volint, num(1));
  FitItem& coordinates = b.item(treeop::volint, num(1));
  FitItem& variables = b.item(treeop::volint, num(1));
  FitItem& timed = b.item(treeop::volint, num(1));
  constant.level = 1, coordinates.level = 2, variables.level = 3, timed.level = 1;
  timed.time_dependent = 1;
  variables.variable_dependencies.push(2);
  auto validate_all = [&] {
    for (int k = 1; k <= 4; ++k) b.fits.item(k)->valid = 1;
  };
  validate_all();
  Fit::invalidate_fits(*b.slot, 3, false);
  EXPECT_EQ(constant.valid, 1);
  EXPECT_EQ(coordinates.valid, 1);
  EXPECT_EQ(variables.valid, 0);
  EXPECT_EQ(timed.valid, 0);
  validate_all();
  Fit::invalidate_fits(*b.slot, 2, false);
  EXPECT_EQ(coordinates.valid, 0);
  EXPECT_EQ(constant.valid, 1);
  // Selective: only items that depend on a changed variable.
  validate_all();
  b.slot->changed_variables = {1};
  Fit::invalidate_fits(*b.slot, 1, true);
  EXPECT_EQ(variables.valid, 1);
  b.slot->changed_variables = {3, 2};
  Fit::invalidate_fits(*b.slot, 1, true);
  EXPECT_EQ(variables.valid, 0);
  EXPECT_EQ(constant.valid, 1);
}

TEST(FitTest, DependencyClosureAndTimeIntegrals) {
  FitBench b;
  for (int k = 1; k <= 4; ++k) b.item(k == 4 ? treeop::timeint : treeop::volint, num(k));
  b.fits.item(1)->item_dependencies.push(2);
  b.fits.item(2)->item_dependencies.push(3);
  b.fits.item(2)->item_dependencies.push(1);
  b.fits.item(3)->item_dependencies.push(0);
  std::vector<int> list = {1};
  Fit::collect_dependencies(*b.slot, list);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(raised([&] { Fit::check_time_integrals(*b.slot, {1, 2}); }), "");
  EXPECT_EQ(raised([&] { Fit::check_time_integrals(*b.slot, {2, 4}); }),
            "Error: Implicit dependences of variables\nin TIME_INTEGRALs are illegal.\nUse a GLOBAL VARIABLE.\n");
}
