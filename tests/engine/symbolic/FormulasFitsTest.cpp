// FIT and integral operands: the z component of a 2D integrand with zero x and y, the start
// values of time extrema, the value-class and circular-reference errors, time integrals read
// by equations, common subexpressions of operands and the fits summary.
#include <gtest/gtest.h>

#include <string>

#include "support/AnalysisProblem.h"
#include "support/Raised.h"

using namespace treeop;
using namespace tb;

namespace {

// The kind is written after add returns, so it has to be set here before any build reads it. The
// returned index, not a pointer, is what the tests use to fetch the record again.
int item(AnalysisProblem& a, int op, Tree* operand) {
  const int f = a.fits.add(operand);
  a.fits.item(f)->op = op;
  return f;
}

TEST(Fits, PlanarIntegrandIntegratesItsZComponent) {
  AnalysisProblem a({"u"});
  // A vector operand passes here because its x and y parts are zero, leaving u as the scalar to
  // integrate; BadOperands shows (u, 1, 0) refused.
  const int f = item(a, volint, Tree::make(num(0), num(0), var("u")));
  a.formulas.build_fits(false);
  const FitItem& it = *a.fits.item(f);
  ASSERT_EQ(it.operand.length, 1);
  EXPECT_EQ(infix(it.operand[1]), infix(Owned(var("u")).t));
  EXPECT_EQ(it.level, Varex);
  ASSERT_EQ(it.variable_dependencies.length, 1);
  EXPECT_EQ(it.variable_dependencies.data[1], 1);
}

TEST(Fits, TimeExtremaStartAtTheOppositeExtreme) {
  AnalysisProblem a({"u"});
  const int low = item(a, timemin, var("u"));
  const int high = item(a, timemax, var("u"));
  a.formulas.build_fits(false);
  // A minimum starts at +1e300 so that an ordinary first sample is lower and replaces it; the
  // maximum mirrors this from -1e300.
  EXPECT_EQ(a.fits.item(low)->value, 1e300);
  EXPECT_EQ(a.fits.item(high)->value, -1e300);
  EXPECT_EQ(a.fits.item(low)->time_dependent, 1);
  EXPECT_EQ(a.fits.item(high)->time_dependent, 1);
}

TEST(Fits, BadOperands) {
  struct Case {
    const char* what;
    int op;
    // A function rather than a tree, so each operand is built only when its case runs and goes to
    // that case's own problem.
    Tree* (*operand)();
    const char* message;
  };
  const Case cases[] = {
      {"vector", volint, [] { return Tree::make(var("u"), num(1), num(0)); },
       "Error: Argument must be scalar\n"},
      {"boundary position", bxposop, [] { return var("u"); },
       "Error: Argument must be a coordinate\n"},
  };
  for (const Case& c : cases) {
    AnalysisProblem a({"u"});
    item(a, c.op, c.operand());
    std::string log;
    EXPECT_EQ(raised([&] { a.formulas.build_fits(false); }, &log), c.message) << c.what;
    if (c.op == volint) {
      EXPECT_NE(log.find("Vector : "), std::string::npos) << log;
    }
  }
}

TEST(Fits, AnItemReferringToItselfIsCircular) {
  AnalysisProblem a({"u"});
  const int f = item(a, fitfun, var("u"));
  FitItem& it = *a.fits.item(f);
  // The self reference needs the index f, which exists only once the item is added, so a
  // placeholder operand goes in first and is freed here before its pointer is overwritten.
  Free_Tree(&it.tree);
  it.tree = add(leaf(fitfun, f), var("u"));  // FIT(FIT(...) + u)
  EXPECT_EQ(raised([&] { a.formulas.build_fits(false); }),
            "Error: Circular Reference\nA Definition Refers to Itself\n");
}

TEST(Fits, EquationsMayNotReadTimeIntegrals) {
  AnalysisProblem a({"u"});
  const int f = item(a, timeint, var("u"));
  // The list of items read by equations is filled by hand, since no equation is analysed in this
  // test.
  a.problem.equation_fits.insert_sorted(f);
  EXPECT_EQ(raised([&] { a.formulas.check_fit_dependencies(); }),
            "Error: Implicit dependences of variables\nin TIME_INTEGRALs are illegal.\nUse a GLOBAL "
            "VARIABLE.\n");
}

TEST(Fits, SummaryRowsAndNoTableWithoutItems) {
  AnalysisProblem a({"u"});
  auto summary = [&] { return captured([&](FILE* f) { a.formulas.summarize_fits(f, false); }); };
  EXPECT_EQ(summary(), "");
  // Two regions make the single item print a second row.
  a.problem.region_count = 2;
  a.problem.settings.CSE = 1;
  item(a, volint, mul(un(expop, var("u")), add(num(1), un(expop, var("u")))));
  a.formulas.build_fits(false);
  a.formulas.cse_fits(false);
  EXPECT_GT(a.problem.common_table.length, 0);
  const std::string text = summary();
  const std::string head =
      "\n================================\nSUMMARIZE FITS AND INTEGRALS\n"
      "=================================\n"
      "                             REGION/       BASE        CSE\n"
      "    FIT         KIND       COMPARTMENT  COMPLEXITY  COMPLEXITY  MEMORY  DEFINITION\n" +
      std::string(89, '-') + "\n";
  // Stops the test on a mismatch, because the substr below throws if the text is shorter than the
  // heading.
  ASSERT_EQ(text.substr(0, head.size()), head);
  const std::string rows = text.substr(head.size());
  const std::string name = tree_op(volint).TrapName;
  // The index is right-aligned in 6 columns and the kind in 20: a 15-character name gets 5 spaces
  // of padding.
  const std::string first = std::string(6 - 1, ' ') + "1 " + std::string(20 - name.size(), ' ') + name;
  EXPECT_EQ(rows.rfind(first + "       1 ", 0), 0u) << rows;
  // The second region's row leaves index and kind blank: 6 + 1 + 20 = 27 spaces.
  EXPECT_NE(rows.find("\n" + std::string(27, ' ') + "       2 "), std::string::npos) << rows;
}

}  // namespace
